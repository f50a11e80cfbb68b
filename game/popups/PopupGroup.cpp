/*
 * Dims the screen and catches taps as a popup of the group opens, and lets them through again once
 * one has closed. Start initializes the popups and subscribes to their showing states; a change to
 * showing runs BlockRaycast, a change to hidden runs UnblockRaycast, and both share one tween on
 * the blocker image. A rule registered with the data check also reports controls drawn over a
 * group.
 */
#include "game/popups/PopupGroup.h"

#include "engine/object/DataCheck.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiTweens.h"
#include "game/popups/Popup.h"

YORLA_TYPE(PopupGroup, engine::Component, raycastBlocker).Method("CloseAll", &PopupGroup::CloseAll);

namespace {
// The data check's rule: an open popup takes the whole screen's input, so nothing that takes taps may draw over its
// group (later in the canvas's drawing order): a control there would still work beside the popup, under the dim.
void Walk(const engine::Node& n, const engine::Node& group, bool& after, std::vector<const engine::Node*>& over) {
  // The walk is depth-first in child order, so `after` turns true once the group is met. The
  // group's own subtree is not entered, and its ancestors were visited before it, so neither is
  // reported.
  if (&n == &group) {
    after = true;
    return;
  }
  // Another group's popups take the screen in their turn.
  if (after && n.GetComponent<PopupGroup>()) return;
  if (after && n.GetComponent<engine::PointerHandler>()) over.push_back(&n);
  for (const auto& child : n.children()) Walk(*child, group, after, over);
}

void CheckPopupGroupsCoverTheScreen(const std::string& file, const std::vector<engine::Node*>& roots,
                                    std::vector<std::string>& errors) {
  for (engine::Node* root : roots)
    for (PopupGroup* g : root->GetComponentsInChildren<PopupGroup>(true)) {
      // The loop runs on to the root without stopping at the first match, so the outermost canvas
      // wins and the walk covers canvases nested in it.
      const engine::Node* canvas = nullptr;
      for (const engine::Node* n = &g->node(); n; n = n->parent())
        if (n->GetComponent<engine::Canvas>()) canvas = n;
      if (!canvas) continue;
      bool after = false;
      std::vector<const engine::Node*> over;
      Walk(*canvas, g->node(), after, over);
      for (const engine::Node* n : over)
        errors.push_back(file + ": " + n->Path() + ": takes taps over the popups of " + g->node().Path() +
                         " (draw the popup group after it)");
    }
}

[[maybe_unused]] const bool kCoverRule = (engine::AddDataRule(CheckPopupGroupsCoverTheScreen), true);
}  // namespace

void PopupGroup::BlockRaycast() {
  engine::Image* blocker = raycastBlocker.get();
  if (!blocker) return;
  // Finishing a running fade-out runs its callback, which clears raycastTarget; the flag is
  // therefore set after this call, or it would be lost.
  blockerTween.Kill(true);
  blocker->raycastTarget = true;
  blockerTween = engine::tween::ColorTo(*blocker, {0, 0, 0, kBlockedAlpha}, kFadeSeconds);
}

void PopupGroup::UnblockRaycast() {
  engine::Image* blocker = raycastBlocker.get();
  if (!blocker) return;
  blockerTween.Kill(true);
  engine::Ref<engine::Image> ref(blocker);
  blockerTween = engine::tween::ColorTo(*blocker, {0, 0, 0, 0}, kFadeSeconds).OnComplete([ref] {
    if (engine::Image* b = ref.get()) b->raycastTarget = false;
  });
}

void PopupGroup::CloseAll() {
  for (auto& ref : popups_)
    if (Popup* p = ref.get(); p && p->showingState.Value()) p->Close();
}

void PopupGroup::Start() {
  if (engine::Image* blocker = raycastBlocker.get()) {
    blocker->color = {0, 0, 0, 0};
    blocker->raycastTarget = false;
  }
  for (Popup* p : node().GetComponentsInChildren<Popup>(true)) {
    popups_.emplace_back(p);
    p->Initialize();
    if (p->showingState.Value()) BlockRaycast();
    // Skip(1) drops the current value the stream delivers on subscribing, which the line above has
    // already handled; otherwise each hidden popup would start a fade-out here.
    AddDisposable(p->showingState.AsObservable().Skip(1).Subscribe([this](const bool& showing) {
      if (showing)
        BlockRaycast();
      else
        UnblockRaycast();
    }));
  }
  if (engine::Image* blocker = raycastBlocker.get())
    if (auto* button = blocker->node().GetComponent<engine::Button>())
      button->onClick.AddListener(this, [self = engine::Ref<PopupGroup>(this)] {
        if (PopupGroup* g = self.get()) g->CloseAll();
      });
}
