#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/time/RoutineOwner.h"

namespace engine {

/// A routine: a C++20 coroutine that waits across frames. Start it with Component::StartRoutine; it belongs to
/// that component and ends with it.
///
///   Routine Countdown() { for (int i = 3; i > 0; --i) { Show(i); co_await WaitSeconds(1); } Go(); }
struct Routine {
  enum class Wait { None, Frame, Seconds, Until };
  struct promise_type {
    Wait wait = Wait::None;
    double resumeAt = 0;  // game time, for Seconds
    long frameOfWait = 0;
    std::function<bool()> until;
    std::exception_ptr error;

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }

  Handle handle;
};

/// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes once `seconds` of game time have passed.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the first routine phase in which `pred()` holds; the predicate is dropped as the routine resumes.
/// GCC 12 destroys the captures of a lambda made inside a co_await expression twice (a shared_ptr captured by copy is
/// released once too often), so a predicate made there may capture only what needs no destroying (`[this]`,
/// `[&op]`); one with other captures is made before the co_await and handed over by name.
struct WaitUntil {
  std::function<bool()> pred;
  template <class F>
  explicit WaitUntil(F&& p) : pred(std::forward<F>(p)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a predicate made in the co_await may only capture what needs no destroying");
  }
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Keeps the running routines and resumes them in step 4 of the frame.
class RoutineScheduler {
 public:
  struct State {
    Routine routine;
    RoutineOwner* owner;
    bool running = false;
    bool stopped = false;
    explicit State(Routine r, RoutineOwner* o) : routine(std::move(r)), owner(o) {}
  };

  /// The current context's scheduler (its engine's).
  static RoutineScheduler& Instance();
  /// Runs the routine up to its first wait; returns its state when it is still running.
  std::shared_ptr<State> Start(Routine routine, RoutineOwner* owner);
  /// Resumes every routine whose wait is over.
  void Tick();
  size_t Count() const { return routines_.size(); }

 private:
  /// Resumes once; returns true while the routine goes on.
  static bool Resume(State& s);
  std::vector<std::weak_ptr<State>> routines_;
};

}  // namespace engine
