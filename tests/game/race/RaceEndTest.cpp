#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/race/RaceFixture.h"
#include "game/race/RaceTimeout.h"
#include "game/race/trainer/RaceRestarter.h"

TEST_F(RaceTest, RaceTimeoutCallsTheEndEarlyEnoughThatTheRaceIsOverByItsTimeout) {
  auto* n = scene_->CreateRoot("Timeout");
  auto* t = n->AddComponent<RaceTimeout>();
  t->timeout = 10;
  int calls = 0;
  t->onTimeout.AddListener(nullptr, [&] { ++calls; });
  t->OnStateEnter();
  const int framesBefore = static_cast<int>((10 - RaceTimeout::kEndDelay) * 60);
  for (int i = 0; i < framesBefore - 1; ++i) {
    engine_->Step(engine::kManualFrame);
    t->OnStateUpdate();
  }
  EXPECT_EQ(calls, 0);
  engine_->Step(engine::kManualFrame);
  t->OnStateUpdate();
  EXPECT_EQ(calls, 1) << "6.5 s in, so the race's end 3.5 s later comes at 10 s";
  for (int i = 0; i < 120; ++i) t->OnStateUpdate();
  EXPECT_EQ(calls, 1);
}

TEST_F(RaceTest, TheResultCardSaysHowTheRaceEnded) {
  struct Case {
    bool playerCleared, timedOut;
    const char* title;
  };
  for (const Case& c : {Case{true, false, "FINISH!"}, Case{true, true, "FINISH!"}, Case{false, true, "TIME UP!"},
                        Case{false, false, "RACE OVER"}}) {
    Ball* player = MakeBall("PlayerBall", "PlayerBall");
    Start(player);
    if (c.playerCleared) player->finiteStateMachine->currentState()->MakeTransition(2);
    Frames(1);
    auto* root = scene_->CreateRoot("Finish");
    root->SetActive(false);
    auto* timeout = root->AddComponent<RaceTimeout>();
    timeout->raised = c.timedOut;
    auto* card = root->AddComponent<RaceRestarter>();
    card->titleText = root->CreateChild("Title")->AddComponent<engine::Text>();
    card->playerBall = player;
    card->raceTimeout = timeout;
    root->SetActive(true);
    EXPECT_EQ(card->titleText->text, c.title) << c.playerCleared << c.timedOut;
    engine_->scenes().Destroy(root);
    engine_->scenes().Destroy(&player->node());
    Frames(1);
  }
}
