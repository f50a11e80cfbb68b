#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::rx {

/// Drives the time-based streams (Timer, Interval, Delay, EveryUpdate, EveryValueChanged) on the main thread.
///
/// Time is game time: the sum of the scaled deltas handed to Tick, kept in double precision. A task due after d
/// seconds runs in the first Tick at which the time accumulated since it was scheduled reaches d (within 1e-6 s, so
/// 60 ticks of 1/60 reach 1 s). Tasks run in the order they were scheduled. A task scheduled while a tick runs (from
/// inside a task) is first considered in the next tick, and counts its delay from the time of this tick.
class FrameScheduler {
 public:
  using TaskId = std::uint64_t;

  /// The scheduler the engine ticks: the current context's.
  static FrameScheduler& Instance();

  /// Runs `task` once, `seconds` of game time from now (0 or less: in the next tick).
  TaskId After(double seconds, std::function<void()> task);
  /// Runs `task` every `period` seconds of game time, first `period` from now, at most once per tick; a period not
  /// longer than 0 means every tick, from the next one on.
  TaskId Every(double period, std::function<void()> task);
  /// Runs `task` in every tick from the next one on.
  TaskId EveryFrame(std::function<void()> task) { return Every(0, std::move(task)); }
  /// Stops a task; unknown or finished ids are ignored. Safe from inside any task, including the task itself.
  void Cancel(TaskId id);

  /// Step 4 of the frame: advances game time by `scaledDelta` seconds and runs what is due. A task that throws is
  /// logged at error level and dropped; the others still run.
  void Tick(float scaledDelta);
  /// Drops every task without running it and starts the time again at 0.
  void Reset();

  /// Game time accumulated by Tick since the last Reset, in seconds.
  double Now() const { return now_; }
  /// Tasks waiting to run (one-shot tasks not yet run, repeating tasks not cancelled).
  std::size_t PendingCount() const;

 private:
  struct Task {
    TaskId id;
    double due;
    double period;  // < 0: one-shot; 0: every tick; > 0: repeating
    std::function<void()> run;
    bool done = false;
  };

  TaskId Schedule(double due, double period, std::function<void()> task);

  std::vector<Task> tasks_;
  std::vector<Task> added_;  // scheduled during a tick, joins tasks_ at its end
  double now_ = 0;
  bool ticking_ = false;
};

}  // namespace engine::rx
