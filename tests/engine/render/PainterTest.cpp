#include "RenderFixture.h"

using namespace engine;
using render_test::RenderTest;

namespace {
/// An overlay for the length of a test.
class OverlayScope {
 public:
  OverlayScope(int order, std::function<void(Painter&)> draw) : id_(Renderer::AddOverlay(order, std::move(draw))) {}
  ~OverlayScope() { Renderer::RemoveOverlay(id_); }

 private:
  int id_;
};
}  // namespace

TEST_F(RenderTest, OverlaysDrawAfterTheWorldInTheirOrder) {
  MakeCamera();
  MakeSprite("test/red", {0, 0, 0}, 1000);
  OverlayScope late(10, [](Painter& p) { p.DrawSprite(nullptr, {300, 600, 40, 40}, {0, 0, 1, 1}); });
  OverlayScope early(1, [](Painter& p) { p.DrawSprite(nullptr, {300, 600, 80, 80}, {0, 1, 0, 1}); });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 320, 620, kBlue);           // order 10 over order 1
  EXPECT_PIXEL(renderer_, 370, 670, Color(0, 1, 0));  // order 1 over the world, whatever its sorting order
  EXPECT_PIXEL(renderer_, 400, 640, kRed);            // the world where no overlay drew
}

TEST_F(RenderTest, RemovedOverlayIsNotDrawnEvenWhenRemovedWhileDrawing) {
  int drawn = 0;
  int selfId = 0;
  selfId = Renderer::AddOverlay(0, [&](Painter&) {
    ++drawn;
    Renderer::RemoveOverlay(selfId);
  });
  OverlayScope other(1, [&](Painter&) { ++drawn; });
  renderer_.RenderFrame();
  renderer_.RenderFrame();
  EXPECT_EQ(drawn, 3);
}

TEST_F(RenderTest, AThrowingOverlayIsLoggedOnceAndTheRestStillDraw) {
  OverlayScope bad(0, [](Painter&) -> void { throw std::out_of_range("no such slot"); });
  OverlayScope good(1, [](Painter& p) { p.DrawSprite(nullptr, {0, 0, 10, 10}, {1, 0, 0, 1}); });
  renderer_.RenderFrame();
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 5, 5, kRed);
  EXPECT_EQ(log_.Count("UI overlay failed: no such slot"), 1);
}

