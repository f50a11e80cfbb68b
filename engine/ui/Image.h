#pragma once
#include <array>

#include "engine/object/Serializer.h"
#include "engine/render/Painter.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<const char*, 4> names{"None", "Horizontal", "Vertical", "Radial360"};
};

/// A picture filling its rectangle, tinted by `color`; without a sprite a plain rectangle of that colour.
/// `fillMethod` other than None shows only `fillAmount` (0..1) of it: Horizontal from the left, Vertical from the
/// bottom, Radial360 clockwise from the top. `preserveAspect` fits the sprite inside the rectangle without stretching,
/// placed by the pivot. The whole rectangle catches touches, whatever the fill.
class Image : public Graphic {
 public:
  Sprite* sprite = nullptr;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool preserveAspect = false;

  /// Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  void Draw(Painter& painter, const UiFrame& frame) override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
