#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/rx/Disposable.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/rx/Observer.h"

namespace engine::rx {

namespace detail {

/// Accepts `f(value)` and, for streams whose value does not matter, `f()`.
template <class T, class F>
std::function<void(const T&)> ToOnNext(F&& f) {
  using Fn = std::decay_t<F>;
  if constexpr (std::is_invocable_v<Fn&, const T&>) {
    return std::function<void(const T&)>(std::forward<F>(f));
  } else {
    static_assert(std::is_invocable_v<Fn&>, "onNext must take the stream's value or nothing");
    return [g = Fn(std::forward<F>(f))](const T&) mutable { g(); };
  }
}

}  // namespace detail

/// A stream of values of type T that can be subscribed to; cold and synchronous. Each Subscribe runs the source's
/// subscription anew, so every subscriber of an operator chain gets its own operator state (its own pairing, its
/// own count, its own timers). A default-constructed Observable never emits.
///
/// Every value is delivered on the main thread, during the call that caused it (OnNext, SetValue) or during
/// FrameScheduler::Tick for the time-based operators. See detail::ObserverList for the delivery rule.
template <class T>
class Observable {
 public:
  using ValueType = T;
  using SubscribeFn = std::function<Disposable(Observer<T>)>;

  Observable() = default;
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  /// Starts a subscription; it lasts until the returned handle (or an owner it was added to) disposes it, or the
  /// stream completes.
  Disposable Subscribe(Observer<T> observer) const {
    return subscribe_ ? subscribe_(std::move(observer)) : Disposable{};
  }
  template <class OnNext>
  requires(!std::is_same_v<std::decay_t<OnNext>, Observer<T>>) Disposable Subscribe(OnNext&& onNext)
  const { return Subscribe(Observer<T>{detail::ToOnNext<T>(std::forward<OnNext>(onNext)), nullptr}); }
  template <class OnNext, class OnCompleted>
  Disposable Subscribe(OnNext&& onNext, OnCompleted&& onCompleted) const {
    return Subscribe(Observer<T>{detail::ToOnNext<T>(std::forward<OnNext>(onNext)),
                                 std::function<void()>(std::forward<OnCompleted>(onCompleted))});
  }

  /// The values for which `pred(value)` holds.
  Observable<T> Where(std::function<bool(const T&)> pred) const {
    return Observable<T>([src = *this, pred = std::move(pred)](Observer<T> down) {
      auto d = std::make_shared<Observer<T>>(std::move(down));
      return src.Subscribe(Observer<T>{[d, pred](const T& v) {
                                         if (pred(v)) d->Next(v);
                                       },
                                       [d] { d->Completed(); }});
    });
  }

  /// Each value mapped through `f`; the result type is what `f` returns.
  template <class F>
  auto Select(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Observable<R>([src = *this, f = std::move(f)](Observer<R> down) {
      auto d = std::make_shared<Observer<R>>(std::move(down));
      return src.Subscribe(Observer<T>{[d, f](const T& v) mutable { d->Next(f(v)); }, [d] { d->Completed(); }});
    });
  }

  /// Sliding window of two with step one: (previous, current), first emitted on the second value.
  Observable<std::pair<T, T>> Pairwise() const {
    using P = std::pair<T, T>;
    return Observable<P>([src = *this](Observer<P> down) {
      struct Shared {
        Observer<P> down;
        std::optional<T> previous;
      };
      auto s = std::make_shared<Shared>(Shared{std::move(down), std::nullopt});
      return src.Subscribe(Observer<T>{[s](const T& v) {
                                         if (s->previous) {
                                           P pair(*s->previous, v);
                                           s->previous = v;
                                           s->down.Next(pair);
                                         } else {
                                           s->previous = v;
                                         }
                                       },
                                       [s] { s->down.Completed(); }});
    });
  }

  /// The first `n` values, then completes and unsubscribes from the source. Take(0) completes at once.
  Observable<T> Take(int n) const {
    return Observable<T>([src = *this, n](Observer<T> down) -> Disposable {
      if (n <= 0) {
        down.Completed();
        return {};
      }
      struct Shared {
        Observer<T> down;
        int left;
        Disposable upstream;
        bool finished = false;  // no more values pass
        bool disposed = false;  // the subscriber left: not even the completion is sent
      };
      auto s = std::make_shared<Shared>(Shared{std::move(down), n, {}});
      Disposable up = src.Subscribe(
          Observer<T>{[s](const T& v) {
                        if (s->finished) return;
                        const bool last = --s->left <= 0;
                        if (last) s->finished = true;
                        s->down.Next(v);
                        if (!last) return;
                        if (!s->disposed) s->down.Completed();
                        s->upstream.Dispose();
                        s->down = {};  // let go: the subscriber may hold our handle, which holds this state
                      },
                      [s] {
                        if (s->finished) return;
                        s->finished = true;
                        s->down.Completed();
                        s->down = {};
                      }});
      // The source may have emitted during Subscribe (a property hands over its value at once).
      s->upstream = up;
      if (s->finished) up.Dispose();
      return Disposable([s] {
        s->disposed = s->finished = true;
        s->upstream.Dispose();
      });
    });
  }

