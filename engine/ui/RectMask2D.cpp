/*
 * Registers the mask component for reflection, listing no fields of its own.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/object/Reflect.h"

namespace engine {

YORLA_TYPE(RectMask2D, UiBehaviour);

}  // namespace engine
