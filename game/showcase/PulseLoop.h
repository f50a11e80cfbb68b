#pragma once
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/tween/Sequence.h"

/// Pulses its node's scale for as long as it is enabled: up to `scale` times the node's own scale over half a
/// `period`, back over the other half, eased in and out. Stopping puts the node back at its own scale.
class PulseLoop : public engine::Component {
 public:
  /// The peak, as a factor of the node's scale. Scene setting.
  float scale = 1.1f;
  /// Seconds of one pulse (up and back). Scene setting.
  float period = 1.f;

  bool isPulsing() const { return pulse_.IsActive(); }

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::tween::Sequence pulse_;
  engine::Vec3 rest_{1, 1, 1};
};
