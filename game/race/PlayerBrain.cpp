#include "game/race/PlayerBrain.h"

#include "engine/input/Input.h"
#include "engine/object/TypeRegistry.h"

YORLA_ASSET(PlayerBrain);

bool PlayerBrain::InputFlag() { return engine::Input::touchCount() > 0; }
