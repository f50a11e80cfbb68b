#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/FixedStepLoop.h"
#include "engine/object/Scene.h"
#include "engine/time/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// What each step's Update sees of the finger: one letter a step, "P" pressed, "." not.
struct FingerLog : Component {
  std::string seen;
  void Update() override { seen += Input::touchCount() > 0 ? 'P' : '.'; }
};

class FixedStepLoopTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    log_ = engine_->scenes().CreateScene("Loop")->CreateRoot("Log")->AddComponent<FingerLog>();
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
  FingerLog* log_ = nullptr;
};

}  // namespace

TEST_F(FixedStepLoopTest, RealTimeRunsWholeStepsAtEveryFrameRate) {
  struct Case {
    const char* name;
    std::vector<double> frames;  // seconds between frames
    std::vector<int> steps;      // steps each frame runs
  } cases[] = {
      {"60 Hz", {1 / 60., 1 / 60., 1 / 60.}, {1, 1, 1}},
      {"30 Hz", {1 / 30., 1 / 30.}, {2, 2}},
      {"144 Hz", std::vector<double>(12, 1 / 144.), {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1}},
      {"60 Hz with timing noise", {0.0169, 0.0164, 0.0170, 0.0163, 0.0168}, {1, 1, 1, 1, 1}},
      {"a 59 Hz display", std::vector<double>(4, 1 / 59.), {1, 1, 1, 1}},
      {"a two-second stall runs six steps and drops the rest", {2.0, 1 / 60.}, {FixedStepLoop::kMaxSteps, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedStepLoop loop(*engine_);
    double now = 100;
    loop.Resume(now);
    std::vector<int> ran;
    for (double f : c.frames) ran.push_back(loop.Advance(now += f));
    EXPECT_EQ(ran, c.steps);
  }
  // Over a second at 144 Hz the game still runs 60 steps.
  FixedStepLoop loop(*engine_);
  loop.Resume(0);
  int total = 0;
  for (int f = 1; f <= 144; ++f) total += loop.Advance(f / 144.0);
  EXPECT_EQ(total, 60);
}

TEST_F(FixedStepLoopTest, ATouchLandsOnTheStepItHappenedInWhateverTheFrameRate) {
  // Pressed at 0.11 s (step 6) and released at 0.21 s (step 12); a tap inside step 16 is still seen, one step long.
  const std::string expected = "......PPPPPP....P..";
  for (double hz : {30.0, 60.0, 144.0, 20.0}) {
    SCOPED_TRACE(hz);
    Input::Reset();
    log_->seen.clear();
    struct Event {
      double at;
      bool down;
    } events[] = {{0.11, true}, {0.21, false}, {0.2700, true}, {0.2705, false}};
    FixedStepLoop loop(*engine_);
    loop.Resume(0);
    size_t next = 0;
    for (int f = 1; loop.steps() < static_cast<long long>(expected.size()); ++f) {
      const double now = f / hz;
      // The window reads the events that happened since the last frame at the start of this one.
      for (; next < std::size(events) && events[next].at <= now; ++next)
        loop.Touch(events[next].at, events[next].down, {360, 640});
      loop.Advance(now);
    }
    EXPECT_EQ(log_->seen.substr(0, expected.size()), expected);
  }
}

TEST_F(FixedStepLoopTest, TimeAwayIsNotPlayedAndATouchWhileAwayLandsOnTheNextStep) {
  FixedStepLoop loop(*engine_);
  loop.Resume(10);
  EXPECT_EQ(loop.Advance(10 + 1 / 60.), 1);
  loop.Touch(12, true, {100, 100});  // in the background for a minute, touched meanwhile
  loop.Resume(70);
  EXPECT_EQ(loop.Advance(70 + 1 / 60.), 1);
  EXPECT_EQ(log_->seen, ".P");
  EXPECT_EQ(Time::frameCount(), 2);
}
