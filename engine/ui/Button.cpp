#include "engine/ui/Button.h"

#include "engine/object/TypeRegistry.h"

namespace engine {

static auto reg = RegisterComponent<Button>("Button");

void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r("onClick", onClick);
}

}  // namespace engine
