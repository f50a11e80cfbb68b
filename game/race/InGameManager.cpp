/*
 * Fixes the target frame rate on construction and shows the fade object for half a second at the
 * start.
 */
#include "game/race/InGameManager.h"

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"

YORLA_TYPE(InGameManager, engine::Component, StartFadeInObj);

// The ball's per-frame creep assumes 60 frames a second.
InGameManager::InGameManager() { engine::Time::SetTargetFrameRate(60); }

void InGameManager::Start() {
  if (StartFadeInObj) StartRoutine(FadeIn());
}

engine::Routine InGameManager::FadeIn() {
  StartFadeInObj->SetActive(true);
  co_await engine::WaitSeconds(0.5);
  // Checked again because the object may have been destroyed during the wait.
  if (StartFadeInObj) StartFadeInObj->SetActive(false);
}
