/*
 * Checks how a character's look is put on a ball and how it then follows that ball. Most tests
 * build a ball in code, run one frame so that its components start, and only then apply a sprite
 * set. They compare the faded opponent with the opaque player, the drawing orders, the joints of
 * the limbs, and the reactions to states and presses. The last test checks the real prefab for the
 * same pieces. The drawing order counter is static and outlives each test, so it is compared with
 * its earlier value and not with a fixed number.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/CharacterRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// A ball built in code the way the race's prefab carries its look: the ball (tag, controller, machine) and a "Look"
/// child with the renderer, five parts, the mask, the animator, the bubbles with their burst, and the trail.
struct TestBall {
  Node* root = nullptr;
  FiniteStateMachine* fsm = nullptr;
  BallController* controller = nullptr;
  CharacterRenderer* renderer = nullptr;
  std::array<SpriteRenderer*, 5> parts{};
  SpriteMask* mask = nullptr;
  Animator* animator = nullptr;
  ParticleSystem* bubbles = nullptr;
  ParticleSystem* burst = nullptr;
  TrailRenderer* trail = nullptr;

  // Returns null for an unknown name, which Enter passes on unchecked, so tests should use only
  // the five names that MakeBall creates.
  State* StateNamed(const std::string& name) const {
    for (auto& s : fsm->stateList)
      if (s->stateName == name) return s.get();
    return nullptr;
  }
  // Puts the machine straight into the state, without playing through what would lead a ball
  // there.
  void Enter(const std::string& name) { fsm->TransitionDone(StateNamed(name)); }
};

// Holds the scene and the sprite sets shared by the tests. Only entries 0, 2 and 7 of the sets are
// filled. The others keep their defaults, so a test that needs another character has to fill it
// first.
class CharacterLook : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Reset before and after each test, so that platform state left by one does not reach the
    // next.
    Platform::Reset();
    scene_ = engine_->scenes().CreateScene("Race1");
    for (int id : {0, 2, 7}) Fill(looks_[id], id);
  }
  void TearDown() override {
    Platform::Reset();
    EngineTest::TearDown();
  }

  /// Character `id`'s parts from the game's art, in a colour of the test's own.
  static void Fill(CharacterSpriteSet& look, int id) {
    // For character 2 the body is "characters/2_body", and the other parts follow the same
    // pattern.
    const std::string p = "characters/" + std::to_string(id) + "_";
    look.body = Sprite::Get(p + "body");
    look.leftArm = Sprite::Get(p + "leftArm");
    look.rightArm = Sprite::Get(p + "rightArm");
    look.leftLeg = Sprite::Get(p + "leftLeg");
    look.rightLeg = Sprite::Get(p + "rightLeg");
    look.loading = Sprite::Get(p + "loading");
    // Only red depends on the character: 0.1 for 0, 0.3 for 2 and 0.8 for 7. A colour taken from
    // the wrong set therefore shows up in the comparisons.
    look.personalColor = {0.1f * static_cast<float>(id + 1), 0.5f, 1.f, 1.f};
  }

  // Builds the ball, its machine and its look, and wires them together. The burst and the trail
  // are not handed to the renderer, which has to find them among the look's children. For that
  // reason callers run a frame before they apply a sprite set.
  TestBall MakeBall(const std::string& tag) {
    TestBall b;
    b.root = scene_->CreateRoot(tag);
    b.root->tag = tag;
    b.controller = b.root->AddComponent<BallController>();
    Node* machine = b.root->CreateChild("Machine");
    b.fsm = machine->AddComponent<FiniteStateMachine>();
    for (const char* name : {"Normal", "Fever", "Booster", "Dead", "Clear"}) {
      auto* s = machine->CreateChild(name)->AddComponent<State>();
      s->stateName = name;
      b.fsm->stateList.push_back(s);
    }
    Node* look = b.root->CreateChild("Look");
    b.renderer = look->AddComponent<CharacterRenderer>();
    b.animator = look->AddComponent<Animator>();
    const char* names[5] = {"Body", "LeftArm", "RightArm", "LeftLeg", "RightLeg"};
    for (size_t i = 0; i < 5; ++i) {
      b.parts[i] = look->CreateChild(names[i])->AddComponent<SpriteRenderer>();
      // The body is drawn over the limbs. These starting orders also serve as the values that the
      // player must keep and an opponent must replace.
      b.parts[i]->sortingOrder = i == 0 ? 11 : 10;
      b.renderer->spriteRenderers[i] = b.parts[i];
    }
    b.mask = look->CreateChild("Mask")->AddComponent<SpriteMask>();
    b.mask->backSortingOrder = 9;
    b.mask->frontSortingOrder = 11;
    Node* bubbles = look->CreateChild("Bubbles");
    b.bubbles = bubbles->AddComponent<ParticleSystem>();
    b.bubbles->startColor = {1, 1, 1, 0.8f};
    // Kept from playing by itself, so that isPlaying tells what the renderer did.
    b.bubbles->playOnAwake = false;
    b.burst = bubbles->CreateChild("Burst")->AddComponent<ParticleSystem>();
    b.burst->startColor = {1, 1, 1, 0.6f};
    b.burst->playOnAwake = false;
    b.burst->looping = false;
    // Without emission of its own and with a lifetime of 100 s, the burst's particle count changes
    // only through the bursts that a test triggers.
    b.burst->emissionRate = 0;
    b.burst->startLifetime = 100;
    b.trail = look->CreateChild("Trail")->AddComponent<TrailRenderer>();
    b.renderer->connectedFSM = b.fsm;
    b.renderer->spriteMask = b.mask;
    b.renderer->animator = b.animator;
    b.renderer->normalBubble = b.bubbles;
    return b;
  }

  Scene* scene_ = nullptr;
  std::array<CharacterSpriteSet, 8> looks_;
};

TEST_F(CharacterLook, AnOpponentIsFadedAndItsMaskTakesTheBody) {
  TestBall ai = MakeBall("AIBall");
  // The frame lets the renderer start and find its parts before it is dressed.
  engine_->Step(kManualFrame);
  ai.renderer->ApplySpriteSet(&looks_[2]);

  const std::array<const Sprite*, 5> expected = {looks_[2].body, looks_[2].leftArm, looks_[2].rightArm,
                                                 looks_[2].leftLeg, looks_[2].rightLeg};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ai.parts[i]->sprite, expected[i]) << i;
    EXPECT_EQ(ai.parts[i]->color, (Color{1, 1, 1, 0.3f})) << i;
  }
  const Color own = looks_[2].personalColor;
  EXPECT_EQ(ai.bubbles->startColor, (Color{own.r, own.g, own.b, own.a * 0.1f})) << "its colour, one tenth as opaque";
  // The burst starts at an opacity of 0.6 and is faded by the same tenth as the bubbles, giving
  // 0.06.
  EXPECT_FLOAT_EQ(ai.burst->startColor.a, 0.06f);
  EXPECT_EQ(ai.trail->startColor, (Color{1, 1, 1, 0.02f}));
  EXPECT_EQ(ai.trail->endColor, (Color{1, 1, 1, 0.001f}));
  // The opponent's mask takes the shape of its body, while the player's mask stays without a
  // sprite.
  EXPECT_EQ(ai.mask->sprite, looks_[2].body);
  EXPECT_TRUE(ai.bubbles->isPlaying());
}

TEST_F(CharacterLook, ThePlayerIsDressedOpaqueAndKeepsTheOrdersOfItsScene) {
  TestBall player = MakeBall("PlayerBall");
  engine_->Step(kManualFrame);
  // Read before dressing, because earlier tests may already have advanced the shared counter.
  const int before = CharacterRenderer::drawOrder;
  player.renderer->ApplySpriteSet(&looks_[7]);

  EXPECT_EQ(player.parts[0]->sprite, looks_[7].body);
  EXPECT_EQ(player.parts[4]->sprite, looks_[7].rightLeg);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(player.parts[i]->color, (Color{1, 1, 1, 1})) << i;
    EXPECT_EQ(player.parts[i]->sortingOrder, i == 0 ? 11 : 10) << i;
  }
  EXPECT_EQ(player.bubbles->startColor, looks_[7].personalColor);
  EXPECT_FLOAT_EQ(player.burst->startColor.a, 0.6f);
  EXPECT_EQ(player.trail->startColor, (Color{1, 1, 1, 1}));
  EXPECT_EQ(player.mask->sprite, nullptr);
  EXPECT_EQ(player.mask->backSortingOrder, 9);
  EXPECT_EQ(player.mask->frontSortingOrder, 11);
  EXPECT_EQ(CharacterRenderer::drawOrder, before) << "only opponents take a band";
  EXPECT_TRUE(player.bubbles->isPlaying());
}

TEST_F(CharacterLook, EachOpponentTakesTheNextBandOfOrdersAndALaterRaceContinuesTheCount) {
  // The count is program-wide: earlier tests may have dressed opponents already.
  const int d = CharacterRenderer::drawOrder;
  struct Band {
    int body, limbs, maskBack, maskFront;
  };
  // Reads one limb to stand for all four. The loop over the second opponent's parts below confirms
  // that the others agree.
  auto bandOf = [](const TestBall& b) {
    return Band{b.parts[0]->sortingOrder, b.parts[3]->sortingOrder, b.mask->backSortingOrder,
                b.mask->frontSortingOrder};
  };
  // Each opponent owns three orders. For k = 4 the mask begins at 12, the limbs are at 13, and the
  // body and the mask's front are at 14, so the next opponent begins at 15. Separate bands keep
  // one opponent's mask and parts from mixing with another's.
  auto expectBand = [](const Band& got, int k, const char* who) {
    EXPECT_EQ(got.body, 3 * k + 2) << who;
    EXPECT_EQ(got.limbs, 3 * k + 1) << who;
    EXPECT_EQ(got.maskBack, 3 * k) << who;
    EXPECT_EQ(got.maskFront, 3 * k + 2) << who;
  };

  TestBall first = MakeBall("AIBall"), second = MakeBall("AIBall");
  engine_->Step(kManualFrame);
  first.renderer->ApplySpriteSet(&looks_[0]);
  second.renderer->ApplySpriteSet(&looks_[0]);
  expectBand(bandOf(first), d, "first opponent");
  expectBand(bandOf(second), d + 1, "second opponent");
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(second.parts[i]->sortingOrder, 3 * (d + 1) + 1) << "every limb, " << i;

  auto unload = engine_->scenes().UnloadSceneAsync("Race1");
  // Unloading finishes over several frames. The limit of 10 turns a stuck unload into a failed
  // check instead of an endless loop.
  for (int i = 0; i < 10 && !unload->isDone; ++i) engine_->Step(kManualFrame);
  ASSERT_TRUE(unload->isDone);
  // MakeBall creates its nodes in scene_, which must point to the new scene now that the old one
  // is gone.
  scene_ = engine_->scenes().CreateScene("Race2");
  TestBall next = MakeBall("AIBall");
  engine_->Step(kManualFrame);
  next.renderer->ApplySpriteSet(&looks_[2]);
  // The count goes on from d + 2 and does not start again with the new scene.
  expectBand(bandOf(next), d + 2, "first opponent of the next race");
  EXPECT_EQ(CharacterRenderer::drawOrder, d + 3);
}

TEST_F(CharacterLook, PartsSitAtTheJointsTheyWereDrawnFor) {
  TestBall b = MakeBall("PlayerBall");
  engine_->Step(kManualFrame);
  // Joints of the art, in hundredths of a world unit from the top left of a 0.9 unit ball (centre 45, 45).
  struct Joints {
    int id;
    float shoulderX, shoulderY, hipX, hipY;
  };
  for (const Joints& j : {Joints{0, 25, 50, 43, 66}, Joints{2, 26, 50, 35, 63}, Joints{7, 26, 46, 39, 69}}) {
    b.renderer->ApplySpriteSet(&looks_[j.id]);
    SCOPED_TRACE("character " + std::to_string(j.id));
    // Turns picture coordinates, which grow downwards, into offsets from the centre, which grow
    // upwards. For character 0 the shoulder gives sx = (45 - 25) / 100 = 0.2 and sy = (45 - 50) /
    // 100 = -0.05, so the left arm belongs at (-0.2, -0.05) and the right arm at (0.2, -0.05).
    const float sx = (45 - j.shoulderX) / 100, sy = (45 - j.shoulderY) / 100;
    const float hx = (45 - j.hipX) / 100, hy = (45 - j.hipY) / 100;
    const std::array<Vec2, 5> expected = {Vec2{0, 0}, Vec2{-sx, sy}, Vec2{sx, sy}, Vec2{-hx, hy}, Vec2{hx, hy}};
    // One ball is dressed as three characters in turn, so each set must place the parts anew and
    // not add to the offsets of the last one.
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(b.parts[i]->node().localPosition().x, expected[i].x, 0.006f) << i;
      EXPECT_NEAR(b.parts[i]->node().localPosition().y, expected[i].y, 0.006f) << i;
    }
  }
  // A picture that records no joint leaves its part where the scene put it.
  CharacterSpriteSet plain;
  Fill(plain, 0);
  plain.leftArm = Sprite::White();
  // A place that none of the joints above would give, so finding the arm still there means that it
  // was not moved.
  b.parts[1]->node().SetLocalPosition({0.3f, 0.4f, 0});
  b.renderer->ApplySpriteSet(&plain);
  EXPECT_EQ(b.parts[1]->node().localPosition(), (Vec3{0.3f, 0.4f, 0}));
}

TEST_F(CharacterLook, TheLookFollowsTheBallsStates) {
  TestBall b = MakeBall("AIBall");
  engine_->Step(kManualFrame);
  b.renderer->ApplySpriteSet(&looks_[0]);
  // All three start as false, so a true value in the first step must come from the renderer.
  b.animator->SetBool("Normal", false);
  b.animator->SetBool("Fever", false);
  b.animator->SetBool("Clear", false);
  struct Step {
    const char* state;
    bool normal, fever, clear, bubbles, trail;
  };
  // The steps run in order on one ball, so a row can show what an earlier one left behind. The
  // booster keeps Normal true from the state before it, and Clear is entered from fever and still
  // has Fever true. Reordering the rows changes what they should expect.
  const std::vector<Step> steps = {
      {"Normal", true, false, false, true, false},
      {"Fever", false, true, false, false, true},
      // Back from fever: the parameters reset and the bubbles start again.
      {"Normal", true, false, false, true, false},
      {"Dead", false, false, false, true, false},
      {"Normal", true, false, false, true, false},
      // The booster changes no parameter, and shows no trail.
      {"Booster", true, false, false, true, false},
      {"Fever", false, true, false, false, true},
      {"Clear", false, true, true, true, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    b.Enter(s.state);
    SCOPED_TRACE("step " + std::to_string(i) + ": " + s.state);
    EXPECT_EQ(b.animator->GetBool("Normal"), s.normal);
    EXPECT_EQ(b.animator->GetBool("Fever"), s.fever);
    EXPECT_EQ(b.animator->GetBool("Clear"), s.clear);
    EXPECT_EQ(b.bubbles->isPlaying(), s.bubbles);
    EXPECT_EQ(b.trail->enabled(), s.trail);
  }
}

TEST_F(CharacterLook, EachPressOfTheBallBurstsThirtyBubbles) {
  TestBall b = MakeBall("PlayerBall");
  engine_->Step(kManualFrame);
  struct Step {
    bool input;
    int particles;
  };
  // Only a change from released to pressed bursts. Setting true a second time stays at 30, letting
  // go adds nothing, and the next press brings the total to 60. No frame runs in between, so no
  // particle can age or be emitted meanwhile.
  for (auto [input, particles] : std::vector<Step>{{true, 30}, {true, 30}, {false, 30}, {true, 60}, {false, 60}}) {
    b.controller->input.SetValue(input);
    EXPECT_EQ(b.burst->particleCount(), particles) << "input " << input;
  }
  EXPECT_EQ(b.bubbles->particleCount(), 0) << "the burst comes from the bubbles' first child only";
}

TEST_F(CharacterLook, TheLookPrefabCarriesEverythingTheRendererDrives) {
  Node* ball = scene_->CreateRoot("AIBall");
  // This ball carries just its tag, without a controller or a machine, so the look has to start
  // without them.
  ball->tag = "AIBall";
  Node* look = Instantiate(Loader::GetPrefab("race/character_look"), {0, 0, 0});
  // Attached before the first frame, so that the look already sits under its ball when its
  // components start.
  look->SetParent(ball, false);
  auto* r = look->GetComponent<CharacterRenderer>();
  ASSERT_NE(r, nullptr);
  engine_->Step(kManualFrame);
  const char* names[5] = {"Body", "LeftArm", "RightArm", "LeftLeg", "RightLeg"};
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(r->spriteRenderers[i]) << names[i];
    // The array's order matters as well as its contents, because sprites are handed out by index:
    // body, left arm, right arm, left leg, right leg.
    EXPECT_EQ(r->spriteRenderers[i]->node().name, names[i]);
  }
  EXPECT_TRUE(r->spriteMask);
  ASSERT_TRUE(r->animator);
  for (const char* p : {"Normal", "Fever", "Clear"}) EXPECT_TRUE(r->animator->HasParameter(p)) << p;
  ASSERT_TRUE(r->normalBubble);
  ASSERT_TRUE(r->subBubble) << "the burst under the bubbles' first child";
  // The bubbles and the burst are the same kind of component, so a search that begins at the
  // bubbles' own node could return the bubbles again. The burst has to be a separate system.
  EXPECT_NE(r->subBubble.get(), r->normalBubble.get());
  ASSERT_TRUE(r->trailRenderer);
  EXPECT_FALSE(r->trailRenderer->enabled()) << "the trail shows in fever only";
  // Dressing the prefab as an opponent shows that the pieces found above also work together.
  r->ApplySpriteSet(&looks_[2]);
  EXPECT_TRUE(r->normalBubble->isPlaying());
}

}  // namespace
