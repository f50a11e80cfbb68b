/*
 * Measures how well button captions stand out from what is drawn behind them. ButtonCaptions walks
 * the texts under the roots, finds the image each one is read against, samples that image's colour
 * behind the text, blends the text's colour over it and pairs the resulting ratio with the
 * required one. It only measures: comparing ratio with required is left to the caller.
 */
#include "game/support/CaptionContrast.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/object/Node.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {

// Channels run from 0 to 1 and are made linear before weighting, so a grey of 0.5 gives about
// 0.21. Alpha is ignored: blend a translucent colour first.
double Luminance(engine::Color c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The walk starts at the node itself, so a text on the control's own node counts too.
bool InsideAControl(const engine::Node* n) {
  for (; n; n = n->parent())
    if (n->GetComponent<engine::Selectable>()) return true;
  return false;
}

/// The nearest image above `n` that is drawn; null when none is.
const engine::Image* Background(const engine::Node* n) {
  // Starts at the parent, so an image on the text's own node is not its background. An alpha of
  // exactly 0.5 is passed over.
  for (n = n->parent(); n; n = n->parent())
    if (const auto* image = n->GetComponent<engine::Image>(); image && image->color.a > 0.5f) return image;
  return nullptr;
}

/// The image's colour behind the middle of `behind` (canvas units): the mean of its sprite's opaque pixels there,
/// tinted; false when the sprite has no pixels to read or none of them is opaque.
bool ColourBehind(const engine::Image& image, const engine::Rect& behind, engine::Color& out) {
  const engine::Color tint = image.color;
  if (!image.sprite) {
    out = tint;
    return true;
  }
  const engine::RectTransform* rt = image.rectTransform();
  SDL_Surface* s = image.sprite->surface();
  if (!rt || !s) return false;
  const engine::Rect area = rt->rect();
  // An empty rectangle would make the mappings below divide by zero.
  if (area.w <= 0 || area.h <= 0) return false;
  // Takes the sprite as stretched over the whole rectangle. With area.x 100, width 200 and a
  // 50-pixel sprite, x 150 falls in column 12; the right edge, x 300, would give 50 and is clamped
  // to 49.
  auto column = [&](float x) { return std::clamp(static_cast<int>((x - area.x) / area.w * s->w), 0, s->w - 1); };
  auto row = [&](float y) { return std::clamp(static_cast<int>((y - area.y) / area.h * s->h), 0, s->h - 1); };
  // The middle of the text's box is where its letters stand, whatever the box's margins.
  const int x0 = column(behind.x + behind.w * 0.25f), x1 = column(behind.x + behind.w * 0.75f);
  // For a box 200 x 50 this samples 50 to 150 across and 15 to 35 down. Both ends are included, so
  // a tiny text still reads one pixel.
  const int y0 = row(behind.y + behind.h * 0.3f), y1 = row(behind.y + behind.h * 0.7f);
  double r = 0, g = 0, b = 0, weight = 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = y0; y <= y1; ++y) {
    // The pitch is in bytes, so the row is found before the cast; the pixels must be 32 bits wide.
    const auto* pixels = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = x0; x <= x1; ++x) {
      Uint8 pr, pg, pb, pa;
      SDL_GetRGBA(pixels[x], s->format, &pr, &pg, &pb, &pa);
      if (pa < 128) continue;
      r += pr * pa;
      g += pg * pa;
      b += pb * pa;
      // The factor 255 brings the mean to the 0 to 1 range: two opaque pixels with red 255 and 0
      // give 65025 / 130050 = 0.5.
      weight += 255.0 * pa;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (weight <= 0) return false;
  out = {static_cast<float>(r / weight * tint.r), static_cast<float>(g / weight * tint.g),
         static_cast<float>(b / weight * tint.b), 1};
  return true;
}

}  // namespace

double ContrastRatio(engine::Color a, engine::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text of 40 units needs 3.0 in the bold font but 4.5 in another; a text without a font counts
// as regular.
double RequiredContrast(const engine::Text& text) {
  const bool bold = text.font && text.font->name() == "NanumGothicBold";
  return text.fontSize >= (bold ? 37 : 48) ? 3.0 : 4.5;
}

std::vector<CaptionOnButton> ButtonCaptions(const std::vector<engine::Node*>& roots) {
  std::vector<CaptionOnButton> out;
  for (engine::Node* root : roots)
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
      const engine::Node& n = text->node();
      const engine::Image* back = InsideAControl(&n) ? Background(&n) : nullptr;
      const engine::RectTransform* rt = text->rectTransform();
      engine::Color behind;
      // The text's and the image's rectangles are compared directly, so both must be in the same
      // canvas units.
      if (!back || !rt || !ColourBehind(*back, rt->rect(), behind)) continue;
      const engine::Color c = text->color;
      // A faded caption is judged as it looks: white at alpha 0.5 over black counts as grey 0.5, a
      // ratio of about 5.3 instead of 21.
      const engine::Color seen{c.r * c.a + behind.r * (1 - c.a), c.g * c.a + behind.g * (1 - c.a),
                               c.b * c.a + behind.b * (1 - c.a), 1};
      out.push_back({n.Path(), text->text, ContrastRatio(seen, behind), RequiredContrast(*text)});
    }
  return out;
}
