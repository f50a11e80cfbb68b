#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Painter.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

class Graphic;

/// The root of a UI tree. A root canvas (one without a canvas above it) fills the logical canvas, 720 x 1280, and
/// draws its subtree in hierarchy order: a node's graphic, then its children, so later siblings are on top. Canvases
/// are drawn by `sortingOrder` (lower first; equal orders in the order they were enabled) as renderer overlays, after
/// the world. A canvas inside another canvas is drawn as part of it.
class Canvas : public UiBehaviour {
 public:
  int sortingOrder() const { return sortingOrder_; }
  /// Moves the canvas among the others; equal orders keep the order of the calls.
  void SetSortingOrder(int order);
  /// No canvas above it.
  bool isRootCanvas() const;

  /// Draws the subtree (a root canvas that is active and enabled; otherwise nothing). The renderer calls it.
  void Draw(Painter& painter);
  /// The topmost graphic of this canvas that catches a touch at `canvasPoint`, or null.
  Graphic* Raycast(Vec2 canvasPoint);

  /// The enabled canvases in drawing order (bottom first).
  static const std::vector<Canvas*>& Enabled();

  UiPart uiPart() const override { return UiPart::Canvas; }
  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;

 private:
  void Register();
  void Unregister();
  int sortingOrder_ = 0;
  int overlayId_ = 0;
  bool listed_ = false;
};

}  // namespace engine
