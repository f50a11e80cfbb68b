/*
 * Checks cameras, sprites, visibility and masks by placing nodes in a scene, rendering a frame and
 * reading single canvas pixels. Most expected positions follow from one rule: with a half-height
 * of 6.4 the camera shows 12.8 units over 1280 pixels, so 100 pixels a unit, with its centre at
 * canvas (360, 640) and y pointing down. Samples sit a few pixels inside or outside an edge, which
 * keeps edge rounding out of the result. Changes to nodes and components show up in pixels at the
 * next RenderFrame, while visibility and bounds are asked for directly, without drawing.
 */
#include "RenderFixture.h"
#include "engine/render/SpriteMask.h"

using namespace engine;
using render_test::RenderTest;

// ---- camera -------------------------------------------------------------------------------------------------------

TEST_F(RenderTest, CameraMapsWorldToCanvasAndBack) {
  Camera* cam = MakeCamera({2, 10, -10}, 6.4f);
  EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 100.f);
  EXPECT_EQ(cam->WorldToScreen({2, 10, 0}), Vec2(360, 640));
  EXPECT_EQ(cam->WorldToScreen({3, 12, 0}), Vec2(460, 440));  // right and up in the world: right and up on screen
  // Canvas (0, 0) is the top left corner: 360 pixels or 3.6 units left of the camera and 640
  // pixels or 6.4 units above it.
  Vec3 w = cam->ScreenToWorld({0, 0});
  EXPECT_FLOAT_EQ(w.x, 2 - 3.6f);
  EXPECT_FLOAT_EQ(w.y, 10 + 6.4f);
  Bounds view = cam->viewBounds();
  EXPECT_FLOAT_EQ(view.size.y, 12.8f);
  // The width follows from the canvas's shape: 720 / 100 = 7.2 units.
  EXPECT_FLOAT_EQ(view.size.x, 7.2f);
  EXPECT_EQ(view.center, Vec2(2, 10));
}

TEST_F(RenderTest, ElevenUnitsAcrossAtTheGamesHalfHeight) {
  Camera* cam = MakeCamera();
  // The race camera's half-height: 5.5 × pixel height ÷ pixel width.
  cam->orthographicSize = 5.5f * cam->pixelHeight() / cam->pixelWidth();
  EXPECT_NEAR(cam->viewBounds().size.x, 11.f, 1e-4f);
  EXPECT_NEAR(cam->WorldToScreen({5.5f, 0, 0}).x, 720.f, 1e-3f);
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedOneThenTheFirstActive) {
  // With no camera the answer is null, which callers have to allow for.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, 5, kBlack, "Untagged");
  Camera* second = MakeCamera({}, 5, kBlack, "Untagged");
  EXPECT_EQ(Camera::main(), first);
  // Made last, yet it wins by its tag.
  Camera* tagged = MakeCamera({}, 5, kBlack, "MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  // An inactive node and a disabled component both take a camera out of the choice; the next in
  // order of creation then steps in.
  tagged->node().SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
}

TEST_F(RenderTest, BackgroundIsTheMainCamerasColour) {
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 10, 10, kBlack);  // no camera: black
  MakeCamera({}, 6.4f, {0.2f, 0.4f, 0.6f, 1});
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 10, 10, Color(0.2f, 0.4f, 0.6f));
  // The last pixel of the canvas: the background reaches the opposite corner.
  EXPECT_PIXEL(renderer_, 719, 1279, Color(0.2f, 0.4f, 0.6f));
}

// ---- sprites where the camera says ---------------------------------------------------------------------------------

TEST_F(RenderTest, SpriteLandsWhereTheCameraMathSays) {
  Camera* cam = MakeCamera({1, 1, 0});
  MakeSprite("test/red", {2, 3, 0});  // 1 x 1 world units, centred on its node
  renderer_.RenderFrame();
  // One unit right and two up of the camera: 360 + 100 and 640 - 200. The sprite then covers 410
  // to 510 across and 390 to 490 down, which the samples below bracket.
  Vec2 c = cam->WorldToScreen({2, 3, 0});
  ASSERT_EQ(c, Vec2(460, 440));
  EXPECT_PIXEL(renderer_, 460, 440, kRed);
  EXPECT_PIXEL(renderer_, 412, 392, kRed);  // just inside each corner
  EXPECT_PIXEL(renderer_, 508, 488, kRed);
  EXPECT_PIXEL(renderer_, 406, 440, kBlack);  // just outside each side
  EXPECT_PIXEL(renderer_, 514, 440, kBlack);
  EXPECT_PIXEL(renderer_, 460, 386, kBlack);
  EXPECT_PIXEL(renderer_, 460, 494, kBlack);
}

