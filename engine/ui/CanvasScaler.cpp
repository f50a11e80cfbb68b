#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/context/Context.h"
#include "engine/object/Reflect.h"
#include "engine/render/Window.h"

namespace engine {

YORLA_TYPE(CanvasScaler, UiBehaviour, referenceResolution, matchWidthOrHeight);

namespace {
/// A size set for the current context (a test's screen); none: the window's.
struct SetScreen {
  Vec2 size{};
};
}  // namespace

void CanvasScaler::SetScreenSize(int w, int h) {
  if (w > 0 && h > 0) Context::Here<SetScreen>().size = {static_cast<float>(w), static_cast<float>(h)};
}
Vec2 CanvasScaler::screenSize() {
  if (auto* set = Context::Current().Find<SetScreen>()) return set->size;
  // The scale follows the window; headless runs keep the canvas size.
  if (Vec2 window = WindowEvents::size(); window.x > 0) return window;
  return {720, 1280};
}

float CanvasScaler::scaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const Vec2 screen = screenSize();
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
