#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/BallFeverHandler.h"
#include "game/race/FeverCapsule.h"
#include "game/race/Obstacle.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/tutorial/TutorialDonePopup.h"
#include "game/tutorial/TutorialManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// A server whose tutorial claims wait for the test's answer.
class ClaimServer : public ScriptedNetworkManager {
 public:
  void ClaimTutorialReward(YorlaAPI::Callback<YorlaAPI::Unit> callback) override {
    // Counted apart from the stored callback, so a repeated claim shows up even though it would
    // overwrite the pending one.
    ++claims;
    pending = std::move(callback);
  }
  void Answer(bool success) {
    ASSERT_TRUE(pending);
    // Moved to a local first, so a claim made from inside the callback could store a new one
    // without destroying the one that is running.
    auto callback = std::move(pending);
    callback(success, success ? std::make_shared<YorlaAPI::Unit>() : nullptr);
  }
  int claims = 0;
  YorlaAPI::Callback<YorlaAPI::Unit> pending;
};

/// The tutorial course as shipped, over a core scene of the locator, the bus, the queue and the claim server.
class TutorialCourse : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Scene* core = engine_->scenes().CreateScene("Core");
    Node* c = core->CreateRoot("CoreSystem");
    auto* locator = c->AddComponent<CoreSystem>();
    c->AddComponent<CoreMessageBroadcaster>();
    queue_ = c->AddComponent<EventPopupQueue>();
    server_ = c->AddComponent<ClaimServer>();
    locator->eventPopupQueue = queue_;
    // The queue and the server are put into the locator before the Tutorial scene loads, so the
    // course finds them from its first frame.
    locator->yorlaAPINetworkManager = server_;
    engine_->RunFrames(1);
    // Listening starts before the scene loads, so messages sent while the course starts are
    // recorded too.
    CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(
        this, [this](CoreMessage m, const auto&) { messages_.push_back(m); });
    engine_->scenes().LoadScene("Tutorial");
    engine_->RunFrames(2);
    // These pointers belong to the Tutorial scene and must not be used once it is unloaded.
    ball_ = Find("PlayerBall")->GetComponent<Ball>();
    fever_ = Find("PlayerBall/Machine/Fever")->GetComponent<BallFeverHandler>();
    machine_ = Find("TutorialMachine")->GetComponent<FiniteStateMachine>();
  }
  Node* Find(const std::string& path) {
    // Paths are relative to the Tutorial scene. A missing node fails the test with its path, and
    // null is still returned.
    Node* n = engine_->scenes().FindNode("Tutorial/" + path);
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  float Y(const std::string& path) { return Find(path)->position().y; }
  std::string Current() const {
    State* s = machine_->currentState();
    return s ? s->stateName : "";
  }
  // Frames are counted at 60 a second. The added half rounds to the nearest frame, so 2.8 s is 168
  // frames even if the product comes out a hair under.
  void Seconds(double s) { engine_->RunFrames(static_cast<int>(s * 60 + 0.5)); }
  /// Puts the player's ball at height `y` on the middle line and lets the contacts of that place happen.
  void Teleport(float y) {
    ball_->node().SetPosition({0, y, 0});
    engine_->RunFrames(2);
  }
  // Goes by height alone, within 0.01, so capsules side by side in one row all count.
  int Capsules(float y) const {
    int n = 0;
    for (FeverCapsule* c : SceneManager::Instance().FindObjectsOfType<FeverCapsule>(true))
      if (std::abs(c->node().position().y - y) < 0.01f) ++n;
    return n;
  }

  EventPopupQueue* queue_ = nullptr;
  ClaimServer* server_ = nullptr;
  std::vector<CoreMessage> messages_;
  Ball* ball_ = nullptr;
  BallFeverHandler* fever_ = nullptr;
  FiniteStateMachine* machine_ = nullptr;
};

TEST_F(TutorialCourse, LoadingGivesWayToTheRaceWhichShowsTheFeverGaugeAndStartsTheBall) {
  // The manager hides the gauge and leaves the loading state in its start, so the race is on at once.
  EXPECT_EQ(Current(), "InGame");
  EXPECT_TRUE(Find("Canvas/FeverGauge")->activeSelf());
  EXPECT_TRUE(ball_->enabled());
  // The course: the generator's four sections with a checkpoint under each, the end line above them all.
  const std::vector<float> sections = {0, 50, 140, 165};
  // Asserted rather than expected, because the loop below indexes the children by these positions.
  ASSERT_EQ(Find("Course")->children().size(), sections.size());
  for (size_t i = 0; i < sections.size(); ++i)
    EXPECT_FLOAT_EQ(Find("Course")->children()[i]->position().y, sections[i]) << i;
  // Each checkpoint lies 10 below the start of its section: 50 gives 40, 140 gives 130.
  const std::vector<float> checkpoints = {-10, 40, 130, 155};
  for (size_t i = 0; i < checkpoints.size(); ++i)
    EXPECT_FLOAT_EQ(Y("CheckPoints/CheckPoint" + std::to_string(i)), checkpoints[i]) << i;
  EXPECT_GT(Y("EndLine"), Y("FeverLesson/Wall"));
}

