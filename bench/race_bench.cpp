// The race frame, timed side by side with a bare Box2D world of the race's own shape (bench/support/BareWorld.h), on
// the hardest course (LEGEND, 11 balls: the player's held finger and ten sensing brains) and on the first (WOOD, the
// game's field of ten): both frame times and their ratio, the game's own work (everything but b2World::Step) against
// Box2D's step, and heap allocations (operator new) per racing frame. Then whole races on seeds 1 to 3 of both
// courses, from the countdown to "Rank data saved!": their speed against the bare world's, every allocation of their
// racing frames, and the finishing order with each ball's height, so that two builds can be compared race for race.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BareWorld.h"
#include "bench/support/OpenRace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Vibrator.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/InGameRankManager.h"
#include "game/server/YorlaAPIModel.h"

namespace {

enum Course { kWood = 0, kLegend = 1 };
constexpr int kLegendRacers = 11;

/// Notices the lines the race writes when the racing starts and once its order is saved.
struct RaceWatch : engine::LogSink {
  bool started = false, saved = false;
  void Write(engine::LogLevel, std::string_view line) override {
    started |= line == "Start!!";
    saved |= line == "Rank data saved!";
  }
};

/// A phone's motor: the request is the device's business (the test platform records it, the desktop logs it).
struct Motor : engine::Vibrator {
  void Vibrate(int) override {}
};

/// The race scene opened through the loading screen's set-up, the player's finger held. WOOD is a new account's
/// race as the game lays it; LEGEND has sensing AI balls added up to 11 racers.
struct Race {
  engine::Engine eng;
  Race(Course course, uint32_t seed) {
    engine::Log::SetStderr(false);
    engine::Platform::Reset();
    engine::Platform::SetVibration(std::make_unique<Motor>());
    engine::Random::Seed(seed);
    engine::PhysicsWorld::Install(eng);
    eng.scenes().LoadScene("Core");
    CoreSystem::GetInstance()->ActivateManagers();  // as the start-up would
    auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "Player";
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_tier = std::make_shared<YorlaAPI::UserTier>();  // step 0: WOOD 1
    if (course == kLegend) {
      user->user_tier->tier = 45;
      user->user_tier->rating = 3600;
    }
    model->SetUser(user);
    // The extra sensing balls join as racers of their own (their machines start by themselves); they carry no
    // opponent tag, since the loading screen has a slot for each of the race scene's nine opponents only.
    auto addBalls = [this, course] {
      if (course != kLegend) return;
      auto* prefab = engine::Loader::GetPrefab("race/ball");
      auto* brain = engine::AssetDatabase::Instance().Load<BallControllerBrain>("race/brains/smart");
      const int inScene = static_cast<int>(eng.scenes().FindObjectsOfType<Ball>().size());
      for (int i = inScene; i < kLegendRacers; ++i) {
        engine::Node* n = engine::Instantiate(prefab, {4.5f, -20, 0});
        n->name = "ExtraBall" + std::to_string(i);
        n->GetComponent<BallController>()->brain = brain;
      }
    };
    if (!bench::OpenRaceThroughSetup(eng, addBalls)) std::fprintf(stderr, "the race set-up never started the race\n");
    engine::Input::SetTouch(true, {360, 640});
  }
  ~Race() { engine::Input::SetTouch(false, {360, 640}); }
  void Frame() { eng.Step(engine::kManualFrame); }
  double lastStepSeconds() const { return engine::PhysicsWorld::Current()->lastStep().stepSeconds; }

