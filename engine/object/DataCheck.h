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

/// Loads every scene, prefab and asset under data/ without running anything; returns one message per broken file,
/// each naming the file and field (unknown type, field or reference, malformed JSON), one per file that is not
/// written in the data file shape (DataFormat.h), the messages of the rules added with AddDataRule, and one when
/// there is no data file at all.
std::vector<std::string> CheckData();

}  // namespace engine
