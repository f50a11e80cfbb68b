#pragma once
#include <cstdint>
#include <memory>
#include <string>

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

/// Keeps frames to the frame cap with real-time deltas: the delta is the real time since the last frame began,
/// clamped to 0.1 s, so the game runs at the same speed whatever the display's refresh rate or a stall.
class FramePacer {
 public:
  static constexpr double kMaxDelta = 0.1;
  /// `frequency`: counter ticks per second (SDL_GetPerformanceFrequency).
  FramePacer(uint64_t frequency, uint64_t now) : frequency_(frequency), last_(now) {}
  /// Seconds since the previous call (or Reset), clamped to kMaxDelta; marks the start of a new frame.
  float BeginFrame(uint64_t now);
  /// Seconds still to wait at `now` so the frame that began last lasts 1 / targetFps (0 when already over).
  double RemainingSeconds(uint64_t now, int targetFps) const;
  /// Starts timing afresh (after a pause, so the time away is not one long frame).
  void Reset(uint64_t now) { last_ = now; }

 private:
  uint64_t frequency_;
  uint64_t last_;
};

/// The windowed main loop: SDL events into Input, one engine step of the real frame time, the frame cap.
/// While the window is minimised or has lost the focus, game time stands still (no steps) and
/// WindowEvents::onPause has been raised; onResume follows when it returns.
class WindowApp {
 public:
  WindowApp(Engine& engine, Window& window);
  ~WindowApp();

  /// Runs frames until the engine is asked to quit.
  void Run();
  /// One pass: pump events; then, unless paused, step the engine by the measured time and hold the frame cap. A
  /// SIGTERM or SIGINT caught by QuitSignals quits the engine here, paused or not.
  void RunFrame();
  /// Applies one SDL event: quit and window close quit the engine; Escape (and Android's back) press Escape;
  /// the left mouse button and fingers touch (positions in canvas units), and the pointer's moves tell Input where
  /// Space touches; A, D, Return, Backspace, Space, Tab, F1 and the arrows press keys; F11 switches full screen;
  /// typed text goes to Input::AddText; focus and minimise pause and resume.
  void HandleEvent(const SDL_Event& e);
  bool paused() const { return minimised_ || !focused_; }

 private:
  void UpdatePause();
  Engine& engine_;
  Window& window_;
  FramePacer pacer_;
  bool minimised_ = false, focused_ = true;
  bool mouseDown_ = false;
  int fingers_ = 0;
  int64_t primaryFinger_ = -1;
  // A press and release between two frames would be lost: the release waits for the next frame.
  bool pressedSinceStep_ = false;
  bool releasePending_ = false;
  Vec2 releaseAt_{};
};

/// Runs `engine` in `window` until it quits (WindowApp::Run).
void RunWindowed(Engine& engine, Window& window);

}  // namespace engine
