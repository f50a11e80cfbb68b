#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/context/Context.h"
#include "engine/log/Log.h"

namespace engine::tween {

TweenManager& TweenManager::Instance() { return Context::Here<TweenManager>(); }

void TweenManager::Add(std::shared_ptr<detail::TweenCore> tween) {
  (ticking_ ? added_ : tweens_).push_back(std::move(tween));
}

void TweenManager::Tick(float scaledDelta, float unscaledDelta) {
  if (ticking_) {
    Log::Warning("TweenManager::Tick called from inside a tick; ignored");
    return;
  }
  ticking_ = true;
  // tweens_ does not grow during the loop (new tweens go to added_), so references into it stay valid.
  for (auto& tween : tweens_) {
    if (tween->nested || !tween->IsActive()) continue;
    try {
      tween->Advance(tween->unscaled ? unscaledDelta : scaledDelta);
    } catch (const std::exception& e) {
      Log::Error(std::string("Tween callback failed: ") + e.what());
      tween->Drop();
    } catch (...) {
      Log::Error("Tween callback failed: unknown error");
      tween->Drop();
    }
  }
  ticking_ = false;
  // In-place compaction: nothing is allocated per frame. Ended tweens let go of their callbacks (which may hold
  // their own handle); nested ones belong to their sequence.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    auto& t = tweens_[i];
    if (!t->nested && t->IsActive()) {
      if (kept != i) tweens_[kept] = std::move(t);
      ++kept;
    } else if (!t->nested) {
      t->Release();
    }
  }
  tweens_.resize(kept);
  for (auto& t : added_) tweens_.push_back(std::move(t));
  added_.clear();
}

void TweenManager::Reset() {
  for (auto* list : {&tweens_, &added_})
    for (auto& t : *list) t->Drop();
  if (ticking_) return;  // the running tick removes them at its end
  for (auto* list : {&tweens_, &added_})
    for (auto& t : *list)
      if (!t->nested) t->Release();
  tweens_.clear();
  added_.clear();
}

std::size_t TweenManager::ActiveCount() const {
  auto running = [](const auto& t) { return !t->nested && t->IsActive(); };
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), running) +
                                  std::count_if(added_.begin(), added_.end(), running));
}

}  // namespace engine::tween
