#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/context/Context.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QuitSignals.h"
#include "engine/render/DesktopDpi.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"

namespace engine {

// ---- Window -------------------------------------------------------------------------------------------------------

namespace {
/// SDL falls back to drivers that show nothing when there is no display; a window nobody can see is no window,
/// unless such a driver was asked for by name (tests, screenshots).
bool ShowsNothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!driver || (asked && *asked)) return false;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

/// Screen pixels per window unit where the program does the scaling: the desktop's dpi over 96 in quarter steps,
/// 1 to 4, at most what keeps a window of `height` units on its display.
float DesktopScale(SDL_Window* w, int height) {
  const float dpi = DesktopDpi(w);
  float s = dpi > 0 ? std::round(dpi / 96.f * 4.f) / 4.f : 1.f;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &usable) == 0 && usable.h > 0)
    s = std::min(s, std::floor(0.9f * usable.h / height * 4.f) / 4.f);
  return std::clamp(s, 1.f, 4.f);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  // One press is one touch: no mouse events made up from fingers, nor fingers from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("No display: ") + SDL_GetError());
    return nullptr;
  }
  if (ShowsNothing()) {
    Log::Error(std::string("No display: SDL found only its ") + SDL_GetCurrentVideoDriver() + " video driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  const int minW = options.minWidth, minH = options.minHeight;
  const int width = std::max(options.width, minW), height = std::max(options.height, minH);
  // Hidden until its size is settled, so it never shows at the wrong one.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  SDL_Window* w =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w) {
    Log::Error(std::string("The window could not be opened: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  // Where the desktop scales windows itself (Wayland, macOS) sizes are in its units and the drawable holds the
  // pixels; elsewhere the window is made larger on a dense screen.
  const bool desktopScales = ww > 0 && pw > ww;
  const float scale = desktopScales ? 1.f : options.scale > 0 ? options.scale : DesktopScale(w, height);
  auto units = [&](int n) { return static_cast<int>(std::lround(n * scale)); };
  if (scale != 1.f) {
    SDL_SetWindowSize(w, units(width), units(height));
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    Log::Error(std::string("The window has no renderer: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->renderer_.reset(new Renderer(r, nullptr, true));
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  win->scale_ = ww > 0 && pw > ww ? static_cast<float>(pw) / static_cast<float>(ww) : scale;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) {
    win->driver_ = info.name;
    win->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  if (!options.icon.empty())
    if (const Sprite* icon = Sprite::Get(options.icon); icon && icon->surface()) SDL_SetWindowIcon(w, icon->surface());
  float dpi = 0;
  if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(w)), &dpi, nullptr, nullptr) == 0 && dpi > 0)
    Platform::Device().SetScreenDpi(dpi);
  // After the renderer, which may have made the window again for OpenGL and lost its hints on the way.
  SDL_SetWindowMinimumSize(w, units(minW), units(minH));
  SDL_ShowWindow(w);
  WindowEvents::Resized(w);
  return win;
}

void Window::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  WindowEvents::Resized(window_);
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

Window::~Window() {
  renderer_.reset();
  WindowEvents::Closed();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// ---- WindowEvents -------------------------------------------------------------------------------------------------

namespace {
struct PauseState {
  Event<> pause, resume;
  Event<int, int> resize;
  bool paused = false;
  Vec2 size{};
};
PauseState& Pause() {
  // Never deleted, so the events stay valid for code that still uses them during static
  // destruction.
  static auto* s = new PauseState();
  return *s;
}
}  // namespace

Event<>& WindowEvents::onPause() { return Pause().pause; }
Event<>& WindowEvents::onResume() { return Pause().resume; }
Event<int, int>& WindowEvents::onResize() { return Pause().resize; }
void WindowEvents::Resized(SDL_Window* w) {
  int pw = 0, ph = 0;
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  if (pw <= 0 || ph <= 0) return;
  Pause().size = {static_cast<float>(pw), static_cast<float>(ph)};
  Pause().resize.Invoke(pw, ph);
}
void WindowEvents::Closed() {
  // No window, no size, nothing in the background: what comes next runs as headless.
  Pause().size = {};
  Pause().paused = false;
}
bool WindowEvents::paused() { return Pause().paused; }
Vec2 WindowEvents::size() { return Pause().size; }

void WindowEvents::SetPaused(bool on) {
  auto& p = Pause();
  // Handlers hear only real changes; setting the same state twice raises nothing.
  if (p.paused == on) return;
  // Set before the event is raised, so a handler that asks paused() gets the new state.
  p.paused = on;
  if (on)
    p.pause.Invoke();
  else
    p.resume.Invoke();
}

// ---- WindowApp ----------------------------------------------------------------------------------------------------

WindowApp::WindowApp(Engine& engine, Window& window, Clock clock)
    : engine_(engine), window_(window), clock_(std::move(clock)), loop_(engine) {
  if (!clock_)
    clock_ = [] {
      return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    };
  // Drawn once a pass, after its steps, not by every step.
  window_.renderer().Attach(engine_);
  window_.renderer().SetRenderEveryFrame(false);
  SDL_StartTextInput();
  loop_.Resume(clock_());
}

WindowApp::~WindowApp() {
  window_.renderer().Detach();
  // The pause flag outlives this object. Clearing it raises onResume if the app ends while paused,
  // so listeners are not left paused.
  WindowEvents::SetPaused(false);
}

void WindowApp::UpdatePause() {
  bool was = WindowEvents::paused();
  bool now = paused();
  if (was == now) return;
  WindowEvents::SetPaused(now);
  if (!now) loop_.Resume(clock_());
}

namespace {
// `out` is written only when the result is true; callers pass an uninitialised Key and must check
// first.
bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Escape; return true;
    case SDLK_a: out = Key::A; return true;
    case SDLK_d: out = Key::D; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_F1: out = Key::F1; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    default: return false;
  }
}

// Keeps touches on the canvas: a pointer at x = -30, in the bar beside it, counts as x = 0.
Vec2 Clamp(Vec2 p) {
  return {std::clamp(p.x, 0.f, static_cast<float>(Renderer::kWidth)),
          std::clamp(p.y, 0.f, static_cast<float>(Renderer::kHeight))};
}
}  // namespace

void WindowApp::Touch(const SDL_Event& e, bool down, Vec2 p) {
  // Ticks wrap after 49 days; an event stamped after this pass began is one of now.
  Uint32 ago = nowTicks_ - e.common.timestamp;
  if (ago > 0x80000000u) ago = 0;
  // Read in this pass, so it happened before the pass began, if within its last millisecond.
  loop_.Touch(now_ - std::max(static_cast<double>(ago) / 1000.0, 1e-6), down, Clamp(p));
}

void WindowApp::HandleEvent(const SDL_Event& e) {
  auto press = [&](Vec2 p) { Touch(e, true, p); };
  auto release = [&](Vec2 p) { Touch(e, false, p); };
  switch (e.type) {
    case SDL_QUIT: engine_.Quit(); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: engine_.Quit(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: WindowEvents::Resized(window_.sdl()); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        default: break;
      }
      UpdatePause();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      UpdatePause();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      UpdatePause();
      break;
    case SDL_KEYDOWN: {
      if (e.key.keysym.sym == SDLK_F11) {
        if (!e.key.repeat) window_.ToggleFullscreen();
        break;
      }
      Key k;
      if (!MapKey(e.key.keysym.sym, k)) break;
      // Held keys repeat only where repeating means something: deleting and moving the caret.
      if (e.key.repeat && k != Key::Backspace && k != Key::Left && k != Key::Right) break;
      Input::PressKey(k);
      break;
    }
    case SDL_KEYUP: {
      Key k;
      if (MapKey(e.key.keysym.sym, k)) Input::ReleaseKey(k);
      break;
    }
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      mouseDown_ = true;
      press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      mouseDown_ = false;
      release({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const Vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      if (mouseDown_)
        Touch(e, true, p);
      else if (primaryFinger_ < 0)
        Input::MovePointer(Clamp(p));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // With a logical size set, SDL's renderer already normalises finger positions over the letterboxed canvas.
      Vec2 p{e.tfinger.x * Renderer::kWidth, e.tfinger.y * Renderer::kHeight};
      if (e.type == SDL_FINGERDOWN) {
        ++fingers_;
        if (primaryFinger_ < 0) {
          primaryFinger_ = e.tfinger.fingerId;
          press(p);
        }
      } else if (e.type == SDL_FINGERMOTION) {
        if (e.tfinger.fingerId == primaryFinger_) Touch(e, true, p);
      } else {
        fingers_ = std::max(0, fingers_ - 1);
        if (e.tfinger.fingerId == primaryFinger_) {
          primaryFinger_ = -1;
          release(p);
        }
      }
      break;
    }
    default: break;
  }
}

void WindowApp::RunFrame() {
  // Events, the frame and what follows it are this window's engine's, even while a newer engine lives.
  Context::Scope use(engine_.context());
  // Also while paused, when no frame runs the engine's own signal watch.
  if (QuitSignals::Received()) {
    engine_.Quit();
    return;
  }
  SDL_Event e;
  if (paused()) {
    // In the background: no game time passes; wait for the window to come back without spinning.
    if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (paused()) {
      window_.renderer().RenderFrame();
      return;
    }
  }
  now_ = clock_();
  nowTicks_ = SDL_GetTicks();
  while (SDL_PollEvent(&e)) HandleEvent(e);
  if (engine_.quitRequested()) return;
  loop_.Advance(now_);
  window_.renderer().RenderFrame();
  if (window_.vsync()) return;
  // Nothing new to draw before the next step: sleep the whole milliseconds until it is due.
  const double wait = FixedStepLoop::kStep - loop_.pending() - (clock_() - now_);
  if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

void WindowApp::Run() {
  loop_.Resume(clock_());
  while (!engine_.quitRequested()) RunFrame();
}

void RunWindowed(Engine& engine, Window& window) {
  // The app holds references only: `engine` and `window` must outlive this call. Its destructor
  // detaches the renderer before returning.
  WindowApp app(engine, window);
  app.Run();
}

}  // namespace engine
