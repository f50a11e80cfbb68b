/*
 * Holds only the type registration, which names the group's three fields.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/object/Reflect.h"

namespace engine {

YORLA_TYPE(CanvasGroup, UiBehaviour, alpha, interactable, blocksRaycasts);

}  // namespace engine
