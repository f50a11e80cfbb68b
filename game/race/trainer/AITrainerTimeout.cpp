#include "game/race/trainer/AITrainerTimeout.h"

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/State.h"

YORLA_TYPE(AITrainerTimeout, StateBehaviour);

void AITrainerTimeout::OnStateUpdate() {
  timer += engine::Time::deltaTime();
  // Frame times of 1/60 s add up a hair short of whole seconds.
  if (timer >= kTimeout - 1e-3f && connectedState) connectedState->MakeTransition(0);
}
