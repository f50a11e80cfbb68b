#pragma once
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/rx/FrameScheduler.h"
#include "engine/rx/Observable.h"

// Streams made by the frame scheduler. All are cold: each subscription starts its own clock or sampling, and
// disposing it cancels what it scheduled.
namespace engine::rx {

/// One Unit `seconds` of game time after subscribing, then completes.
inline Observable<Unit> Timer(double seconds) {
  return Observable<Unit>([seconds](Observer<Unit> down) {
    auto& scheduler = FrameScheduler::Instance();
    const auto id = scheduler.After(seconds, [down = std::move(down)] {
      down.Next(Unit{});
      down.Completed();
    });
    return Disposable([id] { FrameScheduler::Instance().Cancel(id); });
  });
}

/// 0, 1, 2, ... every `seconds` of game time, the first `seconds` after subscribing; at most one per frame, so a
/// period shorter than a frame emits once every frame. Never completes.
inline Observable<long> Interval(double seconds) {
  return Observable<long>([seconds](Observer<long> down) {
    const auto id = FrameScheduler::Instance().Every(
        seconds, [down = std::move(down), count = 0L]() mutable { down.Next(count++); });
    return Disposable([id] { FrameScheduler::Instance().Cancel(id); });
  });
}

/// Once every frame from the next one on, the frames counted from 0 for each subscription. Never completes.
inline Observable<long> EveryUpdate() { return Interval(0); }

/// Samples `getter()` once per frame: emits the sample taken at subscription at once, then every sample that
/// differs (!=) from the one before. Changes that come and go within one frame are not seen.
template <class Getter>
auto EveryValueChanged(Getter getter) -> Observable<std::decay_t<std::invoke_result_t<Getter&>>> {
  using V = std::decay_t<std::invoke_result_t<Getter&>>;
  return Observable<V>([getter = std::move(getter)](Observer<V> down) {
    struct Shared {
      Observer<V> down;
      Getter getter;
      std::optional<V> last;
      void Sample() {
        V now = getter();
        if (last && *last == now) return;
        last = now;
        down.Next(*last);
      }
    };
    auto s = std::make_shared<Shared>(Shared{std::move(down), getter, std::nullopt});
    s->Sample();
    const auto id = FrameScheduler::Instance().EveryFrame([s] { s->Sample(); });
    return Disposable([id] { FrameScheduler::Instance().Cancel(id); });
  });
}

}  // namespace engine::rx
