/*
 * Drives a real SDL window and its app loop on the offscreen video driver, checking window sizes,
 * drawn pixels, touches, keys and pausing. Two paths lead in: pushed mouse and finger events wait
 * in SDL's queue until the next Frame(), while key and window events go straight to the app and so
 * overtake queued ones. Frame() moves a fake clock by one step and runs the app once, after which
 * the tests read the static Input and Time state. Positions are checked in canvas units, 720 x
 * 1280, whatever the window's size.
 */
#include <SDL2/SDL_ttf.h>

#include "RenderFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Font.h"
#include "engine/render/Window.h"
#include "engine/time/Time.h"

using namespace engine;
using render_test::RenderTest;
using render_test::ScratchDir;

// ---- the window, on SDL's offscreen video driver ------------------------------------------------------------------

namespace {

class WindowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Platform::Reset();
    // No window pops up, display or not.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // The hint has to be set before this, because SDL picks its video driver when video starts up.
    Reopen({});
    if (!window_) GTEST_SKIP() << "SDL's offscreen video driver is not available here";
  }
  void Reopen(const WindowOptions& options) {
    // The app holds references to the window and the engine, so it goes first and the window after
    // it. If opening fails both stay null, which SetUp turns into a skip.
    app_.reset();
    window_.reset();
    window_ = Window::Open(options);
    if (!window_) return;
    MakeApp();
    // Drops what opening the window queued, so the first Frame() handles just the events a test
    // has pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  /// On a clock of the test's: each Frame() is one 60 Hz frame, one step.
  void MakeApp() {
    // The clock lambda reads now_ at each call, so a test can move time by changing the field,
    // without rebuilding the app.
    app_ = std::make_unique<WindowApp>(*engine_, *window_, [this] { return now_; });
  }
  void Frame() {
    now_ += 1.0 / 60;
    app_->RunFrame();
  }
  void KeyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    // Zeroed first, so repeat is 0 and this counts as a fresh press rather than a held key
    // repeating.
    e.type = type;
    e.key.windowID = id();
    e.key.keysym.sym = sym;
    app_->HandleEvent(e);
  }
  void TearDown() override {
    // Same order as in Reopen, and before the base class's TearDown, since the app still refers to
    // the engine.
    app_.reset();
    window_.reset();
    // Takes back the forced driver for whatever runs next. It needs the same priority, as SDL
    // ignores a hint set at a lower one than the current.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    RenderTest::TearDown();
  }
  Uint32 id() const { return SDL_GetWindowID(window_->sdl()); }
  // SDL copies the event, so passing a local is fine. It returns 1 when queued, 0 when filtered
  // out and a negative number on error. A failed ASSERT leaves this helper, not the calling test.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id();
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // x and y are fractions of the window, as in SDL's touch events, not pixels as in Mouse().
  // Fingers share one touch device and differ by their id.
  void Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = id();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id();
    e.window.event = what;
    app_->HandleEvent(e);
  }
  void Resize(int w, int h) {
    // SDL holds the requested size to the window's minimum, so the result can be larger than
    // asked. The frame afterwards lets the app lay out the canvas for the new size.
    SDL_SetWindowSize(window_->sdl(), w, h);
    SDL_PumpEvents();
    Frame();
  }

  // Declared before app_, so that even without TearDown the app would be destroyed first.
  std::unique_ptr<Window> window_;
  std::unique_ptr<WindowApp> app_;
  double now_ = 1000;
};

}  // namespace

