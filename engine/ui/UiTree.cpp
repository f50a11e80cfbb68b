/*
 * Works out where UI nodes land on the canvas by passing a frame (transform, size, alpha, input
 * flags, clip) from parent to child. A pass starts at the topmost canvas node, or at the bare
 * canvas rectangle when there is none, and steps down through FrameForChildren and ChildFrame.
 * FrameOf and ParentFrameOf follow a single chain of ancestors, while LayOutSubtree recurses into
 * a whole branch. Frames are not cached, so a query walks the tree again and may write node
 * positions on the way.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The first component of a kind wins. A disabled group or mask is passed over, so a later enabled
// one can take its place, while a rect, graphic or canvas is taken even when disabled. The
// static_casts rely on uiPart() matching the real class.
UiParts PartsOf(const Node& node) {
  UiParts p;
  for (auto& c : node.components()) {
    auto* u = dynamic_cast<UiBehaviour*>(c.get());
    if (!u) continue;
    switch (u->uiPart()) {
      case UiPart::Rect:
        if (!p.rect) p.rect = static_cast<RectTransform*>(u);
        break;
      case UiPart::Group:
        if (!p.group && u->enabled()) p.group = static_cast<CanvasGroup*>(u);
        break;
      case UiPart::Mask:
        if (!p.mask && u->enabled()) p.mask = static_cast<RectMask2D*>(u);
        break;
      case UiPart::Graphic:
        if (!p.graphic) p.graphic = static_cast<Graphic*>(u);
        break;
      case UiPart::Canvas:
        if (!p.canvas) p.canvas = static_cast<Canvas*>(u);
        break;
      case UiPart::Other: break;
    }
  }
  return p;
}

PlacedRect UiFrame::Place(Vec2 localMin, Vec2 localSize) const {
  // The images of the two unit axes carry both scale and turn: their lengths scale the size, and
  // the direction of the x axis gives the angle. A node turned by 90 degrees has ax = (0, -1), and
  // atan2(1, 0) gives 90 back.
  Vec2 ax = toCanvas.ApplyVector({1, 0});
  Vec2 ay = toCanvas.ApplyVector({0, 1});
  PlacedRect r;
  r.center = toCanvas.Apply(localMin + localSize * 0.5f);
  r.size = {localSize.x * ax.Length(), localSize.y * ay.Length()};
  // The canvas has y down: a counter-clockwise turn on screen sends the x axis to (cos, -sin).
  r.rotation = std::atan2(-ax.y, ax.x) * kRad2Deg;
  // Rounding can leave a tiny angle on an upright node; this makes it exactly 0.
  if (std::fabs(r.rotation) < 1e-4f) r.rotation = 0;
  return r;
}

Vec2 UiFrame::Scale() const { return {toCanvas.ApplyVector({1, 0}).Length(), toCanvas.ApplyVector({0, 1}).Length()}; }

Rect UiFrame::Bounds() const {
  Vec2 mn = LocalMin();
  // All four corners are needed because a turn can make any of them the extreme one: a 100 x 50
  // rectangle turned by 90 degrees has a 50 x 100 box.
  Vec2 corners[4] = {toCanvas.Apply(mn), toCanvas.Apply({mn.x + size.x, mn.y}), toCanvas.Apply({mn.x, mn.y + size.y}),
                     toCanvas.Apply(mn + size)};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (auto& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UiFrame::Contains(Vec2 p) const {
  if (clipped && !clip.Contains(p)) return false;
  Affine2 inv;
  // A node scaled to zero has no inverse map and so contains no point.
  if (!toCanvas.Invert(inv)) return false;
  // Testing in local space follows the true shape of a turned rectangle, which its bounding box
  // would not.
  Vec2 l = inv.Apply(p);
  Vec2 mn = LocalMin();
  // Negative sizes hold nothing.
  return l.x >= mn.x && l.x <= mn.x + size.x && l.y >= mn.y && l.y <= mn.y + size.y;
}

namespace {
// Groups only restrict: alphas multiply (0.5 inside 0.5 gives 0.25), and a flag switched off above
// cannot be switched on again below.
void ApplyGroup(UiFrame& f, const UiParts& parts) {
  if (!parts.group) return;
  f.alpha *= parts.group->alpha;
  f.interactable = f.interactable && parts.group->interactable;
  f.blocksRaycasts = f.blocksRaycasts && parts.group->blocksRaycasts;
}
}  // namespace

UiFrame CanvasSpaceFrame() {
  UiFrame f;
  // Flips y: local (0, 0) lands on canvas (0, 1280), the bottom left, and local y = 1280 lands on
  // 0.
  f.toCanvas = {1, 0, 0, -1, 0, kCanvasSize.y};
  f.size = kCanvasSize;
  f.pivot = {0, 0};
  return f;
}

UiFrame RootCanvasFrame(Node& node, const UiParts& parts) {
  UiFrame f;
  f.size = kCanvasSize;
  f.pivot = parts.rect ? parts.rect->pivot() : Vec2{0.5f, 0.5f};
  // Places the pivot so that the rectangle covers the canvas exactly: a pivot of (0.5, 0.5) gives
  // (360, 640).
  Vec2 at{f.pivot.x * kCanvasSize.x, f.pivot.y * kCanvasSize.y};
  if (parts.rect) {
    parts.rect->DriveAsRoot(kCanvasSize);
  } else {
    node.SetLocalPosition({at.x, at.y, node.localPosition().z});
  }
  f.toCanvas = CanvasSpaceFrame().toCanvas * Affine2::TRS(at, node.localRotation(), node.localScale().xy());
  ApplyGroup(f, parts);
  return f;
}

UiFrame ChildFrame(const UiFrame& parent, Node& node, const UiParts& parts) {
  // Starting from a copy lets alpha, flags and clip carry down, and also size and pivot when the
  // node has no rectangle.
  UiFrame f = parent;
  Vec2 local;
  if (parts.rect) {
    RectTransform& r = *parts.rect;
    Vec2 span = r.anchorMax() - r.anchorMin(), delta = r.sizeDelta();
    // The anchors take a share of the parent and sizeDelta is added: in a parent 720 wide, anchors
    // 0 to 1 with a delta of -40 give 680, and equal anchors give just the delta.
    f.size = {parent.size.x * span.x + delta.x, parent.size.y * span.y + delta.y};
    f.pivot = r.pivot();
    local = r.SyncLocalPosition(parent.size, parent.pivot);
  } else {
    // A node without a rectangle shares its parent's, moved by its own transform.
    local = node.localPosition().xy();
  }
  f.toCanvas = parent.toCanvas * Affine2::TRS(local, node.localRotation(), node.localScale().xy());
  ApplyGroup(f, parts);
  return f;
}

UiFrame FrameForChildren(const UiFrame& own, const UiParts& parts) {
  if (!parts.mask) return own;
  UiFrame f = own;
  Rect b = own.Bounds();
  // Nested masks can only narrow the clip. It is an upright rectangle, so a turned mask clips to
  // its bounding box.
  f.clip = own.clipped ? Intersect(own.clip, b) : b;
  f.clipped = true;
  return f;
}

Node* RootCanvasNodeOf(const Node& node) {
  Node* root = nullptr;
  // Goes on to the top instead of stopping at the first hit, so an outer canvas wins over a nested
  // one.
  for (Node* n = const_cast<Node*>(&node); n; n = n->parent())
    if (n->GetComponent<Canvas>()) root = n;
  return root;
}

namespace {
constexpr int kMaxDepth = 64;

// The frame handed to the children of `chain[k-1]`, laid out from the top of the chain down.
UiFrame LayOut(Node* root, Node** chain, int k, bool forChildren) {
  UiFrame f;
  UiParts parts;
  if (root) {
    parts = PartsOf(*root);
    f = RootCanvasFrame(*root, parts);
  } else {
    f = CanvasSpaceFrame();
  }
  bool haveParts = root != nullptr;
  // chain[0] is the wanted node and chain[k-1] the one nearest the root, hence the count down. A
  // node's mask is applied only on the step to its child, so it does not clip the node itself.
  for (int i = k - 1; i >= 0; --i) {
    if (haveParts) f = FrameForChildren(f, parts);
    parts = PartsOf(*chain[i]);
    f = ChildFrame(f, *chain[i], parts);
    haveParts = true;
  }
  if (forChildren && haveParts) f = FrameForChildren(f, parts);
  return f;
}

int Chain(Node& node, Node* root, Node** chain) {
  int k = 0;
  // The root is left out because LayOut places it separately; the depth test keeps writes inside
  // the caller's array.
  for (Node* n = &node; n && n != root && k < kMaxDepth; n = n->parent()) chain[k++] = n;
  return k;
}
}  // namespace

namespace {
void LayOutChildren(Node& n, const UiFrame& f, const UiParts& parts) {
  if (n.childCount() == 0) return;
  UiFrame kids = FrameForChildren(f, parts);
  for (size_t i = 0; i < n.childCount(); ++i) {
    Node& c = *n.GetChild(i);
    UiParts cp = PartsOf(c);
    LayOutChildren(c, ChildFrame(kids, c, cp), cp);
  }
}
}  // namespace

void LayOutSubtree(Node& node) { LayOutChildren(node, FrameOf(node), PartsOf(node)); }

UiFrame FrameOf(Node& node) {
  Node* root = RootCanvasNodeOf(node);
  Node* chain[kMaxDepth];
  int k = Chain(node, root, chain);
  return LayOut(root, chain, k, false);
}

UiFrame ParentFrameOf(Node& node) {
  Node* parent = node.parent();
  if (!parent) return CanvasSpaceFrame();
  // The search starts at the parent, so a canvas on `node` itself has no effect.
  Node* root = RootCanvasNodeOf(*parent);
  Node* chain[kMaxDepth];
  int k = Chain(*parent, root, chain);
  return LayOut(root, chain, k, true);
}

}  // namespace engine
