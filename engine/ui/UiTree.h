#pragma once
#include <algorithm>

#include "engine/math/Math.h"
#include "engine/render/Painter.h"
#include "engine/ui/UiMath.h"

namespace engine {

class Node;
class RectTransform;
class CanvasGroup;
class RectMask2D;
class Graphic;
class Canvas;

/// The size of the logical canvas every root canvas fills.
inline constexpr Vec2 kCanvasSize{720, 1280};

/// The UI components of one node, found in one pass over its components.
struct UiParts {
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
  RectMask2D* mask = nullptr;
  Graphic* graphic = nullptr;  // the first graphic; a node shows one
  Canvas* canvas = nullptr;
};
UiParts PartsOf(const Node& node);

/// Everything the layout pass knows about a node once its ancestors are placed.
struct UiFrame {
  Affine2 toCanvas;  // node local space (origin at the pivot, y up) to canvas units (y down)
  Vec2 size{};       // the rectangle's size in local units
  Vec2 pivot{0.5f, 0.5f};
  float alpha = 1;  // product of the canvas groups above and on the node
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;  // a mask above clips drawing and touches to `clip`
  Rect clip{};

  Vec2 LocalMin() const { return {-pivot.x * size.x, -pivot.y * size.y}; }
  /// A rectangle of the node's local space (min corner, size) as it lands on the canvas.
  PlacedRect Place(Vec2 localMin, Vec2 localSize) const;
  PlacedRect Placed() const { return Place(LocalMin(), size); }
  /// How much one local unit measures on the canvas along the node's x and y axes (every scale above applied).
  Vec2 Scale() const;
  /// Canvas bounding box of the node's rectangle.
  Rect Bounds() const;
  /// The canvas point lies inside the rectangle (and inside the clip of masks above).
  bool Contains(Vec2 canvasPoint) const;
};

/// The frame of a root canvas node: the whole canvas. Drives the node's position.
UiFrame RootCanvasFrame(Node& canvasNode, const UiParts& parts);
/// The frame of `node` given the frame its parent hands to its children.
UiFrame ChildFrame(const UiFrame& parentForChildren, Node& node, const UiParts& parts);
/// What a node hands to its children: its frame with its own mask applied.
UiFrame FrameForChildren(const UiFrame& own, const UiParts& parts);
/// The frame of any node, laid out from its root canvas (or from the canvas rectangle when it has none).
UiFrame FrameOf(Node& node);
/// The frame `node` is laid out in: what its parent hands to its children (the canvas rectangle at the top).
UiFrame ParentFrameOf(Node& node);
/// The canvas rectangle as the parent of the top of a UI tree that has no canvas: y flipped, origin bottom left.
UiFrame CanvasSpaceFrame();
/// Lays out `node` and everything below it (inactive nodes included), writing their localPositions.
void LayOutSubtree(Node& node);
/// The topmost node of the ancestry that carries a Canvas (the node itself included); null when none does.
Node* RootCanvasNodeOf(const Node& node);

inline Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace engine
