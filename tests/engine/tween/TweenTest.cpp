/*
 * Drives tweens with a hand-fed clock and checks what they write and which callbacks they fire. A
 * test builds a tween through To, Number or the helper Target, then calls Tick with chosen frame
 * times, so the results depend on frame counts and not on real time. Ticks hand blended values to
 * the setter and fire the callbacks. The tests also cover the ways a tween can end: completion,
 * Kill, the death of its target, a throwing callback and Reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Object.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {
namespace {

constexpr float kFrame = 1.f / 60.f;

/// A value with a liveness token, as a node's scale would be.
struct Target : Object {
  float value = 0;
  int writes = 0;
  // Both lambdas capture this, so a Target must stay at one address while its tween runs; Token()
  // ties the tween to the object's life. With the linear ease, half the time is half the way, so
  // expected values can be worked out by hand.
  Tween Move(float to, float seconds) {
    return To<float>(
               Token(), [this] { return value; },
               [this](float v) {
                 value = v;
                 ++writes;
               },
               to, seconds)
        .SetEase(Ease::Linear);
  }
};

/// A context of its own per test, so the tween manager starts empty.
class TweenTest : public ::testing::Test {
 protected:
  static TweenManager& manager() { return TweenManager::Instance(); }
  // The same step serves as scaled and unscaled time, so Frames(30) moves either kind of tween on
  // by half a second.
  static void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) manager().Tick(dt, dt);
  }

  Context context_;
  // Declared after context_ so that it is built later and destroyed first; the context must exist
  // for as long as the scope refers to it.
  Context::Scope use_{context_};
};

TEST_F(TweenTest, MovesFromTheCurrentValueToTheEndAndCompletesOnce) {
  Target t;
  t.value = 2;
  int completions = 0, updates = 0;
  Tween tween = t.Move(4, 1).OnComplete([&] { ++completions; }).OnUpdate([&] { ++updates; });
  EXPECT_EQ(manager().ActiveCount(), 1u);
  Frames(30);
  EXPECT_NEAR(t.value, 3, 1e-4);
  Frames(30);
  EXPECT_FLOAT_EQ(t.value, 4);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(updates, 60);
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_FALSE(tween.IsActive());
  Frames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t.writes, 60);
  EXPECT_EQ(manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, EaseShapesTheValue) {
  float v = 0;
  To<float>(
      nullptr, [] { return 0.f; }, [&](float x) { v = x; }, 1, 1)
      .SetEase(Ease::OutBack);
  Frames(35);  // 0.58 s: the top of the overshoot
  EXPECT_NEAR(v, 1.1f, 0.001f);
  Frames(25);
  EXPECT_FLOAT_EQ(v, 1);
}

// The getter is read when the wait ends, not when the tween is made. Thirty frames later the value
// is 6 + (10 - 6) * 0.5 = 8; a start read at creation would give 5.
TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  Target t;
  Tween tween = t.Move(10, 1).SetDelay(0.5f);
  Frames(29);
  EXPECT_EQ(t.writes, 0);
  t.value = 6;  // moved by something else during the wait
  Frames(1);    // the delay is over: starts from 6
  Frames(30);
  EXPECT_NEAR(t.value, 8, 1e-3);
  Frames(30);
  EXPECT_FLOAT_EQ(t.value, 10);
  EXPECT_TRUE(tween.IsComplete());
}

TEST_F(TweenTest, LoopsRestartFromTheStartValueAndCompleteAfterTheLast) {
  Target t;
  int completions = 0;
  t.Move(1, 1).SetLoops(3).OnComplete([&] { ++completions; });
  // SetLoops(3) means three plays in all. Time left over at the end of a play goes into the next,
  // so the value here is 0.25.
  Frames(75);  // 1.25 s: a quarter into the second play
  EXPECT_NEAR(t.value, 0.25, 1e-3);
  EXPECT_EQ(completions, 0);
  Frames(105);  // 3 s
  EXPECT_FLOAT_EQ(t.value, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilledWithCompletion) {
  Target t;
  int completions = 0;
  Tween tween = t.Move(1, 0.5f).SetLoops(-1).OnComplete([&] { ++completions; });
  Frames(600);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_EQ(completions, 0);
  tween.Kill(true);
  EXPECT_FLOAT_EQ(t.value, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  struct Case {
    bool complete;
    float value;
    int completions;
  };
  for (const Case& c : {Case{false, 0.5f, 0}, Case{true, 1.f, 1}}) {
    // Both cases share the test's one context, so tweens of the case before are cleared here.
    manager().Reset();
    Target t;
    int completions = 0;
    Tween tween = t.Move(1, 1).OnComplete([&] { ++completions; });
    Frames(30);
    tween.Kill(c.complete);
    tween.Kill(c.complete);
    // Counted after the kill, because a completing kill writes the end value itself.
    const int writes = t.writes;
    Frames(60);
    EXPECT_NEAR(t.value, c.value, 1e-4) << "complete=" << c.complete;
    EXPECT_EQ(completions, c.completions) << "complete=" << c.complete;
    EXPECT_EQ(tween.IsComplete(), c.complete);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(t.writes, writes) << "no update after the kill";
  }
}

TEST_F(TweenTest, KillWithCompletionDuringTheDelayReadsTheStartAndJumpsToTheEnd) {
  Target t;
  int completions = 0;
  Tween tween = t.Move(3, 1).SetDelay(2).OnComplete([&] { ++completions; });
  Frames(5);
  tween.Kill(true);
  EXPECT_FLOAT_EQ(t.value, 3);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillAfterCompletionChangesNothing) {
  Target t;
  int completions = 0;
  Tween tween = t.Move(1, 0.1f).OnComplete([&] { ++completions; });
  Frames(10);
  tween.Kill(true);
  tween.Kill(false);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(tween.IsComplete());
}

TEST_F(TweenTest, TweenWhoseTargetDiesEndsSilently) {
  auto t = std::make_unique<Target>();
  float last = -1;
  int completions = 0;
  // This copy outlives the target, so merely holding a token must not keep the tween going. The
  // setter writes to a local, which makes a late write visible without touching a dead object.
  auto token = t->Token();
  Tween tween = To<float>(
                    token, [] { return 0.f; }, [&](float v) { last = v; }, 1, 1)
                    .OnComplete([&] { ++completions; });
  Frames(10);
  const float before = last;
  t.reset();
  Frames(1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(tween.IsComplete());
  tween.Kill(true);  // no jump to the end for a dead target either
  Frames(60);
  EXPECT_EQ(last, before);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(manager().ActiveCount(), 0u);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
  float scaled = 0, unscaled = 0;
  To<float>(
      nullptr, [] { return 0.f; }, [&](float v) { scaled = v; }, 1, 1)
      .SetEase(Ease::Linear);
  To<float>(
      nullptr, [] { return 0.f; }, [&](float v) { unscaled = v; }, 1, 1)
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  for (int i = 0; i < 30; ++i) manager().Tick(0, kFrame);
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4);
}

TEST_F(TweenTest, VectorAndColourValuesBlendPerComponent) {
  Vec3 position;
  Color colour(0, 0, 0, 0);
  To<Vec3>(
      nullptr, [] { return Vec3(0, 0, 0); }, [&](Vec3 v) { position = v; }, Vec3(2, 4, -6), 1)
      .SetEase(Ease::Linear);
  To<Color>(
      nullptr, [] { return Color(0, 0, 0, 0); }, [&](Color c) { colour = c; }, Color(0, 0, 0, 0.5f), 0.5f)
      .SetEase(Ease::Linear);
  // A quarter second is a quarter of the position's play but half of the colour's: z reaches -6 *
  // 0.25 = -1.5 and alpha 0.5 * 0.5 = 0.25.
  Frames(15);
  EXPECT_NEAR(position.x, 0.5f, 1e-4);
  EXPECT_NEAR(position.y, 1.f, 1e-4);
  EXPECT_NEAR(position.z, -1.5f, 1e-4);
  EXPECT_NEAR(colour.a, 0.25f, 1e-4);
  Frames(45);
  EXPECT_EQ(position, Vec3(2, 4, -6));
  EXPECT_EQ(colour, Color(0, 0, 0, 0.5f));
}

TEST_F(TweenTest, NumberCountsBetweenTwoValues) {
  std::vector<float> seen;
  Number(100, 40, 0.75f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(45);
  ASSERT_EQ(seen.size(), 45u);
  // Index 14 is the fifteenth of 45 writes: 100 - 60 / 3 = 80.
  EXPECT_NEAR(seen[14], 80, 1e-3);  // a third of the way
  EXPECT_FLOAT_EQ(seen.back(), 40);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndAtTheNextTick) {
  float v = 0;
  int completions = 0;
  To<float>(
      nullptr, [] { return 0.f; }, [&](float x) { v = x; }, 5, 0)
      .OnComplete([&] { ++completions; });
  EXPECT_EQ(v, 0);
  Frames(1);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenMadeInACompletionCallbackStartsInTheNextTick) {
  Target t;
  Tween second;
  t.Move(1, 0.5f).OnComplete([&] { second = t.Move(0, 0.5f); });
  Frames(30);
  // Still 1, as the new tween has not moved in the tick that made it. Fifteen frames on it is
  // halfway back to 0.
  EXPECT_FLOAT_EQ(t.value, 1);
  EXPECT_TRUE(second.IsActive());
  Frames(15);
  EXPECT_NEAR(t.value, 0.5f, 1e-3);
  Frames(15);
  EXPECT_FLOAT_EQ(t.value, 0);
}

TEST_F(TweenTest, ACallbackThatThrowsEndsOnlyItsTween) {
  CaptureSink capture;
  StderrMute quiet;
  Target a, b;
  Tween failing = a.Move(1, 1).OnUpdate([] { throw std::runtime_error("bad update"); });
  Tween fine = b.Move(1, 1);
  Frames(60);
  EXPECT_FALSE(failing.IsActive());
  EXPECT_TRUE(fine.IsComplete());
  // One entry for sixty ticks shows that the failing tween was dropped at its first throw.
  EXPECT_EQ(capture.Count("Tween callback failed: bad update"), 1);
}

TEST_F(TweenTest, ResetEndsEverythingSilently) {
  Target t;
  int completions = 0;
  Tween tween = t.Move(1, 1).OnComplete([&] { ++completions; });
  Frames(10);
  manager().Reset();
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(manager().ActiveCount(), 0u);
  Frames(60);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CallbacksHoldingTheirOwnHandleAreReleasedWhenTheTweenEnds) {
  for (bool kill : {false, true}) {
    Target t;
    std::weak_ptr<int> alive;
    {
      auto marker = std::make_shared<int>(1);
      alive = marker;
      Tween tween = t.Move(1, 0.1f);
      // The callbacks belong to the tween and hold a handle to that same tween, a cycle that could
      // keep both alive for good unless the callbacks are dropped at the end. The marker shows
      // when that happens.
      tween.OnComplete([tween, marker] {}).OnUpdate([tween, marker] {});
      if (kill) tween.Kill();
    }
    // Holds after Kill as well: the callbacks are released during the following ticks, not inside
    // Kill.
    EXPECT_FALSE(alive.expired());
    Frames(10);
    EXPECT_TRUE(alive.expired()) << "kill=" << kill;
  }
}

}  // namespace
}  // namespace engine::tween
