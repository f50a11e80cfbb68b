#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/loop/FixedStepLoop.h"
#include "engine/math/Math.h"
#include "engine/object/Event.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class Renderer;

struct WindowOptions {
  int width = 450;  // window units (pixels at a scale of 1); the canvas (720 x 1280) is letterboxed into any shape
  int height = 800;
  /// The smallest size, at a scale of 1: the portrait canvas at 0.4, below which its texts and buttons are too small.
  int minWidth = 288;
  int minHeight = 512;
  std::string title = "Yorla";
  bool resizable = true;
  /// Screen pixels per window unit where the desktop does not scale windows itself (X11): 0 takes the display's, its
  /// dpi over 96 in quarter steps from 1 to 4, as large as still fits on the display.
  float scale = 0;
  /// The sprite shown as the window's icon; none when empty.
  std::string icon;
};

/// The game's window: portrait, resizable, with an accelerated renderer (vsync when offered; software otherwise)
/// that draws the 720 x 1280 canvas letterboxed, at the drawable's full resolution on a high-density screen.
class Window {
 public:
  /// Opens the window (starting SDL's video); null with an Error line when no display is available, which is also
  /// when SDL would fall back to its offscreen or dummy driver that shows nothing, unless that driver was asked for
  /// (SDL_VIDEODRIVER). Reports the screen's density to Platform::Device() when SDL knows it.
  static std::unique_ptr<Window> Open(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  /// Draws every frame and presents it.
  Renderer& renderer() { return *renderer_; }
  /// The name of SDL's render driver ("opengl", "software", ...).
  const std::string& driver() const { return driver_; }
  /// Presenting waits for the display's refresh.
  bool vsync() const { return vsync_; }
  /// Drawable pixels per window unit: the desktop's own scaling (Wayland, macOS) or the one the window was made at.
  float scale() const { return scale_; }
  /// Full screen on the window's display (the desktop's mode), or back to the window it was.
  void ToggleFullscreen();
  bool fullscreen() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::string driver_;
  bool vsync_ = false;
  float scale_ = 1;
};

/// What the rest of the engine hears of the window going to the background (minimised, focus lost) and coming
/// back; the audio code pauses and resumes its sources here. Delivered on the main thread, between frames. The
/// process's, like the window and the sound device: SDL's video is one per process, whichever engine runs.
class WindowEvents {
 public:
  static Event<>& onPause();
  static Event<>& onResume();
  /// The window's drawable size in pixels: once when it opens, then after every resize.
  static Event<int, int>& onResize();
  /// True while the window is in the background.
  static bool paused();
  /// The drawable size last reported in pixels; zero while no window is open.
  static Vec2 size();

 private:
  friend class WindowApp;
  friend class Window;
  static void SetPaused(bool on);
  static void Resized(SDL_Window* w);
  static void Closed();
};

/// The windowed main loop: SDL events into Input, the engine in fixed 1/60 s steps of real time (FixedStepLoop: as
/// many as the time since the last frame holds, each touch on the step it happened in), then one drawing.
/// While the window is minimised or has lost the focus, game time stands still (no steps) and
/// WindowEvents::onPause has been raised; onResume follows when it returns.
class WindowApp {
 public:
  /// Seconds on a steady clock.
  using Clock = std::function<double()>;
  /// `clock`: the loop's time (a test's own; by default SDL's performance counter).
  WindowApp(Engine& engine, Window& window, Clock clock = {});
  ~WindowApp();

  /// Runs frames until the engine is asked to quit.
  void Run();
  /// One pass: pump events; then, unless paused, run the steps that came due and draw once: with vsync presenting
  /// waits for the display, without it the pass sleeps until the next step is due. A SIGTERM or SIGINT caught by
  /// QuitSignals quits the engine here, paused or not.
  void RunFrame();
  /// Applies one SDL event: quit and window close quit the engine; Escape (and Android's back) press Escape;
  /// the left mouse button and fingers touch (positions in canvas units), and the pointer's moves tell Input where
  /// Space touches; A, D, Return, Backspace, Space, Tab, F1 and the arrows press keys; F11 switches full screen;
  /// typed text goes to Input::AddText; focus and minimise pause and resume.
  void HandleEvent(const SDL_Event& e);
  bool paused() const { return minimised_ || !focused_; }

 private:
  void UpdatePause();
  /// The touch at the time of the event on the loop's clock (SDL stamps events in milliseconds of its own ticks).
  void Touch(const SDL_Event& e, bool down, Vec2 p);
  Engine& engine_;
  Window& window_;
  Clock clock_;
  FixedStepLoop loop_;
  double now_ = 0;         // the loop's clock when this pass began
  uint32_t nowTicks_ = 0;  // SDL's ticks then
  bool minimised_ = false, focused_ = true;
  bool mouseDown_ = false;
  int fingers_ = 0;
  int64_t primaryFinger_ = -1;
};

/// Runs `engine` in `window` until it quits (WindowApp::Run).
void RunWindowed(Engine& engine, Window& window);

}  // namespace engine
