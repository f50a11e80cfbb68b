// The engine's frame loop drives the scheduler with game time and the tweens with game or unscaled time.
#include <gtest/gtest.h>

#include "engine/rx/FrameStreams.h"
#include "engine/time/Time.h"
#include "engine/tween/ValueTween.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

class FrameDrivenTest : public EngineTest {
 protected:
  // The time scale is set through a static call and not through the fixture's engine object, so it
  // is put back to 1 before the engine is torn down.
  void TearDown() override {
    Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
};

TEST_F(FrameDrivenTest, OneSecondTimerAndTweenEndInTheSixtiethFrame) {
  int timerFrame = -1, tweenFrame = -1;
  rx::Timer(1).Subscribe([&] { timerFrame = static_cast<int>(Time::frameCount()); });
  tween::Number(0, 1, 1, [](float) {}).OnComplete([&] { tweenFrame = static_cast<int>(Time::frameCount()); });
  // One frame more than expected, so an end that comes a frame late shows up as 61 instead of as
  // the initial -1.
  engine_->RunFrames(61);
  EXPECT_EQ(timerFrame, 60);
  EXPECT_EQ(tweenFrame, 60);
}

TEST_F(FrameDrivenTest, PausedGameTimeHoldsTimersAndScaledTweensButNotUnscaledOnes) {
  bool timer = false;
  float scaled = 0, unscaled = 0;
  rx::Timer(0.5).Subscribe([&] { timer = true; });
  tween::Number(0, 1, 1, [&](float v) { scaled = v; }).SetEase(tween::Ease::Linear);
  tween::Number(0, 1, 1, [&](float v) { unscaled = v; }).SetEase(tween::Ease::Linear).SetUpdate(true);
  Time::SetTimeScale(0);
  engine_->RunFrames(60);
  EXPECT_FALSE(timer);
  EXPECT_EQ(scaled, 0);
  EXPECT_FLOAT_EQ(unscaled, 1);
  Time::SetTimeScale(1);
  // The 60 frames at scale 0 moved unscaled time alone. These 30 add half a second of game time,
  // which just fires the 0.5 timer and brings the one-second linear tween to 0.5.
  engine_->RunFrames(30);
  EXPECT_TRUE(timer);
  EXPECT_NEAR(scaled, 0.5f, 1e-3);
}

}  // namespace
}  // namespace engine
