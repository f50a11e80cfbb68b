/*
 * Turns a text component into one painter call. Draw leaves early when nothing could show;
 * otherwise Style packs the fields into a TextStyle.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Reflect.h"
#include "engine/render/Font.h"

namespace engine {

YORLA_TYPE(Text, Graphic, text, font, fontSize, alignment, wrap);

Text::Text() {
  color = {50.f / 255, 50.f / 255, 50.f / 255, 1};
  raycastTarget = false;
}

TextStyle Text::Style(Color c, float scale) const {
  TextStyle s;
  s.font = font;
  s.size = static_cast<int>(std::lround(fontSize * scale));
  s.color = c;
  // The anchors are declared row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 is its
  // column and 5 / 3 = 1 its row. Reordering TextAnchor breaks this.
  int a = static_cast<int>(alignment);
  s.align = static_cast<TextAlign>(a % 3);
  s.valign = static_cast<TextVAlign>(a / 3);
  s.wrap = wrap;
  return s;
}

void Text::Draw(Painter& painter, const UiFrame& frame) {
  if (text.empty()) return;
  Color c = DrawColor(frame);
  if (c.a <= 0) return;
  PlacedRect r = frame.Placed();
  if (r.size.x <= 0 || r.size.y <= 0) return;
  Vec2 s = frame.Scale();
  // The smaller axis scale sizes the letters: fontSize 32 on a node scaled (2, 1) stays 32.
  TextStyle style = Style(c, std::min(s.x, s.y));
  if (style.size < 1) return;
  painter.DrawText(text, r.ToRect(), style);
}

}  // namespace engine
