#include "game/race/GameResultData.h"

#include "engine/object/TypeRegistry.h"

YORLA_ASSET(GameResultData);
