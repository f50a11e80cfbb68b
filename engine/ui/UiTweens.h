#pragma once
// Tween shortcuts for UI elements (node ones in engine/tween/NodeTweens.h). Each reads its start value when it
// starts, ends silently when its component is destroyed, and returns the Tween for easing, delays and callbacks.
#include "engine/math/Math.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::tween {

/// anchoredPosition to `end` (canvas units, y up).
inline Tween AnchorPosTo(RectTransform& r, Vec2 end, float duration) {
  RectTransform* p = &r;
  return To<Vec2>(
      r.Token(), [p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, end, duration);
}
/// The rectangle's size (width and height) to `end`, keeping anchors and pivot place.
inline Tween SizeTo(RectTransform& r, Vec2 end, float duration) {
  RectTransform* p = &r;
  return To<Vec2>(
      r.Token(), [p] { return p->size(); }, [p](Vec2 v) { p->SetSize(v); }, end, duration);
}
/// The width only, keeping the height.
inline Tween WidthTo(RectTransform& r, float end, float duration) {
  RectTransform* p = &r;
  return To<float>(
      r.Token(), [p] { return p->size().x; }, [p](float v) { p->SetWidth(v); }, end, duration);
}

/// An image's or text's colour to `end` (alpha included).
inline Tween ColorTo(Graphic& g, Color end, float duration) {
  Graphic* p = &g;
  return To<Color>(
      g.Token(), [p] { return p->color; }, [p](Color c) { p->color = c; }, end, duration);
}
/// An image's or text's alpha to `alpha`, keeping its colour.
inline Tween FadeTo(Graphic& g, float alpha, float duration) {
  Graphic* p = &g;
  return To<float>(
      g.Token(), [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha, duration);
}
/// An image's fill amount to `end` (0..1).
inline Tween FillTo(Image& img, float end, float duration) {
  Image* p = &img;
  return To<float>(
      img.Token(), [p] { return p->fillAmount; }, [p](float f) { p->fillAmount = f; }, end, duration);
}
/// A canvas group's alpha to `alpha`.
inline Tween FadeTo(CanvasGroup& g, float alpha, float duration) {
  CanvasGroup* p = &g;
  return To<float>(
      g.Token(), [p] { return p->alpha; }, [p](float a) { p->alpha = a; }, alpha, duration);
}

}  // namespace engine::tween
