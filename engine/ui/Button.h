#pragma once
#include "engine/object/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A control that runs `onClick` (scene-wired calls, then code listeners) when a finger presses it and lifts over
/// it again. A button that does not accept touches (not interactable, or locked by a canvas group) swallows them
/// without clicking.
class Button : public Selectable {
 public:
  SceneEvent onClick;

  void OnPointerClick() override;
  void Reflect(Reflector& r) override;
};

}  // namespace engine
