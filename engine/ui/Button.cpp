/*
 * Turns a pointer click into onClick calls while the button is interactable.
 */
#include "engine/ui/Button.h"

#include "engine/object/Reflect.h"

namespace engine {

YORLA_TYPE(Button, Selectable, onClick);

void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
