// Message delivery must allocate nothing in steady state: counts heap allocations per delivered message.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/support/AllocationCounter.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Scene.h"
#include "game/core/CoreMessageBroadcaster.h"

namespace {

/// A started hub (so its forwarder is one of the handlers) with `handlers` plain handlers and `streamSubscribers`
/// filtered-stream subscribers; delivers one message with a reused payload per iteration.
void Deliver(benchmark::State& state, int handlers, int streamSubscribers) {
  engine::Log::SetStderr(false);
  engine::Engine eng;
  auto* hub = eng.scenes().CreateScene("Core")->CreateRoot("Hub")->AddComponent<CoreMessageBroadcaster>();
  eng.RunFrames(1);
  long received = 0;
  int owners[16];
  for (int i = 0; i < handlers; ++i)
    hub->OnMessageReceived.Add(&owners[i],
                               [&received](CoreMessage, const std::shared_ptr<CoreMessageArgument>&) { ++received; });
  engine::rx::CompositeDisposable subscriptions;
  for (int i = 0; i < streamSubscribers; ++i)
    hub->SubscribeForMessage(CoreMessage::PLAYER_DESTROY_OBSTACLE)
        .Subscribe([&received](const CoreMessageBroadcaster::MessagePair&) { ++received; })
        .AddTo(subscriptions);
  auto arg = std::make_shared<CoreMessageArgument>();
  hub->BroadcastMessage(CoreMessage::PLAYER_DESTROY_OBSTACLE, arg);  // warm up

  const long before = bench_alloc::Count();
  for (auto _ : state) {
    hub->BroadcastMessage(CoreMessage::PLAYER_DESTROY_OBSTACLE, arg);
    benchmark::DoNotOptimize(received);
  }
  const long allocations = bench_alloc::Count() - before;
  const double perIteration = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_per_msg"] = perIteration;
  if (allocations != 0) state.SkipWithError("delivery allocated");
  if (received < static_cast<long>(state.iterations()) * (handlers + streamSubscribers))
    state.SkipWithError("a receiver missed messages");
}

void BM_DeliverToTenHandlers(benchmark::State& state) { Deliver(state, 10, 0); }
void BM_DeliverToHandlersAndStreamSubscribers(benchmark::State& state) { Deliver(state, 8, 2); }

}  // namespace

BENCHMARK(BM_DeliverToTenHandlers);
BENCHMARK(BM_DeliverToHandlersAndStreamSubscribers);
BENCHMARK_MAIN();