TEST_F(TutorialCourse, TheBallWearsOneOfTheCharacterLooks) {
  auto* manager = Find("TutorialManager")->GetComponent<TutorialManager>();
  ASSERT_EQ(manager->characterSpriteSets.size(), 8u);
  const Sprite* body = Find("PlayerBall/Look/Body")->GetComponent<SpriteRenderer>()->sprite;
  bool found = false;
  // Which look is worn is left open; the sprite only has to be the very same object as the body of
  // one of the eight sets.
  for (CharacterSpriteSet* set : manager->characterSpriteSets) found = found || set->body == body;
  EXPECT_TRUE(found);
}

TEST_F(TutorialCourse, CapsuleCheckerPushesTheRestBackUntilTwoCapsulesAreHeld) {
  Seconds(1.1);
  // What has to move together when the checker pushes back. The checker itself moves too, but is
  // compared on its own below.
  const std::vector<std::string> pushed = {"FeverLesson/Row2", "FeverLesson/Row3", "FeverLesson/FeverCheck",
                                           "FeverLesson/Wall", "EndLine"};
  std::vector<float> before;
  // Heights are noted before the first contact, and both later comparisons use them.
  for (const auto& p : pushed) before.push_back(Y(p));
  const float checker = Y("FeverLesson/CapsuleCheck");

  // Without capsules the section after the checker is pushed back, with a fresh capsule in front of it.
  ASSERT_EQ(fever_->feverCount(), 0);
  Teleport(checker);
  for (size_t i = 0; i < pushed.size(); ++i) EXPECT_FLOAT_EQ(Y(pushed[i]), before[i] + 10) << pushed[i];
  EXPECT_FLOAT_EQ(Y("FeverLesson/CapsuleCheck"), checker + 10);
  // 19 above the checker's old height is 9 above its new one, as it moved by 10 itself.
  EXPECT_EQ(Capsules(checker + 19), 1);

  // Holding two capsules or more, the player goes through. Set down on the middle line, the ball swings back onto
  // its path within the row and takes a second capsule of it.
  Teleport(Y("FeverLesson/Row0"));
  ASSERT_GE(fever_->feverCount(), 2);
  ASSERT_LT(fever_->feverCount(), 4);
  // The height is read anew because the checker has moved since.
  Teleport(Y("FeverLesson/CapsuleCheck"));
  // Still 10 and not 20 above the start: the second contact pushed nothing.
  for (size_t i = 0; i < pushed.size(); ++i) EXPECT_FLOAT_EQ(Y(pushed[i]), before[i] + 10) << pushed[i];
}

TEST_F(TutorialCourse, FeverCheckerPushesTheWallBackUnlessTheBallIsInAThirtySecondFever) {
  Seconds(1.1);
  const float wall = Y("FeverLesson/Wall");
  const float endLine = Y("EndLine");
  // The ball arrives here without a fever, so the wall and the end line both move away by 10.
  Teleport(Y("FeverLesson/FeverCheck"));
  EXPECT_FLOAT_EQ(Y("FeverLesson/Wall"), wall + 10);
  EXPECT_FLOAT_EQ(Y("EndLine"), endLine + 10);

  // The rows are visited one after another to collect enough capsules for a fever; their heights
  // are read at each step.
  for (const char* row : {"FeverLesson/Row0", "FeverLesson/Row1", "FeverLesson/Row2", "FeverLesson/Row3"})
    Teleport(Y(row));
  ASSERT_TRUE(ball_->inFeverState());
  Teleport(Y("FeverLesson/FeverCheck"));
  // Compared with the height from before the first push, so 10 means that this second contact
  // added nothing.
  EXPECT_FLOAT_EQ(Y("FeverLesson/Wall"), wall + 10);
  EXPECT_FLOAT_EQ(fever_->feverTime(), 30.f);
  // The timer runs down from 30, and only a few frames have passed since the fever began.
  EXPECT_GT(fever_->feverTimer, 29.f);
  Seconds(3.5);
  EXPECT_TRUE(ball_->inFeverState()) << "a race's 3 s fever would be over";
}