  /// The ranking's order, each ball with its height.
  std::string Order() {
    std::string order;
    if (auto* rank = eng.scenes().FindObjectOfType<InGameRankManager>(true))
      for (auto& b : rank->rank) {
        char y[32];
        std::snprintf(y, sizeof y, "@%.4f", b->node().position().y);
        order += (order.empty() ? "" : " ") + b->node().name + y;
      }
    return order;
  }
};

void SetShape(benchmark::State& state, const bench::RaceShape& s) {
  state.counters["chunks"] = s.chunks;
  state.counters["obstacles"] = s.obstacles;
  state.counters["moving"] = s.moving;
  state.counters["capsules"] = s.capsules;
  state.counters["checkpoints"] = s.checkpoints + s.endLines;  // the end line counts as the last one
  state.counters["balls"] = s.balls;
  state.counters["queries"] = s.queries;
  state.counters["bodies"] = s.bodies;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

/// Frames of the race and of the bare world in turn, so both see the same machine, the bare world following the race
/// between the two timings.
struct SideBySide {
  double raceSeconds = 0, stepSeconds = 0, bareSeconds = 0;
  long frames = 0;

  /// One frame of each; returns the race frame's allocations.
  long Frame(Race& race, bench::BareWorld& bare) {
    const long before = bench_alloc::Count();
    const auto t0 = Clock::now();
    race.Frame();
    const auto t1 = Clock::now();
    const long made = bench_alloc::Count() - before;
    stepSeconds += race.lastStepSeconds();
    bare.Follow();
    const auto t2 = Clock::now();
    bare.Frame();
    const auto t3 = Clock::now();
    raceSeconds += Seconds(t0, t1);
    bareSeconds += Seconds(t2, t3);
    ++frames;
    return made;
  }
};

/// Racing frames of the game and of the bare world; the ratio is the game's cost in units of what Box2D itself needs
/// for the same work. `own_per_step` is the game's own work per frame (the frame less Box2D's step inside it) in units
/// of that step.
void BM_RaceFrame(benchmark::State& state) {
  Race race(static_cast<Course>(state.range(0)), 1);
  race.eng.RunFrames(200);  // countdown over, racing
  bench::BareWorld bare(race.eng.scenes());
  SideBySide warmUp;
  while (warmUp.frames < 120) warmUp.Frame(race, bare);
  SideBySide run;
  long allocations = 0;
  for (auto _ : state) allocations += run.Frame(race, bare);
  const double n = static_cast<double>(run.frames);
  state.counters["race_us"] = run.raceSeconds / n * 1e6;
  state.counters["box2d_us"] = run.bareSeconds / n * 1e6;
  state.counters["ratio"] = run.raceSeconds / run.bareSeconds;
  state.counters["step_us"] = run.stepSeconds / n * 1e6;
  state.counters["own_us"] = (run.raceSeconds - run.stepSeconds) / n * 1e6;
  state.counters["own_per_step"] = (run.raceSeconds - run.stepSeconds) / run.stepSeconds;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  SetShape(state, bare.shape());
}

/// A whole race beside the bare world, which follows it frame by frame (its balls, its broken obstacles): the game's
/// and the bare world's speed as times real time over the same frames (the set-up before the countdown is not
/// timed), their ratio, and every allocation of every racing frame from "Start!!" on, deaths, capsules, effects and
/// fever included (the countdown's, in which the balls start, are counted apart). Races are bounded at 240 s.
void BM_WholeRace(benchmark::State& state) {
  const auto course = static_cast<Course>(state.range(0));
  const auto seed = static_cast<uint32_t>(state.range(1));
  SideBySide run;
  long racingFrames = 0, allocations = 0, worst = 0, countdownAllocations = 0;
  bool ended = false;
  std::string order;
  for (auto _ : state) {
    Race race(course, seed);
    bench::BareWorld bare(race.eng.scenes());
    RaceWatch watch;
    engine::Log::AddSink(&watch);
    run = SideBySide{};
    racingFrames = allocations = worst = countdownAllocations = 0;
    while (!watch.saved && run.frames < 240 * 60) {
      const bool racing = watch.started;
      const long made = run.Frame(race, bare);
      if (!racing) {
        countdownAllocations += made;
        continue;
      }
      allocations += made;
      worst = std::max(worst, made);
      ++racingFrames;
    }
    engine::Log::RemoveSink(&watch);
    ended = watch.saved;
    order = race.Order();
  }
  const double simulated = static_cast<double>(run.frames) * engine::kManualFrame;
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["ended"] = ended ? 1 : 0;
  state.counters["x_real_time"] = simulated / run.raceSeconds;
  state.counters["box2d_x_real_time"] = simulated / run.bareSeconds;
  state.counters["speed_ratio"] = run.bareSeconds / run.raceSeconds;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(racingFrames);
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["countdown_allocs"] = static_cast<double>(countdownAllocations);
  state.SetLabel(order);
}

}  // namespace

BENCHMARK(BM_RaceFrame)->ArgName("legend")->Arg(kLegend)->Arg(kWood)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_WholeRace)
    ->ArgNames({"legend", "seed"})
    ->ArgsProduct({{kLegend, kWood}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_MAIN();
