#include "engine/ui/CanvasGroup.h"

#include "engine/object/TypeRegistry.h"

namespace engine {

YORLA_COMPONENT(CanvasGroup);

void CanvasGroup::Reflect(Reflector& r) {
  UiBehaviour::Reflect(r);
  r("alpha", alpha);
  r("interactable", interactable);
  r("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
