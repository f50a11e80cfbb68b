/*
 * Reads the touch count afresh on each query, keeping no state.
 */
#include "game/race/PlayerBrain.h"

#include "engine/input/Input.h"
#include "engine/object/Reflect.h"

YORLA_TYPE(PlayerBrain, BrainWithClone<PlayerBrain>);

bool PlayerBrain::InputFlag() { return engine::Input::touchCount() > 0; }
