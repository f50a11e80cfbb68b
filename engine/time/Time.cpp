/*
 * Holds the frame clock in one shared state that BeginFrame advances and the getters read, so a
 * new time scale affects the deltas only from the next frame on.
 */
#include "engine/time/Time.h"

namespace engine {
namespace {
struct TimeState {
  float delta = 0, unscaledDelta = 0, scale = 1;
  double time = 0, unscaledTime = 0;
  long frames = 0;
  int targetFps = 60;
} g;
}  // namespace

float Time::deltaTime() { return g.delta; }
float Time::unscaledDeltaTime() { return g.unscaledDelta; }
double Time::time() { return g.time; }
double Time::unscaledTime() { return g.unscaledTime; }
long Time::frameCount() { return g.frames; }
float Time::timeScale() { return g.scale; }
// A negative scale becomes 0, which pauses game time instead of reversing it.
void Time::SetTimeScale(float s) { g.scale = s < 0 ? 0 : s; }
int Time::targetFrameRate() { return g.targetFps; }
void Time::SetTargetFrameRate(int fps) { g.targetFps = fps; }

void Time::BeginFrame(float unscaledDelta) {
  g.unscaledDelta = unscaledDelta;
  // At scale 0.5, a frame of 0.02 s adds 0.01 s to game time and 0.02 s to unscaled time.
  g.delta = unscaledDelta * g.scale;
  g.time += g.delta;
  g.unscaledTime += unscaledDelta;
  ++g.frames;
}

void Time::Reset() { g = TimeState{}; }

}  // namespace engine
