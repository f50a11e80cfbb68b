/*
 * Registers EventPopupContent as a component type with no reflected fields.
 */
#include "game/popups/EventPopupContent.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(EventPopupContent, engine::Component);
