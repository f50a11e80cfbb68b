/*
 * Checks when the device is asked to vibrate and for how long, by raising a ball's events or
 * moving its state machine and reading back the recorded requests. Two balls with identical
 * machines stand in one scene, and the vibrator is bound to the player's, so the computer's serves
 * as the control. The config must be set and the vibrator made before the frame in which it
 * starts, because that frame settles whether it reacts at all. Each read of the record empties it,
 * so an expectation covers what happened since the previous read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/GameConfig.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/Vibrator.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using Ms = std::vector<int>;

/// A race scene with the player's ball and a computer ball, each with a machine of two states, "Normal" (initial)
/// and "Fever", linked both ways by transition 0. The device's vibrator records every request.
class VibratorTest : public EngineTest {
 protected:
  struct Racer {
    Ball* ball;
    State* normal;
    State* fever;
  };

  void SetUp() override {
    EngineTest::SetUp();
    // The reset hands back a fresh recorder, and TearDown resets again so that no recorded call
    // reaches the next test.
    vibration_ = Platform::Reset().vibration;
    scene_ = engine_->scenes().CreateScene("InGame");
    player_ = MakeBall("PlayerBall");
    computer_ = MakeBall("AIBall");
  }
  void TearDown() override {
    Platform::Reset();
    EngineTest::TearDown();
  }

  Racer MakeBall(const std::string& tag) {
    Node* n = scene_->CreateRoot(tag);
    n->tag = tag;
    Node* machine = n->CreateChild("Machine");
    auto* fsm = machine->AddComponent<FiniteStateMachine>();
    // The machine enters its initial state once frames run, so a test steps a frame before it asks
    // for a transition.
    fsm->initializeOnStart = true;
    State* normal = AddState(fsm, "Normal");
    State* fever = AddState(fsm, "Fever");
    Link(normal, fever);
    Link(fever, normal);
    auto* ball = n->AddComponent<Ball>();
    ball->finiteStateMachine = fsm;
    ball->feverState = fever;
    return {ball, normal, fever};
  }
  static State* AddState(FiniteStateMachine* fsm, const std::string& name) {
    auto* s = fsm->node().CreateChild(name)->AddComponent<State>();
    s->stateName = name;
    fsm->stateList.push_back(s);
    return s;
  }
  static void Link(State* from, State* to) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    from->transitions.push_back(t);
  }

  /// The race scene's vibrator for the player's ball; it starts in the next frame.
  ::Vibrator* MakeVibrator() {
    Node* n = scene_->CreateRoot("Vibrator");
    // The node stays inactive while the fields are filled in, so nothing that waits for an active
    // node can run before the config and the ball are set.
    n->SetActive(false);
    auto* v = n->AddComponent<::Vibrator>();
    v->gameConfig = &config_;
    v->playerBall = player_.ball;
    n->SetActive(true);
    return v;
  }
  void Frame() { engine_->RunFrames(1); }
  // Swaps in an empty list, so a request is reported by one Take and never by the next.
  Ms Take() { return std::exchange(vibration_->calls, {}); }

  GameConfig config_;
  RecordingVibrator* vibration_ = nullptr;
  Scene* scene_ = nullptr;
  Racer player_{}, computer_{};
};

TEST_F(VibratorTest, PlayerBallEventsVibrateForTheirOwnLengths) {
  config_.SetVibrationOn(true);
  MakeVibrator();
  Frame();
  ASSERT_EQ(Take(), Ms{});  // a ball that is not in fever at the start gives nothing

  struct Case {
    const char* event;
    std::function<SceneEvent&(Ball&)> of;
    int ms;
  };
  const Case cases[] = {
      {"capsule", [](Ball& b) -> SceneEvent& { return b.OnBallGetFeverCapsule; }, 50},
      {"break", [](Ball& b) -> SceneEvent& { return b.OnBallBreakObstacle; }, 100},
      {"hit", [](Ball& b) -> SceneEvent& { return b.OnBallHitObstacle; }, 100},
      {"checkpoint", [](Ball& b) -> SceneEvent& { return b.OnBallPassCheckpoint; }, 0},
      {"end line", [](Ball& b) -> SceneEvent& { return b.OnBallPassEndLine; }, 0},
  };
  // The computer's ball goes first and must leave the record empty. A length of 0 means no request
  // at all: the checkpoint expects an empty list, not a list holding 0.
  for (const Case& c : cases) {
    c.of(*computer_.ball).Invoke();
    EXPECT_EQ(Take(), Ms{}) << "computer ball, " << c.event;
    c.of(*player_.ball).Invoke();
    EXPECT_EQ(Take(), c.ms ? Ms{c.ms} : Ms{}) << c.event;
  }
}

TEST_F(VibratorTest, EveryEntryIntoFeverVibratesOneSecondOnce) {
  config_.SetVibrationOn(true);
  MakeVibrator();
  Frame();
  // Both balls enter fever before the same frame, so a list with exactly one 1000 also proves that
  // the computer's entry added nothing.
  player_.normal->MakeTransition(0);
  computer_.normal->MakeTransition(0);
  Frame();
  EXPECT_EQ(Take(), Ms{1000});
  engine_->RunFrames(30);
  EXPECT_EQ(Take(), Ms{});  // staying in fever is not a new entry
  player_.fever->MakeTransition(0);
  Frame();
  player_.normal->MakeTransition(0);
  Frame();
  EXPECT_EQ(Take(), Ms{1000});
}

TEST_F(VibratorTest, BallAlreadyInFeverWhenItStartsVibratesAtOnce) {
  config_.SetVibrationOn(true);
  // This frame lets the machine reach Normal. Fever is then entered before the vibrator exists, so
  // the request can come only from a look at the ball's state at the start, not from hearing the
  // change.
  Frame();
  player_.normal->MakeTransition(0);
  ASSERT_TRUE(player_.ball->inFeverState());
  MakeVibrator();
  Frame();
  EXPECT_EQ(Take(), Ms{1000});
}

TEST_F(VibratorTest, OffWhenTheRaceStartsMeansNoVibrationAllRace) {
  config_.SetVibrationOn(false);
  MakeVibrator();
  Frame();
  // Switching the setting on one frame after the start must change nothing: the choice made at the
  // start holds for the events and for the fever entry alike.
  config_.SetVibrationOn(true);
  Frame();
  player_.ball->OnBallGetFeverCapsule.Invoke();
  player_.ball->OnBallBreakObstacle.Invoke();
  player_.ball->OnBallHitObstacle.Invoke();
  player_.normal->MakeTransition(0);
  engine_->RunFrames(3);
  EXPECT_EQ(Take(), Ms{});
}

TEST_F(VibratorTest, AVibratorDestroyedBeforeItsBallStopsListening) {
  config_.SetVibrationOn(true);
  ::Vibrator* v = MakeVibrator();
  Frame();
  // The ball outlives its listener here, so a subscription left behind would still be called by
  // the two triggers below.
  engine_->scenes().Destroy(&v->node());
  Frame();
  player_.ball->OnBallHitObstacle.Invoke();
  player_.normal->MakeTransition(0);
  Frame();
  EXPECT_EQ(Take(), Ms{});
}

}  // namespace