  /// The first value, then completes and unsubscribes from the source.
  Observable<T> First() const { return Take(1); }

  /// Every value after the first `n`.
  Observable<T> Skip(int n) const {
    return Observable<T>([src = *this, n](Observer<T> down) {
      struct Shared {
        Observer<T> down;
        int left;
      };
      auto s = std::make_shared<Shared>(Shared{std::move(down), n});
      return src.Subscribe(Observer<T>{[s](const T& v) {
                                         if (s->left > 0) {
                                           --s->left;
                                           return;
                                         }
                                         s->down.Next(v);
                                       },
                                       [s] { s->down.Completed(); }});
    });
  }

  /// Drops a value equal (==) to the one before it.
  Observable<T> DistinctUntilChanged() const {
    return Observable<T>([src = *this](Observer<T> down) {
      struct Shared {
        Observer<T> down;
        std::optional<T> last;
      };
      auto s = std::make_shared<Shared>(Shared{std::move(down), std::nullopt});
      return src.Subscribe(Observer<T>{[s](const T& v) {
                                         if (s->last && *s->last == v) return;
                                         s->last = v;
                                         s->down.Next(v);
                                       },
                                       [s] { s->down.Completed(); }});
    });
  }

  /// Each value (and the completion) re-emitted `seconds` of game time later, by the frame scheduler. Disposing the
  /// subscription cancels what is still waiting.
  Observable<T> Delay(double seconds) const {
    return Observable<T>([src = *this, seconds](Observer<T> down) {
      struct Shared {
        Observer<T> down;
        double seconds;
        std::deque<FrameScheduler::TaskId> pending;  // in firing order: one delay for all, so first in, first out
        Disposable upstream;
        static void Later(const std::shared_ptr<Shared>& self, std::function<void()> fire) {
          // The task keeps the state alive: the source may complete and drop its observer before the task runs.
          self->pending.push_back(FrameScheduler::Instance().After(self->seconds, [self, fire = std::move(fire)] {
            self->pending.pop_front();
            fire();
          }));
        }
      };
      auto s = std::make_shared<Shared>(Shared{std::move(down), seconds, {}, {}});
      auto onNext = [s](const T& v) { Shared::Later(s, [st = s.get(), v] { st->down.Next(v); }); };
      auto onCompleted = [s] {
        Shared::Later(s, [st = s.get()] {
          st->down.Completed();
          st->down = {};
        });
      };
      s->upstream = src.Subscribe(Observer<T>{onNext, onCompleted});
      return Disposable([s] {
        for (auto id : s->pending) FrameScheduler::Instance().Cancel(id);
        s->pending.clear();
        s->upstream.Dispose();
      });
    });
  }

  /// Each value replaced by Unit: "it happened".
  Observable<Unit> AsUnit() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  SubscribeFn subscribe_;
};

/// The values of all sources as they come, in one stream; completes when every source has completed.
template <class T, class... More>
Observable<T> Merge(const Observable<T>& first, const More&... more) {
  static_assert((std::is_same_v<More, Observable<T>> && ...), "Merge takes streams of one value type");
  std::vector<Observable<T>> sources{first, more...};
  return Observable<T>([sources](Observer<T> down) {
    struct Shared {
      Observer<T> down;
      std::size_t running;
    };
    auto s = std::make_shared<Shared>(Shared{std::move(down), sources.size()});
    std::vector<Disposable> handles;
    handles.reserve(sources.size());
    for (const auto& src : sources)
      handles.push_back(src.Subscribe(Observer<T>{[s](const T& v) { s->down.Next(v); },
                                                  [s] {
                                                    if (--s->running == 0) s->down.Completed();
                                                  }}));
    return Disposable([handles]() mutable {
      for (auto& h : handles) h.Dispose();
    });
  });
}

/// f(latest of a, latest of b) on every value of either, once both have produced one; completes when both have.
template <class A, class B, class F>
auto CombineLatest(const Observable<A>& a, const Observable<B>& b, F f)
    -> Observable<std::decay_t<std::invoke_result_t<F&, const A&, const B&>>> {
  using R = std::decay_t<std::invoke_result_t<F&, const A&, const B&>>;
  return Observable<R>([a, b, f = std::move(f)](Observer<R> down) {
    struct Shared {
      Observer<R> down;
      F f;
      std::optional<A> lastA;
      std::optional<B> lastB;
      int completed = 0;
      void Emit() {
        if (lastA && lastB) down.Next(f(*lastA, *lastB));
      }
      void Complete() {
        if (++completed == 2) down.Completed();
      }
    };
    auto s = std::make_shared<Shared>(Shared{std::move(down), f, std::nullopt, std::nullopt, 0});
    Disposable da = a.Subscribe(Observer<A>{[s](const A& v) {
                                              s->lastA = v;
                                              s->Emit();
                                            },
                                            [s] { s->Complete(); }});
    Disposable db = b.Subscribe(Observer<B>{[s](const B& v) {
                                              s->lastB = v;
                                              s->Emit();
                                            },
                                            [s] { s->Complete(); }});
    return Disposable([da, db]() mutable {
      da.Dispose();
      db.Dispose();
    });
  });
}

}  // namespace engine::rx