TEST_F(WindowTest, OpensPortraitAndCapturesTheCanvas) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_->sdl(), &w, &h);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 800);
  EXPECT_STREQ(SDL_GetWindowTitle(window_->sdl()), "Yorla");
  EXPECT_TRUE(SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_RESIZABLE);
  MakeCamera({}, 6.4f, {0, 0, 1, 1});
  MakeSprite("test/red", {1, 2, 0});
  Frame();
  EXPECT_EQ(window_->renderer().framesDrawn(), 1);
  ScratchDir dir;
  std::string file = (dir.path() / "window.png").string();
  ASSERT_TRUE(window_->renderer().Capture(file));
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr);
  // The capture has the canvas's size, not that of the 450 x 800 window.
  EXPECT_EQ(png->w, 720);
  EXPECT_EQ(png->h, 1280);
  // Converted to a known 32-bit format, so that one Uint32 per pixel can be read below whatever
  // layout the PNG loaded with. The pitch counts bytes, hence the row step on a Uint8 pointer
  // before the cast.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  auto at = [&](int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(c->pixels) + y * c->pitch)[x], c->format, &r, &g, &b, &a);
    return Color(r / 255.f, g / 255.f, b / 255.f);
  };
  // The camera shows 100 pixels a unit, so the sprite at (1, 2) is centred at 360 + 100 = 460
  // across and 640 - 200 = 440 down. (100, 100) is background.
  EXPECT_TRUE(render_test::Near(at(460, 440), kRed, 0.05f));
  EXPECT_TRUE(render_test::Near(at(100, 100), kBlue, 0.05f));
  SDL_FreeSurface(c);
  SDL_FreeSurface(png);
}

TEST_F(WindowTest, AtAScaleOfTwoItIsTwiceAsLargeAndTextIsDrawnAtItsPixels) {
  WindowOptions options;
  options.scale = 2;
  Reopen(options);
  ASSERT_TRUE(window_);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_->sdl(), &w, &h);
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 1600);
  EXPECT_EQ(window_->scale(), 2.f);
  // The minimum size doubles with the scale too: 288 x 512 becomes 576 x 1024.
  SDL_GetWindowMinimumSize(window_->sdl(), &w, &h);
  EXPECT_EQ(w, 576);
  EXPECT_EQ(h, 1024);
  SDL_GetRendererOutputSize(window_->renderer().sdl(), &w, &h);
  // Fatal on purpose: the whole output is read further down into a surface of exactly 900 x 1600.
  ASSERT_EQ(w, 900) << "the drawable has every pixel";

  // The canvas is 1.25 drawable pixels a unit here: text of size 40 must be the face opened at 50 pixels, copied
  // pixel for pixel, not the 40-pixel rendering blown up.
  TextStyle style;
  style.size = 40;
  style.color = kWhite;
  // The lambda holds style by reference, so the overlay must be removed before the test ends. The
  // text box starts at the canvas's corner, which lets both images be compared from (0, 0).
  const int overlay = Renderer::AddOverlay(0, [&](Painter& p) { p.DrawText("Yorla", {0, 0, 720, 100}, style); });
  Frame();
  Renderer::RemoveOverlay(overlay);
  // 900 / 720 = 1.25 pixels a unit, and 40 x 1.25 = 50.
  SDL_Surface* want = TTF_RenderUTF8_Blended(Font::Normal()->At(50), "Yorla", SDL_Color{255, 255, 255, 255});
  ASSERT_NE(want, nullptr);
  SDL_Surface* got = SDL_CreateRGBSurfaceWithFormat(0, 900, 1600, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(SDL_RenderReadPixels(window_->renderer().sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, got->pixels, got->pitch),
            0)
      << SDL_GetError();
  SDL_Surface* ref = SDL_ConvertSurfaceFormat(want, SDL_PIXELFORMAT_ARGB8888, 0);
  int worst = 0, lit = 0;
  for (int y = 0; y < ref->h; ++y)
    for (int x = 0; x < ref->w; ++x) {
      const Uint32 r = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ref->pixels) + y * ref->pitch)[x];
      const Uint32 g = reinterpret_cast<Uint32*>(static_cast<Uint8*>(got->pixels) + y * got->pitch)[x];
      // Blended text keeps its coverage in the alpha byte. Drawn white over black, a coverage of
      // 200 shows as 200 in each colour channel, so comparing blue is enough.
      const int expected = static_cast<int>(r >> 24);  // white at this alpha over black
      const int seen = static_cast<int>(g & 0xff);
      worst = std::max(worst, std::abs(expected - seen));
      lit += expected > 128;
    }
  // Without this, two blank images would agree perfectly and pass.
  EXPECT_GT(lit, 300);
  EXPECT_LE(worst, 3) << "the text on screen is not the face at the drawable's size";
  SDL_FreeSurface(ref);
  SDL_FreeSurface(got);
  SDL_FreeSurface(want);
}

