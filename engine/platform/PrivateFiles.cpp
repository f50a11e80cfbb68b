/*
 * Opens, checks, writes and moves aside files meant for this user alone. OpenPrivateFile opens
 * first and then judges the descriptor, and the PrivateFile it returns owns that descriptor for
 * ReadAll. TrustPrivateDirectory does the same for a folder after EnsurePrivateDirectory has
 * created it if needed. Writes go to a temporary file that is renamed over the target. Failures
 * come back as states or texts; only MakeOwnerOnly writes to the log.
 */
#include "engine/platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/time/WallClock.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string Errno(int e = errno) { return std::strerror(e); }

// One write may take fewer bytes than asked: if 4096 of 10000 are taken, the loop goes on with the
// remaining 5904. A call interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Syncing the folder makes a rename inside it survive a power cut. It is a best effort with no
// result. An empty path, the parent of a bare file name, means the working directory.
void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

constexpr mode_t kOthersMayUse = S_IRWXG | S_IRWXO;

// The mask drops the file type bits, so 0100644 prints as "0644".
std::string Octal(mode_t mode) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}
// Narrows `mode` to `ownerOnly` when group or others may use the file; a change that fails is said as failed.
void MakeOwnerOnly(int fd, mode_t mode, mode_t ownerOnly, const std::string& what) {
  // 0640 has a group bit and is narrowed; 0600 or 0400 returns here, so a stricter mode is never
  // widened.
  if (!(mode & kOthersMayUse)) return;
  if (::fchmod(fd, ownerOnly) == 0)
    Log::Warning(what + " was open to other users (mode " + Octal(mode) + "); made it owner-only");
  else
    Log::Warning(what + " is open to other users (mode " + Octal(mode) +
                 ") and could not be made owner-only: " + Errno());
}
}  // namespace

bool EnsurePrivateDirectory(const fs::path& dir, std::string* error) {
  std::error_code ec;
  // An existing folder is accepted whatever its owner or mode; judging those is left to
  // TrustPrivateDirectory.
  if (fs::is_directory(dir, ec)) return true;
  // Create from the outermost missing component inwards, each owner-only.
  std::vector<fs::path> missing;
  // For /a/b/c with only /a present this collects /a/b/c and then /a/b, and the reversed loop
  // below creates /a/b first. The root is its own parent, which ends the walk.
  for (fs::path p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another process may have made the folder meanwhile; the check
    // after the loop tells whether it really is a folder.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, "cannot create " + it->string() + ": " + Errno());
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    SetError(error, dir.string() + " is not a directory");
    return false;
  }
  return true;
}

// Being readable by others is repaired, being writable by them is refused: 0755 becomes 0700,
// while 0775 returns false.
bool TrustPrivateDirectory(const fs::path& dir, std::string* why) {
  if (!EnsurePrivateDirectory(dir, why)) return false;
  // O_DIRECTORY on the descriptor, so the checks and the chmod are about the same folder.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetError(why, "cannot open " + dir.string() + ": " + Errno());
    return false;
  }
  struct stat st {};
  bool trusted = false;
  if (::fstat(fd, &st) != 0) {
    SetError(why, "cannot inspect " + dir.string() + ": " + Errno());
  } else if (st.st_uid != ::geteuid()) {
    SetError(why, dir.string() + " belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
                      std::to_string(::geteuid()) + ")");
  } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    SetError(why, dir.string() + " may be written by other users (mode " + Octal(st.st_mode) + ")");
  } else {
    trusted = true;
    MakeOwnerOnly(fd, st.st_mode, 0700, "Folder " + dir.string());
  }
  ::close(fd);
  return trusted;
}

PrivateFile::~PrivateFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor, so exactly one object closes it.
PrivateFile::PrivateFile(PrivateFile&& other) noexcept
    : state_(other.state_), fd_(other.fd_), problem_(std::move(other.problem_)) {
  other.fd_ = -1;
  other.state_ = State::Failed;
}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  state_ = other.state_;
  fd_ = other.fd_;
  problem_ = std::move(other.problem_);
  other.fd_ = -1;
  other.state_ = State::Failed;
  return *this;
}

