#pragma once
#include "engine/object/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

class ParticleSystem;

/// Shows the particle system of its node on the canvas, in the canvas's drawing order like any picture, so an effect
/// can sit behind or in front of a popup's images. The system's units are the node's own canvas units (y up): the
/// particles move, grow and fade with the node's place, scale and canvas-group alpha.
class UiParticles : public Graphic {
 public:
  UiParticles() { raycastTarget = false; }
  /// Found on the node when not set.
  Ref<ParticleSystem> particles;

  void Awake() override;
  void OnDestroy() override;
  void Draw(Painter& painter, const UiFrame& frame) override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
