#pragma once
#include "engine/context/Context.h"

namespace engine {

/// Frame time as the game sees it, the current context's (its engine's, which starts at 0). Updated by the frame
/// loop at the start of every frame. The readers are inline: components read them every frame.
class Time {
 public:
  /// Seconds of game time this frame (scaled by timeScale).
  static float deltaTime() { return S().delta; }
  static float unscaledDeltaTime() { return S().unscaledDelta; }
  /// Game time since the engine started, in seconds (double precision inside, so long runs stay exact).
  static double time() { return S().time; }
  static double unscaledTime() { return S().unscaledTime; }
  static long frameCount() { return S().frames; }
  static float timeScale() { return S().scale; }
  static void SetTimeScale(float s) { S().scale = s < 0 ? 0 : s; }
  /// Frame cap of the windowed loop (60 by default).
  static int targetFrameRate() { return S().targetFps; }
  static void SetTargetFrameRate(int fps) { S().targetFps = fps; }

  /// Called once per frame by the frame loop with the real (or manual) length of the frame.
  static void BeginFrame(float unscaledDelta);

 private:
  struct State {
    float delta = 0, unscaledDelta = 0, scale = 1;
    double time = 0, unscaledTime = 0;
    long frames = 0;
    int targetFps = 60;
  };
  static State& S() { return Context::Here<State>(); }
};

/// The frame length for headless runs and tests: exactly 1/60 s a frame.
constexpr float kManualFrame = 1.f / 60.f;

}  // namespace engine