TEST_F(RenderTest, ScaleRotationAndParentsPlaceTheSprite) {
  MakeCamera();
  Node* parent = scene_->CreateRoot("Parent");
  parent->SetLocalPosition({-1, 0, 0});
  parent->SetLocalScale({2, 2, 1});
  Node* child = parent->CreateChild("Wide");
  // The parent's scale applies to the child's offset before its position is added: 0.5 x 2 - 1 = 0
  // and 1 x 2 + 0 = 2.
  child->SetLocalPosition({0.5f, 1, 0});  // world (0, 2)
  child->SetLocalRotation(90);            // 2 x 1 wide turns upright
  auto* s = child->AddComponent<SpriteRenderer>();
  s->sprite = Sprite::Get("test/wide");  // 2 x 1 units, × 2 scale: 4 wide, 2 high before turning
  renderer_.RenderFrame();
  // Upright: 2 units (200) wide, 4 units (400) high, centred on canvas (360, 440).
  EXPECT_PIXEL(renderer_, 360, 440, kWhite);
  // The turned sprite spans 260 to 460 across and 240 to 640 down. Without the rotation it would
  // reach up to just 340, and this pixel would be black.
  EXPECT_PIXEL(renderer_, 360, 250, kWhite);
  EXPECT_PIXEL(renderer_, 360, 630, kWhite);
  EXPECT_PIXEL(renderer_, 270, 440, kWhite);
  EXPECT_PIXEL(renderer_, 240, 440, kBlack);
  EXPECT_PIXEL(renderer_, 480, 440, kBlack);
  EXPECT_PIXEL(renderer_, 360, 220, kBlack);
}

TEST_F(RenderTest, PivotIsThePointThatSitsOnTheNode) {
  MakeCamera();
  MakeSprite("test/corner", {0, 0, 0});  // pivot at its bottom left: the sprite spreads right and up
  renderer_.RenderFrame();
  // The sprite covers 360 to 460 across and 540 to 640 down, so this is its middle. The next two
  // samples lie left of the pivot and below it, where a centred sprite would still show.
  EXPECT_PIXEL(renderer_, 410, 590, kWhite);
  EXPECT_PIXEL(renderer_, 350, 590, kBlack);
  EXPECT_PIXEL(renderer_, 410, 650, kBlack);
}

TEST_F(RenderTest, FlipXAndNegativeScaleMirror) {
  MakeCamera();
  // The three centres are at 160, 360 and 560 across. Each is sampled 20 pixels to either side,
  // once in each half.
  SpriteRenderer* plain = MakeSprite("test/halves", {-2, 0, 0});
  SpriteRenderer* flipped = MakeSprite("test/halves", {0, 0, 0});
  flipped->flipX = true;
  SpriteRenderer* negative = MakeSprite("test/halves", {2, 0, 0});
  negative->node().SetLocalScale({-1, 1, 1});
  renderer_.RenderFrame();
  (void)plain;
  EXPECT_PIXEL(renderer_, 140, 640, kRed);  // plain: red left, blue right
  EXPECT_PIXEL(renderer_, 180, 640, kBlue);
  EXPECT_PIXEL(renderer_, 340, 640, kBlue);  // flipped
  EXPECT_PIXEL(renderer_, 380, 640, kRed);
  EXPECT_PIXEL(renderer_, 540, 640, kBlue);  // mirrored by scale
  EXPECT_PIXEL(renderer_, 580, 640, kRed);
}

TEST_F(RenderTest, ColourTintsAndAlphaBlends) {
  // The result is tint x alpha plus background x (1 - alpha). Over black, {1, 0, 1} at 0.25 gives
  // {0.25, 0, 0.25}.
  struct Case {
    Color tint;
    Color expected;  // a white sprite over a black background
  } cases[] = {
      {{1, 1, 1, 1}, {1, 1, 1}},
      {{0, 1, 0, 1}, {0, 1, 0}},
      {{1, 1, 1, 0.5f}, {0.5f, 0.5f, 0.5f}},
      {{1, 0, 1, 0.25f}, {0.25f, 0, 0.25f}},
      {{1, 1, 1, 0}, {0, 0, 0}},
  };
  MakeCamera();
  SpriteRenderer* s = MakeSprite("test/white", {0, 0, 0});
  for (auto& c : cases) {
    s->color = c.tint;
    renderer_.RenderFrame();
    EXPECT_PIXEL(renderer_, 360, 640, c.expected);
  }
  // Alpha over another sprite mixes the two.
  MakeSprite("test/red", {0, 0, 0}, -1);
  s->color = {0, 0, 1, 0.5f};
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, Color(0.5f, 0, 0.5f));
}