TEST_F(RenderTest, PlainRectanglesAndRotation) {
  OverlayScope o(0, [](Painter& p) {
    p.DrawSprite(nullptr, {100, 100, 50, 30}, {1, 0, 0, 1});
    p.DrawSprite(nullptr, {210, 590, 300, 100}, {1, 1, 1, 1}, 90.f);  // a bar turned upright about its centre
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 102, 102, kRed);
  EXPECT_PIXEL(renderer_, 148, 128, kRed);
  EXPECT_PIXEL(renderer_, 152, 115, kBlack);
  EXPECT_PIXEL(renderer_, 360, 500, kWhite);
  EXPECT_PIXEL(renderer_, 360, 780, kWhite);
  EXPECT_PIXEL(renderer_, 250, 640, kBlack);
  EXPECT_PIXEL(renderer_, 470, 640, kBlack);
}

TEST_F(RenderTest, SpritesAreStretchedToTheirRectangleAndTinted) {
  OverlayScope o(0, [](Painter& p) {
    p.DrawSprite(Sprite::Get("test/halves"), {100, 100, 400, 100}, {1, 1, 1, 0.5f});
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 120, 150, Color(0.5f, 0, 0));
  EXPECT_PIXEL(renderer_, 480, 150, Color(0, 0, 0.5f));
  EXPECT_PIXEL(renderer_, 505, 150, kBlack);
}

// A 200 x 200 white square at (100, 100) with a fill; which of its four quarters are lit.
TEST_F(RenderTest, FillMethodsShowTheirAmount) {
  struct Case {
    FillMethod method;
    float amount;
    bool topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {FillMethod::None, 0.3f, true, true, true, true},
      {FillMethod::Horizontal, 0.5f, true, false, true, false},
      {FillMethod::Horizontal, 0.f, false, false, false, false},
      {FillMethod::Vertical, 0.5f, false, false, true, true},
      {FillMethod::Vertical, 1.f, true, true, true, true},
      {FillMethod::Radial360, 0.25f, false, true, false, false},
      {FillMethod::Radial360, 0.5f, false, true, false, true},
      {FillMethod::Radial360, 0.75f, false, true, true, true},
  };
  for (auto& c : cases) {
    OverlayScope o(0, [&](Painter& p) {
      p.DrawSprite(nullptr, {100, 100, 200, 200}, kWhite, 0.f, c.method, c.amount);
    });
    renderer_.RenderFrame();
    auto lit = [&](int x, int y) { return renderer_.PixelAt(x, y).r > 0.5f; };
    std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " amount " + std::to_string(c.amount);
    EXPECT_EQ(lit(150, 150), c.topLeft) << what;
    EXPECT_EQ(lit(250, 150), c.topRight) << what;
    EXPECT_EQ(lit(150, 250), c.bottomLeft) << what;
    EXPECT_EQ(lit(250, 250), c.bottomRight) << what;
  }
}

TEST_F(RenderTest, PartialFillsFollowTheAmountExactly) {
  OverlayScope o(0, [](Painter& p) {
    p.DrawSprite(nullptr, {100, 100, 200, 20}, kWhite, 0.f, FillMethod::Horizontal, 0.3f);  // to x = 160
    p.DrawSprite(nullptr, {400, 100, 20, 200}, kWhite, 0.f, FillMethod::Vertical, 0.3f);    // from y = 240
    // An eighth of a turn clockwise from the top: lit right of the top middle, dark left of it and below.
    p.DrawSprite(nullptr, {100, 400, 200, 200}, kWhite, 0.f, FillMethod::Radial360, 0.125f);
    // Half filled and turned a quarter counter-clockwise: the filled left half ends up at the bottom.
    p.DrawSprite(nullptr, {400, 400, 200, 200}, {1, 0, 0, 1}, 90.f, FillMethod::Horizontal, 0.5f);
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 156, 110, kWhite);
  EXPECT_PIXEL(renderer_, 164, 110, kBlack);
  EXPECT_PIXEL(renderer_, 410, 244, kWhite);
  EXPECT_PIXEL(renderer_, 410, 236, kBlack);
  EXPECT_PIXEL(renderer_, 230, 420, kWhite);
  EXPECT_PIXEL(renderer_, 190, 420, kBlack);
  EXPECT_PIXEL(renderer_, 260, 480, kBlack);
  EXPECT_PIXEL(renderer_, 500, 560, kRed);
  EXPECT_PIXEL(renderer_, 500, 440, kBlack);
}

TEST_F(RenderTest, ClipsNestAndPop) {
  OverlayScope o(0, [](Painter& p) {
    p.PushClip({100, 100, 200, 200});
    p.PushClip({200, 200, 300, 300});
    p.DrawSprite(nullptr, {0, 0, 720, 1280}, {1, 0, 0, 1});  // only the overlap (200..300)
    p.PopClip();
    p.DrawSprite(nullptr, {0, 0, 150, 150}, {0, 0, 1, 1});  // only the outer clip (100..150)
    p.PushClip({500, 500, 10, 10});                         // no overlap with the outer clip: nothing shows
    p.DrawSprite(nullptr, {0, 0, 720, 1280}, {1, 1, 1, 1});
    p.DrawText("clipped", {0, 0, 720, 100}, {});
    p.PopClip();
    p.PopClip();
    p.DrawSprite(nullptr, {600, 600, 50, 50}, {0, 1, 0, 1});  // no clip left
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 250, 250, kRed);
  EXPECT_PIXEL(renderer_, 180, 180, kBlack);
  EXPECT_PIXEL(renderer_, 310, 310, kBlack);
  EXPECT_PIXEL(renderer_, 120, 120, kBlue);
  EXPECT_PIXEL(renderer_, 50, 50, kBlack);
  EXPECT_PIXEL(renderer_, 505, 505, kBlack);
  EXPECT_PIXEL(renderer_, 620, 620, Color(0, 1, 0));
}

TEST_F(RenderTest, AClipLeftOpenEndsWithItsOverlay) {
  OverlayScope a(0, [](Painter& p) { p.PushClip({0, 0, 10, 10}); });
  OverlayScope b(1, [](Painter& p) { p.DrawSprite(nullptr, {100, 100, 50, 50}, {1, 0, 0, 1}); });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 120, 120, kRed);
}

TEST_F(RenderTest, BorderedSpritesDrawNineSliced) {
  // 30 x 30 with a red 10-pixel border, drawn 200 x 100: the border stays 10 wide, the blue middle stretches.
  Sprite* frame = Sprite::Get("test/frame");
  OverlayScope o(0, [&](Painter& p) {
    p.DrawSprite(frame, {100, 100, 200, 100}, kWhite);
    p.DrawSprite(frame, {100, 300, 200, 100}, kWhite, 0.f, FillMethod::Horizontal, 0.5f);
    p.DrawSprite(frame, {100, 500, 10, 10}, kWhite);  // smaller than its corners
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 105, 150, kRed);
  EXPECT_PIXEL(renderer_, 115, 150, kBlue);
  EXPECT_PIXEL(renderer_, 200, 150, kBlue);
  EXPECT_PIXEL(renderer_, 295, 150, kRed);
  EXPECT_PIXEL(renderer_, 200, 105, kRed);
  EXPECT_PIXEL(renderer_, 200, 195, kRed);
  // Half filled: the left part of the whole frame, cut at x = 200.
  EXPECT_PIXEL(renderer_, 105, 350, kRed);
  EXPECT_PIXEL(renderer_, 190, 350, kBlue);
  EXPECT_PIXEL(renderer_, 210, 350, kBlack);
  EXPECT_PIXEL(renderer_, 295, 350, kBlack);
  // Shrunk: all corner, no middle.
  EXPECT_PIXEL(renderer_, 104, 504, kRed);
  EXPECT_PIXEL(renderer_, 115, 505, kBlack);
}

TEST_F(RenderTest, SlicedSpritesTurnAndClipWhole) {
  Sprite* frame = Sprite::Get("test/frame");
  OverlayScope o(0, [&](Painter& p) {
    p.DrawSprite(frame, {260, 590, 200, 100}, kWhite, 90.f);  // upright about (360, 640)
    p.PushClip({0, 0, 720, 1280});
    p.DrawSprite(frame, {100, 100, 200, 100}, kWhite);  // the clipped path draws the same
    p.PopClip();
  });
  renderer_.RenderFrame();
  EXPECT_PIXEL(renderer_, 360, 545, kRed);  // top edge of the upright frame (x 310..410, y 540..740)
  EXPECT_PIXEL(renderer_, 360, 640, kBlue);
  EXPECT_PIXEL(renderer_, 315, 640, kRed);
  EXPECT_PIXEL(renderer_, 300, 640, kBlack);
  EXPECT_PIXEL(renderer_, 105, 150, kRed);
  EXPECT_PIXEL(renderer_, 115, 150, kBlue);
  EXPECT_PIXEL(renderer_, 295, 150, kRed);
}
