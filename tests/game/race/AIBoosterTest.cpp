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
    // Set after the first frame, so nothing the ball does while starting can replace it. The 83
    // expected in the table is this 95 less 12.
    player_->checkPointY = 95;
  }
  Ball* Opponent(float y, int capsules) {
    Ball* b = MakeBall("AI", "AIBall", {4.5f, y, 0});
    Frames(1);
    for (int i = 0; i < capsules; ++i) b->feverHandler->GetFeverCapsule();
    // No height used here is negative, so -1 still being there proves the boost did not write a
    // checkpoint.
    b->checkPointY = -1;
    booster_->aiBalls.emplace_back(b);
    return b;
  }
  Ball* player_ = nullptr;
  engine::Node* end_ = nullptr;
  AIBooster* booster_ = nullptr;
};

TEST_F(AIBoosterTest, OnlyBallsMoreThanTwelveBelowAreLiftedAndEveryBallBehindGetsTheCheckpoint) {
  struct Case {
    float y;
    int capsules;
    bool moved;
    int capsulesAfter;
    float checkPointY;  // -1: left alone
  };
  const std::vector<Case> cases = {
      {88.f, 2, false, 2, 83},                              // exactly 12 below: not moved, keeps its capsules
      {87.99f, 2, true, 0, 83},                             // 12.01 below: lifted, loses three (floored at 0)
      {40.f, 3, true, 0, 83},    {100.f, 1, false, 1, 83},  // at the player's height counts as behind
      {100.5f, 1, false, 1, -1},                            // above: left alone
  };
  booster_->landBehindMin = booster_->landBehindMax = 12;  // every lifted ball lands 12 below
  std::vector<Ball*> balls;
  for (const Case& c : cases) balls.push_back(Opponent(c.y, c.capsules));
  booster_->BoostAIBalls();
  EXPECT_TRUE(log_.Contains("Booster!"));
  for (size_t i = 0; i < cases.size(); ++i) {
    const float y = balls[i]->node().position().y;
    if (cases[i].moved) {
      EXPECT_FLOAT_EQ(y, 88) << i;
    } else {
      EXPECT_FLOAT_EQ(y, cases[i].y) << i;
    }
    EXPECT_EQ(balls[i]->feverHandler->feverCount(), cases[i].capsulesAfter) << i;
    EXPECT_FLOAT_EQ(balls[i]->checkPointY, cases[i].checkPointY) << i;
  }
  // A landing below a ball would pull it back: it stays, and keeps its capsules.
  booster_->landBehindMin = booster_->landBehindMax = 22;
  Ball* near = Opponent(79, 1);
  booster_->BoostAIBalls();
  EXPECT_FLOAT_EQ(near->node().position().y, 79);
  EXPECT_EQ(near->feverHandler->feverCount(), 1);
}

TEST_F(AIBoosterTest, AnUnrankedPlayerGetsNoPullOnTheLastStretchARankedOneAlways) {
  struct Case {
    bool unranked;
    float playerY;
    bool pulled;
  };
  for (const Case& c :
       {Case{true, 219, true}, Case{true, 221, false}, Case{false, 221, true}, Case{false, 299, true}}) {
    Opponent(400, 0);  // the player does not lead the field
    Ball* b = Opponent(0, 0);
    booster_->isUnranked = c.unranked;
    player_->node().SetPosition({4.5f, c.playerY, 0});
    player_->OnBallPassCheckpoint.Invoke();
    EXPECT_EQ(b->node().position().y > 0, c.pulled) << "unranked " << c.unranked << " at " << c.playerY;
    booster_->aiBalls.clear();
  }
}

