#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTree.h"

namespace engine {

YORLA_COMPONENT(RectTransform);

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
bool IsRoot(const RectTransform& r) { return RootCanvasNodeOf(r.node()) == &r.node(); }
}  // namespace

void RectTransform::SetOffsetMin(Vec2 value) {
  Vec2 off = value - offsetMin();
  sizeDelta = sizeDelta - off;
  anchoredPosition = anchoredPosition + Mul(off, Vec2{1 - pivot.x, 1 - pivot.y});
}

void RectTransform::SetOffsetMax(Vec2 value) {
  Vec2 off = value - offsetMax();
  sizeDelta = sizeDelta + off;
  anchoredPosition = anchoredPosition + Mul(off, pivot);
}

Vec2 RectTransform::size() const { return FrameOf(node()).size; }

void RectTransform::SetSize(Vec2 s) {
  if (IsRoot(*this)) return;
  Vec2 parent = ParentFrameOf(node()).size;
  sizeDelta = s - Mul(parent, anchorMax - anchorMin);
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
  SyncLocalPosition(parent.size, parent.pivot);  // takes in a pending move of localPosition first
  anchoredPosition = inv.Apply(canvasPoint) - AnchorReference(parent.size, parent.pivot);
  SyncLocalPosition(parent.size, parent.pivot);
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const { return FrameOf(node()).Contains(canvasPoint); }

Vec2 RectTransform::localPosition() const {
  auto* self = const_cast<RectTransform*>(this);
  if (IsRoot(*this)) {
    self->DriveAsRoot(kCanvasSize);
    return lastLocal_;
  }
  UiFrame parent = ParentFrameOf(node());
  return self->SyncLocalPosition(parent.size, parent.pivot);
}

Vec2 RectTransform::WorldToCanvas(Vec3 world, const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam) return kCanvasSize * 0.5f;
  return cam->WorldToScreen(world);
}

Vec2 RectTransform::AnchorReference(Vec2 parentSize, Vec2 parentPivot) const {
  Vec2 anchor = anchorMin + Mul(anchorMax - anchorMin, pivot);
  return Mul(parentSize, anchor - parentPivot);
}

Vec2 RectTransform::SyncLocalPosition(Vec2 parentSize, Vec2 parentPivot) {
  Node& n = node();
  if (tracked_) anchoredPosition = anchoredPosition + (n.localPosition.xy() - lastLocal_);
  Vec2 local = AnchorReference(parentSize, parentPivot) + anchoredPosition;
  n.localPosition.x = local.x;
  n.localPosition.y = local.y;
  lastLocal_ = local;
  tracked_ = true;
  return local;
}

void RectTransform::DriveAsRoot(Vec2 canvasSize) {
  Node& n = node();
  Vec2 local = Mul(pivot, canvasSize);
  n.localPosition.x = local.x;
  n.localPosition.y = local.y;
  lastLocal_ = local;
  tracked_ = true;
}

void RectTransform::Awake() {
  // Takes the layout's position over whatever the node was given before it became a UI node.
  tracked_ = false;
  localPosition();
}

void RectTransform::Reflect(Reflector& r) {
  UiBehaviour::Reflect(r);
  r("anchorMin", anchorMin);
  r("anchorMax", anchorMax);
  r("pivot", pivot);
  r("anchoredPosition", anchoredPosition);
  r("sizeDelta", sizeDelta);
  // Stretched layouts read better as margins: applied after the fields above.
  Vec2 omin{NAN, NAN}, omax{NAN, NAN};
  r("offsetMin", omin);
  r("offsetMax", omax);
  if (!std::isnan(omin.x)) SetOffsetMin(omin);
  if (!std::isnan(omax.x)) SetOffsetMax(omax);
}

}  // namespace engine
