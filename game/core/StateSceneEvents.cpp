/*
 * Registers the two scene events so data can wire them.
 */
#include "game/core/StateSceneEvents.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(StateSceneEvents, StateBehaviour, onEnter, onExit);
