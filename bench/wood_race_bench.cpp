// A whole headless race on the WOOD course, the finger held from the countdown on, as fast as one core runs it: how
// many times faster than real time it plays. Races are bounded (some never end yet), so the figure is per simulated
// second. The finishing order and the frame the race ended on are printed too, so two builds can be compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/OpenRace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/race/Ball.h"
#include "game/race/InGameRankManager.h"
#include "game/server/YorlaAPIModel.h"

namespace {

constexpr float kMaxRaceSeconds = 150.f;

/// Notices the line the race writes once its order is saved.
struct SavedWatch : engine::LogSink {
  bool saved = false;
  void Write(engine::LogLevel, std::string_view line) override { saved |= line == "Rank data saved!"; }
};

struct RaceResult {
  long frames = 0;
  bool ended = false;
  std::string order;
};

RaceResult PlayWoodRace(uint32_t seed) {
  engine::Log::SetStderr(false);
  engine::Platform::Reset();
  engine::Random::Seed(seed);
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  CoreSystem::GetInstance()->ActivateManagers();  // as the start-up would
  auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Player";
  user->user_state = std::make_shared<YorlaAPI::UserState>();
  user->user_tier = std::make_shared<YorlaAPI::UserTier>();  // step 0: WOOD 1
  model->SetUser(user);
  if (!bench::OpenRaceThroughSetup(eng)) std::fprintf(stderr, "the race set-up never started the race\n");
  SavedWatch watch;
  engine::Log::AddSink(&watch);
  engine::Input::SetTouch(true, {360, 640});
  RaceResult r;
  const long maxFrames = static_cast<long>(kMaxRaceSeconds * 60.f);
  InGameRankManager* rank = eng.scenes().FindObjectOfType<InGameRankManager>(true);
  while (!watch.saved && r.frames < maxFrames) {
    eng.Step(engine::kManualFrame);
    ++r.frames;
  }
  engine::Log::RemoveSink(&watch);
  r.ended = watch.saved;
  if (rank)
    for (auto& b : rank->rank) {
      char y[32];
      std::snprintf(y, sizeof y, "@%.4f", b->node().position().y);
      r.order += (r.order.empty() ? "" : " ") + b->node().name + y;
    }
  engine::Input::SetTouch(false, {360, 640});
  return r;
}

void BM_WoodRaceWhole(benchmark::State& state) {
  const uint32_t seed = static_cast<uint32_t>(state.range(0));
  RaceResult last;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    last = PlayWoodRace(seed);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += static_cast<double>(last.frames) / 60.0;
  }
  state.counters["frames"] = static_cast<double>(last.frames);
  state.counters["ended"] = last.ended ? 1 : 0;
  state.counters["x_real_time"] = simulated / wall;
  state.SetLabel(last.order);
}

}  // namespace

BENCHMARK(BM_WoodRaceWhole)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
