/*
 * Checks how a race course is laid out from a list of levels and how its parts behave afterwards.
 * MakeGenerator supplies chunk lists for levels 0 to 3 and the scene nodes to be placed;
 * GenerateMap then stacks one chunk per requested level and moves checkpoints, end line and
 * effects to match. The other tests need no generated course and build just the obstacles, movers
 * or colours they examine.
 */
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "game/race/BackgroundColors.h"
#include "game/race/MapChunk.h"
#include "game/race/MapGenerateData.h"
#include "game/race/MapGenerator.h"
#include "game/race/Obstacle.h"
#include "game/race/ObstacleChunkList.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/RaceFixture.h"

TEST(MapGenerateData, LevelTextParsing) {
  struct Case {
    // Numbers above 3 come out as 3 and pieces that are no number are dropped, so "1 7 x 2" gives
    // 1, 3, 2. A text without a single number gives the default 0, 1, 2, 1, 0.
    const char* text;
    std::vector<int> levels;
  } cases[] = {
      {"1 7 x 2", {1, 3, 2}},
      {"", {0, 1, 2, 1, 0}},
      {"abc def", {0, 1, 2, 1, 0}},
      {"2  3", {2, 3}},  // the empty piece between two spaces is skipped
      {"0 1 2 3 3 2", {0, 1, 2, 3, 3, 2}},
  };
  for (auto& c : cases) {
    MapGenerateData d;
    // No case expects a 9, so a parse that kept or appended to the old list would show.
    d.generateLevel = {9};
    d.SetGenerateLevel(c.text);
    EXPECT_EQ(d.generateLevel, c.levels) << c.text;
  }
}

class CourseTest : public RaceTest {
 protected:
  // The generator needs at least as many checkpoints as the levels later passed to GenerateMap.
  MapGenerator* MakeGenerator(int checkpoints) {
    auto* root = scene_->CreateRoot("Course");
    auto* gen = root->AddComponent<MapGenerator>();
    for (int lv = 0; lv < 4; ++lv)
      gen->chunkLists.push_back(
          engine::AssetDatabase::Instance().Load<ObstacleChunkList>("race/chunks/level" + std::to_string(lv)));
    for (int i = 0; i < checkpoints; ++i) {
      auto* cp = scene_->CreateRoot("CP" + std::to_string(i));
      cp->CreateChild("Label")->AddComponent<engine::WorldText>();
      gen->checkPoints.emplace_back(cp);
    }
    auto* end = scene_->CreateRoot("EndLine");
    gen->endLine.Reset(end);
    auto* fx = scene_->CreateRoot("Fx");
    // An x other than 0 shows that placing the effect changes only its height.
    fx->SetLocalPosition({2, 0, 0});
    gen->endlineFX.emplace_back(fx);
    return gen;
  }
};

TEST_F(CourseTest, DefaultLayoutOfFiveChunks) {
  auto* gen = MakeGenerator(5);
  gen->GenerateMap({0, 1, 2, 1, 0});
  std::vector<float> chunkY;
  for (auto& c : gen->node().children()) chunkY.push_back(c->position().y);
  EXPECT_EQ(chunkY, (std::vector<float>{0, 60, 120, 180, 240}));
  for (int i = 0; i < 5; ++i) {
    // Each checkpoint lies 10 below the origin of its chunk: the third chunk is at 120, its
    // checkpoint at 110.
    EXPECT_FLOAT_EQ(gen->checkPoints[i]->position().y, -10.f + 60.f * i);
    EXPECT_EQ(gen->checkPoints[i]->GetComponentInChildren<engine::WorldText>()->text, std::to_string(i + 1) + "/5");
  }
  // The end line is 50 above the last chunk's origin, 240 + 50 = 290, and the effect 7 below the
  // line at 283.
  EXPECT_FLOAT_EQ(gen->endLine->position().y, 290.f);
  EXPECT_EQ(gen->endlineFX[0]->position(), engine::Vec3(2, 283, 0));
}