TEST_F(AIBoosterTest, APlayerLeadingTheFieldKeepsTheGapToTheBestOpponent) {
  Ball* best = Opponent(60, 0);
  Ball* far = Opponent(10, 2);
  Ball* farther = Opponent(-30, 0);
  booster_->BoostAIBalls();
  // Nobody is pulled above the best opponent, 40 below the player; the best one is left where it is.
  EXPECT_FLOAT_EQ(best->node().position().y, 60);
  EXPECT_FLOAT_EQ(far->node().position().y, 60);
  EXPECT_EQ(far->feverHandler->feverCount(), 0);
  EXPECT_FLOAT_EQ(farther->node().position().y, 60);
  // Nor do they respawn above it.
  for (Ball* b : {best, far, farther}) EXPECT_FLOAT_EQ(b->checkPointY, 60);
  // Once an opponent is ahead again, the others are pulled to just below the player.
  best->node().SetPosition({4.5f, 101, 0});
  far->node().SetPosition({4.5f, 10, 0});
  booster_->BoostAIBalls();
  EXPECT_GE(far->node().position().y, 100 - booster_->landBehindMax);
  EXPECT_LE(far->node().position().y, 100 - booster_->landBehindMin);
}

TEST_F(AIBoosterTest, AnOpponentStuckInAChunkMovesToTheNextCheckpointButNeverToJustBelowThePlayer) {
  for (float y : {50.f, 70.f, 95.f}) {
    auto* cp = scene_->CreateRoot("CheckPoint");
    cp->SetLocalPosition({0, y, 0});
    booster_->checkPoints.emplace_back(cp);
  }
  Ball* far = Opponent(40, 0);       // behind: the next checkpoint, 50, is well below the player
  Ball* near = Opponent(75, 0);      // behind: the next one, 95, would be just below the player
  Ball* ahead = Opponent(150, 0);    // ahead of the player: on to the end line
  Ball* crawling = Opponent(40, 0);  // passes a checkpoint of its chunk, not of the course: still stuck
  Ball* moving = Opponent(40, 0);    // reaches the course's next checkpoint after a second
  booster_->rescueAfter = 2;
  // Counted from each one's start, so a long countdown rescues nobody.
  Frames(5 * 60);
  EXPECT_FLOAT_EQ(far->node().position().y, 40);
  for (Ball* b : {far, near, ahead, crawling, moving}) b->StartRace();
  for (int f = 0; f < 150; ++f) {
    if (f == 60) {
      crawling->node().SetPosition({4.5f, 45, 0});
      crawling->checkPointY = 45;
      moving->node().SetPosition({4.5f, 51, 0});
      moving->checkPointY = 51;
    }
    Frames(1);
  }
  // Where they were put, and have crept since.
  EXPECT_NEAR(far->node().position().y, 50, 0.2f);
  EXPECT_FLOAT_EQ(far->checkPointY, 50);
  EXPECT_NEAR(crawling->node().position().y, 50, 0.2f);
  EXPECT_NEAR(near->node().position().y, 75, 1) << "left where it is";
  EXPECT_NEAR(ahead->node().position().y, 300, 0.2f);
  EXPECT_NEAR(moving->node().position().y, 51, 1);
  // Held back behind the player, it moves on as soon as the player is far enough ahead.
  player_->node().SetPosition({4.5f, 110, 0});
  Frames(2);
  EXPECT_NEAR(near->node().position().y, 95, 0.2f);
}

TEST_F(AIBoosterTest, AFieldStuckBehindALeaderIsStillMovedOn) {
  auto* cp = scene_->CreateRoot("CheckPoint");
  cp->SetLocalPosition({0, 50, 0});
  booster_->checkPoints.emplace_back(cp);
  Ball* best = Opponent(45, 0);  // the best opponent: a pull would not take it higher
  Ball* other = Opponent(40, 0);
  booster_->rescueAfter = 2;
  Frames(1);
  for (Ball* b : {best, other}) b->StartRace();
  Frames(150);
  EXPECT_NEAR(best->node().position().y, 50, 0.2f);
  EXPECT_NEAR(other->node().position().y, 50, 0.2f);
}
