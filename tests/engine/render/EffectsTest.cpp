/*
 * Checks particle systems, trails and animators by running frames of a sixtieth of a second and
 * comparing counts, positions and pixels with values worked out by hand. Each fixture builds a
 * node with one of these components; the tests set its fields, run frames, and render only where
 * the picture itself matters. In the pixel checks a unit is 100 pixels, the origin is at (360,
 * 640) and rows count downwards. The last test covers all three together, with and without a
 * renderer attached.
 */
#include "RenderFixture.h"
#include "engine/object/TypeRegistry.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"

using namespace engine;
using render_test::FindLit;
using render_test::RenderTest;

// ---- particles ----------------------------------------------------------------------------------------------------

class ParticleTest : public RenderTest {
 protected:
  ParticleSystem* MakeSystem(bool playOnAwake = false) {
    Node* n = scene_->CreateRoot("Effect");
    // Configured before it wakes, as scene data would be.
    auto ps = std::make_unique<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->startLifetime = 0.5f;
    // Without speed the particles stay where they were emitted, so pixel checks know where to
    // look.
    ps->startSpeed = 0.f;
    ps->startSize = 0.5f;
    ps->maxParticles = 50;
    ps->emissionRate = 20.f;
    ps->fadeOut = false;
    return static_cast<ParticleSystem*>(n->AttachComponent(std::move(ps)));
  }
};

TEST_F(ParticleTest, EmittedParticlesDieAfterTheirLifetime) {
  ParticleSystem* ps = MakeSystem();
  ps->Emit(12);
  EXPECT_EQ(ps->particleCount(), 12);
  // Emit adds particles without starting the system.
  EXPECT_FALSE(ps->isPlaying());
  engine_->RunFrames(27);  // 0.45 s
  EXPECT_EQ(ps->particleCount(), 12);
  engine_->RunFrames(4);  // past 0.5 s
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, EmitStopsAtThePoolSize) {
  ParticleSystem* ps = MakeSystem();
  // The surplus over maxParticles is dropped without an error, and Clear makes the room usable
  // again.
  ps->Emit(300);
  EXPECT_EQ(ps->particleCount(), 50);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(5);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, PlayEmitsAtTheRateUntilStopped) {
  ParticleSystem* ps = MakeSystem();
  // Longer than the whole test, so no particle dies and the count shows emission alone.
  ps->startLifetime = 10.f;
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  engine_->RunFrames(30);  // 0.5 s at 20 per second
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  int stopped = ps->particleCount();
  engine_->RunFrames(30);
  EXPECT_EQ(ps->particleCount(), stopped);  // no new ones; the old ones live on
}

TEST_F(ParticleTest, NonLoopingSystemEmitsOneCycleThenEnds) {
  ParticleSystem* ps = MakeSystem();
  ps->looping = false;
  // One cycle gives 0.25 × 20 = 5 particles. The last is born by 0.25 s and dead by about 0.75 s,
  // well within the 60 frames.
  ps->duration = 0.25f;
  ps->Play();
  engine_->RunFrames(60);
  // 0.25 s at 20 per second; all dead by now (lifetime 0.5 s), so it no longer plays.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  // 16 frames are 0.27 s: emission is over, but its particles still live, and that alone keeps the
  // system playing.
  engine_->RunFrames(16);
  EXPECT_NEAR(ps->particleCount(), 5, 1);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayOnAwakeAndPausedTime) {
  ParticleSystem* ps = MakeSystem(true);
  // Playing starts on attaching, before any frame has run.
  EXPECT_TRUE(ps->isPlaying());
  engine_->RunFrames(6);
  int n = ps->particleCount();
  EXPECT_GT(n, 0);
  Time::SetTimeScale(0.f);
  engine_->RunFrames(60);
  EXPECT_EQ(ps->particleCount(), n);  // game time stands still, so do the particles
  // The time scale is shared by everything that runs, so it is put back for the tests that follow.
  Time::SetTimeScale(1.f);
}

