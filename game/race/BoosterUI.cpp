/*
 * Mirrors the start booster's timer on the gauge while its state is current. Entering shows the
 * gauge and starts the effects, each update sets the fill, and leaving hides and stops them.
 */
#include "game/race/BoosterUI.h"

#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/race/GaugeEffects.h"
#include "game/race/StartBooster.h"

YORLA_TYPE(BoosterUI, StateBehaviour, emptyGauge, filledGauge, feverFire, feverFocus, boosterBehaviour, focusScale,
           firstCapsule, lastCapsule);

void BoosterUI::Start() { gauge::Reset(filledGauge); }

void BoosterUI::OnStateEnter() {
  gauge::Show(filledGauge, {0.776f, 0, 0.913f, 1});
  gauge::StartEffects(feverFire.get(), feverFocus.get(), focusScale);
}

void BoosterUI::OnStateUpdate() {
  if (!boosterBehaviour) return;
  // Remaining share of the booster: 0.75 s of 1.5 s gives 0.5, which also puts the flame midway
  // between the two capsules.
  const float fill = boosterBehaviour->timer / boosterBehaviour->boosterLength;
  gauge::SetFill(filledGauge, fill);
  if (feverFire && firstCapsule && lastCapsule)
    feverFire->node().SetPosition(engine::math::Lerp(firstCapsule->position(), lastCapsule->position(), fill));
}

void BoosterUI::OnStateExit() {
  gauge::Hide(filledGauge);
  gauge::StopEffects(feverFire.get(), feverFocus.get(), focusScale);
}
