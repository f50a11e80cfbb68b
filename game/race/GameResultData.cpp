/*
 * Registers the result asset for reflection, listing none of its fields.
 */
#include "game/race/GameResultData.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(GameResultData, engine::Asset);
