#include "engine/platform/PrivateDatabase.h"

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/PrivateFiles.h"

namespace engine {
namespace fs = std::filesystem;

std::optional<std::string> DatabaseHeaderProblem(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return "cannot read the file: " + ec.message();
  if (size == 0) {
    const auto walSize = fs::file_size(file.string() + "-wal", ec);
    if (!ec && walSize > 0) return std::string("empty database beside a journal");
    return std::nullopt;  // a new, empty database
  }
  char header[16] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(header, sizeof header);
  if (!in || size < 100 || std::memcmp(header, "SQLite format 3", 16) != 0)
    return std::string("not an SQLite database");
  return std::nullopt;
}

void SecurePrivateDatabase(const fs::path& file, std::string_view what) {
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
