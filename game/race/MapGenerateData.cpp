/*
 * Turns a text of levels into the list that MapGenerator builds from, replacing the old list only
 * once parsing is done.
 */
#include "game/race/MapGenerateData.h"

#include <charconv>

#include "engine/object/Reflect.h"

YORLA_TYPE(MapGenerateData, engine::Asset, generateLevel);

void MapGenerateData::SetGenerateLevel(std::string_view lv) {
  std::vector<int> levels;
  size_t start = 0;
  while (start <= lv.size()) {
    size_t end = lv.find(' ', start);
    if (end == std::string_view::npos) end = lv.size();
    std::string_view piece = lv.substr(start, end - start);
    int v = 0;
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // The whole piece must parse: "2x" stops early and is skipped, while "7" is stored as 3.
    if (!piece.empty() && ec == std::errc() && ptr == piece.data() + piece.size()) levels.push_back(v > 3 ? 3 : v);
    start = end + 1;
  }
  if (levels.empty()) levels = {0, 1, 2, 1, 0};
  generateLevel = std::move(levels);
}
