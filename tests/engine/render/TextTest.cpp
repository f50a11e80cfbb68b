/*
 * Draws text offscreen and checks where the lit pixels land, how large the text measures and how
 * often it had to be rendered. DrawOnly puts one text in a temporary overlay, renders a frame and
 * returns the lit box from FindLit; these tests make no camera for it, so the text is what lights
 * the canvas. Limits are loose or relative to MeasureText, since exact glyph shapes depend on the
 * font. The font file lookup is tested on its own, without an engine.
 */
#include "RenderFixture.h"
#include "engine/render/Font.h"
#include "engine/render/FontFiles.h"
#include "engine/render/WorldText.h"

using namespace engine;
using render_test::FindLit;
using render_test::LitArea;
using render_test::RenderTest;

namespace {

class TextTest : public RenderTest {
 protected:
  /// Draws one text in a frame of its own and returns where its pixels landed.
  LitArea DrawOnly(std::string_view text, Rect box, TextStyle style) {
    // The lambda holds references to the parameters, so the overlay must be removed before this
    // function returns.
    int id = Renderer::AddOverlay(0, [&](Painter& p) { p.DrawText(text, box, style); });
    renderer_.RenderFrame();
    Renderer::RemoveOverlay(id);
    return FindLit(renderer_);
  }
  // Opaque white keeps the letters well above FindLit's threshold. Fields not set here keep the
  // TextStyle defaults.
  static TextStyle White(int size = 40) {
    TextStyle s;
    s.size = size;
    s.color = {1, 1, 1, 1};
    return s;
  }
};

// Must be long enough to need at least three lines at size 32 in a width of 200.
constexpr const char* kLong = "The quick brown fox jumps over the lazy dog";

}  // namespace

TEST_F(TextTest, LatinAndKoreanRenderInsideTheirBox) {
  const Rect box{100, 200, 500, 80};
  for (const char* text : {"Hello, Yorla!", "안녕하세요 요를라", "Score 1,234점"}) {
    LitArea a = DrawOnly(text, box, White());
    // Needed besides the edge checks: with nothing drawn, FindLit returns a huge minimum and a
    // maximum of -1, which would pass all four of them.
    EXPECT_GT(a.count, 200) << text;
    EXPECT_GE(a.minX, 100) << text;
    EXPECT_LE(a.maxX, 600) << text;
    EXPECT_GE(a.minY, 200) << text;
    EXPECT_LE(a.maxY, 280) << text;
  }
}

TEST_F(TextTest, MeasureMatchesWhatIsDrawn) {
  Vec2 size = renderer_.MeasureText("안녕 Hello", White());
  LitArea a = DrawOnly("안녕 Hello", {0, 0, 720, 200}, White());
  EXPECT_GT(size.x, 100);
  // Both ends are inclusive, hence the + 1. The lit width may fall short of the measured one by
  // less than 10, so a measured 150 accepts 141 to 150.
  EXPECT_LE(a.maxX - a.minX + 1, size.x);
  EXPECT_GT(a.maxX - a.minX + 1, size.x - 10);
  // The box starts at y = 0, so the lowest lit row can be compared with the height directly.
  EXPECT_LE(a.maxY + 1, size.y);
  EXPECT_EQ(renderer_.MeasureText("", White()), Vec2(0, 0));
}

TEST_F(TextTest, LongTextWrapsAtTheBoxWidth) {
  TextStyle s = White(32);
  // Without a width the text is measured on one line; the next call passes 200 as the wrapping
  // width.
  Vec2 oneLine = renderer_.MeasureText(kLong, s);
  Vec2 wrapped = renderer_.MeasureText(kLong, s, 200);
  EXPECT_GT(oneLine.x, 200);
  EXPECT_LE(wrapped.x, 200);
  EXPECT_GE(wrapped.y, 3 * oneLine.y);
  LitArea a = DrawOnly(kLong, {100, 100, 200, 600}, s);
  EXPECT_GE(a.minX, 100);
  EXPECT_LE(a.maxX, 300);
  EXPECT_GT(a.maxY - a.minY, 2 * oneLine.y);
  // Without wrapping it stays on one line and runs past the box.
  s.wrap = false;
  // Same box as before, so the difference comes from `wrap` alone.
  LitArea b = DrawOnly(kLong, {100, 100, 200, 600}, s);
  EXPECT_GT(b.maxX, 300);
  EXPECT_LT(b.maxY - b.minY, oneLine.y);
}

