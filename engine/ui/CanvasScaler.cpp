#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/object/Reflect.h"
#include "engine/render/Window.h"

namespace engine {

YORLA_TYPE(CanvasScaler, UiBehaviour, referenceResolution, matchWidthOrHeight);

namespace {
Vec2 g_screen{720, 1280};
// The scale follows the window; headless runs keep the canvas size.
[[maybe_unused]] const bool g_followsWindow =
    (WindowEvents::onResize().Add(&g_screen, [](int w, int h) { CanvasScaler::SetScreenSize(w, h); }), true);
}  // namespace

void CanvasScaler::SetScreenSize(int w, int h) {
  if (w > 0 && h > 0) g_screen = {static_cast<float>(w), static_cast<float>(h)};
}
Vec2 CanvasScaler::screenSize() { return g_screen; }

float CanvasScaler::scaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  float lw = std::log2(g_screen.x / referenceResolution.x);
  float lh = std::log2(g_screen.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
