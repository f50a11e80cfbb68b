#include "game/race/PlayerBrain.h"

#include "engine/input/Input.h"
#include "engine/object/Reflect.h"
#include "game/race/RaceTape.h"

YORLA_TYPE(PlayerBrain, BrainWithClone<PlayerBrain>);

// Through the race's tape, which notes the finger (or, replaying, gives the recorded one).
bool PlayerBrain::InputFlag() { return RaceTape::Here().Input(engine::Input::touchCount() > 0); }
