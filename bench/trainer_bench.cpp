// The batch trainer's speed: whole trials of ten AI racers on a tier's course, headless, on one core, as many times
// faster than real time as they run, with the set-up of each trial, and over the trial's frames beside a bare Box2D
// world that follows the trial's shape frame by frame (bench/support/BareWorld.h). Seeds and tiers are fixed so
// builds compare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/BareWorld.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/race/trainer/BalanceTrial.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_TrainerTrial(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Platform::Reset();
  TrainerOptions options;
  options.brain = "both";
  const Tier tier = static_cast<Tier>(state.range(0));
  double simulated = 0, wall = 0, frameSeconds = 0, bareSeconds = 0, followed = 0;
  unsigned seed = 1;
  for (auto _ : state) {
    // The trial's own time: its set-up and first frame, in which the course is laid, then every frame after.
    const auto t0 = Clock::now();
    BalanceTrial trial(tier, seed++, options);
    trial.Step();
    double trialSeconds = Seconds(t0, Clock::now());
    long frames = 1;
    bench::BareWorld bare(trial.engine().scenes());
    for (;;) {
      const auto a = Clock::now();
      const bool ran = trial.Step();
      const auto b = Clock::now();
      trialSeconds += Seconds(a, b);
      if (!ran) break;
      frameSeconds += Seconds(a, b);
      bare.Follow();
      const auto c = Clock::now();
      bare.Frame();
      bareSeconds += Seconds(c, Clock::now());
      ++frames;
    }
    const auto e = Clock::now();
    RaceRecord r = trial.Record();
    benchmark::DoNotOptimize(r);
    trialSeconds += Seconds(e, Clock::now());
    wall += trialSeconds;
    simulated += static_cast<double>(frames) * engine::kManualFrame;
    followed += static_cast<double>(frames - 1) * engine::kManualFrame;
  }
  state.counters["x_real_time"] = simulated / wall;
  state.counters["frames_x_real_time"] = followed / frameSeconds;
  state.counters["box2d_x_real_time"] = followed / bareSeconds;
  state.counters["speed_ratio"] = bareSeconds / frameSeconds;
  state.counters["sim_s_per_trial"] = simulated / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_TrainerTrial)->Arg(0)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