TEST_F(TextTest, WordsWiderThanTheLineBreakBetweenCharacters) {
  TextStyle s = White(32);
  // Has no spaces, so there is no word boundary to break at and the line has to be cut between
  // characters.
  const char* text = "가나다라마바사아자차카타파하";
  Vec2 wrapped = renderer_.MeasureText(text, s, 150);
  Vec2 oneLine = renderer_.MeasureText(text, s);
  EXPECT_LE(wrapped.x, 150);
  EXPECT_GE(wrapped.y, 3 * oneLine.y);
}

TEST_F(TextTest, LineBreaksStartNewLines) {
  TextStyle s = White(32);
  Vec2 one = renderer_.MeasureText("first", s);
  Vec2 two = renderer_.MeasureText("first\nsecond", s);
  Vec2 blank = renderer_.MeasureText("first\n\nthird", s);
  // The factor of 1.5 leaves room for line spacing that is not exactly one measured height.
  EXPECT_GT(two.y, 1.5f * one.y);
  // The empty line in the middle must take up height too.
  EXPECT_GT(blank.y, two.y);
}

TEST_F(TextTest, AlignmentPlacesTheTextInItsBox) {
  const Rect box{100, 100, 500, 300};
  // Three pairs use each horizontal and each vertical setting once; the two directions are checked
  // separately below.
  struct Case {
    TextAlign align;
    TextVAlign valign;
  } cases[] = {{TextAlign::Left, TextVAlign::Top},
               {TextAlign::Center, TextVAlign::Middle},
               {TextAlign::Right, TextVAlign::Bottom}};
  for (auto& c : cases) {
    TextStyle s = White();
    s.align = c.align;
    s.valign = c.valign;
    LitArea a = DrawOnly("Yorla", box, s);
    ASSERT_GT(a.count, 0);
    // The box runs from 100 to 600 across and from 100 to 400 down, so its centre is (350, 250).
    // The vertical limits are wider because a line has room above and below its letters.
    float cx = (a.minX + a.maxX) * 0.5f, cy = (a.minY + a.maxY) * 0.5f;
    switch (c.align) {
      case TextAlign::Left: EXPECT_LT(a.minX, 110); break;
      case TextAlign::Center: EXPECT_NEAR(cx, 350, 6); break;
      case TextAlign::Right: EXPECT_GT(a.maxX, 590); break;
    }
    switch (c.valign) {
      case TextVAlign::Top: EXPECT_LT(a.minY, 120); break;
      case TextVAlign::Middle: EXPECT_NEAR(cy, 250, 10); break;
      case TextVAlign::Bottom: EXPECT_GT(a.maxY, 370); break;
    }
  }
}

TEST_F(TextTest, CentredLinesOfAWrappedTextAreEachCentred) {
  TextStyle s = White(32);
  s.align = TextAlign::Center;
  // Two lines of different lengths: both centred on x = 360.
  LitArea wide = DrawOnly("a much longer line\nab", {60, 100, 600, 300}, s);
  LitArea shortLine = DrawOnly("ab", {60, 100, 600, 300}, s);
  EXPECT_NEAR((wide.minX + wide.maxX) * 0.5f, 360, 6);
  EXPECT_NEAR((shortLine.minX + shortLine.maxX) * 0.5f, 360, 6);
}

TEST_F(TextTest, ColourAndFaceShow) {
  TextStyle s = White(48);
  s.color = {1, 0, 0, 1};
  int id = Renderer::AddOverlay(0, [&](Painter& p) { p.DrawText("HHHH", {100, 100, 500, 100}, s); });
  renderer_.RenderFrame();
  Renderer::RemoveOverlay(id);
  LitArea a = FindLit(renderer_);
  ASSERT_GT(a.count, 0);
  bool anyGreenOrBlue = false;
  for (int y = a.minY; y <= a.maxY; ++y)
    for (int x = a.minX; x <= a.maxX; ++x) {
      Color c = renderer_.PixelAt(x, y);
      // Smoothed letter edges fade from red to black, so even they must have almost no green or
      // blue.
      anyGreenOrBlue |= c.g > 0.05f || c.b > 0.05f;
    }
  EXPECT_FALSE(anyGreenOrBlue);
  s.color = {1, 1, 1, 1};
  LitArea normal = DrawOnly("HHHH", {100, 100, 500, 100}, s);
  s.font = Font::Bold();
  LitArea bold = DrawOnly("HHHH", {100, 100, 500, 100}, s);
  // The same letters in bold must light over a tenth more pixels.
  EXPECT_GT(bold.count, normal.count * 1.1);
}

