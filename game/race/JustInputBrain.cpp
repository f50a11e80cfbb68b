#include "game/race/JustInputBrain.h"

#include "engine/object/TypeRegistry.h"

YORLA_ASSET(JustInputBrain);
