// One race frame on the hardest tier's full course with 11 balls: time per frame, and allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/time/Engine.h"
#include "engine/time/Time.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/server/YorlaAPIModel.h"

namespace {

/// The race scene on a LEGEND account, with AI balls added up to 11 racers, counted down and racing.
struct Race {
  engine::Engine eng;
  Race(bool pressing) {
    engine::Log::SetStderr(false);
    engine::Platform::Reset();
    engine::PhysicsWorld::Install(eng);
    eng.scenes().LoadScene("Core");
    auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_tier = std::make_shared<YorlaAPI::UserTier>();
    user->user_tier->tier = 45;
    user->user_tier->rating = 3600;  // LEGEND's course
    model->SetUser(user);
    eng.scenes().LoadScene("InGame");
    auto* prefab = engine::Loader::GetPrefab("race/ball");
    auto* brain = engine::AssetDatabase::Instance().Load<BallControllerBrain>("race/brains/just_input");
    for (int i = 4; i < 11; ++i) {
      engine::Node* n = engine::Instantiate(prefab, {0, -20, 0});
      n->name = "AIBall" + std::to_string(i);
      n->tag = "AIBall";
      n->GetComponent<BallController>()->brain = brain;
    }
    eng.RunFrames(200);  // countdown over, racing
    if (!pressing)
      for (Ball* b : eng.scenes().FindObjectsOfType<Ball>()) {
        b->GetComponent<BallController>()->brainInstance.reset();
        b->receivingInput = false;
      }
    eng.RunFrames(120);  // effects of the last hits are gone
  }
};

void RunRace(benchmark::State& state, bool pressing) {
  Race race(pressing);
  long frames = 0;
  const long before = bench_alloc::Count();
  for (auto _ : state) {
    race.eng.Step(engine::kManualFrame);
    ++frames;
  }
  const long allocations = bench_alloc::Count() - before;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["balls"] = static_cast<double>(race.eng.scenes().FindObjectsOfType<Ball>().size());
}

/// Every ball presses: they climb, die on obstacles, respawn and break obstacles with capsules (effects are spawned
/// then, so those frames allocate).
void BM_RaceFrameRacing(benchmark::State& state) { RunRace(state, true); }
/// The balls swing in place without touching anything: the steady state of a frame, which must allocate nothing.
void BM_RaceFrameSteady(benchmark::State& state) { RunRace(state, false); }

}  // namespace

BENCHMARK(BM_RaceFrameRacing)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RaceFrameSteady)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK_MAIN();
