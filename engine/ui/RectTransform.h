#pragma once
#include "engine/math/Math.h"
#include "engine/object/Serializer.h"
#include "engine/render/Painter.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

class Camera;
class Node;

/// The rectangle of a UI node, laid out inside its parent's rectangle the way Unity lays out a RectTransform.
///
/// Coordinates inside the UI tree are canvas units with y pointing **up** and 0..1 fractions from the bottom left:
/// `anchorMin`/`anchorMax` pick the part of the parent's rectangle the corners hang from, `pivot` is the point the node
/// is placed, scaled and turned about, `anchoredPosition` moves the pivot away from its anchor reference point, and
/// `sizeDelta` is how much bigger the rectangle is than the span between its anchors. A root canvas's rectangle is the
/// whole canvas, 720 x 1280. What the renderer and touches use (rect(), canvasPosition(), ContainsCanvasPoint) is in
/// the canvas's own orientation: origin top left, y down.
///
/// The node's transform follows Unity too: the node's localPosition is the pivot's position relative to the parent's
/// pivot (y up). Every setter below writes it at once (and that of the descendants whose layout it changes), so
/// node().position() and localPosition read right after a change; code and tweens may also move the node's
/// localPosition directly, which moves anchoredPosition by the same amount (taken in at the next read of the
/// rectangle). Moved to another parent, a node keeps its place on screen (SetParent keeping the world position) or
/// its anchoredPosition, anchors and size, laid out in the new parent (SetParent keeping local values). localScale
/// scales the rectangle about the pivot and localRotation turns it (degrees, counter-clockwise); both carry over to the
/// children. Under a root canvas at the top of its scene, a node's world position() is its pivot in canvas units from
/// the bottom left (y up). Positions given to UI nodes in scene data
/// ("position") are ignored: anchoredPosition places them.
class RectTransform : public UiBehaviour {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  /// The pivot's offset from its anchor reference point (canvas units, y up).
  Vec2 anchoredPosition() const;
  /// How much larger the rectangle is than the span between its anchors.
  Vec2 sizeDelta() const { return sizeDelta_; }

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);

  /// Lower-left corner relative to the lower-left anchor (left, bottom), canvas units.
  Vec2 offsetMin() const;
  /// Upper-right corner relative to the upper-right anchor (-right, -top).
  Vec2 offsetMax() const;
  /// Moves the lower-left corner, keeping the upper-right one where it is.
  void SetOffsetMin(Vec2 value);
  /// Moves the upper-right corner, keeping the lower-left one where it is.
  void SetOffsetMax(Vec2 value);

  /// Width and height in the node's own units (its own and its parents' scales not applied).
  Vec2 size() const;
  /// Gives the rectangle this size, keeping the anchors and the pivot's place.
  void SetSize(Vec2 size);
  void SetWidth(float w);
  void SetHeight(float h);

  /// The rectangle as drawn, in canvas units (top left origin, y down): after every scale, and the bounding box when
  /// turned. The layout rectangle when nothing is scaled or turned.
  Rect rect() const;
  /// Where the pivot lands on the canvas (top left origin, y down).
  Vec2 canvasPosition() const;
  /// Moves the node (through anchoredPosition) so that its pivot lands on `canvasPoint`.
  void SetCanvasPosition(Vec2 canvasPoint);
  /// True when the canvas point lies inside the rectangle as drawn (turns and scales included).
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;
  /// The pivot's position relative to the parent's pivot (y up): Unity's localPosition of a RectTransform.
  Vec2 localPosition() const;

  /// A world point as the main camera (or `cam`) shows it, in canvas units: for UI that follows world objects.
  /// The canvas centre when there is no camera.
  static Vec2 WorldToCanvas(Vec3 world, const Camera* cam = nullptr);

  /// The anchor reference point relative to the parent's pivot, for a parent of `parentSize` with `parentPivot`.
  Vec2 AnchorReference(Vec2 parentSize, Vec2 parentPivot) const;
  /// Brings anchoredPosition and the node's localPosition into step for the given parent (the layout pass calls
  /// this); returns the local position of the pivot.
  Vec2 SyncLocalPosition(Vec2 parentSize, Vec2 parentPivot);
  /// The root canvas drives its own node: the pivot sits at pivot × canvas size.
  void DriveAsRoot(Vec2 canvasSize);

  UiPart uiPart() const override { return UiPart::Rect; }
  void Awake() override;
  void Reflect(Reflector& r) override;

 private:
  /// Takes in a move of the node's localPosition made since the last layout.
  void Absorb() const;
  /// Writes the node's localPosition (and, when `subtree`, its descendants') from the layout.
  void Relayout(bool subtree);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  mutable Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 lastLocal_{};
  const Node* syncedParent_ = nullptr;  // the parent lastLocal_ was laid out in
  bool tracked_ = false;

  /// A margin written in data ("offsetMin", "offsetMax", for stretched layouts): applied to the rect as it is read,
  /// after the fields above (plain arithmetic: nothing is laid out while the file is read).
  struct Margin {
    RectTransform* rect;
    bool max;
    void Apply(Vec2 offset) const;
  };
  friend struct Serializer<Margin>;
  Margin offsetMin_{this, false}, offsetMax_{this, true};
};

}  // namespace engine
