/*
 * Checks the popup animation and the group that dims the screen behind popups. Show and Close
 * switch showingState at once and let a tween of the node's scale follow, so the tests compare the
 * state right away and the scale after some frames. PopupGroup initializes its popups on start,
 * then follows their states to fade the blocker image and switch its raycastTarget. The critical
 * moments are a Show that meets a closing tween or a running fade out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Button.h"
#include "game/popups/IPopupInitializer.h"
#include "game/popups/PopupGroup.h"
#include "game/support/HomeFixture.h"

using namespace engine;

namespace {

class PopupTweens : public HomeTest {};

TEST_F(PopupTweens, OpenWithABackEaseOutAndCloseWithABackEaseInThenHide) {
  Popup* p = MakePopup(canvas_, "Popup", false);
  Node& n = p->node();
  EXPECT_FALSE(n.activeSelf());
  EXPECT_EQ(n.localScale(), Vec3(0, 0, 0));
  std::vector<bool> states;
  // Subscribing delivers the current value straight away, which is the first false in the lists
  // below.
  AddSubscription(p->showingState.Subscribe([&](const bool& s) { states.push_back(s); }));

  p->Show();
  EXPECT_TRUE(n.activeSelf());
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  float peak = 0;
  // Fifteen frames are the whole opening. The peak is taken over all of them because the overshoot
  // is gone by the end.
  for (int i = 0; i < 15; ++i) {
    Frames(1);
    peak = std::max(peak, n.localScale().x);
  }
  EXPECT_GT(peak, 1.01f);  // the back curve overshoots before it settles
  EXPECT_EQ(n.localScale(), Vec3(1, 1, 1));

  p->Close();
  EXPECT_EQ(states, (std::vector<bool>{false, true, false}));
  float high = 0;
  // One frame short of the closing time: the node has to stay active until the tween ends, and the
  // fifteenth frame hides it.
  for (int i = 0; i < 14; ++i) {
    Frames(1);
    high = std::max(high, n.localScale().x);
    EXPECT_TRUE(n.activeSelf()) << "frame " << i;
  }
  EXPECT_GT(high, 1.01f);  // the back curve first swells, then shrinks fast
  EXPECT_LT(n.localScale().x, 0.3f);
  Frames(1);
  EXPECT_FALSE(n.activeSelf());
  EXPECT_EQ(n.localScale(), Vec3(0, 0, 0));
  // A second close reports nothing new: the same value is not a change.
  p->Close();
  EXPECT_EQ(states.size(), 3u);
}

TEST_F(PopupTweens, AShowDuringTheClosingAnimationKeepsThePopupOpen) {
  Popup* p = MakePopup(canvas_, "Popup", false);
  p->Show();
  Seconds(0.5);
  p->Close();
  // Six of the fifteen closing frames have run when Show comes, so the closing tween must not
  // reach its end, which would hide the reopened popup.
  Frames(6);
  p->Show();
  Seconds(1);
  EXPECT_TRUE(p->node().activeSelf());
  EXPECT_TRUE(p->showingState.Value());
  EXPECT_EQ(p->node().localScale(), Vec3(1, 1, 1));
}

TEST_F(PopupTweens, AShowFromSomeoneHearingTheCloseKeepsThePopupOpen) {
  Popup* p = MakePopup(canvas_, "Popup", false);
  p->Show();
  Seconds(0.5);
  bool reopened = false;
  // Skip(1) drops the value delivered on subscribing, and the flag limits the reopening to the
  // first close. Show runs here inside Close, so nothing Close does after reporting may undo it.
  AddSubscription(p->showingState.AsObservable().Skip(1).Subscribe([&](const bool& s) {
    if (!s && !reopened) {
      reopened = true;
      p->Show();
    }
  }));
  p->Close();
  Seconds(1);
  EXPECT_TRUE(p->node().activeSelf());
  EXPECT_TRUE(p->showingState.Value());
  EXPECT_EQ(p->node().localScale(), Vec3(1, 1, 1));
}

TEST_F(PopupTweens, SetMessageReturnsThePopupOrLogsWithoutAText) {
  Popup* p = MakePopup(canvas_, "Popup", false);
  EXPECT_EQ(p->SetMessage("Not enough heart!"), p);
  EXPECT_EQ(p->popupMessage->text, "Not enough heart!");
  p->popupMessage = nullptr;
  EXPECT_EQ(p->SetMessage("Hello"), p);
  EXPECT_TRUE(log_.Contains("Popup tried to set popup message, but couldn't without text"));
}

// Notes its id when initialized. calls has to be set before that; the one on Inner leaves it null
// because the group is not to reach it.
struct Wiring : Component, IPopupInitializer {
  std::vector<std::string>* calls = nullptr;
  std::string id;
  void Initialize() override { calls->push_back(id); }
};

class Groups : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    groupNode_ = canvas_->CreateChild("Popups");
    auto stretch = [](Node* n) {
      auto* rt = n->AddComponent<RectTransform>();
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetSizeDelta({0, 0});
    };
    stretch(groupNode_);
    Node* b = groupNode_->CreateChild("Blocker");
    stretch(b);
    blocker_ = b->AddComponent<Image>();
    // Starts opaque so that the group's reset to transparent can be seen.
    blocker_->color = {1, 1, 1, 1};
    a_ = MakePopup(groupNode_, "A", false);
    b_ = MakePopup(groupNode_, "B", false);
    group_ = groupNode_->AddComponent<PopupGroup>();
    group_->raycastBlocker = blocker_;
  }
  Node* groupNode_ = nullptr;
  Image* blocker_ = nullptr;
  Popup *a_ = nullptr, *b_ = nullptr;
  PopupGroup* group_ = nullptr;
};

TEST_F(Groups, StartInitializesEveryPopupHiddenOnesIncludedInNodeOrder) {
  std::vector<std::string> calls;
  for (const char* id : {"first", "second"}) {
    auto* w = a_->node().AddComponent<Wiring>();
    w->calls = &calls;
    w->id = id;
  }
  b_->node().CreateChild("Inner")->AddComponent<Wiring>();  // below the popup's node: not the popup's own
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(blocker_->color, Color(0, 0, 0, 0));
  EXPECT_FALSE(blocker_->raycastTarget);
}

TEST_F(Groups, TheBlockerDimsWhileAPopupShowsAndAnyCloseFadesItOut) {
  Frames(1);
  a_->Show();
  EXPECT_TRUE(blocker_->raycastTarget);
  Seconds(0.3);
  EXPECT_NEAR(blocker_->color.a, 0.5f, 1e-4f);
  b_->Show();
  Seconds(0.3);
  a_->Close();  // B still shows, but the dimming goes
  Frames(5);
  // raycastTarget goes off at the end of the fade and not at the close, so five frames in, touches
  // are still blocked.
  EXPECT_TRUE(blocker_->raycastTarget);
  Seconds(0.3);
  EXPECT_NEAR(blocker_->color.a, 0.f, 1e-4f);
  EXPECT_FALSE(blocker_->raycastTarget);
  EXPECT_TRUE(b_->showingState.Value());
}

TEST_F(Groups, AShowDuringAFadeOutFinishesItFirstAndBlocksAgain) {
  Frames(1);
  a_->Show();
  Seconds(0.3);
  a_->Close();
  Frames(3);
  b_->Show();  // the fade out jumps to its end (letting touches through), then the fade in starts
  EXPECT_TRUE(blocker_->raycastTarget);
  Seconds(0.3);
  EXPECT_NEAR(blocker_->color.a, 0.5f, 1e-4f);
  EXPECT_TRUE(blocker_->raycastTarget);
}

TEST_F(Groups, ATapOnABlockerWithAButtonClosesEveryShownPopup) {
  // Added before the first frame, so the button is already there when the group starts.
  blocker_->node().AddComponent<Button>();
  Frames(1);
  a_->Show();
  b_->Show();
  Seconds(0.5);
  // Beside the popups, on the dimmed area.
  Input::SetTouch(true, {40, 40});
  Frames(1);
  Input::SetTouch(false, {40, 40});
  Frames(1);
  EXPECT_FALSE(a_->showingState.Value());
  EXPECT_FALSE(b_->showingState.Value());
}

TEST_F(Groups, ABlockerWithoutAButtonOnlySwallowsTheTap) {
  Frames(1);
  a_->Show();
  Seconds(0.5);
  Input::SetTouch(true, {40, 40});
  Frames(1);
  // The blocker is a raycast target and counts as UI, yet without a Button nothing turns the tap
  // into a close.
  EXPECT_TRUE(UiInput::touchBeganOverUi());
  Input::SetTouch(false, {40, 40});
  Frames(1);
  EXPECT_TRUE(a_->showingState.Value());
}

}  // namespace
