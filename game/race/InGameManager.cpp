#include "game/race/InGameManager.h"

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"

YORLA_COMPONENT(InGameManager);

// The ball's per-frame creep assumes 60 frames a second.
InGameManager::InGameManager() { engine::Time::SetTargetFrameRate(60); }

void InGameManager::Reflect(engine::Reflector& r) { r("StartFadeInObj", StartFadeInObj); }

void InGameManager::Start() {
  if (StartFadeInObj) StartRoutine(FadeIn());
}

engine::Routine InGameManager::FadeIn() {
  StartFadeInObj->SetActive(true);
  co_await engine::WaitSeconds(0.5);
  if (StartFadeInObj) StartFadeInObj->SetActive(false);
}
