/*
 * Holds the stateless helpers a gauge calls as its state starts, runs and ends. Empty references
 * are skipped, so a scene may leave out images or effects. Fill and visibility are separate: Hide
 * keeps the last fill, and Show does not change it.
 */
#include "game/race/GaugeEffects.h"

#include "engine/render/ParticleSystem.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"

namespace gauge {

void Reset(const Images& filled) {
  for (auto& g : filled)
    if (g) {
      g->fillAmount = 0;
      g->SetEnabled(false);
    }
}

void Show(const Images& filled, engine::Color color) {
  for (auto& g : filled)
    if (g) {
      g->color = color;
      g->SetEnabled(true);
    }
}

void Hide(const Images& filled) {
  for (auto& g : filled)
    if (g) g->SetEnabled(false);
}

void SetFill(const Images& filled, float fill) {
  for (auto& g : filled)
    if (g) g->fillAmount = fill;
}

void StartEffects(engine::ParticleSystem* fire, engine::ParticleSystem* focus, engine::Vec2 focusScale) {
  if (fire) {
    fire->Emit(300);
    fire->Play();
  }
  if (focus) {
    // Sets the scale afresh on every start, because StopEffects leaves the focus node swollen to
    // three times this size.
    focus->node().SetLocalScale({focusScale.x, focusScale.y, 1});
    focus->Play();
  }
}

void StopEffects(engine::ParticleSystem* fire, engine::ParticleSystem* focus, engine::Vec2 focusScale) {
  if (fire) {
    fire->Emit(300);
    fire->Stop();
  }
  if (focus) {
    focus->Stop();
    engine::tween::ScaleTo(focus->node(), engine::Vec3{3 * focusScale.x, 3 * focusScale.y, 1}, 0.3f)
        .SetEase(engine::tween::Ease::InBack);
  }
}

}  // namespace gauge
