#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/time/Time.h"
#include "game/race/RhythmInputBrain.h"
#include "support/EngineFixture.h"

namespace {

/// One stretch of the same input: pressed or not, for how many seconds.
struct Stretch {
  bool pressed;
  float seconds;
};

/// The brain's input over `seconds` of 1/60 s frames, as stretches; the last, cut off by the end, is left out.
std::vector<Stretch> Play(engine::Engine& engine, RhythmInputBrain& brain, float seconds) {
  brain.OnStart();
  std::vector<Stretch> runs;
  const float frame = engine::kManualFrame;
  for (int i = 0; i < static_cast<int>(seconds / frame); ++i) {
    engine.Step(engine::kManualFrame);
    const bool pressed = brain.InputFlag();
    if (runs.empty() || runs.back().pressed != pressed) runs.push_back({pressed, 0});
    runs.back().seconds += frame;
  }
  runs.pop_back();
  return runs;
}

using RhythmInputBrainTest = EngineTest;

}  // namespace

TEST_F(RhythmInputBrainTest, StartsPressedAndHoldsEachPressAndEachReleaseForATimeFromItsOwnRange) {
  const auto* shipped = engine::AssetDatabase::Instance().Load<RhythmInputBrain>("race/brains/rhythm");
  ASSERT_NE(shipped, nullptr);
  struct Case {
    const char* name;
    BrainRange press, release;
  };
  // Ranges apart from each other, so that a time drawn from the wrong one shows.
  const Case cases[] = {
      {"shipped", shipped->pressRange, shipped->releaseRange},
      {"long presses", {1.5f, 2.5f}, {0.2f, 0.5f}},
      {"long releases", {0.1f, 0.3f}, {1, 2}},
  };
  const float frame = engine::kManualFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Random::Seed(5);
    RhythmInputBrain brain;
    brain.pressRange = c.press;
    brain.releaseRange = c.release;
    const std::vector<Stretch> runs = Play(*engine_, brain, 120);
    ASSERT_GE(runs.size(), 20u);
    EXPECT_TRUE(runs.front().pressed);
    for (const Stretch& r : runs) {
      const BrainRange& range = r.pressed ? c.press : c.release;
      // A flip lands on a frame, so a run may end up to a frame from the drawn time.
      EXPECT_GE(r.seconds, range.min - frame) << (r.pressed ? "press" : "release");
      EXPECT_LE(r.seconds, range.max + frame) << (r.pressed ? "press" : "release");
    }
  }
}
