/*
 * Turns anchors, pivot, size and anchored position into the node's localPosition, and turns
 * outside moves of that position back into anchoredPosition. Setters change the fields and then
 * call Relayout(), which writes the node at once. lastLocal_ and syncedParent_ remember the last
 * written position and its parent; comparing them with the node reveals a move or a new parent.
 * Canvas-space queries go through the node's UiFrame instead.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
bool IsRoot(const RectTransform& r) { return RootCanvasNodeOf(r.node()) == &r.node(); }
}  // namespace

template <>
struct Serializer<RectTransform::Margin> {
  static void Read(const json& j, RectTransform::Margin& m, LoadContext& ctx) {
    Vec2 offset;
    Serializer<Vec2>::Read(j, offset, ctx);
    m.Apply(offset);
  }
};

// The margins come last: they are applied to the fields above as they are read.
YORLA_TYPE(RectTransform, UiBehaviour, anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_, offsetMin_,
           offsetMax_);

// Adds the difference since the last layout: if the node was written at x = 10 and now stands at
// 25, anchoredPosition grows by 15. Before the first layout there is nothing to compare with, so
// it does nothing.
void RectTransform::Absorb() const {
  if (!tracked_ || node().parent() != syncedParent_) return;  // a new parent is taken in by the next layout
  Vec2 local = node().localPosition().xy();
  if (local == lastLocal_) return;
  anchoredPosition_ = anchoredPosition_ + (local - lastLocal_);
  lastLocal_ = local;
}

Vec2 RectTransform::anchoredPosition() const {
  // After a change of parent this read performs a layout, so it can write the node's localPosition
  // despite being const.
  if (tracked_ && node().parent() != syncedParent_)
    const_cast<RectTransform*>(this)->Relayout(false);
  else
    Absorb();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vec2 v) {
  anchorMin_ = v;
  Relayout(true);
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchorMax_ = v;
  Relayout(true);
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Relayout(true);
}
void RectTransform::SetPivot(Vec2 v) {
  pivot_ = v;
  Relayout(true);
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  // The new position wins over a move of localPosition (or a new parent) not yet taken in.
  if (tracked_) {
    lastLocal_ = node().localPosition().xy();
    syncedParent_ = node().parent();
  }
  anchoredPosition_ = v;
  // Children are placed relative to this pivot and depend on the size, not the position, so they
  // need no new layout here.
  Relayout(false);
}
void RectTransform::SetSizeDelta(Vec2 v) {
  sizeDelta_ = v;
  Relayout(true);
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_); }

void RectTransform::SetOffsetMin(Vec2 value) {
  // offsetMin() also takes in any pending move, so the raw anchoredPosition_ used below is
  // current. Example with size 100, pivot 0.5 and position 0: moving the corner from -50 to -30
  // gives off = 20, size 80 and position 10, and the upper corner stays at 50.
  Vec2 off = value - offsetMin();
  sizeDelta_ = sizeDelta_ - off;
  anchoredPosition_ = anchoredPosition_ + Mul(off, Vec2{1, 1} - pivot_);
  Relayout(true);
}

void RectTransform::SetOffsetMax(Vec2 value) {
  Vec2 off = value - offsetMax();
  sizeDelta_ = sizeDelta_ + off;
  anchoredPosition_ = anchoredPosition_ + Mul(off, pivot_);
  Relayout(true);
}

Vec2 RectTransform::size() const { return FrameOf(node()).size; }

void RectTransform::SetSize(Vec2 s) {
  if (IsRoot(*this)) return;
  Vec2 parent = ParentFrameOf(node()).size;
  // The anchor span already supplies part of the size: in a parent 720 wide with anchors 0 and 1,
  // a width of 700 needs a sizeDelta of -20.
  SetSizeDelta(s - Mul(parent, anchorMax_ - anchorMin_));
}

void RectTransform::SetWidth(float w) { SetSize({w, size().y}); }
void RectTransform::SetHeight(float h) { SetSize({size().x, h}); }

Rect RectTransform::rect() const { return FrameOf(node()).Bounds(); }

Vec2 RectTransform::canvasPosition() const { return FrameOf(node()).toCanvas.Apply({0, 0}); }

void RectTransform::SetCanvasPosition(Vec2 canvasPoint) {
  if (IsRoot(*this)) return;
  UiFrame parent = ParentFrameOf(node());
  Affine2 inv;
  if (!parent.toCanvas.Invert(inv)) return;  // a parent scaled to nothing: nowhere to go
  // The inverse gives the point relative to the parent's pivot; subtracting the anchor reference
  // leaves the anchored position.
  SetAnchoredPosition(inv.Apply(canvasPoint) - AnchorReference(parent.size, parent.pivot));
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const { return FrameOf(node()).Contains(canvasPoint); }

Vec2 RectTransform::localPosition() const {
  auto* self = const_cast<RectTransform*>(this);
  // Lays the node out first, so lastLocal_ is current even after an outside move or a new parent.
  self->Relayout(false);
  return lastLocal_;
}

Vec2 RectTransform::WorldToCanvas(Vec3 world, const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam) return kCanvasSize * 0.5f;
  return cam->WorldToScreen(world);
}

Vec2 RectTransform::AnchorReference(Vec2 parentSize, Vec2 parentPivot) const {
  // The reference point lies between the anchors at the pivot's fraction. With both anchors at x =
  // 1 in a parent 720 wide with pivot 0.5, it is 720 * 0.5 = 360 right of the parent's pivot.
  Vec2 anchor = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return Mul(parentSize, anchor - parentPivot);
}

Vec2 RectTransform::SyncLocalPosition(Vec2 parentSize, Vec2 parentPivot) {
  Node& n = node();
  if (tracked_ && n.parent() != syncedParent_) {
    // Moved under another parent. Keeping its place on screen, SetParent gave it a new localPosition, which the
    // anchored position now follows; keeping its local values, the anchored position stays and lays it out afresh.
    if (n.localPosition().xy() != lastLocal_)
      anchoredPosition_ = n.localPosition().xy() - AnchorReference(parentSize, parentPivot);
  } else {
    Absorb();
  }
  syncedParent_ = n.parent();
  Vec2 local = AnchorReference(parentSize, parentPivot) + anchoredPosition_;
  n.SetLocalPosition({local.x, local.y, n.localPosition().z});
  // Must match what was just written, or the next Absorb() would take this layout for an outside
  // move.
  lastLocal_ = local;
  tracked_ = true;
  return local;
}

void RectTransform::DriveAsRoot(Vec2 canvasSize) {
  Node& n = node();
  // Anchors and anchoredPosition play no part for a root: a 0.5 pivot on 720 x 1280 lands at (360,
  // 640).
  Vec2 local = Mul(pivot_, canvasSize);
  n.SetLocalPosition({local.x, local.y, n.localPosition().z});
  lastLocal_ = local;
  syncedParent_ = n.parent();
  tracked_ = true;
}

void RectTransform::Relayout(bool subtree) {
  if (subtree) {
    LayOutSubtree(node());
  } else if (IsRoot(*this)) {
    DriveAsRoot(kCanvasSize);
  } else {
    UiFrame parent = ParentFrameOf(node());
    SyncLocalPosition(parent.size, parent.pivot);
  }
}

void RectTransform::Awake() {
  // Takes the layout's position over whatever the node was given before it became a UI node.
  tracked_ = false;
  Relayout(false);
}

// Uses the raw fields because the public setters would lay out. Each margin keeps the opposite
// corner, so both can be applied in turn: from size 100, position 0 and pivot 0.5, a minimum of 10
// gives size 40 at 30, then a maximum of -10 gives size -20 at 0, an inset of 10 on each side when
// stretched.
void RectTransform::Margin::Apply(Vec2 offset) const {
  RectTransform& r = *rect;
  if (!max) {
    Vec2 off = offset - (r.anchoredPosition_ - Mul(r.sizeDelta_, r.pivot_));
    r.sizeDelta_ = r.sizeDelta_ - off;
    r.anchoredPosition_ = r.anchoredPosition_ + Mul(off, Vec2{1, 1} - r.pivot_);
  } else {
    Vec2 off = offset - (r.anchoredPosition_ + Mul(r.sizeDelta_, Vec2{1, 1} - r.pivot_));
    r.sizeDelta_ = r.sizeDelta_ + off;
    r.anchoredPosition_ = r.anchoredPosition_ + Mul(off, r.pivot_);
  }
}

}  // namespace engine
