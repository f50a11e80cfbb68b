#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/time/Time.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/SceneDispatcher.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/core/StateEnterMessage.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// A machine Lobby -> Race -> Lobby whose race state opens "Loading" and "Course" and closes them with "Ghost",
/// a scene that is never loaded. Scenes are built in code and count their loads.
class Dispatcher : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"Loading", "Course", "Ghost"})
      engine_->scenes().RegisterSceneBuilder(name, [this, name](Scene& s) {
        loads_.push_back(name);
        s.CreateRoot(std::string(name) + "Root");
      });
    Node* root = engine_->scenes().CreateScene("Core")->CreateRoot("Machine");
    fsm_ = root->AddComponent<FiniteStateMachine>();
    lobby_ = AddState(root, "Lobby");
    race_ = AddState(root, "Race");
    Link(lobby_, race_);
    Link(race_, lobby_);
    auto* d = race_->node().AddComponent<SceneDispatcher>();
    d->connectedFSM = fsm_;
    d->connectedState = race_;
    d->scenesLoadedOnStateEnter = {"Loading", "Course"};
    d->scenesUnloadedOnStateExit = {"Ghost", "Loading", "Course"};
    d->SetEnabled(false);  // binds again now that its links are set
    d->SetEnabled(true);
    fsm_->Initialize();
  }
  State* AddState(Node* root, const std::string& name) {
    auto* s = root->CreateChild(name)->AddComponent<State>();
    s->stateName = name;
    fsm_->stateList.push_back(s);
    return s;
  }
  void Link(State* from, State* to) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    from->transitions.push_back(t);
  }
  bool Loaded(const char* name) const { return engine_->scenes().GetScene(name) != nullptr; }

  FiniteStateMachine* fsm_ = nullptr;
  State* lobby_ = nullptr;
  State* race_ = nullptr;
  std::vector<std::string> loads_;
};

TEST_F(Dispatcher, EnteringLoadsWhatIsMissingAtOnceAndLeavingUnloadsWhatIsLoadedByTheFramesEnd) {
  engine_->scenes().LoadScene("Course");  // already open: not loaded twice
  loads_.clear();
  lobby_->MakeTransition(0);
  EXPECT_EQ(loads_, (std::vector<std::string>{"Loading"}));
  EXPECT_TRUE(Loaded("Loading"));  // a direct load, usable in the enter that asked for it

  race_->MakeTransition(0);
  EXPECT_TRUE(Loaded("Loading")) << "unloads finish at the end of the frame";
  engine_->Step(kManualFrame);
  EXPECT_FALSE(Loaded("Loading"));
  EXPECT_FALSE(Loaded("Course"));
  EXPECT_FALSE(Loaded("Ghost"));  // never loaded, so never asked for

  lobby_->MakeTransition(0);  // the next visit opens both again
  EXPECT_EQ(loads_, (std::vector<std::string>{"Loading", "Loading", "Course"}));
}

TEST_F(Dispatcher, TheLobbySendsItsMessageAWhileAfterItIsEnteredUnlessItWasLeftFirst) {
  Node* hubNode = engine_->scenes().GetScene("Core")->CreateRoot("Hub");
  auto* hub = hubNode->AddComponent<CoreMessageBroadcaster>();
  std::vector<double> sentAt;
  hub->OnMessageReceived.Add(this, [&](CoreMessage m, const auto&) {
    if (m == CoreMessage::START_GAME_LOADING) sentAt.push_back(Time::time());
  });
  auto* starter = lobby_->node().AddComponent<StateEnterMessage>();
  starter->connectedFSM = fsm_;
  starter->connectedState = lobby_;
  starter->delay = 0.25f;
  starter->SetEnabled(false);
  starter->SetEnabled(true);  // the lobby is current: enabling it counts as the enter
  engine_->RunFrames(10);
  lobby_->MakeTransition(0);  // left after 1/6 s: nothing is sent
  engine_->RunFrames(30);
  EXPECT_TRUE(sentAt.empty());
  race_->MakeTransition(0);
  const double backAt = Time::time();
  engine_->RunFrames(30);
  ASSERT_EQ(sentAt.size(), 1u);
  EXPECT_NEAR(sentAt[0] - backAt, 0.25, 1.0 / 60 + 1e-6);
}

}  // namespace
