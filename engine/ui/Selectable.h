#pragma once
#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Graphic;

/// Base of the controls a finger presses (Button, Toggle, InputField). Tints its `targetGraphic` (by default the
/// graphic on its own node): `normalColor`, `pressedColor` while pressed, `disabledColor` while it does not accept
/// touches; the tint multiplies the graphic's own colour.
class Selectable : public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  /// `interactable`, active and enabled, and no enabled canvas group above (or on) it turns interaction off.
  bool IsInteractable() const;
  bool AcceptsPointer() const override { return IsInteractable(); }
  bool isPressed() const { return pressed_; }
  /// The tint for the graphic: `groupsInteractable` is what the canvas groups above say (known while drawing).
  Color TintFor(bool groupsInteractable) const;

  void OnPointerDown(Vec2 canvasPoint) override;
  void OnPointerUp(Vec2 canvasPoint) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  bool pressed_ = false;

 private:
  void LinkGraphic();
};

}  // namespace engine
