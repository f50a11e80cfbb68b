#pragma once
#include "engine/math/Math.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

/// A component that takes touches on the graphics of its node and its children (buttons, toggles, input fields,
/// scroll views). UiInput sends the events, in the input phase of the frame:
/// - OnPointerDown: a touch began on it (the topmost raycast target under the finger belongs to it) and it accepts
///   touches;
/// - OnDrag: every later frame the finger stays down (canvas position);
/// - OnPointerUp: the finger lifted, or the press was cancelled (the handler was disabled, deactivated or stopped
///   accepting touches, or a scroll view took the drag);
/// - OnPointerClick: after OnPointerUp, when the finger lifted over the same handler and it still accepts touches.
class PointerHandler : public UiBehaviour {
 public:
  /// Whether a touch may press it now. A handler that does not accept still swallows the touch.
  virtual bool AcceptsPointer() const { return isActiveAndEnabled(); }
  virtual void OnPointerDown(Vec2 /*canvasPoint*/) {}
  virtual void OnDrag(Vec2 /*canvasPoint*/) {}
  virtual void OnPointerUp(Vec2 /*canvasPoint*/) {}
  virtual void OnPointerClick() {}
  /// True for a scroll view: it takes over the press of a handler below it once the finger drags (UiInput).
  virtual bool TakesDrags() const { return false; }
};

}  // namespace engine
