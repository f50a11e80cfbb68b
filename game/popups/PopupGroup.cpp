#include "game/popups/PopupGroup.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "game/popups/Popup.h"

YORLA_TYPE(PopupGroup, engine::Component, raycastBlocker).Method("CloseAll", &PopupGroup::CloseAll);

void PopupGroup::BlockRaycast() {
  engine::Image* blocker = raycastBlocker.get();
  if (!blocker) return;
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
