/*
 * Runs a countdown against the wall clock and reports its end once through SubjectElapsed.
 * Starting fixes the end time and adds a per-frame tick bound to a container component; the tick
 * compares the clock with that end, so no error builds up from frame to frame.
 */
#include "game/core/Timer.h"

#include <algorithm>
#include <memory>

#include "engine/rx/FrameScheduler.h"
#include "engine/time/WallClock.h"
#include "game/core/KoreaTime.h"

// The ticks capture this, so they must be cancelled before the timer goes.
Timer::~Timer() {
  for (auto& t : ticks_) t.Dispose();
}

namespace {
using Clock = std::chrono::system_clock;
constexpr std::chrono::hours kKoreaOffset{9};
}  // namespace

std::chrono::seconds Timer::timeLeft() const {
  if (end_ == Clock::time_point{}) return destinationTime_ - KoreaTime::Now();
  // Rounds up: 0.2 s left reads as 1, so 0 does not show before the end is reached.
  return std::chrono::ceil<std::chrono::seconds>(end_ - engine::WallClock::Now());
}

Timer* Timer::StartTimer(engine::Component& container, YorlaAPI::DateTime dstTime, bool overrideCurrent) {
  const Clock::time_point koreaNow = engine::WallClock::Now() + kKoreaOffset;
  return StartTimer(container, Clock::time_point{dstTime.time_since_epoch()} - koreaNow, overrideCurrent);
}

Timer* Timer::StartTimer(engine::Component& container, Clock::duration length, bool overrideCurrent) {
  // Null tells the caller that the running countdown was kept unchanged.
  if (counting_ && !overrideCurrent) return nullptr;
  end_ = engine::WallClock::Now() + length;
  sourceTime_ = KoreaTime::Now();
  destinationTime_ =
      std::chrono::floor<std::chrono::seconds>(YorlaAPI::DateTime{} + (end_ + kKoreaOffset).time_since_epoch());
  counting_ = true;

  std::erase_if(ticks_, [](const engine::rx::Disposable& d) { return d.IsDisposed(); });
  auto& scheduler = engine::rx::FrameScheduler::Instance();
  // The id is shared because the disposable must exist before EveryFrame returns it.
  auto task = std::make_shared<engine::rx::FrameScheduler::TaskId>(0);
  engine::rx::Disposable tick([task] { engine::rx::FrameScheduler::Instance().Cancel(*task); });
  // An earlier tick of an overridden countdown keeps running alongside this one; both test the same end and flag,
  // so whichever comes first reports the end and the other then stops.
  *task = scheduler.EveryFrame([this, owner = engine::Ref<engine::Component>(&container), tick]() mutable {
    if (!owner) {
      tick.Dispose();
      return;
    }
    // A disabled container only delays the report: an end passed meanwhile is reported on the
    // first tick after it is active again.
    if (!owner->isActiveAndEnabled()) return;
    if (!counting_) {
      tick.Dispose();
      return;
    }
    if (engine::WallClock::Now() < end_) return;
    // Cleared before notifying, so a handler can start the next countdown without overrideCurrent.
    counting_ = false;
    SubjectElapsed.OnNext();
  });
  ticks_.push_back(tick);
  return this;
}
