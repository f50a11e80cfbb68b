#pragma once
#include <chrono>
#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/Subject.h"
#include "game/rules/TimeText.h"

/// A countdown to a point of Korean time (KoreaTime) that reports its end once. It is driven by the per-frame tick
/// of a container component: the end is reported in the first tick at or after the end time, and not while the
/// container does not tick (inactive, disabled, or the app paused). When the container is destroyed first, no end
/// is reported and the timer stays counting: a later start then needs `overrideCurrent`.
/// Not copyable: its ticks refer to it; destroying it ends them.
class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  /// One event each time a countdown ends.
  engine::rx::Observable<engine::rx::Unit> OnElapsed() const { return SubjectElapsed.AsObservable(); }
  /// No countdown runs.
  bool isElapsed() const { return !counting_; }
  /// The time left to the end, rounded up to whole seconds (so it reads 1 s until the very end); negative once the
  /// end has passed (and huge before any start).
  std::chrono::seconds timeLeft() const;

  /// Starts a countdown of `length` ticking on `container`. While one runs and `overrideCurrent` is false it refuses:
  /// returns null and leaves the running one untouched. Overriding moves the end; it is still reported once.
  /// A length of zero or less ends at the next tick. Any length counts to the exact instant, never a whole second
  /// early: a countdown started mid-second ends in the first tick at or after start + length. Returns this timer.
  Timer* StartTimer(engine::Component& container, std::chrono::system_clock::duration length,
                    bool overrideCurrent = false);
  /// The same with an end point: the length is `dstTime` minus now (now to the sub-second).
  Timer* StartTimer(engine::Component& container, YorlaAPI::DateTime dstTime, bool overrideCurrent = false);

  /// When the current (or last) countdown was started and when it ends, to the second (for texts and records).
  YorlaAPI::DateTime sourceTime() const { return sourceTime_; }
  YorlaAPI::DateTime destinationTime() const { return destinationTime_; }
  bool counting() const { return counting_; }

 private:
  engine::rx::Subject<engine::rx::Unit> SubjectElapsed;
  YorlaAPI::DateTime sourceTime_{};
  YorlaAPI::DateTime destinationTime_{};
  bool counting_ = false;
  // The exact end on the wall clock; the second-resolution times above are cut and would end up to 1 s early.
  std::chrono::system_clock::time_point end_{};
  // One per start; a tick ends itself at the first tick that finds no countdown running.
  std::vector<engine::rx::Disposable> ticks_;
};
