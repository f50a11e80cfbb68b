/*
 * Tests how sequences place their parts in time, and how path tweens travel along a curve. The
 * fixture advances the tween manager by hand in steps of a sixtieth of a second and logs the frame
 * in which things start and end, so timing becomes a list of strings to compare. Tweens write into
 * local variables by reference and read their start value from there, so those locals must outlive
 * the frames that are run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Object.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {
namespace {

constexpr float kFrame = 1.f / 60.f;

/// Records when each tween of a sequence first moves and when it completes, in frames. A part that follows another
/// starts in the frame in which the one before ends: the rest of that frame is already its time. A context of its own
/// per test, so the tween manager starts empty.
class SequenceTest : public ::testing::Test {
 protected:
  static TweenManager& manager() { return TweenManager::Instance(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the tick, so whatever is logged during the first tick carries frame 1.
      ++frame_;
      manager().Tick(kFrame, kFrame);
    }
  }
  /// A linear tween of `value` to `to`, logging "<name> start@frame" on its first write and "<name> done@frame".
  Tween Logged(const std::string& name, float& value, float to, float seconds,
               std::shared_ptr<LifeToken> target = nullptr) {
    // Shared through a pointer so that copies of the setter see the same flag. It is never reset,
    // so a looping tween logs its start only once.
    auto started = std::make_shared<bool>(false);
    return To<float>(
               std::move(target), [&value] { return value; },
               [this, &value, name, started](float v) {
                 value = v;
                 if (!*started) log_.push_back(name + " start@" + std::to_string(frame_));
                 *started = true;
               },
               to, seconds)
        .SetEase(Ease::Linear)
        .OnComplete([this, name] { log_.push_back(name + " done@" + std::to_string(frame_)); });
  }

  int frame_ = 0;
  std::vector<std::string> log_;
  // Declared before use_, so the scope that refers to it is destroyed first. The log comes earlier
  // still and outlives both.
  Context context_;
  Context::Scope use_{context_};
};

TEST_F(SequenceTest, AppendRunsAfterAndJoinRunsAlongside) {
  float a = 0, b = 0, c = 0;
  Sequence seq = MakeSequence();
  // Join places b at the start of a, not at its end. The next Append follows a, so c runs from 1 s
  // to 1.5 s.
  seq.Append(Logged("a", a, 1, 1)).Join(Logged("b", b, 1, 0.5f)).Append(Logged("c", c, 1, 0.5f));
  seq.OnComplete([this] { log_.push_back("seq done@" + std::to_string(frame_)); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
  EXPECT_EQ(manager().ActiveCount(), 1u) << "the parts are driven by the sequence";
  Frames(120);
  EXPECT_EQ(log_, (std::vector<std::string>{"a start@1", "b start@1", "b done@30", "a done@60", "c start@60",
                                            "c done@90", "seq done@90"}));
  EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTest, EachPartReadsItsStartWhenItsTurnComes) {
  float x = 0;
  Sequence seq = MakeSequence();
  seq.Append(Logged("up", x, 1, 0.5f)).Append(Logged("further", x, 3, 0.5f));
  // 45 frames are 0.75 s, half of the second part: 1 + (3 - 1) * 0.5 = 2. Had that part read its
  // start when it was appended, x would be 1.5.
  Frames(45);  // halfway through the second part, which started from 1
  EXPECT_NEAR(x, 2, 1e-3);
  Frames(15);
  EXPECT_FLOAT_EQ(x, 3);
}

TEST_F(SequenceTest, IntervalsCallbacksAndJoinAfterAnInterval) {
  float a = 0, b = 0;
  Sequence seq = MakeSequence();
  // The joined tween starts together with the interval and is done after 6 frames. The closing
  // interval counts as well: 0.25 + 0.25 + 0.5 makes 1 s, so completion waits until frame 60, long
  // after the callback at 30.
  seq.AppendInterval(0.25f)
      .Join(Logged("joined", b, 1, 0.1f))
      .Append(Logged("a", a, 1, 0.25f))
      .AppendCallback([this] { log_.push_back("callback@" + std::to_string(frame_)); })
      .AppendInterval(0.5f);
  seq.OnComplete([this] { log_.push_back("seq done@" + std::to_string(frame_)); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
  Frames(80);
  EXPECT_EQ(log_, (std::vector<std::string>{"joined start@1", "joined done@6", "a start@15", "a done@30", "callback@30",
                                            "seq done@60"}));
}

TEST_F(SequenceTest, ADelayInsideASequenceIsLeadTime) {
  float a = 0, b = 0;
  Sequence seq = MakeSequence();
  // The delay adds to the length: 0.5 + 0.25 + 0.5 = 1.25 s. It counts from the end of a, so b
  // starts at 0.75 s, which is frame 45.
  seq.Append(Logged("a", a, 1, 0.5f)).Append(Logged("b", b, 1, 0.5f).SetDelay(0.25f));
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  Frames(80);
  EXPECT_EQ(log_, (std::vector<std::string>{"a start@1", "a done@30", "b start@45", "b done@75"}));
}

TEST_F(SequenceTest, CompletionRunsExactlyOnceEvenWhenKilledAfterwards) {
  float a = 0;
  int done = 0;
  Sequence seq = MakeSequence();
  seq.Append(Logged("a", a, 1, 0.2f)).OnComplete([&] { ++done; });
  Frames(30);
  // The sequence ended by itself after 12 frames, so asking for completion now must not report it
  // again.
  seq.Kill(true);
  Frames(30);
  EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, KillWithCompletionFinishesEveryPartAndCallback) {
  float a = 0, b = 0;
  int callbacks = 0, done = 0;
  Sequence seq = MakeSequence();
  seq.Append(Logged("a", a, 1, 1)).AppendCallback([&] { ++callbacks; }).Append(Logged("b", b, 2, 1));
  seq.OnComplete([&] { ++done; });
  // Only a sixth of a second has passed, so b has not begun. Killing with completion must still
  // bring it to 2 and run the callback in between.
  Frames(10);
  seq.Kill(true);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 2);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTest, KillWithoutCompletionStopsEverything) {
  float a = 0, b = 0;
  int callbacks = 0, done = 0;
  Sequence seq = MakeSequence();
  seq.Append(Logged("a", a, 1, 1)).AppendCallback([&] { ++callbacks; }).Append(Logged("b", b, 1, 1));
  seq.OnComplete([&] { ++done; });
  Frames(30);
  // Without the argument nothing is finished: a stays halfway at 0.5, and neither the callback nor
  // the completion runs in the frames that follow.
  seq.Kill();
  Frames(120);
  EXPECT_NEAR(a, 0.5f, 1e-3);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(callbacks + done, 0);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, APartWhoseTargetDiesEndsTheSequenceSilently) {
  auto owner = std::make_unique<Object>();
  float a = 0, b = 0;
  int callbacks = 0, done = 0;
  Sequence seq = MakeSequence();
  // Only this part is bound to the owner, yet its death must end the whole sequence, including the
  // callback and b, which have no target.
  seq.Append(Logged("a", a, 1, 0.5f, owner->Token()))
      .AppendCallback([&] { ++callbacks; })
      .Append(Logged("b", b, 1, 0.5f));
  seq.OnComplete([&] { ++done; });
  Frames(10);
  // Destroyed during the first part, after 10 of its 30 frames.
  owner.reset();
  Frames(120);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(seq.IsComplete());
  EXPECT_EQ(b, 0);
  EXPECT_EQ(callbacks + done, 0);
}

TEST_F(SequenceTest, SequenceLoopsRestartEveryPart) {
  float x = 0, alpha = 1;
  int callbacks = 0, done = 0;
  Sequence seq = MakeSequence();
  seq.Append(Logged("move", x, 1, 0.5f)).Append(Logged("fade", alpha, 0, 0.5f)).AppendCallback([&] { ++callbacks; });
  // One loop takes 1 s. After 75 frames x is halfway through its second run, and alpha is already
  // back at 1 although its own turn has not come again. The callback runs once per loop, the
  // completion only after the last.
  seq.SetLoops(2);
  seq.OnComplete([&] { ++done; });
  Frames(75);  // a quarter into the second loop: the fade is back at its start
  EXPECT_NEAR(x, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(alpha, 1);
  EXPECT_EQ(callbacks, 1);
  Frames(45);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(alpha, 0);
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, SequencesNest) {
  float a = 0, b = 0;
  Sequence inner = MakeSequence();
  inner.Append(Logged("b", b, 1, 0.5f));
  Sequence outer = MakeSequence();
  // Appending hands the inner sequence over to the outer one, so the manager counts a single
  // active entry and inner no longer advances by itself.
  outer.Append(Logged("a", a, 1, 0.5f)).Append(inner);
  EXPECT_EQ(manager().ActiveCount(), 1u);
  Frames(60);
  EXPECT_EQ(log_, (std::vector<std::string>{"a start@1", "a done@30", "b start@30", "b done@60"}));
  EXPECT_TRUE(inner.IsComplete());
  EXPECT_TRUE(outer.IsComplete());
}

TEST_F(SequenceTest, ATweenCannotJoinTwoSequences) {
  // Collects log output so the warning can be checked, while the next line keeps the expected
  // message out of the test output.
  CaptureSink capture;
  StderrMute quiet;
  float a = 0;
  Tween t = Logged("a", a, 1, 0.5f);
  Sequence first = MakeSequence(), second = MakeSequence();
  first.Append(t);
  // The second claim is refused and leaves this sequence empty, hence the duration of 0.
  second.Append(t);
  EXPECT_FLOAT_EQ(second.Duration(), 0);
  EXPECT_TRUE(capture.Contains("Sequence: a tween that already belongs to a sequence was ignored"));
}

TEST(Path, CatmullRomGoesThroughEveryPointAndIsTravelledByLength) {
  // Symmetric about x = 1, so half the length is the middle point.
  CatmullRomPath path({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 10);
  // Two spans of 10 steps each plus the starting point.
  EXPECT_EQ(path.Samples().size(), 21u);
  const Vec3 start = path.At(0), middle = path.At(0.5f), end = path.At(1);
  EXPECT_NEAR(start.x, 0, 1e-5);
  EXPECT_NEAR(middle.x, 1, 1e-4);
  EXPECT_NEAR(middle.y, 1, 1e-4);
  EXPECT_NEAR(end.x, 2, 1e-5);
  EXPECT_NEAR(end.y, 0, 1e-5);
  EXPECT_GT(path.Length(), 2 * std::sqrt(2.f) - 0.01f);  // a curve is no shorter than the straight pieces
  // Positions outside 0 to 1 are held at the ends of the path.
  EXPECT_EQ(path.At(-1).x, start.x);
  EXPECT_EQ(path.At(2).x, end.x);
}

TEST(Path, StraightPointsGiveAStraightEvenlyTravelledPath) {
  // The points are 1 and 3 apart on purpose. Halfway by length is x = 2; giving each span half of
  // the time would put x = 1 there.
  CatmullRomPath path({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, 10);
  EXPECT_NEAR(path.Length(), 4, 1e-4);
  for (float u : {0.1f, 0.25f, 0.5f, 0.9f}) {
    EXPECT_NEAR(path.At(u).x, 4 * u, 1e-3) << u;
    EXPECT_NEAR(path.At(u).y, 0, 1e-6);
  }
}

TEST_F(SequenceTest, PathTweenFollowsTheCurveToTheLastPoint) {
  Vec3 at;
  int done = 0;
  Path(
      nullptr, [&](Vec3 p) { at = p; }, {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}, 0.75f, 10)
      .SetEase(Ease::InQuart)
      .OnComplete([&] { ++done; });
  // 0.75 s are 45 frames, split into 1 and 44 so the start and the end can be checked separately.
  Frames(1);
  EXPECT_NEAR(at.x, 0, 1e-3);  // quartic ease-in barely moves at first
  Frames(44);
  EXPECT_EQ(at, Vec3(2, 0, 2));
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace engine::tween
