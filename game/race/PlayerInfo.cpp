/*
 * Registers the component type, listing no fields for reflection.
 */
#include "game/race/PlayerInfo.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(PlayerInfo, engine::Component);
