#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/object/Recycled.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {
namespace detail {

// Unclamped blends: overshooting eases (back) must be able to pass the end value.
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Mix(Color a, Color b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

/// Blends a value from its start (read from the getter when the delay ends) to a fixed end value.
template <class T>
class ValueTween final : public TweenCore {
 public:
  ValueTween(std::shared_ptr<LifeToken> target, std::function<T()> getter, std::function<void(T)> setter, T end,
             float duration)
      : TweenCore(std::move(target)),
        getter_(std::move(getter)),
        setter_(std::move(setter)),
        end_(end),
        duration_(duration > 0 ? duration : 0) {}

  double LoopDuration() const override { return duration_; }
  void Release() override {
    TweenCore::Release();
    getter_ = nullptr;
    setter_ = nullptr;
  }

 protected:
  void Begin() override { start_ = getter_ ? getter_() : end_; }
  void Render(double loopTime) override {
    if (!setter_) return;
    if (loopTime >= duration_) {
      setter_(end_);  // exactly the end value, whatever the curve gives at 1
      return;
    }
    setter_(Mix(start_, end_, Evaluate(ease, static_cast<float>(loopTime / duration_))));
  }
  void ResetToStart() override {
    if (Begun() && setter_) setter_(start_);
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T start_{};
  T end_;
  double duration_;
};

}  // namespace detail

template <class T>
concept Tweenable =
    std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Color>;

/// Tweens a value from what `getter` reads when the tween starts (after its delay) to `endValue` over `duration`
/// seconds, writing each step through `setter`. `target` is the liveness token of the object the value belongs to
/// (engine::Object::Token()), or null: once the target is gone, the tween ends silently at its next tick. Starts
/// moving at the next TweenManager tick; the default ease is OutQuad.
template <Tweenable T>
Tween To(std::shared_ptr<LifeToken> target, std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
  // Recycled blocks: effects start tweens every few frames of a race.
  auto core =
      MakeRecycled<detail::ValueTween<T>>(std::move(target), std::move(getter), std::move(setter), endValue, duration);
  TweenManager::Instance().Add(core);
  return Tween(core);
}

/// Counts from `from` to `to` over `duration` seconds, handing every step to `onValue` (no target).
inline Tween Number(float from, float to, float duration, std::function<void(float)> onValue) {
  return To<float>(
      nullptr, [from] { return from; }, std::move(onValue), to, duration);
}

}  // namespace engine::tween
