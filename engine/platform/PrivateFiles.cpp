#include "engine/platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/time/WallClock.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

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

void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool EnsurePrivateDirectory(const fs::path& dir, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  // Create from the outermost missing component inwards, each owner-only.
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, "cannot create " + it->string() + ": " + std::strerror(errno));
      return false;
    }
  }
  if (!fs::is_directory(dir, ec)) {
    SetError(error, dir.string() + " is not a directory");
    return false;
  }
  return true;
}

fs::path MoveCorruptFileAside(const fs::path& file, const std::vector<std::string>& companionSuffixes) {
  const auto unixTime =
      std::chrono::duration_cast<std::chrono::seconds>(WallClock::Now().time_since_epoch()).count();
  const std::string stem = file.string() + ".corrupt-" + std::to_string(unixTime);
  std::error_code ec;
  auto taken = [&](const std::string& base) {
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (auto& s : companionSuffixes)
      if (fs::exists(fs::symlink_status(base + s, ec))) return true;
    return false;
  };
  std::string target = stem;
  for (int n = 1; taken(target); ++n) target = stem + "-" + std::to_string(n);

  if (std::rename(file.c_str(), target.c_str()) != 0) return {};
  for (auto& s : companionSuffixes) {
    const std::string from = file.string() + s;
    if (fs::exists(fs::symlink_status(from, ec))) std::rename(from.c_str(), (target + s).c_str());
  }
  return target;
}

bool WriteOwnerOnlyFileAtomically(const fs::path& file, std::string_view content, std::string* error) {
  const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  // O_EXCL with mode 0600: the file is never readable by others, not even for a moment.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
  int savedErrno = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    SetError(error, "cannot write " + file.string() + ": " + std::strerror(savedErrno));
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(file.parent_path());
  return true;
}

}  // namespace engine
