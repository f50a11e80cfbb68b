#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace engine {

class Engine;
class Graphic;
class PointerHandler;

/// Routes the finger to the UI. Put one in a scene that shows UI (more are harmless: the first enabled one works,
/// the others stand by). While enabled it joins the engine's input phase, so touches are settled before any Update:
/// - when a touch begins, the topmost raycast target under the finger is found among all root canvases (highest
///   sorting order first, then the last drawn first). The touch goes to the nearest pointer handler at or above that
///   graphic (a button, toggle, input field or scroll view); a target without one is a blocker and swallows the
///   touch, and so does a handler that does not accept touches (a button that is not interactable);
/// - while the finger stays down the pressed handler follows it (OnDrag); a scroll view above a pressed button takes
///   the press over once the finger has moved `dragThreshold` canvas units (and that touch clicks nothing);
/// - when the finger lifts over the same handler, it is clicked; anywhere else, nothing is.
/// A touch that begins outside the focused input field ends its edit.
class UiInput : public Component {
 public:
  float dragThreshold = 12;

  /// The topmost graphic that catches a touch at a canvas point, among every active root canvas; null when none.
  static Graphic* TopmostAt(Vec2 canvasPoint);
  /// The handler a touch on `g` goes to: the nearest enabled pointer handler on its node or above; null when none.
  static PointerHandler* HandlerOf(Graphic* g);
  /// A finger is down over a raycast target now (the race ignores touches the UI takes).
  static bool IsPointerOverUi();
  /// The current touch (or the last one, until another begins) began over a raycast target.
  static bool touchBeganOverUi();
  /// The handler the current touch presses; null when none.
  static PointerHandler* pressed();
  /// The instance that handles touches: the first one enabled.
  static UiInput* active();

  /// Handles this frame's touch; runs in the input phase (only the active instance acts).
  void Process();

  void OnEnable() override;
  void OnDisable() override;
  ~UiInput() override;
  void Reflect(Reflector& r) override;

 private:
  Engine* engine_ = nullptr;
  int hookId_ = 0;
};

}  // namespace engine
