#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/StateBehaviour.h"

namespace engine {
class Image;
class ParticleSystem;
class RectTransform;
class Text;
class SpriteRenderer;
}  // namespace engine
class Ball;
class BallFeverHandler;

/// The race screen's fever gauge of four capsule slots; in fever the gauge drains with the fever time.
class FeverUI : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  /// Shows `n` held capsules.
  void OnCount(int n);

  engine::Ref<Ball> playerBall;
  engine::Ref<BallFeverHandler> feverHandler;
  std::vector<engine::Ref<engine::Image>> capsules;
  std::vector<engine::Ref<engine::Image>> seafoods;
  engine::Ref<engine::Image> emptyGauge;
  std::vector<engine::Ref<engine::Image>> filledGauge;
  engine::Ref<engine::ParticleSystem> feverFire, feverFocus;
  engine::Vec2 focusScale{1, 1};
  engine::Ref<engine::Text> feverText;
  engine::tween::Tween bumpingFeverText;

 private:
  void SlotOn(size_t i);
  void SlotOff(size_t i);
  void PulseCaption();
  void StopCaption();
  void PlaceFire(float fill);
};

/// An alternative single fever bar that follows the camera, blinking on every capsule.
class FeverUIType2 : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  /// The banner's height in world units for a screen of that pixel height.
  static float GetInGameSmartBannerHeight(float screenHeightPixel, float camOrthographicSize);
  void OnCount(int n);

  engine::Ref<engine::SpriteRenderer> feverGauge;  // filled by scaling its node's height
  engine::Ref<BallFeverHandler> feverHandler;
  engine::Ref<State> clearState;
  float velocity = 0, targetFillAmount = 0, fillAmount = 0;
  engine::Color originalColor, redColor{1, 0, 0, 0.45f}, blinkColor{1, 1, 1, 0.7f};
  float bannerOffset = 0;

 private:
  engine::Routine Blink();
  void Apply();
  engine::RoutineHandle blink_;
};
