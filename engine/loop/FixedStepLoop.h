#pragma once
#include <deque>

#include "engine/math/Math.h"

namespace engine {

class Engine;

/// Runs an engine in fixed steps of kManualFrame (1/60 s) whatever the display's rate: real time accumulates, and each
/// whole step it holds runs the engine once, so the same inputs play the same game at 30, 60 or 144 Hz and headless.
///
/// Step k covers the simulation's seconds [k / 60, (k + 1) / 60). A touch lands on the step whose span holds the moment
/// it happened (its time on the caller's clock, mapped onto the simulation's), never on the frame it was read in; a
/// press and a release within one step keep the release for the next, so a quick tap is still seen.
///
/// Times are seconds on one clock of the caller's (the window's, or a test's). Main thread only.
class FixedStepLoop {
 public:
  static constexpr double kStep = 1.0 / 60;
  /// The most steps one frame runs: after a longer stall the game slows down instead of racing through time unseen.
  static constexpr int kMaxSteps = 6;
  /// A frame this close to one step long counts as exactly one, so a display at about 60 Hz never alternates between
  /// frames of no step and frames of two on its timing noise.
  static constexpr double kSnap = 0.0005;

  explicit FixedStepLoop(Engine& engine) : engine_(engine) {}

  /// Takes `now` as the last frame's time without letting time pass: at the start, and when the game comes back from
  /// the background (the time away is not simulated).
  void Resume(double now);
  /// The finger went down, moved or went up at `time` (at most the `now` of the next Advance). Calls come in the order
  /// the events happened.
  void Touch(double time, bool down, Vec2 position);
  /// Moves the simulation's clock to `now` and runs every step that ended by then, each after the touches of its span;
  /// returns how many ran. Stops early when the engine is asked to quit.
  int Advance(double now);

  /// Steps run so far.
  long long steps() const { return steps_; }
  /// Seconds of the simulation's clock that no step has run yet (less than one step, unless a quit stopped it).
  double pending() const { return simNow_ - static_cast<double>(steps_) * kStep; }

 private:
  struct Change {
    double time;  // the caller's clock until mapped, then the simulation's
    bool mapped;
    bool down;
    Vec2 at;
  };
  void ApplyTouches(double stepEnd);

  Engine& engine_;
  double lastNow_ = 0;
  bool started_ = false;
  double simNow_ = 0;
  long long steps_ = 0;
  std::deque<Change> touches_;
  bool down_ = false;
};

}  // namespace engine
