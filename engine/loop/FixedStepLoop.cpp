#include "engine/loop/FixedStepLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Sums of frame lengths and products of the step drift apart in the last bits; a boundary is a boundary.
constexpr double kEpsilon = 1e-9;
}  // namespace

void FixedStepLoop::Resume(double now) {
  lastNow_ = now;
  started_ = true;
}

void FixedStepLoop::Touch(double time, bool down, Vec2 position) { touches_.push_back({time, false, down, position}); }

int FixedStepLoop::Advance(double now) {
  if (!started_) Resume(now);
  double delta = std::max(0.0, now - lastNow_);
  if (std::fabs(delta - kStep) < kSnap) delta = kStep;
  lastNow_ = now;
  simNow_ = std::min(simNow_ + delta, static_cast<double>(steps_ + kMaxSteps) * kStep + kEpsilon);
  // A touch happened that long before this frame on the simulation's clock as on the caller's.
  for (Change& c : touches_)
    if (!c.mapped) {
      c.time = simNow_ - std::max(0.0, now - c.time);
      c.mapped = true;
    }
  int ran = 0;
  while (static_cast<double>(steps_ + 1) * kStep <= simNow_ + kEpsilon && !engine_.quitRequested()) {
    ApplyTouches(static_cast<double>(steps_ + 1) * kStep);
    engine_.Step(kManualFrame);
    ++steps_;
    ++ran;
  }
  return ran;
}

void FixedStepLoop::ApplyTouches(double stepEnd) {
  bool pressed = false;
  while (!touches_.empty() && touches_.front().mapped && touches_.front().time < stepEnd) {
    const Change c = touches_.front();
    if (!c.down && pressed) return;  // a tap inside one step: the release waits for the next, so the press is seen
    pressed = pressed || (c.down && !down_);
    down_ = c.down;
    Input::SetTouch(c.down, c.at);
    touches_.pop_front();
  }
}

}  // namespace engine
