// Emission costs of the reactive layer (and the per-frame ticks of the scheduler and tweens), with the number of
// heap allocations per iteration. The steady-state cases must allocate nothing: they fail when they do.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/rx/Rx.h"
#include "engine/tween/Tweens.h"

namespace {
using namespace engine;

constexpr int kSubscribers = 10;

/// Counts the allocations of the timed loop `body`; a steady-state case that allocates is reported as an error.
template <class Body>
void Measure(benchmark::State& state, bool steady, Body body) {
  body();  // warm-up outside the count
  const long before = bench_alloc::Count();
  for (auto _ : state) body();
  const long allocations = bench_alloc::Count() - before;
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (steady && allocations != 0) state.SkipWithError("steady state allocated");
}

void BM_SubjectOnNext10(benchmark::State& state) {
  rx::Subject<int> subject;
  long sum = 0;
  for (int i = 0; i < kSubscribers; ++i) subject.Subscribe([&sum](int v) { sum += v; });
  int v = 0;
  Measure(state, true, [&] { subject.OnNext(++v); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SubjectOnNext10);

void BM_ReactivePropertySet10(benchmark::State& state) {
  rx::ReactiveProperty<int> property(0);
  long sum = 0;
  for (int i = 0; i < kSubscribers; ++i) property.Subscribe([&sum](int v) { sum += v; });
  int v = 0;
  // The value rises on every call, starting with 1 against the initial 0, so no set repeats the
  // current value.
  Measure(state, true, [&] { property.SetValue(++v); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReactivePropertySet10);

void BM_SharedRecordPropertySet10(benchmark::State& state) {
  struct Record {
    int hearts = 0;
  };
  // Both records exist before counting starts, so the loop only swaps shared pointers. The first
  // call sets b while the property holds a, and the pointer differs on each later call too.
  auto a = std::make_shared<Record>(), b = std::make_shared<Record>();
  rx::ReactiveProperty<std::shared_ptr<Record>> property(a);
  long sum = 0;
  for (int i = 0; i < kSubscribers; ++i)
    property.Subscribe([&sum](const std::shared_ptr<Record>& r) { sum += r->hearts; });
  bool flip = false;
  Measure(state, true, [&] { property.SetValue((flip = !flip) ? b : a); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SharedRecordPropertySet10);

void BM_OperatorChainOnNext10(benchmark::State& state) {
  rx::Subject<int> subject;
  long sum = 0;
  // Inputs 1, 2, 3, 4 become 2, 4, nothing, 8, and the pairs (2,4) and (4,8) add 2 and 4. Every
  // third input stops at Where, so the average includes these shorter passes. The doubled values
  // keep rising, so DistinctUntilChanged is run but drops nothing.
  auto chain = subject.AsObservable()
                   .Where([](int v) { return v % 3 != 0; })
                   .Select([](int v) { return v * 2; })
                   .DistinctUntilChanged()
                   .Pairwise();
  for (int i = 0; i < kSubscribers; ++i)
    chain.Subscribe([&sum](const std::pair<int, int>& p) { sum += p.second - p.first; });
  int v = 0;
  Measure(state, true, [&] { subject.OnNext(++v); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_OperatorChainOnNext10);

void BM_SchedulerTick10(benchmark::State& state) {
  auto& scheduler = rx::FrameScheduler::Instance();
  // The scheduler is one instance shared by the whole program, so work left by an earlier case
  // would be timed here.
  scheduler.Reset();
  long frames = 0;
  bool flag = false;
  std::vector<rx::Disposable> subs;
  for (int i = 0; i < kSubscribers; ++i) {
    subs.push_back(rx::EveryUpdate().Subscribe([&frames](long) { ++frames; }));
    subs.push_back(rx::EveryValueChanged([&flag] { return flag; }).Subscribe([&frames](bool) { ++frames; }));
    subs.push_back(rx::Timer(1e9).Subscribe([] {}));  // waiting, never due
  }
  Measure(state, true, [&] {
    // Flipped before each tick, so the watched value differs from the previous tick's and the
    // change path is measured, not just the comparison.
    flag = !flag;
    scheduler.Tick(1.f / 60.f);
  });
  benchmark::DoNotOptimize(frames);
  // The callbacks refer to locals of this function, so they are cleared before those go out of
  // scope.
  scheduler.Reset();
}
BENCHMARK(BM_SchedulerTick10);

void BM_TweenTick10(benchmark::State& state) {
  auto& manager = tween::TweenManager::Instance();
  manager.Reset();
  std::vector<float> values(kSubscribers);
  for (auto& v : values)
    tween::To<float>(
        nullptr, [&v] { return v; }, [&v](float x) { v = x; }, 1, 0.5f)
        .SetLoops(-1);
  Measure(state, true, [&] { manager.Tick(1.f / 60.f, 1.f / 60.f); });
  benchmark::DoNotOptimize(values.data());
  manager.Reset();
}
BENCHMARK(BM_TweenTick10);

// Not steady state: what a subscription costs, for comparison.
void BM_SubscribeAndDispose(benchmark::State& state) {
  rx::Subject<int> subject;
  // Disposing within the iteration keeps subscribers from piling up on the subject, so each pass
  // measures the same work.
  Measure(state, false, [&] { subject.Subscribe([](int) {}).Dispose(); });
}
BENCHMARK(BM_SubscribeAndDispose);

}  // namespace

BENCHMARK_MAIN();