// pread starts at offset 0 and leaves the file position alone, so a second call reads everything
// again. Exactly maxBytes bytes succeed and one more fails. After false, `content` may hold the
// part read so far.
bool PrivateFile::ReadAll(size_t maxBytes, std::string* content) const {
  content->clear();
  if (fd_ < 0) return false;
  char buf[16384];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (content->size() + static_cast<size_t>(n) > maxBytes) return false;
    content->append(buf, static_cast<size_t>(n));
    at += n;
  }
}

PrivateFile OpenPrivateFile(const fs::path& file, int access, bool create, size_t maxBytes) {
  using State = PrivateFile::State;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int base = access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(file.c_str(), base);
  if (fd < 0 && errno == ENOENT && create) {
    // O_EXCL fails if the name appeared since the first open. That file is then opened normally
    // and passes through the same checks as any other.
    fd = ::open(file.c_str(), base | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) fd = ::open(file.c_str(), base);
  }
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return {State::Missing, -1, ""};
    // O_NOFOLLOW on a link fails with ELOOP: never follow it.
    if (e == ELOOP) return {State::Untrusted, -1, "it is a symbolic link"};
    return {State::Failed, -1, "cannot open it: " + Errno(e)};
  }
  struct stat st {};
  std::string problem;
  State state = State::Open;
  // The checks ask the descriptor, not the path, so they describe the very file that is read
  // later, even if the name changes meanwhile.
  if (::fstat(fd, &st) != 0) {
    state = State::Failed;
    problem = "cannot inspect it: " + Errno();
  } else if (!S_ISREG(st.st_mode)) {
    state = State::Untrusted;
    problem = "it is not a regular file";
  } else if (st.st_uid != ::geteuid()) {
    state = State::Untrusted;
    problem = "it belongs to user " + std::to_string(st.st_uid);
  } else if (st.st_nlink != 1) {
    state = State::Untrusted;
    problem = "it has other names (hard links)";
  } else if (maxBytes > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    // A maxBytes of 0 means no limit.
    state = State::TooLarge;
    problem = "it holds " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
  }
  if (state != State::Open) {
    ::close(fd);
    return {state, -1, problem};
  }
  // Reads after this one must wait for data like any file: the descriptor is known to be a regular file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  MakeOwnerOnly(fd, st.st_mode, 0600, "File " + file.string());
  return {State::Open, fd, ""};
}

// The target must be free together with all its companion names, since rename would replace an
// existing file. If "F.corrupt-100" or its "-wal" exists, "F.corrupt-100-1" is tried next.
fs::path MoveFileAside(const fs::path& file, std::string_view tag, const std::vector<std::string>& companionSuffixes) {
  const auto unixTime = std::chrono::duration_cast<std::chrono::seconds>(WallClock::Now().time_since_epoch()).count();
  const std::string stem = file.string() + "." + std::string(tag) + "-" + std::to_string(unixTime);
  std::error_code ec;
  auto taken = [&](const std::string& base) {
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (auto& s : companionSuffixes)
      if (fs::exists(fs::symlink_status(base + s, ec))) return true;
    return false;
  };
  std::string target = stem;
  for (int n = 1; taken(target); ++n) target = stem + "-" + std::to_string(n);

  // An empty path tells the caller that the file itself did not move; its companions are then left
  // in place too.
  if (std::rename(file.c_str(), target.c_str()) != 0) return {};
  for (auto& s : companionSuffixes) {
    const std::string from = file.string() + s;
    if (fs::exists(fs::symlink_status(from, ec))) std::rename(from.c_str(), (target + s).c_str());
  }
  return target;
}

fs::path MoveCorruptFileAside(const fs::path& file, const std::vector<std::string>& companionSuffixes) {
  return MoveFileAside(file, "corrupt", companionSuffixes);
}

bool WriteOwnerOnlyFileAtomically(const fs::path& file, std::string_view content, std::string* error) {
  // The temporary file sits beside the target because rename replaces a file in one step only
  // within one file system. A leftover of the same name is removed first, or O_EXCL would fail.
  const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  // O_EXCL with mode 0600: the file is never readable by others, not even for a moment, and never a link.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(error, "cannot create " + temp.string() + ": " + Errno());
    return false;
  }
  // The data is synced before the rename, so after a power cut the final name does not stand for
  // content that never reached the disk.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  // Kept now because the close and unlink calls below may change errno.
  int savedErrno = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    SetError(error, "cannot write " + file.string() + ": " + Errno(savedErrno));
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(file.parent_path());
  return true;
}

}  // namespace engine
