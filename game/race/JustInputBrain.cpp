/*
 * Registers the brain's type with its cloning base and lists no fields.
 */
#include "game/race/JustInputBrain.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(JustInputBrain, BrainWithClone<JustInputBrain>);
