#pragma once

namespace engine {

/// Frame time as the game sees it, the current context's (its engine's, which starts at 0). Updated by the frame
/// loop at the start of every frame.
class Time {
 public:
  /// Seconds of game time this frame (scaled by timeScale).
  static float deltaTime();
  static float unscaledDeltaTime();
  /// Game time since the engine started, in seconds (double precision inside, so long runs stay exact).
  static double time();
  static double unscaledTime();
  static long frameCount();
  static float timeScale();
  static void SetTimeScale(float s);
  /// Frame cap of the windowed loop (60 by default).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  /// Called once per frame by the frame loop with the real (or manual) length of the frame.
  static void BeginFrame(float unscaledDelta);
};

/// The frame length for headless runs and tests: exactly 1/60 s a frame.
constexpr float kManualFrame = 1.f / 60.f;

}  // namespace engine