TEST_F(ParticleTest, ParticlesAreDrawnInTheirStartColourAndMove) {
  MakeCamera();
  ParticleSystem* ps = MakeSystem();
  ps->startColor = {0, 1, 0, 1};
  ps->Emit(1);
  renderer_.RenderFrame();
  // A 0.5 unit square at the node.
  EXPECT_PIXEL(renderer_, 360, 640, Color(0, 1, 0));
  // Half of 0.5 units is 25 pixels, so the right edge is at 385; 5 more keep clear of the edge
  // itself.
  EXPECT_PIXEL(renderer_, 385 + 5, 640, kBlack);
  // Falling with gravity: after 0.25 s at 8 units/s² it dropped about 0.25 units.
  ps->Clear();
  ps->gravity = 8.f;
  ps->Emit(1);
  // The exact fall is ½ × 8 × 0.25² = 0.25 units, or 25 pixels. Moving in 15 steps gives about 23
  // or 27, depending on whether speed or place is updated first, hence the tolerance of 3.
  for (int i = 0; i < 15; ++i) ps->Simulate(kManualFrame);
  renderer_.RenderFrame();
  render_test::LitArea a = FindLit(renderer_);
  EXPECT_NEAR((a.minY + a.maxY) * 0.5f, 640 + 25, 3);
  // Alpha of the start colour, and the fade over the particle's life.
  ps->Clear();
  ps->gravity = 0;
  ps->fadeOut = true;
  ps->startColor = {1, 1, 1, 0.5f};
  ps->Emit(1);
  ps->Simulate(0.25f);  // half its life: alpha 0.25
  renderer_.RenderFrame();
  // The start alpha 0.5 times the remaining half of the life is 0.25, which over black shows white
  // as a quarter grey.
  EXPECT_PIXEL(renderer_, 360, 640, Color(0.25f, 0.25f, 0.25f));
}

TEST_F(ParticleTest, SceneEventsReachPlayStopAndEmit) {
  ParticleSystem* ps = MakeSystem();
  // Scene events find methods by type and method name, so a missing registration shows up only
  // when running. The argument arrives as JSON, such as the 7 for Emit.
  const auto* play = TypeRegistry::Instance().FindMethod("ParticleSystem", "Play");
  const auto* emit = TypeRegistry::Instance().FindMethod("ParticleSystem", "Emit");
  const auto* stop = TypeRegistry::Instance().FindMethod("ParticleSystem", "Stop");
  ASSERT_TRUE(play && emit && stop);
  (*emit)(*ps, json(7));
  EXPECT_EQ(ps->particleCount(), 7);
  (*play)(*ps, json());
  EXPECT_TRUE(ps->isPlaying());
  (*stop)(*ps, json());
  EXPECT_FALSE(ps->isPlaying());
}

// ---- trails -------------------------------------------------------------------------------------------------------

class TrailTest : public RenderTest {
 protected:
  void SetUp() override {
    // The base comes first: it provides the scene used on the next line.
    RenderTest::SetUp();
    Node* n = scene_->CreateRoot("Ball");
    trail_ = n->AddComponent<TrailRenderer>();
    trail_->time = 0.5f;
    // Lies between the steps used below: 0.1 per frame adds a point each time, 0.01 does not.
    trail_->minVertexDistance = 0.05f;
  }
  /// Moves the ball up by `step` each frame for `frames` frames.
  void Climb(int frames, float step) {
    for (int i = 0; i < frames; ++i) {
      // The node moves before the frame runs, so the frame records the new place: the first point
      // of a climb from 0 is at 0.1, not 0.
      trail_->node().SetLocalPosition(trail_->node().localPosition() + Vec3{0, step, 0});
      engine_->RunFrames(1);
    }
  }
  TrailRenderer* trail_ = nullptr;
};

