#include "game/race/PlayerInfo.h"

#include "engine/object/TypeRegistry.h"

YORLA_COMPONENT(PlayerInfo);
