/*
 * Counts game time while the state is active and fires once per entry; 180 s fires at about 176.5.
 */
#include "game/race/RaceTimeout.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"

YORLA_TYPE(RaceTimeout, StateBehaviour, timeout, onTimeout);

void RaceTimeout::OnStateEnter() {
  timer = 0;
  raised = false;
}

void RaceTimeout::OnStateUpdate() {
  if (raised) return;
  timer += engine::Time::deltaTime();
  // The small tolerance absorbs rounding in the summed frame times.
  if (timer + 1e-4f < timeout - kEndDelay) return;
  raised = true;
  engine::Log::Info("Race time-out");
  onTimeout.Invoke();
}
