#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/rx/Disposable.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "game/core/CoreSystem.h"
#include "game/popups/BackbuttonManager.h"
#include "game/popups/BackbuttonProxy.h"
#include "game/popups/EventPopupQueue.h"
#include "game/popups/Popup.h"
#include "support/EngineFixture.h"

/// A core scene with the locator, the back-button manager and the event queue, and a screen scene with a canvas to
/// put popups on.
class HomeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Input::Reset();
    engine::Scene* core = engine_->scenes().CreateScene("Core");
    engine::Node* c = core->CreateRoot("CoreSystem");
    core_ = c->AddComponent<CoreSystem>();
    backbutton_ = c->AddComponent<BackbuttonManager>();
    queue_ = c->AddComponent<EventPopupQueue>();
    c->AddComponent<engine::UiInput>();
    core_->backbuttonManager = backbutton_;
    core_->eventPopupQueue = queue_;
    screen_ = engine_->scenes().CreateScene("Home");
    canvas_ = screen_->CreateRoot("Canvas");
    canvas_->AddComponent<engine::RectTransform>();
    canvas_->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    subs_.Dispose();
    engine::Input::Reset();
    EngineTest::TearDown();
  }

  /// A 400 x 300 popup centred on the canvas, with a message line; with a back-button proxy unless told otherwise.
  Popup* MakePopup(engine::Node* parent, const std::string& name, bool proxy = true) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 300});
    n->AddComponent<engine::Image>();
    auto* popup = n->AddComponent<Popup>();
    if (proxy) n->AddComponent<BackbuttonProxy>();
    engine::Node* m = n->CreateChild("Message");
    m->AddComponent<engine::RectTransform>();
    popup->popupMessage = m->AddComponent<engine::Text>();
    return popup;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(engine::kManualFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  /// One press of the back button, then a frame.
  void Back() {
    engine::Input::PressKey(engine::Key::Escape);
    engine::Input::ReleaseKey(engine::Key::Escape);
    Frames(1);
  }

  void AddSubscription(const engine::rx::Disposable& d) { subs_.Add(d); }

  engine::rx::CompositeDisposable subs_;
  CoreSystem* core_ = nullptr;
  BackbuttonManager* backbutton_ = nullptr;
  EventPopupQueue* queue_ = nullptr;
  engine::Scene* screen_ = nullptr;
  engine::Node* canvas_ = nullptr;
};
