#pragma once
#include "engine/ui/UiBehaviour.h"

namespace engine {

/// Fades and locks a whole UI subtree: `alpha` multiplies into every graphic below (the node's own included),
/// `interactable` false makes every button, toggle and input field below ignore touches (they still block them),
/// `blocksRaycasts` false lets touches pass through every graphic below. Nested groups combine. A disabled
/// component has no effect.
class CanvasGroup : public UiBehaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  UiPart uiPart() const override { return UiPart::Group; }
  void Reflect(Reflector& r) override;
};

}  // namespace engine
