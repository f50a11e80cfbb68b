/*
 * Keeps a per-context list of enabled canvases, sorted by order, and lets a root canvas draw its
 * tree or find the graphic under a point. Draw and Raycast start from the same root frame and
 * derive child frames the same way, so both see one layout. Register and Unregister keep the list
 * and the renderer's overlays in step.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/context/Context.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace engine {

YORLA_TYPE(Canvas, UiBehaviour, sortingOrder_);

namespace {
/// The enabled root canvases of a context (its engine's).
struct Canvases {
  std::vector<Canvas*> list;
};
std::vector<Canvas*>& List() { return Context::Here<Canvases>().list; }

void DrawTree(Painter& p, Node& n, const UiFrame& f, const UiParts& parts) {
  if (parts.graphic && parts.graphic->enabled()) parts.graphic->Draw(p, f);
  if (n.childCount() == 0) return;
  UiFrame kids = FrameForChildren(f, parts);
  // Pushed after the node's own graphic is drawn, so a mask clips its children only; the pop below
  // must balance it.
  if (parts.mask) p.PushClip(kids.clip);
  for (size_t i = 0; i < n.childCount(); ++i) {
    Node& c = *n.GetChild(i);
    if (!c.activeSelf() || c.destroyQueued()) continue;
    UiParts cp = PartsOf(c);
    DrawTree(p, c, ChildFrame(kids, c, cp), cp);
  }
  if (parts.mask) p.PopClip();
}

Graphic* HitTree(Node& n, const UiFrame& f, const UiParts& parts, Vec2 pt) {
  if (n.childCount() > 0) {
    UiFrame kids = FrameForChildren(f, parts);
    // A point outside the clip skips the whole subtree, but the node's own graphic is still tested
    // below.
    if (!kids.clipped || kids.clip.Contains(pt)) {
      // Topmost first: the last child is drawn last.
      for (size_t i = n.childCount(); i-- > 0;) {
        Node& c = *n.GetChild(i);
        if (!c.activeSelf() || c.destroyQueued()) continue;
        UiParts cp = PartsOf(c);
        if (Graphic* g = HitTree(c, ChildFrame(kids, c, cp), cp, pt)) return g;
      }
    }
  }
  Graphic* g = parts.graphic;
  if (g && g->enabled() && g->raycastTarget && f.blocksRaycasts && f.Contains(pt)) return g;
  return nullptr;
}
}  // namespace

const std::vector<Canvas*>& Canvas::Enabled() { return List(); }

bool Canvas::isRootCanvas() const {
  for (Node* n = node().parent(); n; n = n->parent())
    if (n->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  // The list is ordered only on insertion, so a listed canvas is taken out and put back; an
  // unlisted one uses the new order once enabled.
  if (listed_) {
    Unregister();
    Register();
  }
}

void Canvas::Draw(Painter& painter) {
  if (!isActiveAndEnabled() || !isRootCanvas()) return;
  Node& n = node();
  UiParts parts = PartsOf(n);
  DrawTree(painter, n, RootCanvasFrame(n, parts), parts);
}

Graphic* Canvas::Raycast(Vec2 canvasPoint) {
  if (!isActiveAndEnabled() || !isRootCanvas()) return nullptr;
  Node& n = node();
  UiParts parts = PartsOf(n);
  return HitTree(n, RootCanvasFrame(n, parts), parts, canvasPoint);
}

void Canvas::Register() {
  auto& list = List();
  // After every canvas of the same order: the renderer breaks ties the same way.
  auto at = std::find_if(list.begin(), list.end(), [&](Canvas* c) { return c->sortingOrder_ > sortingOrder_; });
  // With orders 0, 1, 1, 2 in the list, a new canvas of order 1 goes in at index 3, before the 2.
  list.insert(at, this);
  overlayId_ = Renderer::AddOverlay(sortingOrder_, [this](Painter& p) { Draw(p); });
  listed_ = true;
}

void Canvas::Unregister() {
  if (!listed_) return;
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  Renderer::RemoveOverlay(overlayId_);
  overlayId_ = 0;
  listed_ = false;
}

void Canvas::OnEnable() {
  // The node may have been laid out before it became a canvas root.
  if (isRootCanvas()) LayOutSubtree(node());
  Register();
}
void Canvas::OnDisable() { Unregister(); }
// The overlay callback captures this, so it must not outlive the canvas; if OnDisable already ran,
// listed_ makes this a no-op.
Canvas::~Canvas() { Unregister(); }

}  // namespace engine
