#pragma once
#include <string_view>
#include <vector>

#include "engine/object/Asset.h"

/// One tier's course: a difficulty level (0 to 3) per chunk, bottom to top.
class MapGenerateData : public engine::Asset {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Replaces the levels from numbers separated by single spaces; other pieces are skipped, numbers above 3 become
  /// 3, and a text with no number gives 0 1 2 1 0.
  void SetGenerateLevel(std::string_view lv);

  std::vector<int> generateLevel;
};
