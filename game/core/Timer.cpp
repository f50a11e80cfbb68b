#include "game/core/Timer.h"

#include <algorithm>
#include <memory>

#include "engine/rx/FrameScheduler.h"
#include "game/core/KoreaTime.h"

Timer::~Timer() {
  for (auto& t : ticks_) t.Dispose();
}

std::chrono::seconds Timer::timeLeft() const { return destinationTime_ - KoreaTime::Now(); }

Timer* Timer::StartTimer(engine::Component& container, YorlaAPI::DateTime dstTime, bool overrideCurrent) {
  return StartTimer(container, dstTime - KoreaTime::Now(), overrideCurrent);
}

Timer* Timer::StartTimer(engine::Component& container, std::chrono::seconds length, bool overrideCurrent) {
  if (counting_ && !overrideCurrent) return nullptr;
  sourceTime_ = KoreaTime::Now();
  destinationTime_ = sourceTime_ + length;
  counting_ = true;

  std::erase_if(ticks_, [](const engine::rx::Disposable& d) { return d.IsDisposed(); });
  auto& scheduler = engine::rx::FrameScheduler::Instance();
  auto task = std::make_shared<engine::rx::FrameScheduler::TaskId>(0);
  engine::rx::Disposable tick([task] { engine::rx::FrameScheduler::Instance().Cancel(*task); });
  // An earlier tick of an overridden countdown keeps running alongside this one; both test the same end and flag,
  // so whichever comes first reports the end and the other then stops.
  *task = scheduler.EveryFrame([this, owner = engine::Ref<engine::Component>(&container), tick]() mutable {
    if (!owner) {
      tick.Dispose();
      return;
    }
    if (!owner->isActiveAndEnabled()) return;
    if (!counting_) {
      tick.Dispose();
      return;
    }
    if (timeLeft() > std::chrono::seconds::zero()) return;
    counting_ = false;
    SubjectElapsed.OnNext();
  });
  ticks_.push_back(tick);
  return this;
}
