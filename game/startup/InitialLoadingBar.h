#pragma once
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class RectTransform;
}
class InitialLoader;

/// The loading screen: artwork sized to cover the screen, a bar that fills with the loader's progress, a spinner,
/// and a slide off the screen once the loader's state is left.
class InitialLoadingBar : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<InitialLoader> initialLoader;
  engine::Ref<engine::RectTransform> bar;
  engine::Ref<engine::Node> circle;
  engine::Ref<engine::Node> myCanvas;
  /// Bar width at progress 0 and at 1.
  float minWidth = 70;
  float maxWidth = 680;
  /// Spinner step in degrees per frame.
  float circleRotation = 10;

  static constexpr float kFillSeconds = 0.35f;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr float kSlideToY = 3000;

  /// The artwork's size in canvas units for a screen of `w` x `h` pixels: art twice as tall as wide, covering the
  /// screen with a 10-pixel bleed, divided by the canvas's scale (pixels per canvas unit).
  static engine::Vec2 CoverSize(float w, float h, float canvasScale);

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

 private:
  engine::tween::Tween fillingBar;
  engine::tween::Tween slide_;
};
