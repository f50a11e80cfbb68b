#pragma once
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class CanvasScaler;
class RectTransform;
}  // namespace engine

/// Keeps a screen's user interface clear of the bottom banner ad: lifts the bottom edge of the screen's root
/// rectangle by the banner's height in canvas units.
class BannerResponsiveCanvas : public engine::Component {
 public:
  /// Height of the banner in density-independent pixels (1/160 inch).
  static constexpr float kBannerDp = 50.f;

  /// The rectangle to lift; this object's when unset.
  engine::Ref<engine::RectTransform> rect;
  /// Converts screen pixels into canvas units; found on this object or its parents when unset.
  engine::Ref<engine::CanvasScaler> canvasScaler;

  void Reflect(engine::Reflector& r) override;
  /// Sets the rectangle's bottom offset to BannerHeight(), keeping its left offset.
  void Start() override;

  /// The banner's height in canvas units: dpi / 160 × 50 / scale factor (screen pixels per canvas unit).
  static float BannerHeight(float dpi, float scaleFactor);
};
