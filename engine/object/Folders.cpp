#include "engine/object/Folders.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace fs = std::filesystem;

namespace {
/// The folder of the running program, and whether it is the build folder; read once.
struct Home {
  fs::path dir;
  bool build = true;
};
const Home& ProgramHome() {
  static const Home home = [] {
    Home h;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return h;  // no way to tell: as built
    h.dir = exe.parent_path();
    h.build = fs::equivalent(h.dir, YORLA_BUILD_DIR, ec) && !ec;
    return h;
  }();
  return home;
}
}  // namespace

std::string ProgramFolder(std::string_view kind, const char* variable) {
  if (const char* v = std::getenv(variable); v && *v) return v;
  const Home& home = ProgramHome();
  if (home.build)
    return kind == "data" ? std::string(YORLA_DATA_DIR) : std::string(YORLA_GEN_DIR) + "/" + std::string(kind);
  return (home.dir / YORLA_SHARE_FROM_BIN / kind).lexically_normal().string();
}

}  // namespace engine
