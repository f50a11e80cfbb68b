/*
 * Drives a race machine through countdown, racing and after-race on the real behaviours and checks
 * what each stage leaves for the next. Racer makes the balls, BuildMachine wires states, texts and
 * behaviours around them, and fsm_->Initialize() starts the run. Racers have to exist before
 * BuildMachine, which looks through balls_ once for the player's ball. The tests count frames at
 * 60 a second and check the frame before a deadline apart from the one on it. The respawn test
 * needs only the message hub.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/SimpleTransition.h"
#include "game/race/AllPlayerInHandler.h"
#include "game/race/GameResultData.h"
#include "game/race/InGameCountDown.h"
#include "game/race/InGameManager.h"
#include "game/race/InGameRankManager.h"
#include "game/race/InGameUI.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceFixture.h"

namespace {
// Adds a T to the node and gives it its machine and state. Other links are set by the caller on
// the returned pointer, after T has been enabled, so T cannot count on them at that moment.
template <class T>
T* Bind(engine::Node& n, FiniteStateMachine* fsm, State* st) {
  auto* b = n.AddComponent<T>();
  b->connectedFSM.Reset(fsm);
  b->connectedState.Reset(st);
  // Re-bind now that the links are set (the behaviour was enabled before they were).
  b->SetEnabled(false);
  b->SetEnabled(true);
  return b;
}
}  // namespace

/// A race machine built in code: countdown → racing → after race, on the real behaviours.
class RaceFlowTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    scene_->CreateRoot("Hub")->AddComponent<CoreMessageBroadcaster>();
    manager_ = scene_->CreateRoot("InGameManager")->AddComponent<InGameManager>();
    result_ = engine::AssetDatabase::Instance().Create<GameResultData>("test/result");
  }

  void BuildMachine() {
    auto* root = scene_->CreateRoot("RaceMachine");
    // Inactive until the states and transitions are linked, so the machine does not come alive
    // half built.
    root->SetActive(false);
    fsm_ = root->AddComponent<FiniteStateMachine>();
    auto state = [&](const char* name) {
      auto* n = root->CreateChild(name);
      auto* s = n->AddComponent<State>();
      s->stateName = name;
      s->connectedFSM.Reset(fsm_);
      fsm_->stateList.emplace_back(s);
      return s;
    };
    countdown_ = state("CountDown");
    racing_ = state("Racing");
    after_ = state("AfterRace");
    // Each state gets a single transition, at index 0; that is why MakeTransition(0) on the
    // countdown leads to racing.
    auto link = [&](State* from, State* to) {
      auto* t = from->node().CreateChild("To")->AddComponent<SimpleTransition>();
      t->targetState.Reset(to);
      from->transitions.emplace_back(t);
    };
    link(countdown_, racing_);
    link(racing_, after_);
    root->SetActive(true);
    auto* cd = Bind<InGameCountDown>(countdown_->node(), fsm_, countdown_);
    cd->inGameManager.Reset(manager_);
    auto* label = scene_->CreateRoot("CountDownText");
    label->SetActive(false);
    cd->countDownText.Reset(label->AddComponent<engine::Text>());
    auto* go = scene_->CreateRoot("GoText");
    go->SetActive(false);
    cd->goText.Reset(go->AddComponent<engine::Text>());
    rank_ = Bind<InGameRankManager>(racing_->node(), fsm_, racing_);
    rank_->inGameManager.Reset(manager_);
    ui_ = Bind<InGameUI>(racing_->node(), fsm_, racing_);
    ui_->rankManager.Reset(rank_);
    // Without a racer tagged PlayerBall the link stays empty.
    for (Ball* b : balls_)
      if (b->node().CompareTag("PlayerBall")) ui_->playerBall.Reset(b);
    ui_->currentRankValue.Reset(scene_->CreateRoot("RankValue")->AddComponent<engine::Text>());
    auto* handler = Bind<AllPlayerInHandler>(after_->node(), fsm_, after_);
    handler->resultData = result_;
    handler->rankManager.Reset(rank_);
  }

  Ball* Racer(const std::string& name, const std::string& tag, float y) {
    Ball* b = MakeBall(name, tag, {0, y, 0});
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = name;
    b->GetComponent<PlayerInfo>()->user = user;
    balls_.push_back(b);
    return b;
  }
  /// Holds a ball where it is (the test decides heights) and moves its machine to its clear state.
  static void Clear(Ball* b) { b->finiteStateMachine->currentState()->MakeTransition(2); }
  // Only the Ball component is turned off; the node stays active, so its height can still be
  // ranked.
  static void Pin(Ball* b, float y) {
    b->node().SetPosition({0, y, 0});
    b->SetEnabled(false);
  }

  InGameManager* manager_ = nullptr;
  GameResultData* result_ = nullptr;
  FiniteStateMachine* fsm_ = nullptr;
  State *countdown_ = nullptr, *racing_ = nullptr, *after_ = nullptr;
  InGameRankManager* rank_ = nullptr;
  InGameUI* ui_ = nullptr;
  std::vector<Ball*> balls_;
};

TEST_F(RaceFlowTest, CountdownShowsThreeTwoOneAndStartsTheRaceAfterThreeSecondsWithAPassingGo) {
  Ball* p = Racer("me", "PlayerBall", 0);
  Frames(1);  // the ball machine initializes
  BuildMachine();
  fsm_->Initialize();
  auto* text = scene_->Find("CountDownText")->GetComponent<engine::Text>();
  EXPECT_EQ(text->text, "3");
  EXPECT_TRUE(text->node().activeSelf());
  auto* go = scene_->Find("GoText")->GetComponent<engine::Text>();
  EXPECT_FALSE(go->node().activeSelf());
  Frames(60);
  EXPECT_EQ(text->text, "2");
  Frames(60);
  EXPECT_EQ(text->text, "1");
  // 60 + 60 + 59 = 179 frames, one short of the three seconds; the next frame starts the race.
  Frames(59);
  EXPECT_FALSE(log_.Contains("Start!!"));
  Frames(1);
  EXPECT_TRUE(log_.Contains("Start!!"));
  EXPECT_FALSE(text->node().activeSelf());
  EXPECT_EQ(fsm_->currentState(), racing_);
  EXPECT_TRUE(p->enabled());  // the start enabled the ball
  EXPECT_EQ(manager_->ballList.size(), 1u);
  // "GO!" shows as the race starts and is gone within a second, whatever the racers do.
  EXPECT_TRUE(go->node().activeSelf());
  EXPECT_FLOAT_EQ(go->color.a, 1);
  // Six frames before kGoSeconds is up the text still shows, more than half faded; the eight
  // frames after that go two past the end.
  Frames(static_cast<int>(InGameCountDown::kGoSeconds * 60) - 6);
  EXPECT_TRUE(go->node().activeSelf());
  EXPECT_LT(go->color.a, 0.5f);
  Frames(8);
  EXPECT_FALSE(go->node().activeSelf());
  EXPECT_EQ(fsm_->currentState(), racing_);
}

TEST_F(RaceFlowTest, RaceEndsOneSecondAfterTheThirdOfFourClearsAndTheOrderIsSaved) {
  Ball* a = Racer("a", "AIBall", 0);
  Ball* me = Racer("me", "PlayerBall", 0);
  Ball* c = Racer("c", "AIBall", 0);
  Ball* d = Racer("d", "AIBall", 0);
  Frames(1);
  for (Ball* b : balls_) {
    // The countdown is left by hand below, before its three seconds are up, so the test fills the
    // manager's list and starts the balls itself.
    manager_->ballList.emplace_back(b);
    b->StartRace();
  }
  BuildMachine();
  fsm_->Initialize();
  countdown_->MakeTransition(0);
  Frames(1);
  // Heights 30, 25, 20 and 5 rank a, c, me, d. The player is third on screen, and the same order
  // has to come out in the saved result.
  Pin(a, 30);
  Pin(me, 20);
  Pin(c, 25);
  Pin(d, 5);
  Frames(1);
  EXPECT_EQ(ui_->currentRankValue->text, "3");
  Clear(a);
  Clear(c);
  // Twice the one-second wait, so a race that ended on two clears would be over by now.
  Frames(120);
  EXPECT_EQ(fsm_->currentState(), racing_);  // two of four in: not yet
  int ranking = 0;
  auto* hub = CoreMessageBroadcaster::GetInstance();
  auto sub = hub->SubscribeForMessage(CoreMessage::IN_GAME_RANKING).Subscribe([&](const auto&) { ++ranking; });
  Clear(me);
  Frames(1);
  EXPECT_EQ(StateOf(me), "Clear");
  EXPECT_EQ(rank_->rank.size(), 4u);
  EXPECT_TRUE(rank_->allPlayerIn);
  // The frame above takes in the third clear and starts the wait: 59 more frames leave the race
  // running and the 60th ends it.
  Frames(59);
  EXPECT_EQ(fsm_->currentState(), racing_);
  Frames(1);
  EXPECT_EQ(fsm_->currentState(), after_);
  ASSERT_EQ(result_->result.size(), 4u);
  EXPECT_EQ(result_->result[0]->username, "a");
  EXPECT_EQ(result_->result[1]->username, "c");
  EXPECT_EQ(result_->result[2]->username, "me");
  EXPECT_EQ(result_->result[3]->username, "d");  // the last is not waited for
  // playerRank counts from zero, unlike the text on screen: index 2 here is the "3" shown earlier.
  EXPECT_EQ(result_->playerRank, 2);
  EXPECT_TRUE(log_.Contains("Rank data saved!"));
  EXPECT_EQ(ranking, 1);
}

TEST_F(RaceFlowTest, GameOverAfter3secFreezesTheOrderAndEndsThreeAndAHalfSecondsLater) {
  Ball* a = Racer("a", "AIBall", 0);
  Ball* me = Racer("me", "PlayerBall", 0);
  Frames(1);
  for (Ball* b : balls_) manager_->ballList.emplace_back(b);
  BuildMachine();
  fsm_->Initialize();
  countdown_->MakeTransition(0);
  Pin(a, 10);
  Pin(me, 5);
  Frames(1);
  rank_->GameOverAfter3sec();
  Pin(me, 50);  // overtaking now changes nothing
  // 3.5 s is 210 frames: after 209 the race still runs, and the next frame ends it.
  Frames(209);
  EXPECT_EQ(fsm_->currentState(), racing_);
  Frames(1);
  EXPECT_EQ(fsm_->currentState(), after_);
  // Second place, counted from zero, as when the player stood at 5 below the rival's 10. Ranked by
  // the new height of 50 it would be 0.
  EXPECT_EQ(result_->playerRank, 1);
}

TEST_F(RaceFlowTest, RespawnCounterReportsFewRespawnsOnce) {
  // Five respawns still count as few, whatever the message's name suggests; six is the first
  // number that sends nothing.
  struct Case {
    int respawns;
    int reports;
  } cases[] = {{0, 1}, {5, 1}, {6, 0}};
  auto* hub = CoreMessageBroadcaster::GetInstance();
  for (auto& c : cases) {
    auto* counter = scene_->CreateRoot("Counter")->AddComponent<RespawnCounter>();
    Frames(1);
    int reports = 0;
    auto sub = hub->SubscribeForMessage(CoreMessage::RESPAWN_LESS_THEN_5).Subscribe([&](const auto&) { ++reports; });
    for (int i = 0; i < c.respawns; ++i) counter->CountRespawn();
    counter->CheckResult();
    // Asked a second time, the counter must not report again, so the expected count stays at one.
    counter->CheckResult();
    EXPECT_EQ(reports, c.reports) << c.respawns << " respawns";
    // The callback refers to this pass's `reports`, so it has to go before that variable does and
    // before the next case sends its message.
    sub.Dispose();
  }
}