TEST_F(RenderTest, SortingOrderThenOrderOfAppearance) {
  MakeCamera();
  // The names fit the first frame; the orders are changed below.
  SpriteRenderer* top = MakeSprite("test/red", {0, 0, 0}, 5);
  SpriteRenderer* bottom = MakeSprite("test/white", {0, 0, 0}, 1);  // made later, but below
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kRed);
  top->sortingOrder = 0;
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kWhite);
  // Same order: the one that appeared later is drawn later.
  top->sortingOrder = 1;
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kWhite);
  // Reappearing makes it the latest.
  top->node().SetActive(false);
  top->node().SetActive(true);
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kRed);
  (void)bottom;
}

TEST_F(RenderTest, HiddenRenderersAreNotDrawn) {
  MakeCamera();
  SpriteRenderer* s = MakeSprite("test/red", {0, 0, 0});
  s->SetEnabled(false);
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kBlack);
  s->SetEnabled(true);
  s->node().SetActive(false);
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kBlack);
  // Shown again first, so that the black pixel at the end can come just from the node being
  // destroyed.
  s->node().SetActive(true);
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kRed);
  engine_->scenes().Destroy(&s->node());
  // An engine frame runs between Destroy and the drawing; the test does not ask that the sprite
  // vanish sooner.
  engine_->RunFrames(1);
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kBlack);
}

// ---- visibility ---------------------------------------------------------------------------------------------------

TEST_F(RenderTest, IsVisibleFollowsTheMainCameraView) {
  // The default camera sees x in [-3.6, 3.6] and y in [-6.4, 6.4]; the sprite is 1 x 1.
  struct Case {
    Vec3 position;
    bool visible;
  } cases[] = {
      {{0, 0, 0}, true},      {{3.9f, 0, 0}, true},     {{4.2f, 0, 0}, false}, {{0, -6.8f, 0}, true},
      {{0, -7.0f, 0}, false}, {{-4.0f, 6.8f, 0}, true}, {{0, 100, 0}, false},
  };
  Camera* cam = MakeCamera();
  SpriteRenderer* s = MakeSprite("test/red", {0, 0, 0});
  for (auto& c : cases) {
    s->node().SetLocalPosition(c.position);
    EXPECT_EQ(s->isVisible(), c.visible) << c.position.x << ", " << c.position.y;
  }
  // Headless, with nothing drawn: the camera moving brings it into view.
  s->node().SetLocalPosition({0, 100, 0});
  // The view now reaches from 90.6 to 103.4 in y, which takes in the sprite at 100. The answer is
  // worked out from the current positions, not remembered from a drawn frame.
  cam->node().SetLocalPosition({0, 97, 0});
  EXPECT_TRUE(s->isVisible());
  s->SetEnabled(false);
  EXPECT_FALSE(s->isVisible());
  s->SetEnabled(true);
  // An enabled renderer without a sprite has nothing to show and is not visible.
  s->sprite = nullptr;
  EXPECT_FALSE(s->isVisible());
}

TEST_F(RenderTest, IsVisibleIsFalseWithoutACamera) {
  SpriteRenderer* s = MakeSprite("test/red", {0, 0, 0});
  EXPECT_FALSE(s->isVisible());
}

TEST_F(RenderTest, BoundsCoverTheTurnedSprite) {
  SpriteRenderer* s = MakeSprite("test/wide", {1, 2, 0});
  Bounds b = s->bounds();
  EXPECT_EQ(b.center, Vec2(1, 2));
  EXPECT_FLOAT_EQ(b.size.x, 2.f);
  EXPECT_FLOAT_EQ(b.size.y, 1.f);
  // Scale comes before rotation: 2 x 1 becomes 2 x 3, which turned upright is 3 wide and 2 high.
  s->node().SetLocalRotation(90);
  s->node().SetLocalScale({1, 3, 1});
  b = s->bounds();
  EXPECT_NEAR(b.size.x, 3.f, 1e-4f);
  EXPECT_NEAR(b.size.y, 2.f, 1e-4f);
  s->node().SetLocalRotation(45);
  s->node().SetLocalScale({1, 1, 1});
  b = s->bounds();
  // At 45 degrees both sides add to the width: (2 + 1) x 0.707 is about 2.12.
  EXPECT_NEAR(b.size.x, 3.f * std::sqrt(0.5f), 1e-4f);
  // The bounds follow the drawn area, so a corner pivot moves their centre half a unit away from
  // the node.
  EXPECT_EQ(MakeSprite("test/corner", {0, 0, 0})->bounds().center, Vec2(0.5f, 0.5f));
}

