#pragma once
#include <functional>
#include <memory>

#include "engine/object/Object.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

class Sequence;
class TweenManager;

namespace detail {

/// What every tween shares: delay, loops, ease, callbacks, the target's life and the play state. Subclasses say how
/// long one loop is and what a point of the loop looks like.
///
/// Timeline: `delay` seconds of waiting, then `loops` plays of LoopDuration() each (restarting from the start
/// values, read once when the delay ends). A tween whose target is no longer alive ends silently: no setter call,
/// no callback.
class TweenCore {
 public:
  virtual ~TweenCore() = default;

  Ease ease = Ease::OutQuad;  // the usual default of tween libraries
  double delay = 0;
  int loops = 1;          // plays in all; -1: forever
  bool unscaled = false;  // driven by unscaled time (menus while the game is paused)
  bool nested = false;    // driven by a sequence, not by the manager
  std::function<void()> onComplete;
  std::function<void()> onUpdate;

  bool IsActive() const { return state_ == State::Playing; }
  bool IsComplete() const { return state_ == State::Completed; }
  bool TargetGone() const { return target_ && !target_->alive; }

  /// Seconds of one loop.
  virtual double LoopDuration() const = 0;
  /// Delay plus every loop; a tween looping forever counts one loop (how a sequence places it).
  double NestedDuration() const;

  /// Moves the tween on by `dt` seconds (the manager's tick).
  void Advance(double dt) { GoTo(elapsed_ + dt); }
  /// Moves the tween to `time` seconds after it was started, delay included (a sequence driving it).
  void GoTo(double time);
  /// Ends it; with `complete`, first jumps to the end value and runs the completion callback.
  void Kill(bool complete);
  /// Ends it silently, whatever it was doing (manager reset, a failing callback).
  void Drop() { state_ = State::Killed; }
  /// Back to the start of its first loop (a looping sequence restarting); start values are kept.
  void Rewind();
  /// Lets go of callbacks and children once the tween has ended and nobody drives it any more.
  virtual void Release();

 protected:
  explicit TweenCore(std::shared_ptr<LifeToken> target) : target_(std::move(target)) {}
  bool Begun() const { return begun_; }

  /// The delay is over: read start values.
  virtual void Begin() {}
  /// Shows the point `loopTime` seconds into a loop (0 to LoopDuration()).
  virtual void Render(double loopTime) = 0;
  /// A loop is over and another follows (a sequence fires what is left of it).
  virtual void FinishLoop() {}
  /// Shows the start of the loop again (a new loop, or Rewind).
  virtual void ResetToStart() {}

 private:
  enum class State { Playing, Completed, Killed };
  void Updated();
  void Complete();

  std::shared_ptr<LifeToken> target_;
  State state_ = State::Playing;
  bool begun_ = false;
  double elapsed_ = 0;
  long loop_ = 0;
};

}  // namespace detail

/// Handle to a running tween (shared state; copies control the same tween). Setters return *this for chaining and
/// do nothing on an empty handle. Settings are read while the tween runs; SetDelay only matters before it starts.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease);
  /// Seconds to wait before starting; the start value is read when the wait is over.
  Tween& SetDelay(float seconds);
  /// How many times to play, restarting from the start value each time; -1 plays forever.
  Tween& SetLoops(int loops);
  /// true: driven by unscaled time, so it runs while the game's time scale is 0.
  Tween& SetUpdate(bool unscaled);
  /// Runs once, when the tween has played to its end (or on Kill(true)); replaces an earlier one.
  Tween& OnComplete(std::function<void()> fn);
  /// Runs after every update of the value.
  Tween& OnUpdate(std::function<void()> fn);

  /// Stops the tween. With `complete`, it first jumps to its end value and runs the completion callback (unless its
  /// target is gone). Does nothing on a tween that has already ended.
  void Kill(bool complete = false);
  /// Neither completed nor killed yet (waiting in its delay counts as active).
  bool IsActive() const { return core_ && core_->IsActive(); }
  bool IsComplete() const { return core_ && core_->IsComplete(); }

 protected:
  friend class Sequence;
  std::shared_ptr<detail::TweenCore> core_;
};

}  // namespace engine::tween
