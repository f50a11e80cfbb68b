#pragma once
#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/render/Painter.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTree.h"

namespace engine {

class RectTransform;
class Selectable;

/// Base of what a canvas draws on a node (Image, Text). A node shows one graphic. The canvas draws the tree in
/// hierarchy order, so later siblings and children cover earlier ones; touches find the topmost graphic whose
/// `raycastTarget` is set.
class Graphic : public UiBehaviour {
 public:
  Color color{1, 1, 1, 1};
  /// Catches touches (a button's image, a popup's dimming blocker).
  bool raycastTarget = true;

  /// The colour it is drawn in: `color` × the tint of the button or toggle that uses it × the canvas-group alpha.
  Color DrawColor(const UiFrame& frame) const;
  /// Draws the graphic in its node's frame. Called by the canvas in the render phase only.
  virtual void Draw(Painter& painter, const UiFrame& frame) = 0;

  RectTransform* rectTransform() const;
  /// The selectable whose pressed and disabled tints colour this graphic (set by the selectable).
  void SetTintSource(Selectable* s);
  Selectable* tintSource() const;

  UiPart uiPart() const override { return UiPart::Graphic; }
  void Reflect(Reflector& r) override;

 private:
  Ref<Selectable> tintSource_;
};

}  // namespace engine
