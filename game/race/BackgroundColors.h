#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Asset.h"

/// The backdrop's colours: a race's ocean and sky are two neighbours of the cycle from a start of its own.
class BackgroundColors : public engine::Asset {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Draws the race's start colour from the race's seed. The asset outlives a race, so a start kept from the races
  /// before would make a replay draw what the live race did not.
  void PickForRace();
  engine::Color GetOceanColor() const;
  engine::Color GetSkyColor() const;
  /// Next colour; the main camera's background becomes the new ocean colour.
  void IncreaseIdx();

  std::vector<engine::Color> colors;
  int currentColorIdx = 0;
};
