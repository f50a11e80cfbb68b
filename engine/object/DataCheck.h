#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

/// A rule of the game's own about its data, applied by CheckData to every scene and prefab once it is built (its
/// components exist with their fields read; nothing was activated): `roots` are the scene's roots or the prefab's
/// root, `file` names the file for messages. Every asset under data/assets is loaded before the first call.
using DataRule =
    std::function<void(const std::string& file, const std::vector<Node*>& roots, std::vector<std::string>& errors)>;
/// Adds a rule; call it from a static registration in the rule's own .cpp.
void AddDataRule(DataRule rule);

/// One built scene as a rule over all scenes sees it: its name, its file (for messages) and its roots.
struct DataScene {
  std::string name;
  std::string file;
  std::vector<Node*> roots;
};
/// A rule of the game's own over every scene at once (what one scene needs of another), applied once after all of
/// them were built, as the per-file rules see them.
using SceneSetRule = std::function<void(const std::vector<DataScene>& scenes, std::vector<std::string>& errors)>;
/// Adds a rule over all scenes; call it from a static registration in the rule's own .cpp.
void AddSceneSetRule(SceneSetRule rule);

/// Loads every scene, prefab and asset under DataDir() without running anything, in a context of its own (so it
/// works with or without an engine and leaves nothing behind); returns one message per broken file,
/// each naming the file and field (unknown type, field or reference, malformed JSON), one per file that is not
/// written in the data file shape (DataFormat.h), the messages of the rules added with AddDataRule and
/// AddSceneSetRule, and one when there is no data file at all.
std::vector<std::string> CheckData();

}  // namespace engine
