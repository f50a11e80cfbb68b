/*
 * Works out a graphic's final colour from its own colour, an optional selectable's tint and the
 * frame's group alpha.
 */
#include "engine/ui/Graphic.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

Color Graphic::DrawColor(const UiFrame& frame) const {
  Color c = color;
  // A disabled or inactive selectable stops tinting; the plain colour shows.
  if (Selectable* s = tintSource_.get(); s && s->isActiveAndEnabled()) {
    // Passing the frame's flag lets a locked group affect the tint.
    Color t = s->TintFor(frame.interactable);
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  c.a *= frame.alpha;
  return c;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::SetTintSource(Selectable* s) { tintSource_.Reset(s); }
Selectable* Graphic::tintSource() const { return tintSource_.get(); }

YORLA_TYPE(Graphic, UiBehaviour, color, raycastTarget);

}  // namespace engine