TEST_F(WindowTest, ItNeverShrinksBelowAUsablePortraitAndF11SwitchesFullScreen) {
  // Both sides are below the minimum, so both are raised to it.
  Resize(120, 200);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_->sdl(), &w, &h);
  EXPECT_EQ(w, 288);
  EXPECT_EQ(h, 512);
  // The first press enters full screen and the second leaves it. The release in between makes the
  // second a new press.
  for (const bool full : {true, false}) {
    KeyEvent(SDL_KEYDOWN, SDLK_F11);
    KeyEvent(SDL_KEYUP, SDLK_F11);
    EXPECT_EQ(window_->fullscreen(), full);
  }
}

TEST_F(WindowTest, SpaceHoldsATouchWhereThePointerIs) {
  // The move is queued but the Space press is not, so a frame must run in between for the app to
  // know the pointer's place. A window pixel is 720 / 450 = 1.6 canvas units: (45, 80) becomes
  // (72, 128).
  MouseMove(45, 80);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0) << "a pointer that only moves touches nothing";
  KeyEvent(SDL_KEYDOWN, SDLK_SPACE);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::touchBegan());
  EXPECT_NEAR(Input::touchPosition().x, 72, 1);
  EXPECT_NEAR(Input::touchPosition().y, 128, 1);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  KeyEvent(SDL_KEYUP, SDLK_SPACE);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::touchEnded());
}

TEST_F(WindowTest, MouseTouchesInCanvasUnits) {
  Mouse(SDL_MOUSEBUTTONDOWN, 225, 400);  // the middle of the 450 x 800 window
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::touchBegan());
  EXPECT_NEAR(Input::touchPosition().x, 360, 1);
  EXPECT_NEAR(Input::touchPosition().y, 640, 1);
  MouseMove(45, 80);
  // Move and release fall in the same frame, and the ended touch reports where the release
  // happened, not where it began.
  Mouse(SDL_MOUSEBUTTONUP, 45, 80);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::touchEnded());
  EXPECT_NEAR(Input::touchPosition().x, 72, 1);
  EXPECT_NEAR(Input::touchPosition().y, 128, 1);
}

TEST_F(WindowTest, FingersMapThroughTheLetterbox) {
  // The canvas keeps its shape at 450 x 800, starting 100 pixels down. For ny = 0.3: 300 pixels,
  // less the bar 200, times 1.6 is 320. For ny = 0.05 the result is -50 pixels, which is clamped
  // to 0.
  Resize(450, 1000);  // taller than the canvas: 100-pixel bars above and below
  struct Case {
    float nx, ny;  // normalised over the window
    Vec2 canvas;
  } cases[] = {
      {0.5f, 0.5f, {360, 640}},
      {0.25f, 0.3f, {180, 320}},
      {0.5f, 0.05f, {360, 0}},  // in the top bar: clamped to the canvas's edge
      {1.0f, 0.9f, {720, 1280}},
  };
  for (auto& c : cases) {
    Finger(SDL_FINGERDOWN, c.nx, c.ny);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::touchPosition().x, c.canvas.x, 2) << c.nx << ", " << c.ny;
    EXPECT_NEAR(Input::touchPosition().y, c.canvas.y, 2) << c.nx << ", " << c.ny;
    Finger(SDL_FINGERUP, c.nx, c.ny);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
  }
}

TEST_F(WindowTest, OnlyTheFirstFingerTouches) {
  Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1);
  Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2);
  Finger(SDL_FINGERMOTION, 0.2f, 0.2f, 2);
  Frame();
  EXPECT_NEAR(Input::touchPosition().x, 360, 2);
  // Lifting the second finger must not end the first one's touch, so the count stays at 1 until
  // finger 1 is lifted.
  Finger(SDL_FINGERUP, 0.1f, 0.1f, 2);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  Finger(SDL_FINGERUP, 0.5f, 0.5f, 1);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowTest, AClickBetweenTwoFramesIsStillATap) {
  // What the game sees in its Update of each frame.
  struct Watcher : Component {
    std::vector<std::string> seen;
    void Update() override {
      seen.push_back(std::string(Input::touchBegan() ? "began " : "") + std::to_string(Input::touchCount()) +
                     (Input::touchEnded() ? " ended" : ""));
    }
  };
  auto* w = scene_->CreateRoot("Watcher")->AddComponent<Watcher>();
  Frame();
  // Press and release are both queued before one frame. The press is shown in that frame and the
  // release is held back to the next, so a game that polls once per frame sees a touch of one
  // frame.
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Mouse(SDL_MOUSEBUTTONUP, 100, 100);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(w->seen, (std::vector<std::string>{"0", "began 1", "0 ended", "0"}));
}

