#include "engine/ui/RectMask2D.h"

#include "engine/object/TypeRegistry.h"

namespace engine {

YORLA_COMPONENT(RectMask2D);

}  // namespace engine
