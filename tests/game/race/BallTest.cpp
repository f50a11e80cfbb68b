/*
 * Drives balls through the race states and checks speed, swing, collisions, capsules, booster,
 * fever and respawn. Start or StartRace puts a ball into the race, Frames advances time in steps
 * of 1/60 second, and contacts are handed straight to OnTriggerEnter2D, so they happen exactly
 * where the test wants them. Many checks sit one frame either side of a limit, so the number of
 * frames run before them matters as much as the calls themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/BallSpeedData.h"
#include "game/race/FeverCapsule.h"
#include "game/race/Obstacle.h"
#include "game/race/RaceFixture.h"

using engine::Input;

namespace {
constexpr float kCap = 6.0f;  // ySpeedList[WOOD] of data/assets/race/ball_speed.json
}

class BallTest : public RaceTest {
 protected:
  /// An obstacle right where the ball is (visible to the camera unless moved away).
  engine::Node* MakeObstacle(engine::Vec3 at) {
    auto* n = scene_->CreateRoot("Obstacle");
    n->tag = "Obstacle";
    n->SetLocalPosition(at);
    auto* sr = n->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::Sprite::White();
    collider_ = n->AddComponent<engine::BoxCollider2D>();
    n->AddComponent<Obstacle>();
    return n;
  }
  // Calls the handler directly, so no overlap or physics step is needed. The obstacle must carry a
  // collider, since the result of GetComponent is dereferenced.
  void Hit(Ball* b, engine::Node* obstacle) { b->OnTriggerEnter2D(*obstacle->GetComponent<engine::Collider2D>()); }
  engine::Collider2D* collider_ = nullptr;
};

TEST_F(BallTest, HeldInputClimbsToTheCapAndReleaseBrakesToZeroNeverBelow) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  ASSERT_EQ(StateOf(b), "Normal");
  Input::SetTouch(true, {360, 640});
  float maxV = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    maxV = std::max(maxV, b->rb->velocity().y);
  }
  // Hovers at the cap: a force up below it, down above it.
  EXPECT_NEAR(b->rb->velocity().y, kCap, 40.f / 60.f + 1e-3f);
  // The peak over the whole climb is checked too, because a speed near the cap at the end would
  // hide an earlier overshoot.
  EXPECT_LT(maxV, kCap + 1.f);
  Input::SetTouch(false, {360, 640});
  float minV = 100;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    minV = std::min(minV, b->rb->velocity().y);
  }
  // The lowest speed of the whole braking second counts, so a brake step that overshot into
  // falling would show even if later frames corrected it.
  EXPECT_GE(minV, 0.f);
  EXPECT_EQ(b->rb->velocity().y, 0.f);
}

TEST_F(BallTest, SwingGoesFromRightToLeftInPiOverXspeedSeconds) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  // The angle gains pi/60 a frame. The first frame must still show the start angle's 4.5, and the
  // 60 after it cover the full pi to -4.5.
  b->Xspeed = engine::kPi;  // half a swing per second
  b->SetAngle(0);
  Frames(1);
  EXPECT_NEAR(b->node().position().x, 4.5f, 1e-4f);
  Frames(60);
  EXPECT_NEAR(b->node().position().x, -4.5f, 1e-3f);
}

TEST_F(BallTest, CapsulesProtectOnceThenTheShieldThenDeath) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  // The first argument grants the booster, the second the shield.
  b->item->SetItem(false, true);
  b->feverHandler->SetFeverCount(1);
  // Five units below the ball keeps the obstacle clear of it, so the only contact is the one made
  // by Hit.
  auto* o1 = MakeObstacle(b->node().position() - engine::Vec3{0, 5, 0});
  Frames(1);
  Hit(b, o1);
  EXPECT_FALSE(b->isDead);
  // The capsule is spent before the shield is touched, and this kind of protection breaks the
  // obstacle.
  EXPECT_EQ(b->feverHandler->feverCount(), 0);
  EXPECT_TRUE(o1->GetComponent<Obstacle>()->isBroken());
  EXPECT_TRUE(b->item->hasShield());

  auto* o2 = MakeObstacle(b->node().position() - engine::Vec3{0, 5, 0});
  Frames(1);
  Hit(b, o2);
  EXPECT_FALSE(b->isDead);
  EXPECT_FALSE(b->item->hasShield());
  EXPECT_FALSE(o2->GetComponent<Obstacle>()->isBroken());  // the shield passes through, the obstacle stays

  // The same obstacle can hit again because the shield left it whole. With no capsule and no
  // shield left, nothing absorbs the contact.
  Hit(b, o2);
  EXPECT_TRUE(b->isDead);
  EXPECT_TRUE(b->rb->isKinematic());
  // isDead and the kinematic body are set during the contact itself; the state is read after a
  // further frame.
  Frames(1);
  EXPECT_EQ(StateOf(b), "Dead");
}

TEST_F(BallTest, FeverGraceBreaksForOneTenthOfASecondAfterFever) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  for (int i = 0; i < 4; ++i) b->feverHandler->GetFeverCapsule();
  Frames(1);
  ASSERT_EQ(StateOf(b), "Fever");
  EXPECT_FLOAT_EQ(b->computedYSpeedMax(), kCap * 1.5f);
  // Fever lasts 3 s, or 180 frames. With the frame above, 182 have run since the fourth capsule:
  // fever is over, but the grace of 0.1 s, 6 frames, is still running.
  Frames(3 * 60 + 1);
  ASSERT_EQ(StateOf(b), "Normal");
  EXPECT_EQ(b->feverHandler->feverCount(), 0);
  EXPECT_TRUE(b->feverEndRecently);
  // The count is 0 and no shield was given, so only the grace can save the ball here.
  Hit(b, MakeObstacle(b->node().position() - engine::Vec3{0, 5, 0}));
  EXPECT_FALSE(b->isDead);
  Frames(7);  // past 0.1 s
  EXPECT_FALSE(b->feverEndRecently);
  Hit(b, MakeObstacle(b->node().position() - engine::Vec3{0, 5, 0}));
  EXPECT_TRUE(b->isDead);
}

TEST_F(BallTest, DeadBallIgnoresEveryTriggerAndRespawnsAtItsCheckpoint) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall", {0, 5, 0});
  Start(b);
  b->checkPointY = 2;
  Hit(b, MakeObstacle(b->node().position() - engine::Vec3{0, 5, 0}));
  ASSERT_TRUE(b->isDead);
  Frames(1);

  auto* cp = scene_->CreateRoot("CP");
  cp->tag = "CheckPoint";
  cp->SetLocalPosition({0, 50, 0});
  auto* cpCollider = cp->AddComponent<engine::BoxCollider2D>();
  // A live ball would take its own height at the contact as its checkpoint; the dead one keeps 2.
  b->OnTriggerEnter2D(*cpCollider);
  EXPECT_FLOAT_EQ(b->checkPointY, 2.f);

  const float diedAt = b->node().position().y;
  Frames(28);  // 0.5 s after death counting the frame above
  EXPECT_FLOAT_EQ(b->node().position().y, diedAt);
  // The 31st frame since death is past 0.5 s, so the ball is back at its checkpoint height, yet it
  // stays dead for about another half second.
  Frames(2);
  EXPECT_FLOAT_EQ(b->node().position().y, 2.f);
  EXPECT_EQ(StateOf(b), "Dead");
  // 62 frames since death, just over 1 s: only now does the ball race again with a body that
  // physics moves.
  Frames(31);
  EXPECT_EQ(StateOf(b), "Normal");
  EXPECT_FALSE(b->isDead);
  EXPECT_FALSE(b->rb->isKinematic());
}

TEST_F(BallTest, CapsuleCountsOncePerBallAndVanishesOnlyForThePlayer) {
  Ball* player = MakeBall("PlayerBall", "PlayerBall");
  Ball* ai = MakeBall("AI", "AIBall");
  Start(player);
  ai->StartRace();
  Frames(1);
  auto* capNode = engine::Instantiate(engine::Loader::GetPrefab("race/capsule"), {0, 0, 0});
  Frames(1);
  auto* collider = capNode->GetComponent<engine::Collider2D>();
  // The second contact by the same ball adds nothing, while the player below can still take this
  // very capsule.
  ai->OnTriggerEnter2D(*collider);
  ai->OnTriggerEnter2D(*collider);
  EXPECT_EQ(ai->feverHandler->feverCount(), 1);
  auto* picture = capNode->Find("Picture")->GetComponent<engine::SpriteRenderer>();
  EXPECT_TRUE(picture->enabled());
  player->OnTriggerEnter2D(*collider);
  EXPECT_EQ(player->feverHandler->feverCount(), 1);
  EXPECT_FALSE(picture->enabled());
  EXPECT_EQ(player->spriteOfLastSeafood, picture->sprite);
}

TEST_F(BallTest, PlayerCapsuleInFeverAddsCappedTimeAndReportsTheFullStep) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  for (int i = 0; i < 4; ++i) b->feverHandler->GetFeverCapsule();
  Frames(31);  // half a second of fever gone
  ASSERT_EQ(StateOf(b), "Fever");
  b->feverHandler->GetFeverCapsule();
  // About 2.5 s were left, and the capsule fills the timer to 3 s and no further. The count
  // likewise stays at 4 instead of reaching 5.
  EXPECT_FLOAT_EQ(b->feverHandler->feverTimer, 3.f);
  EXPECT_EQ(b->feverHandler->feverCount(), 4);
  b->feverHandler->LoseFever(3);
  EXPECT_EQ(b->feverHandler->feverCount(), 1);
  // Taking 3 from the remaining 1 stops at 0.
  b->feverHandler->LoseFever(3);
  EXPECT_EQ(b->feverHandler->feverCount(), 0);
}

TEST_F(BallTest, BoosterLastsOneAndAHalfSecondsAndAFourthCapsuleTurnsItIntoFever) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  engine_->Step(engine::kManualFrame);
  // The item is given before StartRace, because the booster begins with the race.
  b->item->SetItem(true, false);
  b->StartRace();
  engine_->Step(engine::kManualFrame);
  ASSERT_EQ(StateOf(b), "Booster");
  EXPECT_TRUE(b->inFeverState());
  Frames(88);  // with the frame above, 89 frames of 1/60 s
  EXPECT_EQ(StateOf(b), "Booster");
  // The 90th frame completes 1.5 s and ends the booster.
  Frames(1);
  EXPECT_EQ(StateOf(b), "Normal");

  Ball* c = MakeBall("Other", "AIBall");
  engine_->Step(engine::kManualFrame);
  c->item->SetItem(true, false);
  c->StartRace();
  engine_->Step(engine::kManualFrame);
  for (int i = 0; i < 4; ++i) c->feverHandler->GetFeverCapsule();
  // No frame runs after the fourth capsule, so the change from booster to fever happens within the
  // capsule call.
  EXPECT_EQ(StateOf(c), "Fever");
}

TEST_F(BallTest, BoosterAndFeverClimbAtTheRaisedCapWhateverTheFingerDoesAndBrakeAfterwards) {
  for (bool held : {true, false}) {
    Ball* boosted = MakeBall("Boosted", "AIBall", {0, 0, 0});
    Ball* plain = MakeBall("Plain", "AIBall", {0, 0, 0});
    engine_->Step(engine::kManualFrame);
    boosted->item->SetItem(true, false);
    Input::SetTouch(held, {360, 640});
    boosted->StartRace();
    plain->StartRace();
    Frames(89);  // the whole booster
    const float climbBoosted = boosted->node().position().y, climbPlain = plain->node().position().y;
    // With the finger held the plain ball climbs as well, so the boosted one must beat it by more
    // than 1. Released, it must rise above 5 by itself.
    EXPECT_GT(climbBoosted, held ? climbPlain + 1.f : 5.f) << "finger held " << held;
    EXPECT_GT(boosted->rb->velocity().y, kCap) << "at the raised cap, finger held " << held;
    Frames(1);
    ASSERT_EQ(StateOf(boosted), "Normal");
    Frames(60);
    if (!held)
      EXPECT_EQ(boosted->rb->velocity().y, 0.f) << "released: it brakes once the booster ends";
    else
      EXPECT_NEAR(boosted->rb->velocity().y, kCap, 1.f);
    // The touch is global input, so it is released before the next round, and both balls are
    // removed so that each round starts with a new pair.
    Input::SetTouch(false, {360, 640});
    engine_->scenes().Destroy(&boosted->node());
    engine_->scenes().Destroy(&plain->node());
    Frames(1);
  }
  // Fever entered while released climbs too.
  Ball* b = MakeBall("Fevered", "AIBall");
  Start(b);
  for (int i = 0; i < 4; ++i) b->feverHandler->GetFeverCapsule();
  ASSERT_EQ(StateOf(b), "Fever");
  Frames(60);
  EXPECT_GT(b->node().position().y, 5.f);
}

TEST_F(BallTest, EqualHeightsCompareAsPlusOneBothWays) {
  Ball* a = MakeBall("A", "AIBall", {0, 3, 0});
  Ball* c = MakeBall("C", "AIBall", {1, 3, 0});
  // The x values differ but only height counts. A result of -1 means higher, and a tie gives 1
  // from both sides.
  EXPECT_EQ(a->CompareTo(*c), 1);
  EXPECT_EQ(c->CompareTo(*a), 1);
  c->node().SetLocalPosition({c->node().localPosition().x, 4, c->node().localPosition().z});
  EXPECT_EQ(c->CompareTo(*a), -1);
}

TEST_F(BallTest, EveryContactWithALinePassesItAgainAndMovesTheCheckpoint) {
  Ball* b = MakeBall("PlayerBall", "PlayerBall");
  Start(b);
  int checkpoints = 0, endLines = 0;
  b->OnBallPassCheckpoint.AddListener(nullptr, [&] { ++checkpoints; });
  b->OnBallPassEndLine.AddListener(nullptr, [&] { ++endLines; });
  auto line = [&](const char* tag) {
    auto* n = scene_->CreateRoot(tag);
    n->tag = tag;
    return n->AddComponent<engine::BoxCollider2D>();
  };
  auto* cp = line("CheckPoint");
  auto* end = line("EndLine");
  b->OnTriggerEnter2D(*cp);
  b->node().SetPosition({b->node().position().x, 2, 0});
  b->OnTriggerEnter2D(*cp);  // back on the same line after a respawn: the rubber band hears it again
  EXPECT_EQ(checkpoints, 2);
  // The checkpoint is the ball's own height at the contact: the ball was moved to 2, the line was
  // not.
  EXPECT_FLOAT_EQ(b->checkPointY, 2);
  b->OnTriggerEnter2D(*end);
  b->OnTriggerEnter2D(*end);
  EXPECT_EQ(endLines, 2);
}
