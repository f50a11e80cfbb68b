#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/FixedStepLoop.h"
#include "engine/math/Random.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "game/race/Ball.h"
#include "game/race/InGameRankManager.h"
#include "game/race/trainer/BalanceTrainer.h"

namespace {

struct Press {
  double at;  // seconds after the race scene opened
  bool down;
};

/// A person's finger over a minute and a half: presses of 0.4 to 1.9 s, releases of 0.2 to 0.9 s, at odd moments.
std::vector<Press> Trace() {
  std::vector<Press> out;
  unsigned x = 12345;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16 & 0x7fff; };
  double t = 3.0137;
  while (t < 90) {
    out.push_back({t, true});
    t += 0.4 + next() % 1500 / 1000.0 + 0.00031;
    out.push_back({t, false});
    t += 0.2 + next() % 700 / 1000.0 + 0.00017;
  }
  return out;
}

/// The race at WOOD on seed 7, run by `drive` until it has run `steps` steps; the ranking and every racer's height.
std::string RaceWith(const std::function<void(engine::Engine&, const std::vector<Press>&)>& drive) {
  engine::Input::Reset();
  engine::Random::Seed(7);
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  StandAtTier(Tier::WOOD);
  eng.scenes().LoadScene("InGame");
  drive(eng, Trace());
  std::string out = "after " + std::to_string(engine::Time::frameCount()) + " steps:";
  auto* rank = engine::SceneManager::Instance().FindObjectOfType<InGameRankManager>(true);
  if (rank)
    for (auto& b : rank->rank)
      if (b) {
        char line[64];
        std::snprintf(line, sizeof line, " %s@%.4f", b->node().name.c_str(), b->node().position().y);
        out += line;
      }
  engine::Input::Reset();
  return out;
}

constexpr long kSteps = 85 * 60;

}  // namespace

TEST(FrameRate, OneInputTraceGivesTheSameRaceHeadlessAndInTheWindowLoopAt30And60And144Hz) {
  engine::Log::SetStderr(false);
  // Headless: one step a frame, each press applied on the step whose span holds it.
  const std::string headless = RaceWith([](engine::Engine& eng, const std::vector<Press>& trace) {
    size_t next = 0;
    for (long k = 0; k < kSteps; ++k) {
      for (; next < trace.size() && trace[next].at < (k + 1) / 60.0; ++next)
        engine::Input::SetTouch(trace[next].down, {360, 640});
      eng.Step(engine::kManualFrame);
    }
  });
  EXPECT_NE(headless.find("PlayerBall"), std::string::npos) << headless;
  for (double hz : {30.0, 60.0, 144.0}) {
    const std::string windowed = RaceWith([hz](engine::Engine& eng, const std::vector<Press>& trace) {
      engine::FixedStepLoop loop(eng);
      loop.Resume(0);
      size_t next = 0;
      for (long f = 1; loop.steps() < kSteps; ++f) {
        const double now = f / hz;
        // What the window reads at the start of a frame: the touches since the last one.
        for (; next < trace.size() && trace[next].at <= now; ++next)
          loop.Touch(trace[next].at, trace[next].down, {360, 640});
        loop.Advance(now);
      }
    });
    EXPECT_EQ(windowed, headless) << hz << " Hz";
  }
  engine::Log::SetStderr(true);
}
