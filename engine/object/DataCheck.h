#pragma once
#include <string>
#include <vector>

namespace engine {

/// Loads every scene, prefab and asset under data/ without running anything; returns one message per broken file,
/// each naming the file and field (unknown type, field or reference, malformed JSON), and one per file that is not
/// written in the data file shape (DataFormat.h).
std::vector<std::string> CheckData();

}  // namespace engine