TEST_F(TrailTest, RecordsWhereTheNodeWasForItsTime) {
  Climb(10, 0.1f);
  EXPECT_EQ(trail_->positionCount(), 10);
  EXPECT_NEAR(trail_->GetPosition(0).y, 0.1f, 1e-5f);
  EXPECT_NEAR(trail_->GetPosition(9).y, 1.0f, 1e-5f);
  Climb(30, 0.1f);  // 0.5 s at 60 frames per second: only the last half second remains
  // Forty points were due, from 0.1 to 4.0. Half a second holds 30 of them, and index 0 is the
  // oldest left, the eleventh, at 1.1.
  EXPECT_EQ(trail_->positionCount(), 30);
  EXPECT_NEAR(trail_->GetPosition(0).y, 1.1f, 1e-4f);
}

TEST_F(TrailTest, SmallMovesAndStoppedEmittingAddNothing) {
  Climb(10, 0.01f);  // below minVertexDistance between frames
  // Distance counts from the last recorded point, so small steps add up: after 0.01 the next point
  // is due at about 0.06, and a third at 0.11 is not reached.
  EXPECT_LE(trail_->positionCount(), 2);
  trail_->Clear();
  trail_->emitting = false;
  Climb(10, 0.1f);
  EXPECT_EQ(trail_->positionCount(), 0);
  trail_->emitting = true;
  Climb(3, 0.1f);
  EXPECT_EQ(trail_->positionCount(), 3);
  // Shown again after being hidden: a fresh trail, not a streak from where it was.
  trail_->node().SetActive(false);
  // A jump this large would show as a long streak if the old points were still there.
  trail_->node().SetLocalPosition(trail_->node().localPosition() + Vec3{0, 50, 0});
  trail_->node().SetActive(true);
  EXPECT_EQ(trail_->positionCount(), 0);
}

TEST_F(TrailTest, RibbonRunsFromTheNodeInTheStartColour) {
  MakeCamera();
  trail_->startWidth = 0.4f;
  trail_->endWidth = 0.4f;
  trail_->startColor = {1, 0, 0, 1};
  trail_->endColor = {1, 0, 0, 1};
  trail_->node().SetLocalPosition({0, -2, 0});
  Climb(30, 0.1f);  // from y = -2 to y = 1
  renderer_.RenderFrame();
  render_test::LitArea a = FindLit(renderer_);
  // A width of 0.4 units is 40 pixels, 20 to each side of column 360.
  EXPECT_NEAR(a.minX, 340, 3);
  EXPECT_NEAR(a.maxX, 380, 3);
  EXPECT_NEAR(a.minY, 540, 3);  // the node, at y = 1
  EXPECT_NEAR(a.maxY, 830, 3);  // the oldest point, at y = -1.9
  EXPECT_PIXEL(renderer_, 360, 700, kRed);
}

TEST_F(TrailTest, ColourFadesTowardsTheEnd) {
  MakeCamera();
  trail_->startWidth = trail_->endWidth = 0.4f;
  trail_->startColor = {1, 1, 1, 1};
  // Only the alpha falls; over black that dims the red channel read below.
  trail_->endColor = {1, 1, 1, 0};
  trail_->node().SetLocalPosition({0, -2, 0});
  // The ribbon now runs from y = 0.9 (row 550) to y = -1.9 (row 830). With an even fade, row 560
  // is at about 0.96 and row 800 at about 0.11, well clear of both limits.
  Climb(29, 0.1f);
  renderer_.RenderFrame();
  float nearHead = renderer_.PixelAt(360, 560).r;
  float nearTail = renderer_.PixelAt(360, 800).r;
  EXPECT_GT(nearHead, 0.8f);
  EXPECT_LT(nearTail, 0.25f);
}

// ---- animator -----------------------------------------------------------------------------------------------------

class AnimatorTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    root_ = scene_->CreateRoot("Character");
    body_ = root_->CreateChild("Body");
    sprite_ = body_->AddComponent<SpriteRenderer>();
    sprite_->sprite = Sprite::Get("test/white");
    animator_ = root_->AddComponent<Animator>();
  }
  // The returned reference points into the animations vector, so adding another animation may
  // invalidate it.
  ProceduralAnimation& Add(AnimationKind kind, std::string parameter, float amplitude, float frequency) {
    ProceduralAnimation a;
    a.kind = kind;
    a.parameter = std::move(parameter);
    a.target = body_;
    a.amplitude = amplitude;
    a.frequency = frequency;
    animator_->animations.push_back(a);
    return animator_->animations.back();
  }
  Node* root_ = nullptr;
  Node* body_ = nullptr;
  SpriteRenderer* sprite_ = nullptr;
  Animator* animator_ = nullptr;
};

