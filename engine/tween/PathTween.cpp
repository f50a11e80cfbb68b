/*
 * Plays a position along a sampled curve: Path builds the curve and its core, registers the core
 * with the manager and returns a handle to it. On each update Render eases the loop time into a
 * fraction of the path's length and hands that point to the setter. The curve holds its own start
 * point, so no start value is read.
 */
#include "engine/tween/PathTween.h"

#include "engine/log/Log.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {
namespace {

class PathTween final : public detail::TweenCore {
 public:
  PathTween(std::shared_ptr<LifeToken> target, std::function<void(Vec3)> setter, CatmullRomPath path, float duration)
      : TweenCore(std::move(target)),
        setter_(std::move(setter)),
        path_(std::move(path)),
        duration_(duration > 0 ? duration : 0) {}

  double LoopDuration() const override { return duration_; }
  void Release() override {
    TweenCore::Release();
    setter_ = nullptr;
  }

 protected:
  void Render(double loopTime) override {
    if (!setter_) return;
    // A zero duration takes the first branch, so nothing is divided by zero. With a Linear ease, 1
    // s of 2 s gives 0.5.
    const float progress = loopTime >= duration_ ? 1.f : Evaluate(ease, static_cast<float>(loopTime / duration_));
    setter_(path_.At(progress));
  }
  void ResetToStart() override {
    if (Begun() && setter_) setter_(path_.At(0));
  }

 private:
  std::function<void(Vec3)> setter_;
  CatmullRomPath path_;
  double duration_;
};

}  // namespace

Tween Path(std::shared_ptr<LifeToken> target, std::function<void(Vec3)> setter, std::vector<Vec3> points,
           float duration, int resolution) {
  if (points.empty()) Log::Warning("Path tween without points: it stays at the origin");
  auto core = std::make_shared<PathTween>(std::move(target), std::move(setter),
                                          CatmullRomPath(std::move(points), resolution), duration);
  TweenManager::Instance().Add(core);
  return Tween(core);
}

}  // namespace engine::tween
