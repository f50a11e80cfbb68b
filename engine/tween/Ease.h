#pragma once

namespace engine::tween {

/// The standard ease curves. Back curves overshoot with s = 1.70158 (In/Out) and 1.70158 × 1.525 (InOut).
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InSine,
  OutSine,
  InOutSine,
};

/// The eased progress for progress `t` (clamped to [0, 1]); 0 at t = 0 and 1 at t = 1, in between possibly outside
/// [0, 1] for the back curves.
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
