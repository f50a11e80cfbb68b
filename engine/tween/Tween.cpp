/*
 * Turns a time into waiting, starting, looping and completing. Manager ticks and sequence jumps
 * both go through GoTo, which calls the subclass hooks in order: Begin once, FinishLoop and
 * ResetToStart per loop passed, then Render. Hooks can run user code that ends the tween, so the
 * state is checked again before going on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace detail {
namespace {
// Frame times are floats summed in double: 15 frames of 1/60 must reach 0.25 s.
constexpr double kTolerance = 1e-6;
}  // namespace

// A delay of 0.5 and three loops of 2 s give 6.5.
double TweenCore::NestedDuration() const {
  const int plays = loops < 0 ? 1 : std::max(1, loops);
  return delay + LoopDuration() * plays;
}

void TweenCore::GoTo(double time) {
  if (!IsActive()) return;
  if (TargetGone()) {
    state_ = State::Killed;
    return;
  }
  elapsed_ = time;
  if (elapsed_ - delay + kTolerance < 0) return;  // still waiting
  const double t = std::max(0.0, elapsed_ - delay);
  if (!begun_) {
    begun_ = true;
    Begin();
    if (!IsActive()) return;
  }
  const double d = LoopDuration();
  const long plays = loops < 0 ? -1 : std::max(1, loops);
  // A loop without length cannot be divided into plays: it shows its end once and completes
  // whatever the count, or repeats on each step when endless.
  if (d <= kTolerance) {
    Render(d);
    Updated();
    if (IsActive() && plays >= 0) Complete();
    return;
  }
  // With d = 1 and 3 plays, t = 2.5 renders loop 2 at 0.5; t = 3 stays on loop 2 and renders 1
  // instead of opening a fourth.
  const bool ends = plays >= 0 && t + kTolerance >= d * static_cast<double>(plays);
  const long loop = ends ? plays - 1 : static_cast<long>(std::floor(t / d));
  while (loop_ < loop) {
    FinishLoop();
    if (!IsActive()) return;
    ++loop_;
    ResetToStart();
    if (!IsActive()) return;
  }
  Render(ends ? d : t - static_cast<double>(loop_) * d);
  Updated();
  if (ends && IsActive()) Complete();
}

void TweenCore::Kill(bool complete) {
  if (!IsActive()) return;
  if (!complete || TargetGone()) {
    state_ = State::Killed;
    return;
  }
  // Still in its delay: Begin has to run before Render.
  if (!begun_) {
    begun_ = true;
    Begin();
    if (!IsActive()) return;
  }
  Render(LoopDuration());
  if (IsActive()) Complete();
}

void TweenCore::Rewind() {
  // A completed tween becomes active again, a killed one does not. begun_ stays set, so the next
  // play does not read its start from a value already moved.
  if (state_ == State::Killed) return;
  state_ = State::Playing;
  elapsed_ = 0;
  loop_ = 0;
  ResetToStart();
}

void TweenCore::Release() {
  onComplete = nullptr;
  onUpdate = nullptr;
}

void TweenCore::Updated() {
  if (onUpdate && IsActive()) onUpdate();
}

void TweenCore::Complete() {
  // Set first, so a Kill from inside the callback does nothing.
  state_ = State::Completed;
  // Moved out: completion happens once, and the callback may replace it or drop the last handle.
  auto done = std::move(onComplete);
  onComplete = nullptr;
  if (done) done();
}

}  // namespace detail

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  if (core_) core_->loops = loops < 0 ? -1 : std::max(1, loops);
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (core_) core_->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->onUpdate = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (core_) core_->Kill(complete);
}

}  // namespace engine::tween
