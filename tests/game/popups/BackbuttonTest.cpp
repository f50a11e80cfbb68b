#include <gtest/gtest.h>

#include "engine/object/SceneManager.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/popups/BackbuttonEvent.h"
#include "game/support/HomeFixture.h"

using namespace engine;

namespace {

/// A game machine in the core scene whose current state has the name the test gives it.
class BackButton : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    Node* machine = core_->node().scene()->CreateRoot("GameMachine");
    fsm_ = machine->AddComponent<FiniteStateMachine>();
    state_ = machine->CreateChild("State")->AddComponent<State>();
    state_->connectedFSM = fsm_;
    fsm_->stateList.push_back(state_);
    backbutton_->gameFSM = fsm_;
    a_ = MakePopup(canvas_, "A");
    b_ = MakePopup(canvas_, "B");
  }
  void InState(const std::string& name) {
    state_->stateName = name;
    fsm_->Initialize();
  }
  /// A press well after the last one, so the throttle lets it through.
  void BackLater() {
    Seconds(1.1);
    Back();
  }
  /// In `state`, A opened and then B, each given a frame for its proxy to push its entry.
  void OpenBoth(const std::string& state) {
    InState(state);
    Frames(1);
    a_->Show();
    Frames(1);
    b_->Show();
    Frames(1);
  }
  size_t Depth() const { return backbutton_->backbuttonEventStack().size(); }

  FiniteStateMachine* fsm_ = nullptr;
  State* state_ = nullptr;
  Popup *a_ = nullptr, *b_ = nullptr;
};

TEST_F(BackButton, PressesCloseTheLatestOpenedFirstThenQuitInTheLobby) {
  InState("Lobby");
  Frames(1);
  EXPECT_EQ(Depth(), 1u);  // the quit entry
  a_->Show();
  Frames(1);
  b_->Show();
  Frames(1);
  EXPECT_EQ(Depth(), 3u);
  Back();
  EXPECT_FALSE(b_->showingState.Value());
  EXPECT_TRUE(a_->showingState.Value());
  BackLater();
  EXPECT_FALSE(a_->showingState.Value());
  EXPECT_FALSE(engine_->quitRequested());
  EXPECT_FALSE(log_.Contains("Quit Game"));
  BackLater();
  EXPECT_TRUE(log_.Contains("Quit Game"));
  EXPECT_TRUE(engine_->quitRequested());
  // Still running: the quit entry is armed again at once.
  EXPECT_EQ(Depth(), 1u);
}

TEST_F(BackButton, ASecondPressWithinTheCoolTimeIsIgnored) {
  InState("Lobby");
  Frames(1);
  a_->Show();
  Frames(1);
  Back();
  EXPECT_FALSE(a_->showingState.Value());
  Seconds(0.5);
  Back();  // 0.5 s after the first: dropped, the game does not quit
  EXPECT_FALSE(log_.Contains("Quit Game"));
  EXPECT_EQ(Depth(), 1u);
  Seconds(0.5);
  Back();  // a second after the first
  EXPECT_TRUE(log_.Contains("Quit Game"));
}

TEST_F(BackButton, HoldingTheKeyRepeatsOncePerSecond) {
  OpenBoth("InGame");
  Input::PressKey(Key::Escape);
  Frames(1);
  EXPECT_FALSE(b_->showingState.Value());
  EXPECT_TRUE(a_->showingState.Value());
  Seconds(0.9);
  EXPECT_TRUE(a_->showingState.Value());
  Seconds(0.2);
  EXPECT_FALSE(a_->showingState.Value());
  Input::ReleaseKey(Key::Escape);
}

TEST_F(BackButton, OutsideTheLobbyTheQuitEntryIsPutBackAndNothingHappens) {
  InState("InGame");
  Frames(1);
  for (int i = 0; i < 3; ++i) BackLater();
  EXPECT_FALSE(engine_->quitRequested());
  EXPECT_FALSE(log_.Contains("Quit Game"));
  EXPECT_EQ(Depth(), 1u);
  // Without a game machine it is never the lobby either.
  backbutton_->gameFSM = nullptr;
  BackLater();
  EXPECT_FALSE(engine_->quitRequested());
  EXPECT_EQ(Depth(), 1u);
}

TEST_F(BackButton, APopupClosedByOtherMeansWhileOnTopTakesItsEntryOff) {
  OpenBoth("Lobby");
  b_->Close();  // its own close button
  EXPECT_EQ(Depth(), 2u);
  Back();
  EXPECT_FALSE(a_->showingState.Value());
  EXPECT_FALSE(engine_->quitRequested());
}

TEST_F(BackButton, AnEntryClosedBelowTheTopStaysAndAPressOnItChangesNothingVisible) {
  OpenBoth("Lobby");
  a_->Close();  // not on top: its entry stays
  EXPECT_EQ(Depth(), 3u);
  Back();
  EXPECT_FALSE(b_->showingState.Value());
  BackLater();  // reaches A's entry: closing a closed popup
  EXPECT_FALSE(a_->showingState.Value());
  EXPECT_FALSE(engine_->quitRequested());
  EXPECT_EQ(Depth(), 1u);
}

TEST_F(BackButton, AnEntryWhoseReceiverIsGoneIsOnlyRemoved) {
  InState("Lobby");
  Frames(1);
  a_->Show();
  Frames(1);
  engine_->scenes().Destroy(&a_->node());  // its scene went while it was open
  Frames(1);
  EXPECT_EQ(Depth(), 2u);
  Back();
  EXPECT_EQ(Depth(), 1u);
  EXPECT_FALSE(engine_->quitRequested());
  BackLater();
  EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(BackButton, AnEmptyStackInTheLobbyIsArmedAgainByAPress) {
  InState("InGame");
  Frames(1);
  backbutton_->Pop();
  ASSERT_EQ(Depth(), 0u);
  Back();
  EXPECT_EQ(Depth(), 0u);  // not in the lobby
  InState("Lobby");
  Back();
  EXPECT_EQ(Depth(), 1u);
  EXPECT_FALSE(engine_->quitRequested());
}

}  // namespace
