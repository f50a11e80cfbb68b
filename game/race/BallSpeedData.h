#pragma once
#include <vector>

#include "engine/object/Asset.h"

/// The ball's tuning: swing rate, climbing forces and the speed cap by the player's tier.
class BallSpeedData : public engine::Asset {
 public:
  void Reflect(engine::Reflector& r) override;

  /// Swing rate, radians per second.
  float Xspeed = 2.5f;
  /// Upward force while input is held.
  float YaccelerationForce = 40.f;
  /// Braking force.
  float YdecelerationForce = 50.f;
  /// Climbing speed cap by tier value (WOOD = 0 .. LEGEND = 12).
  std::vector<float> ySpeedList;

  /// The cap for the signed-in player's tier (held by the tier manager); computer balls use it too.
  /// Throws std::out_of_range when the list is shorter than the tier index.
  float YspeedMax() const;
  /// The cap for an explicit tier value (WOOD when the tier is not known yet).
  float YspeedMaxFor(int tierValue) const { return ySpeedList.at(static_cast<size_t>(tierValue)); }
};
