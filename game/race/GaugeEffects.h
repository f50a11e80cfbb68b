#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Object.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

/// What the fever and booster gauges do alike when their state starts and ends.
namespace gauge {

using Images = std::vector<engine::Ref<engine::Image>>;

/// Fill 0 and hidden, as before the first fever.
void Reset(const Images& filled);
/// The filled images take `color` and show.
void Show(const Images& filled, engine::Color color);
void Hide(const Images& filled);
void SetFill(const Images& filled, float fill);
/// A burst of fire along the gauge and the focus effect at its scale.
void StartEffects(engine::ParticleSystem* fire, engine::ParticleSystem* focus, engine::Vec2 focusScale);
/// A last burst; the focus swells to three times its scale as it goes.
void StopEffects(engine::ParticleSystem* fire, engine::ParticleSystem* focus, engine::Vec2 focusScale);

}  // namespace gauge
