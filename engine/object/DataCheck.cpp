#include "engine/object/DataCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/context/Context.h"
#include "engine/object/Asset.h"
#include "engine/object/DataFormat.h"
#include "engine/object/Loader.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
std::vector<fs::path> JsonFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}
/// A file that parses but is not written in the data file shape. Malformed files are left to the loader's message.
bool MisShaped(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return FormatDataText(ss.str()) != ss.str();
  } catch (const std::invalid_argument&) {
    return false;
  }
}
std::string Relative(const fs::path& p, const fs::path& base) {
  auto r = fs::relative(p, base).replace_extension("");
  return r.generic_string();
}
std::vector<DataRule>& Rules() {
  static std::vector<DataRule> rules;
  return rules;
}
std::vector<SceneSetRule>& SetRules() {
  static std::vector<SceneSetRule> rules;
  return rules;
}
}  // namespace

void AddDataRule(DataRule rule) { Rules().push_back(std::move(rule)); }
void AddSceneSetRule(SceneSetRule rule) { SetRules().push_back(std::move(rule)); }

std::vector<std::string> CheckData() {
  std::vector<std::string> errors;
  const fs::path data = DataDir();
  // A context of its own: the assets it loads (without OnEnable) never reach an engine's, nor stay after it.
  Context check;
  Context::Scope use(check);
  SetDataDir(data.string());
  auto& db = AssetDatabase::Instance();
  db.SetEnableOnLoad(false);
  auto guard = [&](auto&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  };
  // A missing or empty folder is no data that checks out, but none to play with.
  if (JsonFiles(data / "assets").empty() && JsonFiles(data / "prefabs").empty() && JsonFiles(data / "scenes").empty())
    errors.push_back(data.string() + ": no scenes, prefabs or assets here (YORLA_DATA names the data folder)");
  for (auto& f : JsonFiles(data / "assets")) guard([&] { db.Load(Relative(f, data / "assets")); });
  auto applyRules = [&](const fs::path& f, const std::vector<Node*>& roots) {
    std::string file = fs::relative(f, data.parent_path()).generic_string();
    for (auto& rule : Rules()) guard([&] { rule(file, roots, errors); });
  };
  for (auto& f : JsonFiles(data / "prefabs"))
    guard([&] {
      auto root = Loader::BuildPrefab(*Loader::GetPrefab(Relative(f, data / "prefabs")));
      applyRules(f, {root.get()});
    });
  // Every scene stays built until the rules over all of them have run.
  std::vector<std::unique_ptr<Scene>> built;
  std::vector<DataScene> scenes;
  for (auto& f : JsonFiles(data / "scenes"))
    guard([&] {
      auto scene = std::make_unique<Scene>(f.stem().string());
      Loader::BuildScene(*scene, f.string(), true);
      DataScene seen{scene->name, fs::relative(f, data.parent_path()).generic_string(), {}};
      for (auto& r : scene->roots()) seen.roots.push_back(r.get());
      applyRules(f, seen.roots);
      scenes.push_back(std::move(seen));
      built.push_back(std::move(scene));
    });
  for (auto& rule : SetRules()) guard([&] { rule(scenes, errors); });
  scenes.clear();
  built.clear();
  for (auto& f : JsonFiles(data))
    if (MisShaped(f)) errors.push_back(f.string() + ": not in the data file shape (rewrite it with build/datafmt)");
  return errors;
}

}  // namespace engine
