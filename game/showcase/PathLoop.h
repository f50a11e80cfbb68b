#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

/// Carries its node round a closed path for as long as it is enabled: a curve from where the node stands through
/// `points` (offsets from that place, in the parent's space) and back, at an even speed, once every `period`
/// seconds. Stopping puts the node back where it stood.
class PathLoop : public engine::Component {
 public:
  /// The places the path passes, as offsets from the node's own place. Scene setting.
  std::vector<engine::Vec2> points;
  /// Seconds of one round. Scene setting.
  float period = 3.f;

  bool isMoving() const { return loop_.IsActive(); }

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::tween::Tween loop_;
  engine::Vec3 home_{};
};
