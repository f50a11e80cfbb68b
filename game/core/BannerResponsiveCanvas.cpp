/*
 * Raises the bottom edge of a rectangle by the height of a banner. Start fills in unset
 * references, settles on a usable canvas scale and writes the offset once, so later changes of
 * scale or screen are not followed.
 */
#include "game/core/BannerResponsiveCanvas.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

YORLA_TYPE(BannerResponsiveCanvas, engine::Component, rect, canvasScaler);

float BannerResponsiveCanvas::BannerHeight(float dpi, float scaleFactor) {
  // At 480 dpi and a scale of 1.5, the 50 dp banner is 150 screen pixels, or 100 canvas units.
  return dpi / 160.f * kBannerDp / scaleFactor;
}

void BannerResponsiveCanvas::Start() {
  if (!rect) rect.Reset(GetComponent<engine::RectTransform>());
  if (!canvasScaler) canvasScaler.Reset(node().GetComponentInParent<engine::CanvasScaler>());
  engine::RectTransform* r = rect.get();
  if (!r) {
    engine::Log::Info(ToString() + " :: no RectTransform to keep clear of the banner");
    return;
  }
  float scale = canvasScaler ? canvasScaler->scaleFactor() : 1.f;
  // Written as a negation so that NaN is caught as well as zero and negative scales, before the
  // division in BannerHeight.
  if (!(scale > 0)) {
    engine::Log::Info(ToString() + " :: the canvas scale is not positive; using 1");
    scale = 1.f;
  } else if (!canvasScaler) {
    engine::Log::Info(ToString() + " :: no CanvasScaler on this object or its parents; using a scale of 1");
  }
  r->SetOffsetMin({r->offsetMin().x, BannerHeight(engine::Platform::Device().Dpi(), scale)});
}
