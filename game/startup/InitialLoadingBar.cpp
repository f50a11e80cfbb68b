/*
 * Sizes the loading screen to cover the window, then follows the loader through two subscriptions:
 * progress drives the width of the bar, and leaving the loader's state slides the screen away.
 * Without a loader only the sizing and the turning circle remain.
 */
#include "game/startup/InitialLoadingBar.h"

#include <algorithm>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/startup/InitialLoader.h"

YORLA_TYPE(InitialLoadingBar, engine::Component, initialLoader, bar, circle, myCanvas, minWidth, maxWidth,
           circleRotation);

// Keeps the artwork at one to two, with a margin of ten pixels. A 1080 by 1920 screen has a ratio
// of 1.78, so the width decides: 1090 by 2180, or 545 by 1090 at canvas scale 2. At 1000 by 2400
// the height decides: 1205 by 2410.
engine::Vec2 InitialLoadingBar::CoverSize(float w, float h, float canvasScale) {
  const engine::Vec2 size = h / w > 2 ? engine::Vec2{(h + 10) * 0.5f, h + 10} : engine::Vec2{w + 10, (w + 10) * 2};
  const float s = canvasScale > 0 ? canvasScale : 1;
  return {size.x / s, size.y / s};
}

void InitialLoadingBar::Start() {
  if (auto* own = GetComponent<engine::RectTransform>()) {
    // The screen is in pixels and the rectangle in canvas units: the canvas's scaler converts, not the parent's
    // transform (which stays at 1 whatever the window).
    const engine::Vec2 screen = engine::CanvasScaler::screenSize();
    const auto* scaler = node().GetComponentInParent<engine::CanvasScaler>();
    own->SetSizeDelta(CoverSize(screen.x, screen.y, scaler ? scaler->scaleFactor() : 1));
  }
  if (!initialLoader) return;
  initialLoader->progress
      .Subscribe([this](float p) {
        if (!bar) return;
        // The running fill ends first, so two tweens don't drive the width together.
        if (fillingBar.IsActive()) fillingBar.Kill(true);
        // The loader's share passes 1 on the last step (5/4 with four steps), hence the clamp.
        // Widths of 20 and 420 give 220 at one half.
        const float target = minWidth + (maxWidth - minWidth) * std::clamp(p, 0.f, 1.f);
        fillingBar = engine::tween::WidthTo(*bar, target, kFillSeconds).SetEase(engine::tween::Ease::InOutQuad);
      })
      .AddTo(this);
  initialLoader->OnHomeSceneLoaded()
      .Subscribe([this] {
        slide_ = engine::tween::MoveYTo(node(), kSlideToY, kSlideSeconds)
                     .SetEase(engine::tween::Ease::InQuint)
                     .OnComplete([this] {
                       // Switched off only after the slide, which would otherwise not be seen.
                       if (myCanvas) myCanvas->SetActive(false);
                     });
      })
      .AddTo(this);
}

void InitialLoadingBar::Update() {
  if (circle) circle->Rotate(circleRotation);
}
