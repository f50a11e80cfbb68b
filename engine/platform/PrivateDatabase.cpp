/*
 * Checks and prepares SQLite files before SQLite sees them. SecurePrivateDatabase clears away
 * untrusted files and creates a missing database, DatabaseHeaderProblem judges the content, and
 * InResolvedFolder gives a name without linked folders. They share no state, and the first two
 * rely on OpenPrivateFile for the ownership and link checks.
 */
#include "engine/platform/PrivateDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/PrivateFiles.h"

namespace engine {
namespace fs = std::filesystem;

// `unreadable` must not be null. It is written only on a failure, so the caller can start with an
// empty string and test it afterwards.
std::optional<std::string> DatabaseHeaderProblem(const fs::path& file, std::string* unreadable) {
  const PrivateFile f = OpenPrivateFile(file, O_RDONLY, false);
  if (f.state() == PrivateFile::State::Missing) return std::nullopt;
  struct stat st {};
  if (!f.open() || ::fstat(f.fd(), &st) != 0) {
    *unreadable = f.open() ? std::string("cannot inspect it: ") + std::strerror(errno) : f.problem();
    return std::nullopt;
  }
  if (st.st_size == 0) {
    std::error_code ec;
    const auto walSize = fs::file_size(file.string() + "-wal", ec);
    if (!ec && walSize > 0) return std::string("empty database beside a journal");
    return std::nullopt;  // a new, empty database
  }
  char header[16] = {};
  const ssize_t n = ::pread(f.fd(), header, sizeof header, 0);
  if (n < 0) {
    *unreadable = std::string("cannot read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The 16 bytes compared are the 15 characters and the literal's closing zero. An SQLite header
  // is 100 bytes long, so a 99-byte file is refused even when it starts correctly.
  if (n != sizeof header || st.st_size < 100 || std::memcmp(header, "SQLite format 3", 16) != 0)
    return std::string("not an SQLite database");
  return std::nullopt;
}

fs::path InResolvedFolder(const fs::path& file) {
  std::error_code ec;
  const fs::path real = fs::canonical(file.parent_path(), ec);
  return ec ? file : real / file.filename();
}

void SecurePrivateDatabase(const fs::path& file, std::string_view what) {
  // The database comes first because moving it takes both journals along. Only the database is
  // created when missing.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path path = file.string() + suffix;
    const bool isStore = *suffix == '\0';
    const PrivateFile f = OpenPrivateFile(path, O_RDONLY, isStore);
    if (f.state() != PrivateFile::State::Untrusted) continue;
    const fs::path aside = MoveFileAside(
        path, "untrusted", isStore ? std::vector<std::string>{"-wal", "-shm"} : std::vector<std::string>{});
    Log::Warning(std::string(what) + " file " + path.string() + " is not used (" + f.problem() + "); moved it to " +
                 (aside.empty() ? std::string("nowhere (move failed)") : aside.string()));
    if (isStore) OpenPrivateFile(path, O_RDONLY, true);
    if (isStore) break;  // its journals went with it
  }
}

}  // namespace engine