TEST_F(AnimatorTest, BoolParametersByName) {
  EXPECT_FALSE(animator_->GetBool("Fever"));
  // Reading an unset parameter gives false and does not create it; setting it creates it, even to
  // false.
  EXPECT_FALSE(animator_->HasParameter("Fever"));
  animator_->SetBool("Normal", true);
  animator_->SetBool("Fever", false);
  animator_->SetBool("Clear", true);
  EXPECT_TRUE(animator_->GetBool("Normal"));
  EXPECT_FALSE(animator_->GetBool("Fever"));
  EXPECT_TRUE(animator_->GetBool("Clear"));
  animator_->SetBool("Normal", false);
  EXPECT_FALSE(animator_->GetBool("Normal"));
  EXPECT_TRUE(animator_->HasParameter("Fever"));
  const auto* setTrue = TypeRegistry::Instance().FindMethod("Animator", "SetTrue");
  ASSERT_NE(setTrue, nullptr);
  (*setTrue)(*animator_, json("Fever"));
  EXPECT_TRUE(animator_->GetBool("Fever"));
}

TEST_F(AnimatorTest, AnimationRunsOnlyWhileItsParameterIsTrueAndLeavesNoTrace) {
  Add(AnimationKind::Bob, "Fever", 0.5f, 1.f);
  body_->SetLocalPosition({0, 2, 0});
  engine_->RunFrames(15);  // parameter false: nothing moves
  EXPECT_FLOAT_EQ(body_->localPosition().y, 2.f);
  animator_->SetBool("Fever", true);
  // The animation's clock starts when the parameter turns true, so the 15 idle frames above do not
  // count. The offset is 0.5 × sin(90°) = 0.5, on top of the node's own 2.
  engine_->RunFrames(15);  // a quarter second at 1 Hz: the top of the bob
  EXPECT_NEAR(body_->localPosition().y, 2.5f, 0.01f);
  EXPECT_TRUE(animator_->IsPlaying(0));
  animator_->SetBool("Fever", false);
  engine_->RunFrames(1);
  EXPECT_NEAR(body_->localPosition().y, 2.f, 1e-5f);
  EXPECT_FALSE(animator_->IsPlaying(0));
}

TEST_F(AnimatorTest, AnimationWithoutAParameterAlwaysRuns) {
  // An empty parameter name means no condition. Half a second at 0.5 turns per second is a quarter
  // turn, and rotation is in degrees.
  Add(AnimationKind::Spin, "", 0.f, 0.5f);  // half a turn a second
  engine_->RunFrames(30);
  EXPECT_NEAR(body_->localRotation(), 90.f, 1.f);
}

TEST_F(AnimatorTest, AnimationsAddToWhatOtherCodeDoes) {
  Add(AnimationKind::Bob, "Normal", 0.5f, 1.f);
  animator_->SetBool("Normal", true);
  engine_->RunFrames(15);
  body_->SetLocalPosition(body_->localPosition() + Vec3{0, 10, 0});  // someone else moves the same node meanwhile
  engine_->RunFrames(30);  // three quarters of a second: the bottom of the bob
  // After 45 frames the bob is at 0.5 × sin(270°) = -0.5. The animator has to take back its last
  // offset and add the new one; writing a fixed position would lose the 10 added from outside.
  EXPECT_NEAR(body_->localPosition().y, 10 - 0.5f, 0.01f);
  animator_->SetBool("Normal", false);
  engine_->RunFrames(1);
  EXPECT_NEAR(body_->localPosition().y, 10.f, 1e-4f);
}