TEST_F(WindowTest, KeysAndTextReachInput) {
  // SDLK_AC_BACK, Android's back key, arrives as Escape. No releases are sent, so the second
  // Escape press shows that a new press counts even while the key is held.
  struct Case {
    SDL_Keycode sym;
    Key key;
  } cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_a, Key::A},
               {SDLK_d, Key::D},           {SDLK_RETURN, Key::Return},  {SDLK_BACKSPACE, Key::Backspace},
               {SDLK_SPACE, Key::Space},   {SDLK_LEFT, Key::Left},      {SDLK_DOWN, Key::Down}};
  for (auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.sym;
    app_->HandleEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << c.sym;
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(c.key)) << c.sym;
  }
  // A held Escape repeats nothing; a held Backspace keeps deleting.
  SDL_Event held{};
  held.type = SDL_KEYDOWN;
  held.key.repeat = 1;
  held.key.keysym.sym = SDLK_ESCAPE;
  app_->HandleEvent(held);
  held.key.keysym.sym = SDLK_BACKSPACE;
  app_->HandleEvent(held);
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text field is a fixed array of UTF-8 bytes. This string takes 3 + 1 bytes and a
  // terminator, and SDL_strlcpy would cut a longer one to fit.
  SDL_strlcpy(text.text.text, "한a", sizeof(text.text.text));
  app_->HandleEvent(text);
  Frame();
  EXPECT_EQ(Input::typedText(), "한a");
}

TEST_F(WindowTest, AKeyIsHeldFromItsPressToItsRelease) {
  auto key = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_ESCAPE;
    app_->HandleEvent(e);
  };
  std::vector<std::pair<bool, bool>> seen;  // (down, held) per frame
  auto frame = [&] {
    Frame();
    seen.push_back({Input::GetKeyDown(Key::Escape), Input::GetKey(Key::Escape)});
  };
  key(SDL_KEYDOWN);
  frame();
  frame();
  key(SDL_KEYUP);
  frame();
  // Pressed and released between two frames: held for that one frame.
  key(SDL_KEYDOWN);
  // The release may not cancel a press that no frame has seen yet: the fourth frame reads (true,
  // true) and the fifth (false, false).
  key(SDL_KEYUP);
  frame();
  frame();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{
                      {true, true}, {false, true}, {false, false}, {true, true}, {false, false}}));
}

TEST_F(WindowTest, QuitAndCloseEndTheLoop) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = id();
  app_->HandleEvent(close);
  EXPECT_TRUE(engine_->quitRequested());
  // The app goes before the engine it refers to. A new engine starts with no quit requested, so
  // the final check cannot pass because of the close event above.
  app_.reset();
  engine_.reset();
  engine_ = std::make_unique<Engine>();
  MakeApp();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Queued before Run(), which blocks until a quit is requested.
  Push(quit);
  app_->Run();  // returns once the pumped quit arrives
  EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(WindowTest, BackgroundPausesGameTimeAndAudioUntilBothFocusAndWindowReturn) {
  std::vector<std::string> calls;
  // The handlers are keyed by this and capture a local vector, so both are removed at the end of
  // the test.
  WindowEvents::onPause().Add(this, [&] { calls.push_back("pause"); });
  WindowEvents::onResume().Add(this, [&] { calls.push_back("resume"); });
  Frame();
  long frames = Time::frameCount();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  // A second reason to pause while already paused: onPause must not fire again, as the final list
  // of calls shows.
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(app_->paused());
  EXPECT_TRUE(WindowEvents::paused());
  // Frames run while paused do not advance the frame count.
  Frame();
  Frame();
  now_ += 60;  // a minute away
  EXPECT_EQ(Time::frameCount(), frames);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(app_->paused());  // still without the focus
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(app_->paused());
  Frame();
  EXPECT_EQ(Time::frameCount(), frames + 1);
  // Back from a long pause, the first frame is one step, not the time away.
  EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
  WindowEvents::onPause().Remove(this);
  WindowEvents::onResume().Remove(this);
}