// ---- masks --------------------------------------------------------------------------------------------------------

class MaskTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MakeCamera();
    Node* n = scene_->CreateRoot("Mask");
    mask_ = n->AddComponent<SpriteMask>();
    mask_->sprite = Sprite::Get("test/disc");  // a disc of diameter 1 unit at the origin
    // The back order is excluded and the front order included, so this mask works on orders 4 and
    // 5. The bar is put at 4.
    mask_->backSortingOrder = 3;
    mask_->frontSortingOrder = 5;
    // A 2 x 1 bar through the disc, bigger than it.
    bar_ = MakeSprite("test/wide", {0, 0, 0}, 4, kRed);
    bar_->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  }
  SpriteMask* mask_ = nullptr;
  SpriteRenderer* bar_ = nullptr;
};

TEST_F(MaskTest, MaskedSpriteShowsOnlyInsideTheMasksOutline) {
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 640, kRed);
  // The disc has a radius of 50 pixels around (360, 640), and this is 45 above the centre.
  EXPECT_PIXEL(renderer_, 360, 595, kRed);  // near the disc's top
  EXPECT_PIXEL(renderer_, 400, 640, kRed);
  // 60 pixels out, past the disc's 50 but within the bar's 100, so the mask is what hides it.
  EXPECT_PIXEL(renderer_, 420, 640, kBlack);  // beyond the disc, still on the bar
  EXPECT_PIXEL(renderer_, 300, 640, kBlack);
  // 45 across and 45 up is about 64 pixels from the centre. Clipping to the mask's bounding box
  // instead of its outline would leave this red.
  EXPECT_PIXEL(renderer_, 405, 595, kBlack);  // the disc's corner box, outside the disc
}

TEST_F(MaskTest, OnlySortingOrdersInsideTheRangeAreMasked) {
  struct Case {
    int order;
    bool masked;
  } cases[] = {{3, false}, {4, true}, {5, true}, {6, false}};
  for (auto& c : cases) {
    bar_->sortingOrder = c.order;
    renderer_.RenderFrame();
    // Outside the range a VisibleInsideMask sprite has no mask, so it does not show at all.
    EXPECT_PIXEL(renderer_, 360, 640, c.masked ? kRed : kBlack) << "order " << c.order;
    EXPECT_PIXEL(renderer_, 440, 640, kBlack) << "order " << c.order;
  }
  bar_->maskInteraction = SpriteMaskInteraction::None;
  renderer_.RenderFrame();
  // With no interaction the whole bar shows, which proves that the black samples here were due to
  // masking and not to a bar too short.
  EXPECT_PIXEL(renderer_, 440, 640, kRed);
}

TEST_F(MaskTest, MaskFollowsItsNode) {
  // The disc is now centred at 420 across with a radius of 25, so both the old centre and a point
  // 30 above the new one are cut off.
  mask_->node().SetLocalPosition({0.6f, 0, 0});
  mask_->node().SetLocalScale({0.5f, 0.5f, 1});
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 420, 640, kRed);
  EXPECT_PIXEL(renderer_, 360, 640, kBlack);
  EXPECT_PIXEL(renderer_, 420, 610, kBlack);
}

TEST_F(MaskTest, OutlineIsTheHullOfOpaquePixels) {
  ClipPolygon outline;
  ASSERT_TRUE(SpriteOutline(*Sprite::Get("test/disc"), outline));
  EXPECT_GE(outline.count, 16);
  EXPECT_LE(outline.count, ClipPolygon::kMax);
  for (int i = 0; i < outline.count; ++i) {
    // Outline points are measured so that the disc's centre is (0.5, 0.5), not (0, 0). Each has to
    // lie about one radius, 0.5, away from it.
    Vec2 d = outline.points[i] - Vec2{0.5f, 0.5f};
    EXPECT_NEAR(d.Length(), 0.5f, 0.03f) << i;
  }
  ASSERT_TRUE(SpriteOutline(*Sprite::Get("test/red"), outline));
  // The polygon is reused, so a count of 4 also shows that its earlier points are replaced rather
  // than added to.
  EXPECT_EQ(outline.count, 4);
}
