/*
 * Moves a popup's node between hidden and shown with a scale tween, and publishes the change
 * through showingState, from which both back-button streams are filtered. Show and Close share one
 * tween_ and kill the running one before starting their own. Close publishes before it animates,
 * so a listener may call Show from within it.
 */
#include "game/popups/Popup.h"

#include <vector>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Text.h"
#include "game/popups/IPopupInitializer.h"
#include "game/translation/YorlaTranslator.h"

YORLA_TYPE(Popup, engine::Component, popupMessage).Method("Show", &Popup::Show).Method("Close", &Popup::Close);

void Popup::Awake() {
  node().SetLocalScale({0, 0, 0});
  node().SetActive(false);
}

void Popup::Show() {
  node().SetActive(true);
  // A closing tween left running would deactivate the node on completion, just after it was
  // reopened.
  tween_.Kill();
  tween_ = engine::tween::ScaleTo(node(), 1.f, kTweenSeconds).SetEase(engine::tween::Ease::OutBack);
  // Published last, so a listener that closes the popup at once finds the opening tween in tween_
  // and Close can kill it.
  showingState.SetValue(true);
}

void Popup::Close() {
  showingState.SetValue(false);
  // Shown again by someone who heard of the close (the next announcement in this popup): it stays open.
  if (showingState.Value()) return;
  tween_.Kill();
  // The node may be destroyed before the tween completes, so the completion step checks a Ref.
  engine::Ref<engine::Node> n(&node());
  tween_ = engine::tween::ScaleTo(node(), 0.f, kTweenSeconds).SetEase(engine::tween::Ease::InBack).OnComplete([n] {
    if (engine::Node* p = n.get()) p->SetActive(false);
  });
}

Popup* Popup::SetMessage(const std::string& message) {
  if (engine::Text* t = popupMessage.get()) {
    t->text = message;
    // A message line shown translated shows the new message translated too.
    if (auto* translator = t->GetComponent<YorlaTranslator>()) translator->Translate();
  } else
    engine::Log::Info(node().name + " tried to set popup message, but couldn't without text");
  return this;
}

void Popup::Initialize() {
  std::vector<IPopupInitializer*> initializers;
  node().GetComponents(initializers);
  for (IPopupInitializer* i : initializers) i->Initialize();
}

std::function<void()> Popup::backbuttonCallback() {
  // The back-button entry keeps this function and can outlive the popup, hence the checked Ref.
  engine::Ref<Popup> self(this);
  return [self] {
    if (Popup* p = self.get()) p->Close();
  };
}

engine::rx::Observable<engine::rx::Unit> Popup::ObsPushBackbuttonEvent() {
  // The property emits its current value on subscription, so a proxy that subscribes after Show
  // still gets its push.
  return showingState.AsObservable().Where([](const bool& on) { return on; }).AsUnit();
}

engine::rx::Observable<engine::rx::Unit> Popup::ObsPopBackbuttonEvent() {
  return showingState.AsObservable().Where([](const bool& on) { return !on; }).AsUnit();
}