TEST_F(TutorialCourse, TheEndLineClaimsTheRewardOnceAndLeavesThreeSecondsLater) {
  struct Case {
    const char* name;
    bool success;
    bool announced;
  };
  for (const Case& c : {Case{"claimed", true, true}, Case{"refused", false, false}}) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "claimed") {
      TearDown();
      SetUp();
    }
    Seconds(1.1);
    log_.Clear();
    messages_.clear();
    auto* model = AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    model->pearl->SetValue(10);
    Teleport(Y("EndLine"));
    ASSERT_EQ(Current(), "Done");
    EXPECT_EQ(server_->claims, 1);
    // A claim that succeeds has refreshed the account before it answers.
    if (c.success) model->pearl->SetValue(40);
    server_->Answer(c.success);
    EXPECT_EQ(log_.Contains("Tutorial done!"), c.announced);
    EXPECT_EQ(queue_->count(), c.announced ? 1u : 0u);
    if (c.announced) {
      auto done = std::dynamic_pointer_cast<TutorialDoneEventPopup>(queue_->Peek());
      ASSERT_NE(done, nullptr);
      EXPECT_EQ(done->pearls, 30) << "what the reward brought";
    }
    Seconds(2.8);
    EXPECT_FALSE(Find("Canvas/FadeOut")->activeSelf());
    EXPECT_TRUE(messages_.empty());
    Seconds(0.3);
    EXPECT_TRUE(Find("Canvas/FadeOut")->activeSelf());
    EXPECT_EQ(messages_, std::vector<CoreMessage>{CoreMessage::TUTORIAL_DONE});
    EXPECT_EQ(server_->claims, 1);
  }
}

TEST_F(TutorialCourse, TheCompletePopupShowsThePearlsEarnedAndNoRowWhenNothingCame) {
  Node* popup = Instantiate(Loader::GetPrefab("tutorial/tutorial_done_popup"), {0, 0, 0});
  auto* content = popup->GetComponent<TutorialDonePopup>();
  ASSERT_NE(content, nullptr);
  content->ReflectEvent(TutorialDoneEventPopup(30));
  EXPECT_TRUE(popup->Find("Reward")->activeSelf());
  EXPECT_EQ(popup->Find("Reward/Amount")->GetComponent<Text>()->text, "+30");
  content->ReflectEvent(TutorialDoneEventPopup(0));
  EXPECT_FALSE(popup->Find("Reward")->activeSelf());
}

TEST_F(TutorialCourse, AnAnswerAfterTheTutorialIsGoneStillQueuesTheAnnouncement) {
  Seconds(1.1);
  Teleport(Y("EndLine"));
  // No answer has been given yet, and TUTORIAL_DONE is sent all the same: leaving does not wait
  // for the server.
  Seconds(4.5);
  ASSERT_EQ(messages_, std::vector<CoreMessage>{CoreMessage::TUTORIAL_DONE});
  engine_->scenes().UnloadSceneAsync("Tutorial");
  // The unload is asynchronous and needs frames to finish; the assertion after it makes sure the
  // scene is really gone before the answer comes.
  engine_->RunFrames(3);
  ASSERT_EQ(engine_->scenes().GetScene("Tutorial"), nullptr);
  // The callback is kept by the server in the core scene and outlives the tutorial, so it must
  // work without the tutorial's objects.
  server_->Answer(true);
  EXPECT_EQ(queue_->count(), 1u);
  EXPECT_TRUE(log_.Contains("Tutorial done!"));
}

}  // namespace

namespace {

/// The shipped core scene: its game machine takes the tutorial route on START_TUTORIAL and comes home on
/// TUTORIAL_DONE.
class TutorialRoute : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
    PhysicsWorld::Install(*engine_);
    engine_->scenes().LoadScene("Core");
    CoreSystem::GetInstance()->ActivateManagers();  // as the start-up would
    auto* model = AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    model->SetUser(user);
    machine_ = engine_->scenes().FindNode("Core/GameMachine")->GetComponent<FiniteStateMachine>();
  }
  void TearDown() override {
    Platform::Reset();
    EngineTest::TearDown();
  }
  std::string Current() const { return machine_->currentState() ? machine_->currentState()->stateName : ""; }
  FiniteStateMachine* machine_ = nullptr;
};

