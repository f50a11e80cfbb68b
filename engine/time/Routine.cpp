/*
 * Runs coroutines across frames. An awaiter records in the promise what the body waits for, Tick
 * tests that record, and Resume runs the body to its next wait. The scheduler holds only weak
 * pointers, so whoever called Start must keep the returned state, or the routine is destroyed.
 */
#include "engine/time/Routine.h"

#include <algorithm>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::Wait::Frame;
  // Tick asks for a later frame than this one, so a routine appended during a Tick is not resumed
  // again in the same frame.
  h.promise().frameOfWait = Time::frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::Wait::Seconds;
  h.promise().resumeAt = Time::time() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  h.promise().wait = Routine::Wait::Until;
  h.promise().until = std::move(pred);
}

RoutineScheduler& RoutineScheduler::Instance() { return Context::Here<RoutineScheduler>(); }

bool RoutineScheduler::Resume(State& s) {
  auto& p = s.routine.handle.promise();
  p.wait = Routine::Wait::None;
  // The predicate belongs to the wait that is over: what it captured must not outlive the body's own state, which
  // the body goes on to change or free.
  p.until = nullptr;
  s.running = true;
  s.routine.handle.resume();
  s.running = false;
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      Log::Error(s.owner->RoutineOwnerName() + " routine: " + e.what());
    } catch (...) {
      Log::Error(s.owner->RoutineOwnerName() + " routine: unknown error");
    }
    return false;
  }
  // The body may have been stopped while it ran, so being unfinished is not enough.
  return !s.routine.handle.done() && !s.stopped;
}

std::shared_ptr<RoutineScheduler::State> RoutineScheduler::Start(Routine routine, RoutineOwner* owner) {
  auto state = std::make_shared<State>(std::move(routine), owner);
  // A routine that ends before its first wait is never listed, and its owner gets a null state
  // instead of OnRoutineEnded.
  if (!Resume(*state)) return nullptr;
  routines_.push_back(state);
  return state;
}

void RoutineScheduler::Tick() {
  const double now = Time::time();
  const long frame = Time::frameCount();
  // Index loop: routines started while resuming others are appended and wait for their own condition.
  for (size_t i = 0; i < routines_.size(); ++i) {
    // This shared pointer keeps the coroutine alive while its body runs, even if the owner lets go
    // of it.
    auto s = routines_[i].lock();
    if (!s || s->stopped || s->routine.handle.done()) continue;
    auto& p = s->routine.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::Frame: ready = frame > p.frameOfWait; break;
      // The tolerance absorbs rounding in summed frame times: 1.9999995 meets a `resumeAt` of 2.
      case Routine::Wait::Seconds: ready = now + 1e-6 >= p.resumeAt; break;
      case Routine::Wait::Until: ready = p.until && p.until(); break;
      case Routine::Wait::None: ready = true; break;
    }
    if (!ready) continue;
    if (!Resume(*s)) {
      s->stopped = true;
      s->owner->OnRoutineEnded(s);
    }
  }
  // Removal waits until the loop is over, as erasing inside it would shift the indices.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::weak_ptr<State>& w) {
                                   auto s = w.lock();
                                   return !s || s->stopped || s->routine.handle.done();
                                 }),
                  routines_.end());
}

}  // namespace engine
