#pragma once
#include <functional>
#include <memory>

#include "engine/object/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

/// A timeline of tweens, intervals and callbacks, played as one tween (delay, loops, completion and Kill as for any
/// Tween). A tween put into a sequence is driven by the sequence from then on, not by the manager: its own delay
/// counts as lead time on the timeline, a tween looping forever plays once, and its own completion callback runs
/// when its part of the timeline ends. Each tween reads its start value when its place on the timeline is reached.
///
/// When a tween inside has lost its target (or the sequence's own target is gone), the whole sequence ends
/// silently: later parts and callbacks usually act on the same objects.
///
/// Build a sequence fully before it starts (at the next manager tick) and before nesting it in another.
class Sequence : public Tween {
 public:
  Sequence() = default;  // an empty handle; make sequences with MakeSequence

  /// Places `tween` at the end of the timeline.
  Sequence& Append(const Tween& tween);
  /// Places `tween` at the start of the last thing appended (tween, interval or callback), to run alongside it.
  Sequence& Join(const Tween& tween);
  /// Waits `seconds` at the end of the timeline.
  Sequence& AppendInterval(float seconds);
  /// Runs `fn` when the timeline reaches its end as it is now.
  Sequence& AppendCallback(std::function<void()> fn);

  /// Seconds of one play of the timeline so far.
  float Duration() const;

 private:
  friend Sequence MakeSequence(std::shared_ptr<LifeToken> target);
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
};

/// A new, empty sequence registered with the manager. `target` as for To: once it is gone the sequence ends
/// silently. The default ease of a sequence is Linear (it eases its timeline, not the values).
Sequence MakeSequence(std::shared_ptr<LifeToken> target = nullptr);

}  // namespace engine::tween
