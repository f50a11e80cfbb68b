#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Asset.h"

/// The backdrop's colour cycle: successive races of one launch walk through it from a random start.
class BackgroundColors : public engine::Asset {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  engine::Color GetOceanColor() const;
  engine::Color GetSkyColor() const;
  /// Next colour; the main camera's background becomes the new ocean colour.
  void IncreaseIdx();

  std::vector<engine::Color> colors;
  int currentColorIdx = 0;
};