TEST_F(AnimatorTest, SquashPulsesTheScale) {
  Add(AnimationKind::Squash, "Clear", 0.2f, 1.f);
  animator_->SetBool("Clear", true);
  engine_->RunFrames(15);
  // At the peak the amplitude is added to x and taken from y: 1 + 0.2 and 1 - 0.2.
  EXPECT_NEAR(body_->localScale().x, 1.2f, 0.01f);
  EXPECT_NEAR(body_->localScale().y, 0.8f, 0.01f);
  animator_->SetBool("Clear", false);
  engine_->RunFrames(1);
  EXPECT_NEAR(body_->localScale().x, 1.f, 1e-5f);
  EXPECT_NEAR(body_->localScale().y, 1.f, 1e-5f);
}

TEST_F(AnimatorTest, FlashPulsesTheSpritesAlphaWithoutTouchingItsColour) {
  Add(AnimationKind::Flash, "Fever", 0.8f, 1.f);
  sprite_->color = {1, 1, 1, 0.5f};
  animator_->SetBool("Fever", true);
  engine_->RunFrames(30);  // half a cycle: the faintest point
  // The lowest point is 1 - 0.8 = 0.2, kept as a factor apart from the sprite's colour. Drawing
  // multiplies the two, so 0.5 × 0.2 gives the 0.1 grey checked below.
  EXPECT_NEAR(sprite_->animatedAlpha(), 0.2f, 0.01f);
  EXPECT_FLOAT_EQ(sprite_->color.a, 0.5f);
  MakeCamera();
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, Color(0.1f, 0.1f, 0.1f));
  animator_->SetBool("Fever", false);
  engine_->RunFrames(1);
  EXPECT_FLOAT_EQ(sprite_->animatedAlpha(), 1.f);
}

TEST_F(AnimatorTest, DisablingTheAnimatorRestoresItsTargets) {
  Add(AnimationKind::Bob, "", 1.f, 1.f);
  engine_->RunFrames(15);
  EXPECT_NEAR(body_->localPosition().y, 1.f, 0.01f);
  animator_->SetEnabled(false);
  // No frame runs in between, so disabling itself must remove the offset.
  EXPECT_NEAR(body_->localPosition().y, 0.f, 1e-5f);
}

// ---- looks while nothing draws ------------------------------------------------------------------------------------

// Particles, trails and animations change only the picture: while no renderer draws the frames (a headless race, a
// trainer's trial) they stand still, and once one draws again they go on from there.
TEST_F(RenderTest, LooksStandStillWhileNothingDrawsTheFrames) {
  Node* n = scene_->CreateRoot("Ball");
  auto* trail = n->AddComponent<TrailRenderer>();
  trail->minVertexDistance = 0.01f;
  auto* ps = n->AddComponent<ParticleSystem>();
  // Outlasts both rounds, so the particle count can only grow.
  ps->startLifetime = 10.f;
  ps->Play();
  auto* animator = n->AddComponent<Animator>();
  ProceduralAnimation spin;
  spin.kind = AnimationKind::Spin;
  spin.frequency = 1.f;
  spin.target = n->CreateChild("Look");
  animator->animations.push_back(spin);
  // The node moves in both rounds, so a trail that stays the same length in the first one is
  // really standing still.
  auto step = [&] {
    n->SetLocalPosition(n->localPosition() + Vec3{0, 0.1f, 0});
    engine_->RunFrames(1);
  };
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn" : "not drawn");
    if (drawn)
      renderer_.Attach(*engine_);
    else
      renderer_.Detach();
    // An attached renderer shows up as a hook in the Render phase, and detaching leaves none
    // there.
    EXPECT_EQ(engine_->HasHooks(Engine::Phase::Render), drawn);
    // Taken anew in each round, so the second measures only what was added once frames are drawn.
    const int particles = ps->particleCount(), points = trail->positionCount();
    const float turn = n->GetChild(0)->localRotation();
    // Half a second at one turn per second is half a turn; a whole turn could end at the starting
    // angle and look like no movement.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(ps->particleCount() > particles, drawn);
    EXPECT_EQ(trail->positionCount() > points, drawn);
    EXPECT_EQ(n->GetChild(0)->localRotation() != turn, drawn);
  }
}
