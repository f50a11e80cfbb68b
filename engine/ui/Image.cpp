/*
 * Draws a sprite or plain rectangle: takes the tinted colour, fits the picture into the node's
 * frame, places that on the canvas and hands it to the painter. Anything that would be invisible
 * returns early.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace engine {

YORLA_TYPE(Image, Graphic, sprite, fillMethod, fillAmount, preserveAspect);

void Image::SetNativeSize() {
  if (!sprite) return;
  if (auto* rt = rectTransform())
    rt->SetSize({static_cast<float>(sprite->pixelWidth()), static_cast<float>(sprite->pixelHeight())});
}

void Image::Draw(Painter& painter, const UiFrame& frame) {
  Color c = DrawColor(frame);
  if (c.a <= 0) return;
  Vec2 mn = frame.LocalMin(), sz = frame.size;
  if (preserveAspect && sprite && sprite->pixelWidth() > 0 && sprite->pixelHeight() > 0) {
    float sw = static_cast<float>(sprite->pixelWidth()), sh = static_cast<float>(sprite->pixelHeight());
    // The smaller ratio makes both sides fit: a 200 x 100 sprite in a 300 x 300 frame gets s = 1.5
    // and becomes 300 x 150; a centre pivot then shifts it 75 up.
    float s = std::min(sz.x / sw, sz.y / sh);
    Vec2 fit{sw * s, sh * s};
    mn = mn + Vec2{(sz.x - fit.x) * frame.pivot.x, (sz.y - fit.y) * frame.pivot.y};
    sz = fit;
  }
  if (sz.x <= 0 || sz.y <= 0) return;
  PlacedRect r = frame.Place(mn, sz);
  if (r.size.x <= 0 || r.size.y <= 0) return;
  float amount = std::clamp(fillAmount, 0.f, 1.f);
  if (fillMethod != FillMethod::None && amount <= 0) return;
  painter.DrawSprite(sprite, r.ToRect(), c, r.rotation, fillMethod, amount);
}

}  // namespace engine
