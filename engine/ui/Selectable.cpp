/*
 * Decides whether a control takes touches and which tint its graphic gets. The pointer callbacks
 * and OnDisable change only the pressed flag. LinkGraphic registers the control with its graphic
 * as tint source, and TintFor answers from the state at that moment, so nothing here pushes a
 * colour.
 */
#include "engine/ui/Selectable.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (Node* n = &node(); n; n = n->parent())
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

Color Selectable::TintFor(bool groupsInteractable) const {
  if (!interactable || !groupsInteractable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(Vec2) { pressed_ = true; }
void Selectable::OnPointerUp(Vec2) { pressed_ = false; }

void Selectable::LinkGraphic() {
  // An assigned graphic is kept; the lookup only fills an empty reference. Awake and OnEnable both
  // come here, so a graphic assigned later is linked at the next enable.
  if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
  if (targetGraphic) targetGraphic->SetTintSource(this);
}

void Selectable::Awake() { LinkGraphic(); }
void Selectable::OnEnable() { LinkGraphic(); }
void Selectable::OnDisable() { pressed_ = false; }

YORLA_TYPE(Selectable, PointerHandler, interactable, targetGraphic, normalColor, pressedColor, disabledColor);

}  // namespace engine
