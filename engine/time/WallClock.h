#pragma once
#include <chrono>

namespace engine {

/// The system's wall clock, injectable: tests and scenarios move it ("15 minutes later") without waiting. The offset
/// and the fixed time are the current context's, so an engine starts on the real clock.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  /// Current UTC time, plus any offset that a test or scenario added, or the fixed time a test set.
  static TimePoint Now();
  /// Moves the clock forward (or back) by `seconds` from now on.
  static void Advance(double seconds);
  /// Freezes the clock at `t` (tests); Advance still moves it.
  static void Set(TimePoint t);
  /// Back to the real clock with no offset.
  static void Reset();
};

}  // namespace engine
