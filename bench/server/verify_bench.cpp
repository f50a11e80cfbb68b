// What judging a race costs the server: the game binary's verification mode run as the verifier pool runs it, a
// process per record (fork, exec, the race replayed headless, the verdict read back), measured in the CPU time of
// those processes. Tiers and seeds are fixed so builds compare; the finger is a person's, presses of 0.4 to 1.9 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>

#include "game/rules/RaceRecording.h"
#include "gameserver/RaceVerifier.h"

namespace {

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Record(std::uint32_t seed, std::int32_t tier, std::int32_t rating) {
  static const std::string version = gameserver::VerifierVersion(YORLA_GAME_BIN);
  RaceRecording r;
  r.game = version;
  r.seed = seed;
  r.tier = tier;
  r.rating = rating;
  unsigned x = seed;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16 & 0x7fff; };
  for (int frame = 0; frame < 60 * 120 && r.Fits(frame);) {
    r.toggles.push_back(frame);  // down
    frame += 24 + static_cast<int>(next() % 90);
    r.toggles.push_back(frame);  // up
    frame += 12 + static_cast<int>(next() % 40);
  }
  return r.ToText();
}

/// One record after another on one worker: races judged per CPU second of the verifier processes.
void BM_VerifyOneWorker(benchmark::State& state) {
  const std::int32_t tier = static_cast<std::int32_t>(state.range(0));
  const std::int32_t rating = tier == 45 ? 1500 : 0;
  std::uint32_t seed = 1;
  const double cpu0 = ChildCpuSeconds();
  long judged = 0;
  for (auto _ : state) {
    const gameserver::Verdict v = gameserver::RunVerifier(YORLA_GAME_BIN, Record(seed++, tier, rating), {});
    if (v.kind != gameserver::Verdict::Kind::Place) {
      state.SkipWithError(("the verifier refused an honest record: " + v.detail).c_str());
      return;
    }
    benchmark::DoNotOptimize(v.place);
    ++judged;
  }
  const double cpu = ChildCpuSeconds() - cpu0;
  state.counters["races_per_cpu_s"] = static_cast<double>(judged) / cpu;
  state.counters["cpu_ms_per_race"] = cpu * 1000 / static_cast<double>(judged);
}
BENCHMARK(BM_VerifyOneWorker)->Arg(0)->Arg(20)->Arg(45)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

/// The pool with `workers` workers and a backlog of records: races judged per second of wall time.
void BM_VerifyPool(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const int batch = 8 * workers;
  std::uint32_t seed = 100;
  long judged = 0;
  for (auto _ : state) {
    gameserver::VerifierPool pool(YORLA_GAME_BIN, workers, static_cast<std::size_t>(batch), {});
    std::atomic<int> places{0};
    for (int i = 0; i < batch; ++i)
      pool.Submit(Record(seed++, 9, 0), [&](const gameserver::Verdict& v) {
        if (v.kind == gameserver::Verdict::Kind::Place) ++places;
      });
    pool.Drain();
    judged += places;
  }
  state.counters["races_per_s"] = benchmark::Counter(static_cast<double>(judged), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyPool)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
