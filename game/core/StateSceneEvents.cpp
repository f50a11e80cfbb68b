#include "game/core/StateSceneEvents.h"

#include "engine/object/Reflect.h"

static auto reg = engine::RegisterComponent<StateSceneEvents>("StateSceneEvents").Base("StateBehaviour");

void StateSceneEvents::Reflect(engine::Reflector& r) {
  StateBehaviour::Reflect(r);
  r("onEnter", onEnter);
  r("onExit", onExit);
}
