/*
 * Loads scenes from JSON data and checks that the render components arrive with the values written
 * there, that references between nodes resolve, and that the result runs and draws. A second test
 * loads broken scenes and checks the text of the LoadError. Both call UseTestData before the first
 * LoadScene.
 */
#include "RenderFixture.h"
#include "engine/object/LoadError.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using render_test::RenderTest;

TEST_F(RenderTest, RenderComponentsReadFromSceneData) {
  UseTestData();
  Scene* s = engine_->scenes().LoadScene("render/World");
  ASSERT_NE(s, nullptr);
  Node* ball = s->Find("Ball");
  ASSERT_NE(ball, nullptr);

  // The test makes no camera of its own, so the main camera has to come from the loaded scene.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->node().name, "Main Camera");
  EXPECT_FLOAT_EQ(cam->orthographicSize, 6.4f);
  EXPECT_TRUE(render_test::Near(cam->backgroundColor, Color(16 / 255.f, 32 / 255.f, 48 / 255.f)));

  auto* sr = ball->GetComponent<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  // Comparing pointers works because Sprite::Get gives the same object for the same name.
  EXPECT_EQ(sr->sprite, Sprite::Get("test/red"));
  EXPECT_EQ(sr->color, Color(1, 1, 1, 0.5f));
  EXPECT_EQ(sr->sortingOrder, 3);
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);

  auto* mask = ball->GetComponent<SpriteMask>();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->sprite, Sprite::Get("test/disc"));
  // The mask applies to a range of sorting orders: the ball's sprite, at order 3, falls inside it,
  // while order 2 does not.
  EXPECT_TRUE(mask->Covers(3));
  EXPECT_FALSE(mask->Covers(2));

  auto* trail = ball->GetComponent<TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  EXPECT_FLOAT_EQ(trail->time, 0.3f);
  EXPECT_EQ(trail->startColor, Color(1, 0, 0, 1));
  EXPECT_FALSE(trail->emitting);
  EXPECT_EQ(trail->sortingOrder, -1);

  auto* anim = ball->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->GetBool("Normal"));
  // Fatal on a mismatch, because the checks below index both entries.
  ASSERT_EQ(anim->animations.size(), 2u);
  EXPECT_EQ(anim->animations[0].kind, AnimationKind::Bob);
  // The target must be the very node found under the ball, not merely one of the same name.
  EXPECT_EQ(anim->animations[0].target.get(), ball->Find("Body"));
  EXPECT_EQ(anim->animations[1].kind, AnimationKind::Flash);
  EXPECT_TRUE(anim->animations[1].parameter.empty());

  auto* ps = ball->Find("Body")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->startColor, Color(0, 1, 0, 1));
  EXPECT_EQ(ps->maxParticles, 10);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FLOAT_EQ(ps->spread, 45.f);

  // And it all runs and draws.
  engine_->RunFrames(10);
  EXPECT_TRUE(anim->IsPlaying(0));
  // Its parameter is empty, so it runs without any bool being set.
  EXPECT_TRUE(anim->IsPlaying(1));
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 100, 100, Color(16 / 255.f, 32 / 255.f, 48 / 255.f));
  // The half-transparent red sprite blends with the background: red 0.5 + 0.5 x 16/255, green half
  // of 32/255, blue half of 48/255. With the camera at the origin this pixel is world (1, 2).
  EXPECT_PIXEL(renderer_, 460, 440, Color(0.5f + 0.5f * 16 / 255.f, 16 / 255.f, 24 / 255.f));
}

TEST_F(RenderTest, SceneDataErrorsNameTheFileAndField) {
  UseTestData();
  struct Case {
    const char* scene;
    const char* mentions;
  } cases[] = {
      {"render/BadSprite", "unknown sprite \"test/missing\""},
      {"render/BadKind", "unknown value \"wobble\""},
  };
  for (auto& c : cases) {
    try {
      engine_->scenes().LoadScene(c.scene);
      // Reached only when the load did not throw. It is not fatal, so the remaining case still
      // runs.
      ADD_FAILURE() << c.scene << " loaded";
    } catch (const LoadError& e) {
      std::string what = e.what();
      // The message must name both the scene file and the offending value, so that a data mistake
      // can be found from the error alone.
      EXPECT_NE(what.find(std::string(c.scene) + ".json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
    }
  }
}
