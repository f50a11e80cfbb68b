#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine::tween {

/// Owns the running tweens and moves them on once per frame (step 4, after the reactive scheduler). Tweens run in
/// the order they were made; a tween made during a tick (say, in a completion callback) first moves in the next one.
class TweenManager {
 public:
  /// The manager the engine ticks (the current context's); every tween factory registers here.
  static TweenManager& Instance();

  /// Takes a new tween; it starts moving at the next Tick. Called by the factories (To, Number, Path, MakeSequence).
  void Add(std::shared_ptr<detail::TweenCore> tween);
  /// Moves every tween on by its delta: `scaledDelta` normally, `unscaledDelta` for tweens set to unscaled time.
  /// A callback that throws is logged at error level and ends its tween silently; the others go on.
  void Tick(float scaledDelta, float unscaledDelta);
  /// Ends every tween silently.
  void Reset();
  /// Tweens and sequences that are still running on their own (tweens inside a sequence are not counted).
  std::size_t ActiveCount() const;

 private:
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  std::vector<std::shared_ptr<detail::TweenCore>> added_;  // made during a tick
  bool ticking_ = false;
};

}  // namespace engine::tween
