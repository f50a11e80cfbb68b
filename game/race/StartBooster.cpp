#include "game/race/StartBooster.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/State.h"
#include "game/race/BallItem.h"

YORLA_TYPE(StartBooster, StateBehaviour, boosterLength);

YORLA_TYPE(StartBoosterDecision, StateBehaviour, item).Method("MakeDecision", &StartBoosterDecision::MakeDecision);

void StartBooster::OnStateEnter() {
  engine::Log::Info("Enter booster");
  timer = boosterLength;
  startBoosterOn.SetValue(true);
}

void StartBooster::OnStateUpdate() {
  timer -= engine::Time::deltaTime();
  // Float steps of 1/60 s fall a hair short of a whole second: the tolerance ends it on the right frame.
  if (timer <= 1e-4f && connectedState) connectedState->MakeTransition(0);
}

void StartBooster::OnStateExit() {
  engine::Log::Info("End of Booster");
  startBoosterOn.SetValue(false);
}

void StartBoosterDecision::MakeDecision() {
  if (!connectedState) return;
  connectedState->MakeTransition(item && item->startBooster ? 1 : 0);
}
