#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "game/race/AIBooster.h"
#include "game/race/RaceFixture.h"

class AIBoosterTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    player_ = MakeBall("PlayerBall", "PlayerBall", {4.5f, 100, 0});
    end_ = scene_->CreateRoot("EndLine");
    end_->SetLocalPosition({0, 300, 0});
    booster_ = scene_->CreateRoot("Booster")->AddComponent<AIBooster>();
    booster_->playerBall = player_;
    booster_->endline = end_;
    Frames(1);
    player_->checkPointY = 95;
  }
  Ball* Opponent(float y, int capsules) {
    Ball* b = MakeBall("AI", "AIBall", {4.5f, y, 0});
    Frames(1);
    for (int i = 0; i < capsules; ++i) b->feverHandler->GetFeverCapsule();
    b->checkPointY = -1;
    booster_->aiBalls.emplace_back(b);
    return b;
  }
  Ball* player_ = nullptr;
  engine::Node* end_ = nullptr;
  AIBooster* booster_ = nullptr;
};

TEST_F(AIBoosterTest, OnlyBallsMoreThanTwelveBelowAreMovedAndEveryBallBehindGetsTheCheckpoint) {
  struct Case {
    float y;
    int capsules;
    bool moved;
    int capsulesAfter;
    float checkPointY;  // -1: left alone
  };
  const std::vector<Case> cases = {
      {88.f, 2, false, 2, 83},                              // exactly 12 below: not moved, keeps its capsules
      {87.99f, 2, true, 0, 83},                             // 12.01 below: moved, loses three (floored at 0)
      {40.f, 3, true, 0, 83},    {100.f, 1, false, 1, 83},  // at the player's height counts as behind
      {100.5f, 1, false, 1, -1},                            // above: left alone
  };
  std::vector<Ball*> balls;
  for (const Case& c : cases) balls.push_back(Opponent(c.y, c.capsules));
  booster_->BoostAIBalls();
  EXPECT_TRUE(log_.Contains("Booster!"));
  for (size_t i = 0; i < cases.size(); ++i) {
    const float y = balls[i]->node().position().y;
    if (cases[i].moved) {
      EXPECT_GE(y, 100 - 22.f) << i;
      EXPECT_LE(y, 100 - 12.f) << i;
    } else {
      EXPECT_FLOAT_EQ(y, cases[i].y) << i;
    }
    EXPECT_EQ(balls[i]->feverHandler->feverCount(), cases[i].capsulesAfter) << i;
    EXPECT_FLOAT_EQ(balls[i]->checkPointY, cases[i].checkPointY) << i;
  }
}

TEST_F(AIBoosterTest, AnUnrankedPlayerGetsNoPullOnTheLastStretchARankedOneAlways) {
  struct Case {
    bool unranked;
    float playerY;
    bool pulled;
  };
  for (const Case& c :
       {Case{true, 219, true}, Case{true, 221, false}, Case{false, 221, true}, Case{false, 299, true}}) {
    Ball* b = Opponent(0, 0);
    booster_->isUnranked = c.unranked;
    player_->node().SetPosition({4.5f, c.playerY, 0});
    player_->OnBallPassCheckpoint.Invoke();
    EXPECT_EQ(b->node().position().y > 0, c.pulled) << "unranked " << c.unranked << " at " << c.playerY;
    booster_->aiBalls.clear();
  }
}
