// The batch trainer's speed: whole trials of ten AI racers on a tier's course, headless, on one core, as many times
// faster than real time as they run (the target is at least 500). Seeds and tiers are fixed so builds compare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "game/race/trainer/BalanceTrainer.h"

namespace {

void BM_TrainerTrial(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Platform::Reset();
  TrainerOptions options;
  options.brain = "both";
  const Tier tier = static_cast<Tier>(state.range(0));
  double simulated = 0, wall = 0;
  unsigned seed = 1;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    RaceRecord r = RunTrial(tier, seed++, options);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The countdown's three seconds are simulated too.
    simulated += r.trialLength + 3;
    benchmark::DoNotOptimize(r);
  }
  state.counters["x_real_time"] = simulated / wall;
  state.counters["sim_s_per_trial"] = simulated / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_TrainerTrial)->Arg(0)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