TEST_F(TutorialRoute, StartTutorialOpensTheCourseAndItsEndReturnsToTheLobby) {
  // The machine is started by hand and given a frame before the message goes out, so a state is
  // there to receive it.
  machine_->Initialize();
  engine_->RunFrames(1);
  CoreMessageBroadcaster::GetInstance()->BroadcastMessage(CoreMessage::START_TUTORIAL, nullptr);
  engine_->RunFrames(5);
  ASSERT_EQ(Current(), "Tutorial");
  ASSERT_NE(engine_->scenes().GetScene("Tutorial"), nullptr);
  EXPECT_EQ(engine_->scenes().GetScene("Lobby"), nullptr);
  Node* ball = engine_->scenes().FindNode("Tutorial/PlayerBall");
  // Setting the ball on the end line stands in for playing the whole course.
  ball->SetPosition({0, engine_->scenes().FindNode("Tutorial/EndLine")->position().y, 0});
  std::vector<std::string> states = {Current()};
  // Four seconds cover the three-second wait at the end line and the change of scene. A state is
  // noted only when it differs from the last, so the list is the route, beginning with Tutorial.
  for (int frame = 0; frame < 60 * 4; ++frame) {
    engine_->RunFrames(1);
    if (Current() != states.back()) states.push_back(Current());
  }
  EXPECT_TRUE(log_.Contains("Tutorial done!"));
  // The plain lobby of a fresh start goes on into a race by itself; the route home is what counts here.
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[1], "Lobby");
  EXPECT_EQ(engine_->scenes().GetScene("Tutorial"), nullptr);
}

}  // namespace

namespace {

/// The shipped tutorial played from the start by one of the trainer's players.
class TutorialPlay : public TutorialCourse {
 protected:
  struct Run {
    bool finished = false;
    std::vector<float> deaths;  // where the ball died
  };
  /// The finger rests until `startAt` s after the load, then `brain` (an asset of race/brains) plays; at most 120 s.
  Run Play(const char* brain, double startAt, unsigned seed) {
    Random::Seed(seed);
    Run run;
    Seconds(startAt);
    ball_->GetComponent<BallController>()->ConnectBrain(
        AssetDatabase::Instance().Load<BallControllerBrain>(std::string("race/brains/") + brain));
    bool dead = false;
    for (int frame = 0; frame < 120 * 60 && Current() != "Done"; ++frame) {
      engine_->RunFrames(1);
      if (ball_->isDead && !dead) run.deaths.push_back(ball_->node().position().y);
      dead = ball_->isDead;
    }
    run.finished = Current() == "Done";
    return run;
  }
};

TEST_F(TutorialPlay, HoldingFromAnyMomentSurvivesTheHoldSectionAndEveryPlayerFinishesWithinTwoMinutes) {
  const float holdSectionEnd = Find("Course")->children()[1]->position().y;
  struct Case {
    const char* brain;
    double at;
    unsigned seed;
  };
  std::vector<Case> cases;
  // The finger goes down at any moment of the first five seconds and stays.
  for (int i = 1; i <= 20; ++i) cases.push_back({"just_input", 0.25 * i, 1});
  // The human model and the blind rhythm player, each starting when it likes.
  for (unsigned s = 1; s <= 20; ++s) {
    cases.push_back({"human", 0.3 + 0.37 * s, s});
    cases.push_back({"rhythm", 0.3 + 0.37 * s, s});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.brain) + " from " + std::to_string(c.at) + " s, seed " + std::to_string(c.seed));
    TearDown();
    SetUp();
    const Run run = Play(c.brain, c.at, c.seed);
    EXPECT_TRUE(run.finished) << run.deaths.size() << " deaths";
    if (std::string(c.brain) == "just_input") {
      for (float y : run.deaths) EXPECT_GE(y, holdSectionEnd) << "died in the hold section";
    }
  }
}

TEST_F(TutorialPlay, EverySignIsPassedInTimeToReadItBeforeWhatItTeachesAndAgainAfterADeathThere) {
  // A second and a half to read it at the ball's top speed.
  const float readDistance = 1.5f * ball_->YspeedMax;
  std::vector<float> ahead;  // what a player meets: obstacles and capsules
  for (auto* o : SceneManager::Instance().FindObjectsOfType<Obstacle>(true)) ahead.push_back(o->node().position().y);
  for (auto* c : SceneManager::Instance().FindObjectsOfType<FeverCapsule>(true))
    ahead.push_back(c->node().position().y);
  const auto& sections = Find("Course")->children();
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(sections[i]->name);
    const Node* hint = sections[i]->Find("Hint");
    ASSERT_NE(hint, nullptr);
    const float y = hint->position().y;
    float next = 1e9f;
    for (float a : ahead)
      if (a > y) next = std::min(next, a);
    EXPECT_GE(next - y, readDistance) << "the sign at " << y << " is met by what lies at " << next;
    // A death on the way returns the ball below the sign.
    EXPECT_LT(Y("CheckPoints/CheckPoint" + std::to_string(i)), y);
  }
}

}  // namespace
