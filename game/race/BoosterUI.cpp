#include "game/race/BoosterUI.h"

#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"
#include "game/race/StartBooster.h"

static auto reg = engine::RegisterComponent<BoosterUI>("BoosterUI").Base("StateBehaviour");

void BoosterUI::Reflect(engine::Reflector& r) {
  StateBehaviour::Reflect(r);
  r("emptyGauge", emptyGauge);
  r("filledGauge", filledGauge);
  r("feverFire", feverFire);
  r("feverFocus", feverFocus);
  r("boosterBehaviour", boosterBehaviour);
  r("focusScale", focusScale);
  r("firstCapsule", firstCapsule);
  r("lastCapsule", lastCapsule);
}

void BoosterUI::Start() {
  for (auto& g : filledGauge)
    if (g) {
      g->fillAmount = 0;
      g->SetEnabled(false);
    }
}

void BoosterUI::OnStateEnter() {
  for (auto& g : filledGauge)
    if (g) {
      g->color = {0.776f, 0, 0.913f, 1};
      g->SetEnabled(true);
    }
  if (feverFire) {
    feverFire->Emit(300);
    feverFire->Play();
  }
  if (feverFocus) {
    feverFocus->node().localScale = {focusScale.x, focusScale.y, 1};
    feverFocus->Play();
  }
}

void BoosterUI::OnStateUpdate() {
  if (!boosterBehaviour) return;
  const float fill = boosterBehaviour->timer / boosterBehaviour->boosterLength;
  for (auto& g : filledGauge)
    if (g) g->fillAmount = fill;
  if (feverFire && firstCapsule && lastCapsule)
    feverFire->node().SetPosition(engine::math::Lerp(firstCapsule->position(), lastCapsule->position(), fill));
}

void BoosterUI::OnStateExit() {
  for (auto& g : filledGauge)
    if (g) g->SetEnabled(false);
  if (feverFire) {
    feverFire->Emit(300);
    feverFire->Stop();
  }
  if (feverFocus) {
    feverFocus->Stop();
    engine::tween::ScaleTo(feverFocus->node(), engine::Vec3{3 * focusScale.x, 3 * focusScale.y, 1}, 0.3f)
        .SetEase(engine::tween::Ease::InBack);
  }
}
