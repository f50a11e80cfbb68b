#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Creates `dir` and its parents when missing; a directory created here is owner-only (0700), since it
/// holds cookies and credentials. Returns false (and says why in `error`) when the directory cannot exist.
bool EnsurePrivateDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

/// The folder of the store, the cookies and the credentials, checked before anything in it is opened. A missing one
/// is created as EnsurePrivateDirectory does. An existing one must be a directory owned by this user (the effective
/// user, root included) that neither group nor others may write, since whoever can write it can plant links and
/// files in it; one that others may only read or enter is made 0700 (with a log line, which says so when that
/// fails). False, with `why`, for a folder that cannot be trusted or made.
bool TrustPrivateDirectory(const std::filesystem::path& dir, std::string* why = nullptr);

/// A file of the private folder as OpenPrivateFile found it; an open descriptor closes with the object.
class PrivateFile {
 public:
  enum class State { Open, Missing, Untrusted, TooLarge, Failed };

  PrivateFile(State state, int fd, std::string problem) : state_(state), fd_(fd), problem_(std::move(problem)) {}
  ~PrivateFile();
  PrivateFile(PrivateFile&& other) noexcept;
  PrivateFile& operator=(PrivateFile&& other) noexcept;
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  State state() const { return state_; }
  bool open() const { return state_ == State::Open; }
  /// The descriptor while open, else -1.
  int fd() const { return fd_; }
  /// Why the file is not open (for Untrusted, TooLarge and Failed).
  const std::string& problem() const { return problem_; }

  /// Reads the whole file from its start into `content`; false when it holds more than `maxBytes` or cannot be read.
  bool ReadAll(size_t maxBytes, std::string* content) const;

 private:
  State state_;
  int fd_;
  std::string problem_;
};

/// Opens `file` for `access` (O_RDONLY or O_RDWR) without following a link (O_NOFOLLOW) and without blocking on a
/// FIFO, and keeps it open only when fstat on the descriptor says it is a regular file of this user with no other
/// name (hard link) and at most `maxBytes` bytes (0: any size): anything else is Untrusted or TooLarge and is never
/// read. With `create`, a missing file is made empty and owner-only (0600, O_EXCL); without, it is Missing. A file
/// that group or others may use is made owner-only on the descriptor, with a log line (which says so when that
/// fails).
PrivateFile OpenPrivateFile(const std::filesystem::path& file, int access, bool create, size_t maxBytes = 0);

/// Moves a file out of the way instead of deleting it: `file` becomes `file.<tag>-<unix time>` (with "-1", "-2"...
/// added when that name is taken, so nothing is ever overwritten), and each companion `file<suffix>` that exists
/// (for example "-wal") follows as `file.<tag>-<unix time><suffix>`. A link is moved itself, never what it points
/// to. The time comes from WallClock. Returns the new name of `file`, or an empty path when it could not move.
std::filesystem::path MoveFileAside(const std::filesystem::path& file, std::string_view tag,
                                    const std::vector<std::string>& companionSuffixes = {});
/// MoveFileAside with the tag "corrupt", for a damaged file.
std::filesystem::path MoveCorruptFileAside(const std::filesystem::path& file,
                                           const std::vector<std::string>& companionSuffixes = {});

/// Replaces `file` with `content` atomically (temporary file, fsync, rename): a crash leaves the old
/// content or the new, never half. The file is owner-only (0600) from the moment it exists; a link in its place is
/// replaced, never followed.
bool WriteOwnerOnlyFileAtomically(const std::filesystem::path& file, std::string_view content,
                                  std::string* error = nullptr);

}  // namespace engine
