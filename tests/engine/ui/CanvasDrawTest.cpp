/*
 * Draws canvases into a painter that only records its calls, then checks the order, rectangles,
 * colours and styles of those calls. The UiTest fixture builds the node trees and feeds the
 * presses; Draw walks one canvas and returns what it asked for. Rectangles are in canvas units,
 * with the origin at the top left and y pointing down. The last test goes through the real
 * renderer instead and reads pixels back, which is where several canvases meet.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/render/Font.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticles.h"

using namespace engine;
using uitest::ExpectRect;
using Kind = uitest::RecordingPainter::Kind;

namespace {

class CanvasDraw : public uitest::UiTest {
 protected:
  // Every call uses a new painter, so the list holds one drawing only and indexes start at 0
  // again. The node must carry a Canvas.
  std::vector<uitest::RecordingPainter::Call> Draw(Node* canvas) {
    uitest::RecordingPainter p;
    canvas->GetComponent<Canvas>()->Draw(p);
    return p.calls;
  }
  static void ExpectColor(Color c, Color want) {
    EXPECT_NEAR(c.r, want.r, 1e-4);
    EXPECT_NEAR(c.g, want.g, 1e-4);
    EXPECT_NEAR(c.b, want.b, 1e-4);
    EXPECT_NEAR(c.a, want.a, 1e-4);
  }
};

TEST_F(CanvasDraw, ParticlesDrawInCanvasOrderAroundTheirNodeAndLeaveTheWorldPass) {
  Node* canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Behind", {0, 0, 720, 1280});
  Node* fx = MakeRect(canvas, "Burst", {100, 200, 0, 0});  // the node's pivot at canvas (100, 200)
  auto* ps = fx->AddComponent<ParticleSystem>();
  // With automatic play off, Emit is the only source of particles, and at zero speed they stay on
  // the pivot. A size of 10 around (100, 200) then gives the corner (95, 195).
  ps->playOnAwake = false;
  ps->localSpace = true;
  ps->startSpeed = 0;
  ps->startSize = 10;
  ps->fadeOut = false;
  auto* ui = fx->AddComponent<UiParticles>();
  MakeImage(canvas, "InFront", {0, 0, 10, 10});
  Frame();
  ps->Emit(3);

  auto calls = Draw(canvas);
  ASSERT_EQ(calls.size(), 5u) << "behind, three particles, in front";
  for (int i = 1; i <= 3; ++i) ExpectRect(calls[i].rect, 95, 195, 10, 10);
  EXPECT_TRUE(ps->drawnOnCanvas) << "the world pass skips a system its canvas draws";
  EXPECT_FALSE(ui->raycastTarget);

  fx->SetLocalScale({2, 2, 1});  // a scale tween on the node grows the effect with it
  calls = Draw(canvas);
  // Size 10 * 2 = 20 about the same pivot, so the corner moves from 95 to 90 and from 195 to 190.
  ExpectRect(calls[1].rect, 90, 190, 20, 20);
  // Only the two images remain, so a disabled system leaves nothing behind in the canvas.
  ps->SetEnabled(false);
  EXPECT_EQ(Draw(canvas).size(), 2u);
}

TEST_F(CanvasDraw, DrawsInHierarchyOrderSkippingWhatIsHidden) {
  Node* canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "Backdrop", {0, 0, 720, 1280})->color = {1, 0, 0, 1};
  Node* panel = MakeRect(canvas, "Panel", {100, 100, 300, 300});
  MakeImage(panel, "A", {0, 0, 10, 10})->color = {0, 1, 0, 1};
  auto* label = MakeRect(panel, "B", {0, 20, 300, 40})->AddComponent<Text>();
  label->text = "안녕 Yorla";
  // The next four nodes must leave no call, each for its own reason: an inactive node, a disabled
  // component, zero alpha, and a text with no string set.
  MakeImage(canvas, "Hidden", {0, 0, 10, 10})->node().SetActive(false);
  MakeImage(canvas, "Off", {0, 0, 10, 10})->SetEnabled(false);
  MakeImage(canvas, "Transparent", {0, 0, 10, 10})->color = {1, 1, 1, 0};
  auto* empty = MakeRect(canvas, "EmptyText", {0, 0, 10, 10})->AddComponent<Text>();
  (void)empty;
  Node* inner = MakeRect(canvas, "Inner", {0, 0, 720, 100});
  inner->AddComponent<Canvas>();  // a canvas inside a canvas draws as part of it
  MakeImage(inner, "Top", {0, 0, 5, 5})->color = {0, 0, 1, 1};

  auto calls = Draw(canvas);
  // Backdrop, A, B and Top. Panel and Inner carry no graphic of their own and only place their
  // children.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, Kind::Sprite);
  ExpectColor(calls[0].color, {1, 0, 0, 1});
  ExpectRect(calls[0].rect, 0, 0, 720, 1280);
  ExpectColor(calls[1].color, {0, 1, 0, 1});
  ExpectRect(calls[1].rect, 100, 100, 10, 10);
  EXPECT_EQ(calls[2].kind, Kind::Text);
  EXPECT_EQ(calls[2].text, "안녕 Yorla");
  // Child rectangles are relative to the parent: Panel at (100, 100) plus (0, 20) gives (100,
  // 120).
  ExpectRect(calls[2].rect, 100, 120, 300, 40);
  ExpectColor(calls[3].color, {0, 0, 1, 1});

  EXPECT_TRUE(Draw(inner).empty()) << "the inner canvas does not draw twice";
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(Draw(canvas).empty());
}

TEST_F(CanvasDraw, CanvasGroupsMultiplyTheirAlphaIntoTheSubtree) {
  Node* canvas = MakeCanvas("Canvas");
  Node* outer = MakeRect(canvas, "Outer", {0, 0, 720, 1280});
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // A group also fades the graphic on its own node, so this image is drawn at 0.5.
  outer->AddComponent<Image>()->color = {1, 1, 1, 1};
  Node* inner = MakeRect(outer, "Inner", {0, 0, 100, 100});
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  MakeImage(inner, "Leaf", {0, 0, 10, 10})->color = {1, 1, 1, 0.8f};
  auto* off = MakeRect(canvas, "Sibling", {0, 0, 10, 10});
  off->AddComponent<Image>();
  off->AddComponent<CanvasGroup>()->SetEnabled(false);  // a disabled group changes nothing
  // Zero would hide the sibling altogether if the disabled group still counted, and the call count
  // would drop to two.
  off->GetComponent<CanvasGroup>()->alpha = 0;

  auto calls = Draw(canvas);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NEAR(calls[0].color.a, 0.5f, 1e-5);
  // Both groups and the leaf's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
  EXPECT_NEAR(calls[1].color.a, 0.2f, 1e-5);
  EXPECT_NEAR(calls[2].color.a, 1.f, 1e-5);
}

TEST_F(CanvasDraw, ImagesHandTheirFillTurnAndFittedSizeToThePainter) {
  Node* canvas = MakeCanvas("Canvas");
  Image* gauge = MakeImage(canvas, "Gauge", {100, 100, 200, 40});
  gauge->fillMethod = FillMethod::Radial360;
  gauge->fillAmount = 1.7f;  // held to 0..1
  Image* dial = MakeImage(canvas, "Dial", {300, 300, 100, 100});
  dial->node().SetLocalRotation(30);
  Image* icon = MakeImage(canvas, "Icon", {0, 600, 200, 100});
  icon->sprite = Sprite::White();  // 1 x 1: fitted as a 100 x 100 square, placed by the pivot
  icon->preserveAspect = true;
  // Pivot (0, 1) is the top left corner because layout counts y upwards. The anchored y of -600 is
  // therefore 600 below the top, which the painter receives as y = 600.
  icon->GetComponent<RectTransform>()->SetPivot({0, 1});
  icon->GetComponent<RectTransform>()->SetAnchoredPosition({0, -600});
  Image* empty = MakeImage(canvas, "EmptyGauge", {0, 0, 10, 10});
  empty->fillMethod = FillMethod::Horizontal;
  // An empty gauge makes no call at all, which is why four images give three calls.
  empty->fillAmount = 0;

  auto calls = Draw(canvas);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].fill, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(calls[0].fillAmount, 1.f);
  EXPECT_NEAR(calls[1].rotation, 30, 1e-3);
  // Turned counter-clockwise about its pivot, the top left corner: the centre swings right and down.
  float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
  // With c = 0.866 and s = 0.5 the centre is about (368.3, 318.3). The painter gets the unturned
  // 100 x 100 rectangle around that centre and the angle separately.
  Vec2 centre{300 + 50 * c + 50 * s, 300 - 50 * s + 50 * c};
  ExpectRect(calls[1].rect, centre.x - 50, centre.y - 50, 100, 100, 1e-2f);
  EXPECT_EQ(calls[2].sprite, Sprite::White());
  // The side is the smaller of 200 and 100. The pivot on the left edge keeps x at 0 and leaves the
  // spare width on the right.
  ExpectRect(calls[2].rect, 0, 600, 100, 100);
}

TEST_F(CanvasDraw, ButtonsTintTheirImageWhilePressedOrLocked) {
  Node* canvas = MakeCanvas("Canvas");
  Button* b = MakeButton(canvas, "Start", {100, 100, 200, 100});
  b->GetComponent<Image>()->color = {1, 0.5f, 0.5f, 1};
  b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  b->disabledColor = {1, 1, 1, 0.5f};

  ExpectColor(Draw(canvas)[0].color, {1, 0.5f, 0.5f, 1});
  // (200, 150) is the middle of the button, which spans 100 to 300 across and 100 to 200 down.
  Press({200, 150});
  // The tint multiplies the image's own colour, so green and blue become 0.5 * 0.5 = 0.25.
  ExpectColor(Draw(canvas)[0].color, {0.5f, 0.25f, 0.25f, 1});
  Release({200, 150});
  ExpectColor(Draw(canvas)[0].color, {1, 0.5f, 0.5f, 1});
  // The button is locked through the group above it, not by a setting of its own, and still takes
  // its disabled colour; only alpha changes, 1 * 0.5.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  ExpectColor(Draw(canvas)[0].color, {1, 0.5f, 0.5f, 0.5f});
}

TEST_F(CanvasDraw, MasksClipTheirChildrenButNotThemselves) {
  Node* canvas = MakeCanvas("Canvas");
  Node* view = MakeRect(canvas, "View", {50, 100, 600, 400});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  // The row ends at 380 + 90 = 470, past the mask's height of 400. It is still handed over whole,
  // and the cutting is left to the clip.
  MakeImage(view, "Row", {0, 380, 600, 90});
  MakeImage(canvas, "After", {0, 0, 10, 10});

  auto calls = Draw(canvas);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, Kind::Sprite);
  EXPECT_EQ(calls[1].kind, Kind::PushClip);
  ExpectRect(calls[1].rect, 50, 100, 600, 400);
  EXPECT_EQ(calls[2].kind, Kind::Sprite);
  // The clip has to be popped before the next sibling, or After would be cut to the view as well.
  EXPECT_EQ(calls[3].kind, Kind::PopClip);
  EXPECT_EQ(calls[4].kind, Kind::Sprite);
}

TEST_F(CanvasDraw, TextsTakeTheirAlignmentFaceAndScale) {
  Node* canvas = MakeCanvas("Canvas");
  auto* t = MakeRect(canvas, "Caption", {100, 100, 400, 80})->AddComponent<Text>();
  t->text = "FEVER";
  t->font = Font::Bold();
  t->fontSize = 40;
  // The single anchor is split into a horizontal and a vertical alignment for the painter.
  t->alignment = TextAnchor::LowerRight;
  t->color = {1, 1, 1, 1};
  auto calls = Draw(canvas);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].style.font, Font::Bold());
  EXPECT_EQ(calls[0].style.size, 40);
  EXPECT_EQ(calls[0].style.align, TextAlign::Right);
  EXPECT_EQ(calls[0].style.valign, TextVAlign::Bottom);

  t->alignment = TextAnchor::MiddleCenter;
  t->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
  t->node().SetLocalScale({1.2f, 1.2f, 1});  // the caption's pulse
  calls = Draw(canvas);
  // The node's scale goes into the font size, 40 * 1.2 = 48, and into the rectangle, 400 * 1.2 =
  // 480.
  EXPECT_EQ(calls[0].style.size, 48);
  EXPECT_EQ(calls[0].style.align, TextAlign::Center);
  EXPECT_EQ(calls[0].style.valign, TextVAlign::Middle);
  EXPECT_NEAR(calls[0].rect.w, 480, 1e-3);
  t->node().SetLocalScale({0.01f, 0.01f, 1});  // shrunk below one unit: nothing to draw
  // The font size would be 40 * 0.01 = 0.4.
  EXPECT_TRUE(Draw(canvas).empty());
}

TEST_F(CanvasDraw, CanvasesReachTheScreenThroughTheRendererInSortingOrder) {
  OffscreenRenderer renderer;
  // The canvas with the higher order is made first, so drawing in order of creation would put red
  // over green and fail the left pixel.
  Node* top = MakeCanvas("Top", 10);
  MakeImage(top, "Green", {0, 0, 360, 1280})->color = {0, 1, 0, 1};
  Node* bottom = MakeCanvas("Bottom", 0);
  MakeImage(bottom, "Red", {0, 0, 720, 1280})->color = {1, 0, 0, 1};
  renderer.RenderFrame();
  // Green covers only x below 360, so the left sample lies where both canvases overlap and the
  // right one where red is alone.
  Color left = renderer.PixelAt(100, 640), right = renderer.PixelAt(600, 640);
  EXPECT_GT(left.g, 0.9f);
  EXPECT_LT(left.r, 0.1f);
  EXPECT_GT(right.r, 0.9f);

  // With the top canvas inactive, a new frame must show the red beneath it, with no green kept
  // from the frame before.
  top->SetActive(false);
  renderer.RenderFrame();
  EXPECT_GT(renderer.PixelAt(100, 640).r, 0.9f);
}

}  // namespace
