#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Where the program's read-only files are, by kind: "data" (scenes, prefabs, assets), "art" or "sounds".
/// A program run from the build folder it was built in reads the source tree's data and the build's generated art
/// and sounds; any other, an installed one, reads <its own folder>/../share/yorla/<kind> (the relative path is the
/// install's), so an installed prefix may be moved. The environment variable `variable` (YORLA_DATA, YORLA_ART,
/// YORLA_SOUNDS), when set and not empty, names another folder.
std::string ProgramFolder(std::string_view kind, const char* variable);

}  // namespace engine
