#pragma once
#include <array>
#include <string>

#include "engine/object/Serializer.h"
#include "engine/render/Painter.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

/// Where a text sits in its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
};

/// A UTF-8 text laid out in its rectangle by the renderer. Bold is a face: font "font:NanumGothicBold". The
/// rectangle's scale shrinks or grows the letters with it (popups scaling up); a turn is not applied to texts.
/// Unlike an image, a text catches no touches unless `raycastTarget` is set.
class Text : public Graphic {
 public:
  Text();

  std::string text;
  Font* font = nullptr;  // null: the normal face
  int fontSize = 32;     // canvas units at scale 1
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;

  /// The renderer's style for this text at `scale` (the rectangle's scale on the canvas).
  TextStyle Style(Color color, float scale = 1) const;

  void Draw(Painter& painter, const UiFrame& frame) override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
