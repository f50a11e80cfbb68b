#pragma once
#include "engine/math/Math.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

/// How the logical canvas maps onto the screen. The canvas keeps its 720 x 1280 units whatever the window (the
/// renderer letterboxes it); the scaler says how many screen pixels one canvas unit takes, for code that converts
/// physical sizes (a banner's height in density-independent pixels) into canvas units.
class CanvasScaler : public UiBehaviour {
 public:
  Vec2 referenceResolution{720, 1280};
  /// 0: match the width, 1: match the height, in between: blended (logarithmically, as Unity does).
  float matchWidthOrHeight = 0;

  /// Screen pixels per canvas unit: (screen width / 720) when matching the width.
  float scaleFactor() const;

  /// The screen's size in pixels: the one set for the current context (its engine's, a test's screen), else the
  /// window's as it last reported it; until then, and headless, 720 x 1280 pixels.
  static void SetScreenSize(int widthPixels, int heightPixels);
  static Vec2 screenSize();

  void Reflect(Reflector& r) override;
};

}  // namespace engine
