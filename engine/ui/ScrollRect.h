#pragma once
#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

/// A scroll view: dragging inside it moves `content` (through its anchoredPosition) along the enabled axes, held so
/// that the content always covers the `viewport` (its own rectangle when unset; put a RectMask2D on it). Content
/// smaller than the viewport stays at its top (or left) edge. After a release the content glides on and slows by
/// `decelerationRate` (the share of speed kept after one second) when `inertia` is on. Buttons inside it still click
/// on a tap; a drag that starts on one is handed to the scroll view (see UiInput).
class ScrollRect : public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;

  /// Content speed in canvas units per second (y up), while gliding.
  Vec2 velocity() const { return velocity_; }
  bool isDragging() const { return dragging_; }
  /// Stops any glide and holds the content inside the viewport (after code resized the content).
  void Clamp();

  bool TakesDrags() const override { return true; }
  void OnPointerDown(Vec2 canvasPoint) override;
  void OnDrag(Vec2 canvasPoint) override;
  void OnPointerUp(Vec2 canvasPoint) override;
  void LateUpdate() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  /// Moves the content by `delta` (UI units) and holds it inside; returns the axes the hold stopped.
  Vec2 MoveContent(Vec2 delta);
  bool dragging_ = false;
  Vec2 pointerStart_{}, contentStart_{};
  Vec2 velocity_{};
};

}  // namespace engine
