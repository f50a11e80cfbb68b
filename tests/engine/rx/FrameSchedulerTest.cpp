/*
 * Tests timers, intervals, per-frame streams and delays by ticking a frame scheduler by hand, with
 * no real clock. Subscribing puts work into the scheduler of the current context, and each
 * Tick(dt) adds dt to game time and runs what has come due. Tests record the tick at which a
 * callback ran and use PendingCount() to see that finished or disposed work is gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/rx/FrameStreams.h"
#include "engine/rx/Subject.h"

namespace engine::rx {
namespace {

constexpr float kFrame = 1.f / 60.f;

/// A context of its own per test, so the scheduler starts empty at time 0.
class FrameSchedulerTest : public ::testing::Test {
 protected:
  // Looked up through the current context at each call, so the helpers and the streams under test
  // share one scheduler.
  static FrameScheduler& scheduler() { return FrameScheduler::Instance(); }
  /// Ticks until `done` holds (at most `limit` ticks); returns the number of the tick at which it held, or -1.
  template <class Done>
  int TicksUntil(Done done, float dt, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      scheduler().Tick(dt);
      if (done()) return i;
    }
    // No expected tick is negative, so a task that does not fire within the limit fails the
    // comparison.
    return -1;
  }
  void Run(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) scheduler().Tick(dt);
  }

  // Must come before use_: the scope refers to the context and, being declared later, is destroyed
  // first.
  Context context_;
  Context::Scope use_{context_};
};

TEST_F(FrameSchedulerTest, TimerFiresOnTheFirstTickThatReachesItsDelay) {
  struct Case {
    double delay;
    float dt;
    int tick;
  };
  // With steps of 0.1, a delay of 0.25 is first passed at 0.3, the third tick. Zero and negative
  // delays wait for the first tick instead of firing inside Subscribe.
  for (const Case& c : {Case{1.0, kFrame, 60}, Case{0.5, kFrame, 30}, Case{0.25, 0.1f, 3}, Case{0.0, kFrame, 1},
                        Case{-1.0, kFrame, 1}, Case{3.0, 1.f, 3}}) {
    // Each case starts again from time 0 with nothing pending.
    scheduler().Reset();
    bool fired = false, completed = false;
    // The returned handle is dropped and the timer still fires: letting go of a Disposable does
    // not cancel it.
    Timer(c.delay).Subscribe([&] { fired = true; }, [&] { completed = true; });
    EXPECT_EQ(TicksUntil([&] { return fired; }, c.dt), c.tick) << "delay " << c.delay << " dt " << c.dt;
    EXPECT_TRUE(completed);
    EXPECT_EQ(scheduler().PendingCount(), 0u);
  }
}

TEST_F(FrameSchedulerTest, TimerCountsGameTimeSoAPausedGameWaits) {
  bool fired = false;
  Timer(0.1).Subscribe([&] { fired = true; });
  // A hundred ticks of zero length add no time, so counting ticks instead of time would fire here.
  Run(100, 0.f);
  EXPECT_FALSE(fired);
  Run(1, 0.1f);
  EXPECT_TRUE(fired);
}

TEST_F(FrameSchedulerTest, DisposedTimerNeverFires) {
  bool fired = false;
  Disposable d = Timer(0.5).Subscribe([&] { fired = true; });
  Run(10);
  d.Dispose();
  EXPECT_EQ(scheduler().PendingCount(), 0u);
  Run(60);
  EXPECT_FALSE(fired);
}

TEST_F(FrameSchedulerTest, IntervalCountsUpEveryPeriod) {
  std::vector<std::pair<long, int>> seen;  // (value, tick)
  int tick = 0;
  Disposable d = Interval(0.5).Subscribe([&](long v) { seen.emplace_back(v, tick); });
  // The loop uses the outer tick so that the callback can record it. The first value comes after a
  // full period: 0.5 s is 30 ticks, giving 30, 60 and 90.
  for (tick = 1; tick <= 100; ++tick) scheduler().Tick(kFrame);
  EXPECT_EQ(seen, (std::vector<std::pair<long, int>>{{0, 30}, {1, 60}, {2, 90}}));
  d.Dispose();
  EXPECT_EQ(scheduler().PendingCount(), 0u);
}

TEST_F(FrameSchedulerTest, EveryUpdateEmitsFromTheNextFrameCountingFromZero) {
  std::vector<long> seen;
  Disposable d = EveryUpdate().Subscribe([&](long n) { seen.push_back(n); });
  EXPECT_TRUE(seen.empty());
  Run(3);
  d.Dispose();
  Run(3);
  EXPECT_EQ(seen, (std::vector<long>{0, 1, 2}));
}

TEST_F(FrameSchedulerTest, EveryValueChangedEmitsTheFirstSampleAndThenChangesSeenAtFrames) {
  bool fever = true;
  std::vector<bool> seen;
  Disposable d = EveryValueChanged([&] { return fever; }).Subscribe([&](bool v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<bool>{true}));  // a true first sample counts
  Run(2);
  fever = false;
  fever = true;  // back within the same frame: not seen
  Run(1);
  fever = false;
  // Two frames after the change but one new value, as the second sample equals the first.
  Run(2);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  d.Dispose();
  fever = true;
  Run(1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FrameSchedulerTest, DelayReemitsEachValueLaterInOrder) {
  Subject<int> subject;
  std::vector<std::pair<int, int>> seen;  // (value, tick)
  int tick = 0;
  bool completed = false;
  subject.AsObservable().Delay(0.1).Subscribe([&](int v) { seen.emplace_back(v, tick); }, [&] { completed = true; });
  subject.OnNext(1);
  for (tick = 1; tick <= 3; ++tick) scheduler().Tick(0.05f);
  // Three ticks have run, so the time is 0.15 and these two come due at 0.25, on tick 5. Value 1,
  // sent at time 0, came out on tick 2.
  subject.OnNext(2);
  subject.OnNext(3);
  // Completion is held back as well; passed on at once, it would overtake values 2 and 3.
  subject.OnCompleted();
  EXPECT_FALSE(completed);
  for (; tick <= 6; ++tick) scheduler().Tick(0.05f);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 2}, {2, 5}, {3, 5}}));
  EXPECT_TRUE(completed);
}

TEST_F(FrameSchedulerTest, DisposingADelayCancelsWhatWaits) {
  Subject<int> subject;
  std::vector<int> seen;
  Disposable d = subject.AsObservable().Delay(0.1).Subscribe([&](int v) { seen.push_back(v); });
  subject.OnNext(1);
  subject.OnNext(2);
  // Each waiting value is a pending entry of its own, and disposing has to clear them all as well
  // as leave the source.
  EXPECT_EQ(scheduler().PendingCount(), 2u);
  d.Dispose();
  EXPECT_EQ(scheduler().PendingCount(), 0u);
  EXPECT_FALSE(subject.HasObservers());
  Run(20);
  EXPECT_TRUE(seen.empty());
}

TEST_F(FrameSchedulerTest, DelayOutlivesASourceThatCompletesAndGoesAway) {
  std::vector<int> seen;
  bool completed = false;
  {
    // The subject is destroyed at the end of this block with a value still waiting, so the delayed
    // work may not depend on it.
    Subject<int> subject;
    subject.AsObservable().Delay(0.1).Subscribe([&](int v) { seen.push_back(v); }, [&] { completed = true; });
    subject.OnNext(1);
    subject.OnCompleted();
  }
  Run(10);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_TRUE(completed);
}

TEST_F(FrameSchedulerTest, SchedulingFromInsideATickStartsCountingThenAndRunsNoEarlierThanTheNextTick) {
  std::vector<std::string> log;
  int tick = 0;
  Timer(0.5).Subscribe([&] {
    log.push_back("outer@" + std::to_string(tick));
    // Runs on tick 31, not again within tick 30; otherwise a callback that reschedules itself with
    // no delay could keep one tick going forever. The inner timer counts from tick 30: 30 + 30 =
    // 60.
    Timer(0).Subscribe([&] { log.push_back("zero@" + std::to_string(tick)); });
    Timer(0.5).Subscribe([&] { log.push_back("inner@" + std::to_string(tick)); });
  });
  for (tick = 1; tick <= 70; ++tick) scheduler().Tick(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@30", "zero@31", "inner@60"}));
}

TEST_F(FrameSchedulerTest, TaskCancellingAnotherInTheSameTickStopsIt) {
  bool second = false;
  // Declared before both timers so the first callback can capture it by reference and find the
  // handle assigned afterwards. Both are due in the same tick, so the cancelled one must be
  // checked again just before it would run.
  Disposable later;
  Timer(0).Subscribe([&] { later.Dispose(); });
  later = Timer(0).Subscribe([&] { second = true; });
  Run(1);
  EXPECT_FALSE(second);
}

TEST_F(FrameSchedulerTest, ResetDropsEverything) {
  bool fired = false;
  Timer(0.1).Subscribe([&] { fired = true; });
  EveryUpdate().Subscribe([&](long) { fired = true; });
  scheduler().Reset();
  EXPECT_EQ(scheduler().PendingCount(), 0u);
  Run(20);
  EXPECT_FALSE(fired);
}

TEST_F(FrameSchedulerTest, ThrowingTaskIsLoggedAndDroppedWhileOthersRun) {
  // Set up before the ticks so the failure message is caught for the last check, while stderr
  // stays quiet.
  CaptureSink capture;
  StderrMute quiet;
  int others = 0, thrower = 0;
  scheduler().EveryFrame([&] {
    ++thrower;
    throw std::runtime_error("boom");
  });
  scheduler().EveryFrame([&] { ++others; });
  Run(3);
  // The task throws on the first tick and is removed, so it is not called in the other two. The
  // task after it still runs in all three, including the one with the throw.
  EXPECT_EQ(thrower, 1);
  EXPECT_EQ(others, 3);
  EXPECT_TRUE(capture.Contains("Scheduled task failed: boom"));
}

}  // namespace
}  // namespace engine::rx