TEST_F(TextTest, UnchangedTextsAreNotRenderedAgain) {
  std::string text = "Hearts 5";
  TextStyle s = White();
  // Captures by reference, so the changes to `text` and `s` below reach the next frame without a
  // new overlay.
  int id = Renderer::AddOverlay(0, [&](Painter& p) { p.DrawText(text, {0, 0, 720, 100}, s); });
  renderer_.RenderFrame();
  long first = renderer_.textRenders();
  EXPECT_EQ(first, 1);
  renderer_.RenderFrame();
  s.color = {1, 0, 0, 0.5f};  // colour is a tint, not a new texture
  renderer_.RenderFrame();
  EXPECT_EQ(renderer_.textRenders(), first);
  text = "Hearts 4";
  renderer_.RenderFrame();
  // A new text costs one render; the new size below costs another, making three in total.
  EXPECT_EQ(renderer_.textRenders(), first + 1);
  s.size = 20;
  renderer_.RenderFrame();
  EXPECT_EQ(renderer_.textRenders(), first + 2);
  // Back to an earlier text while it is still cached.
  text = "Hearts 5";
  // Set before the next frame together with the text: "Hearts 5" at size 20 was never drawn and
  // would need a render of its own.
  s.size = 40;
  renderer_.RenderFrame();
  EXPECT_EQ(renderer_.textRenders(), first + 2);
  Renderer::RemoveOverlay(id);
}

TEST(FontFiles, FontconfigFindsTheGamesFacesAndAnUnknownFamilyTakesTheFallback) {
  namespace fs = std::filesystem;
  // Compares the file name alone, since the font directory differs between systems.
  EXPECT_EQ(fs::path(FindFontFile("NanumGothic", false, "/fallback.ttf")).filename(), "NanumGothic.ttf");
  EXPECT_EQ(fs::path(FindFontFile("NanumGothic", true, "/fallback.ttf")).filename(), "NanumGothicBold.ttf");
  // The fallback path comes back as given; no such file needs to exist.
  EXPECT_EQ(FindFontFile("NoSuchFamilyAnywhere", false, "/fallback.ttf"), "/fallback.ttf");
}

TEST_F(TextTest, AWorldTextsOutlineRingsItsLettersWithoutRenderingTheTextAgain) {
  MakeCamera();
  auto* label = scene_->CreateRoot("Label")->AddComponent<WorldText>();
  label->text = "HI";
  label->fontSize = 0.8f;
  label->color = {1, 0, 0, 1};
  renderer_.RenderFrame();
  const LitArea plain = FindLit(renderer_);
  ASSERT_GT(plain.count, 0);
  const int midY = (plain.minY + plain.maxY) / 2;
  // Walks right along the middle row to the first nearly full red pixel, past the smoothed edge,
  // and stops at the right end if there is none.
  int letterX = plain.minX;
  while (letterX < plain.maxX && renderer_.PixelAt(letterX, midY).r < 0.9f) ++letterX;

  label->outlineColor = {0, 1, 0, 1};
  label->outlineWidth = 0.05f;  // 5 canvas units at 100 per unit
  renderer_.RenderFrame();
  const LitArea outlined = FindLit(renderer_);
  // FindLit counts any bright channel, so the green ring widens the box by its 5 units on each
  // side, give or take one for rounding.
  EXPECT_NEAR(outlined.minX, plain.minX - 5, 1);
  EXPECT_NEAR(outlined.maxX, plain.maxX + 5, 1);
  EXPECT_NEAR(outlined.minY, plain.minY - 5, 1);
  EXPECT_NEAR(outlined.maxY, plain.maxY + 5, 1);
  // Three units outside the letter is well within the five-unit ring.
  EXPECT_PIXEL(renderer_, plain.minX - 3, midY, Color(0, 1, 0, 1));
  // The letters themselves stay on top, in their own colour.
  EXPECT_PIXEL(renderer_, letterX + 1, midY, Color(1, 0, 0, 1));
  // The plain frame made the one render; adding the outline made none.
  EXPECT_EQ(renderer_.textRenders(), 1);
}