TEST_F(CourseTest, SingleChunkAndTooFewCheckpoints) {
  auto* gen = MakeGenerator(1);
  gen->GenerateMap({3});
  EXPECT_FLOAT_EQ(gen->checkPoints[0]->position().y, -10.f);
  EXPECT_EQ(gen->checkPoints[0]->GetComponentInChildren<engine::WorldText>()->text, "1/1");
  EXPECT_FLOAT_EQ(gen->endLine->position().y, 50.f);
  // Two levels need two checkpoints and there is one, so the call throws.
  EXPECT_THROW(gen->GenerateMap({0, 0}), std::out_of_range);
}

TEST_F(CourseTest, OffScreenObstaclesBreakOnlyFromProOnAndBelowThePlayersCheckpoint) {
  Ball* player = MakeBall("PlayerBall", "PlayerBall");
  player->checkPointY = 100;
  struct Case {
    int tier;
    float y;
    bool broken;
  } cases[] = {
      {4, 50, false},   // GOLD: never off screen
      {5, 50, true},    // PRO: below the player's checkpoint
      {5, 150, false},  // PRO: above it
      {4, 0, true},     // on screen always breaks
  };
  for (auto& c : cases) {
    auto* chunk = scene_->CreateRoot("Chunk");
    chunk->AddComponent<MapChunk>();
    auto* o = chunk->CreateChild("O");
    o->SetLocalPosition({0, c.y, 0});
    o->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::White();
    auto* obstacle = o->AddComponent<Obstacle>();
    chunk->GetComponent<MapChunk>()->SetPlayerBall(player);
    chunk->GetComponent<MapChunk>()->SetTier(c.tier);
    // No ball is passed in; the tier and the player's checkpoint of 100 reach the obstacle through
    // its chunk.
    obstacle->DestroyedBy(nullptr);
    EXPECT_EQ(obstacle->isBroken(), c.broken) << "tier " << c.tier << " y " << c.y;
    if (c.broken) {
      // A broken obstacle stays in the scene and is hidden by an alpha of 0.
      EXPECT_EQ(o->GetComponent<engine::SpriteRenderer>()->color.a, 0.f);
    }
  }
}

TEST_F(CourseTest, UpDownSwayWithoutSpeedHoldsAFixedOffset) {
  auto* n = scene_->CreateRoot("Mover");
  n->SetLocalPosition({1, 10, 0});
  auto* m = n->AddComponent<ObstacleMovement>();
  m->upDownMoveDistance = 2;
  // The sine of pi/2 is 1, so the full distance of 2 is added to the height: 10 + 2 = 12,
  // unchanged over the ten frames.
  m->angleForUpDownMove = engine::kPi / 2;
  auto* side = scene_->CreateRoot("Side");
  side->SetLocalPosition({3, 5, 0});
  auto* s = side->AddComponent<ObstacleMovement>();
  s->sideMoveDistance = 2;
  s->angleForSideMove = 1;
  Frames(10);
  EXPECT_FLOAT_EQ(n->position().y, 12.f);
  EXPECT_EQ(n->layer(), 9);
  // Sideways sway differs: without speed its angle and distance have no effect, and the node stays
  // at its start.
  EXPECT_EQ(side->position(), engine::Vec3(3, 5, 0));
}

TEST_F(CourseTest, BackgroundColoursWalkFromTheStartIndex) {
  BackgroundColors bg;
  bg.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  bg.currentColorIdx = 2;
  EXPECT_EQ(bg.GetOceanColor(), engine::Color(0, 0, 1, 1));
  // The sky takes the colour after the ocean's, wrapping round: index 2 + 1 of three colours is 0,
  // red.
  EXPECT_EQ(bg.GetSkyColor(), engine::Color(1, 0, 0, 1));
  bg.IncreaseIdx();
  // Advancing from 2 wraps to 0, and the camera background takes the colour at the new index.
  EXPECT_EQ(camera_->backgroundColor, engine::Color(1, 0, 0, 1));
}
