#pragma once
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

class Sprite;
class Font;

/// An axis-aligned rectangle in canvas units (origin top left, y down).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
  const Font* font = nullptr;  // null: the normal face
  int size = 32;               // canvas units
  Color color{0, 0, 0, 1};
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  bool wrap = true;
};

/// How an image shows its fill amount (0..1).
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

/// Draws the user interface in canvas units (720 x 1280). The renderer hands one to every UI overlay each frame.
class Painter {
 public:
  virtual ~Painter() = default;
  /// `sprite` null draws a plain rectangle in `color`. `rotation` in degrees about the rectangle's centre.
  virtual void DrawSprite(const Sprite* sprite, const Rect& dst, Color color, float rotation = 0.f,
                          FillMethod fill = FillMethod::None, float fillAmount = 1.f) = 0;
  /// Lays the text out in `box` (wrapping at the box's width when style.wrap) and draws it.
  virtual void DrawText(std::string_view utf8, const Rect& box, const TextStyle& style) = 0;
  /// The size the text takes with that style and wrap width (0: no wrapping).
  virtual Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth = 0) = 0;
  /// Clips later drawing to `r` (intersected with the current clip) until PopClip.
  virtual void PushClip(const Rect& r) = 0;
  virtual void PopClip() = 0;
};

}  // namespace engine
