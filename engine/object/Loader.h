#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/object/LoadError.h"
#include "engine/object/Scene.h"
#include "engine/object/Serializer.h"

namespace engine {

class LoadContext;

/// A prefab: a node tree in data/prefabs/<path>.json, instantiated with Instantiate. Read once per program run and
/// never changed, so every engine shares it (and its address names its pool).
class Prefab {
 public:
  std::string path;
  json data;
};

/// "prefab:path" names a prefab.
template <>
struct Serializer<Prefab*> {
  static void Read(const json& j, Prefab*& v, LoadContext& ctx);
};

/// Where the scenes, prefabs and assets live: the folder set for the current context, else
/// ProgramFolder("data", "YORLA_DATA").
std::string DataDir();
/// Sets the data folder of the current context (an engine's: it goes with the engine); empty leaves it to DataDir's
/// other sources.
void SetDataDir(std::string dir);

/// Builds scenes, prefab instances and assets from JSON.
///
/// References: in a scene file "ref:Root/Child#Type" starts at a root node of the scene; in a prefab file the path
/// starts at the prefab's root ("ref:#Type" is the root itself, "ref:Normal#State" a child).
class Loader {
 public:
  static std::string ScenePath(std::string_view name);
  /// Parses a JSON file; a missing or malformed file is a LoadError naming it.
  static json ReadJsonFile(const std::string& file);
  /// ReadJsonFile for the data files (scenes and assets): parsed once per program run and kept, a memo of the file's
  /// contents keyed by its full name that every engine shares (data files do not change while the game runs), so an
  /// engine per trial rebuilds its scenes and assets without reading them again.
  static const json& ReadDataFile(const std::string& file);
  /// Fills `scene` from a scene file without activating anything.
  static void BuildScene(Scene& scene, const std::string& file, bool checkOnly = false);
  /// Builds the prefab's node tree (not activated, not attached). Its own refs are resolved.
  static std::unique_ptr<Node> BuildPrefab(const Prefab& prefab, LoadContext* outer = nullptr,
                                           const json* instance = nullptr, int depth = 0);
  /// The prefab at `path` under DataDir(). Its file is read once per program run: a memo of the file's contents,
  /// keyed by the file's full name, that every engine shares (data files do not change while the game runs).
  static Prefab* GetPrefab(std::string_view path);
  /// Makes the components of an inactive pooled instance new again: its next activation sends Awake, and Start
  /// follows in the next start phase.
  static void Renew(Node& instance);

 private:
  friend class Node;
  static std::unique_ptr<Node> BuildNode(const json& j, LoadContext& ctx, int depth);
  static void ApplyNodeFields(Node& n, const json& j, LoadContext& ctx, bool isInstance);
  static void AddComponents(Node& n, const json& arr, LoadContext& ctx);
  static void AddChildren(Node& n, const json& arr, LoadContext& ctx, int depth);
};

/// Creates an instance of `prefab` at a world position and rotation, under `parent` (or as a root of the active
/// scene), and activates it: its components get Awake and OnEnable at once.
Node* Instantiate(const Prefab* prefab, Vec3 position = {}, float rotation = 0.f, Node* parent = nullptr);

/// A short-lived instance of `prefab` (an effect) at a world position, active for `seconds` of game time; then it is
/// deactivated and kept in the prefab's pool instead of being destroyed. A spawn takes an idle pooled instance when
/// there is one, so a warmed pool allocates nothing. A reused instance is woken again: its components get Awake,
/// OnEnable and Start as a fresh instance's would. Like Instantiate, it is a root of the newest loaded scene.
Node* SpawnPooled(const Prefab* prefab, Vec3 position, float seconds);
/// Makes idle instances of `prefab` until its pool holds `count` (at scene load), so that the first spawns of the
/// frames that follow allocate nothing either.
void WarmPool(const Prefab* prefab, int count);

}  // namespace engine
