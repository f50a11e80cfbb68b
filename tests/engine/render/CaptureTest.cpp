/*
 * Checks when the renderer draws and what ends up in a captured image. The capture tests read the
 * written PNG back and compare its size and pixels, or look for the log line of a failed write.
 * The others attach the renderer to the engine, run frames and check the draw count or the pixels;
 * off screen, a frame must be asked for before it is drawn.
 */
#include "RenderFixture.h"

using namespace engine;
using render_test::RenderTest;
using render_test::ScratchDir;

namespace {
// Converting to ARGB8888 first makes each pixel one 32-bit value, whatever format the PNG was
// loaded in. The pitch is a row's length in bytes, so the row offset is added before the cast to
// Uint32. The caller keeps ownership of the surface passed in.
Color PngPixel(SDL_Surface* s, int x, int y) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(c->pixels) + y * c->pitch)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(p, c->format, &r, &g, &b, &a);
  SDL_FreeSurface(c);
  return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
}  // namespace

TEST_F(RenderTest, CaptureWritesTheCurrentFrameAsA720By1280Png) {
  ScratchDir dir;
  MakeCamera({}, 6.4f, {0, 0, 1, 1});
  MakeSprite("test/red", {0, 0, 0});
  // Nothing has been drawn yet: the capture draws the current state itself.
  std::string file = (dir.path() / "first.png").string();
  ASSERT_TRUE(renderer_.Capture(file));
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 720);
  EXPECT_EQ(png->h, 1280);
  EXPECT_TRUE(render_test::Near(PngPixel(png, 360, 640), kRed));
  EXPECT_TRUE(render_test::Near(PngPixel(png, 10, 10), kBlue));
  EXPECT_FLOAT_EQ(PngPixel(png, 10, 10).a, 1.f);
  SDL_FreeSurface(png);
}

TEST_F(RenderTest, CaptureToAnUnwritableOrMissingFolderFailsWithALogLineAndMakesNoFolder) {
  ScratchDir dir;
  // Even root cannot create folders under /proc, so that case fails for every user; this one fails
  // because its parent folders do not exist.
  const std::string missing = (dir.path() / "no/such/shot.png").string();
  for (const std::string& file : {std::string("/proc/yorla/shot.png"), missing}) {
    EXPECT_FALSE(renderer_.Capture(file));
    EXPECT_EQ(render_test::CountStarting(log_, "Screenshot " + file + " could not be written"), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST_F(RenderTest, OffscreenDrawsOnlyWhenAskedUnlessEveryFrame) {
  MakeCamera();
  renderer_.Attach(*engine_);
  engine_->RunFrames(5);
  EXPECT_EQ(renderer_.framesDrawn(), 0);
  renderer_.RequestFrame();
  engine_->RunFrames(3);
  // One request pays for one frame: the first of the three draws, the other two do not.
  EXPECT_EQ(renderer_.framesDrawn(), 1);
  renderer_.SetRenderEveryFrame(true);
  engine_->RunFrames(4);
  // The one drawn before plus four more.
  EXPECT_EQ(renderer_.framesDrawn(), 5);
  renderer_.Detach();
  engine_->RunFrames(2);
  EXPECT_EQ(renderer_.framesDrawn(), 5);
}

TEST_F(RenderTest, TheRenderPhaseSeesTheFramesLateUpdates) {
  // A component moved in LateUpdate is drawn where it moved to in the same frame.
  struct Mover : Component {
    void LateUpdate() override { node().SetLocalPosition({1, 0, 0}); }
  };
  MakeCamera();
  SpriteRenderer* s = MakeSprite("test/red", {-2, 0, 0});
  s->node().AddComponent<Mover>();
  renderer_.Attach(*engine_);
  renderer_.RequestFrame();
  engine_->RunFrames(1);
  // A unit is 100 pixels and x = 0 is column 360, so x = 1 lands on 460 and the starting place, x
  // = -2, on 160.
  EXPECT_PIXEL(renderer_, 460, 640, kRed);
  EXPECT_PIXEL(renderer_, 160, 640, kBlack);
}
