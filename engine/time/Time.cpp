#include "engine/time/Time.h"

#include "engine/context/Context.h"

namespace engine {
namespace {
struct TimeState {
  float delta = 0, unscaledDelta = 0, scale = 1;
  double time = 0, unscaledTime = 0;
  long frames = 0;
  int targetFps = 60;
};
TimeState& S() { return Context::Current().Get<TimeState>(); }
}  // namespace

float Time::deltaTime() { return S().delta; }
float Time::unscaledDeltaTime() { return S().unscaledDelta; }
double Time::time() { return S().time; }
double Time::unscaledTime() { return S().unscaledTime; }
long Time::frameCount() { return S().frames; }
float Time::timeScale() { return S().scale; }
void Time::SetTimeScale(float s) { S().scale = s < 0 ? 0 : s; }
int Time::targetFrameRate() { return S().targetFps; }
void Time::SetTargetFrameRate(int fps) { S().targetFps = fps; }

void Time::BeginFrame(float unscaledDelta) {
  TimeState& g = S();
  g.unscaledDelta = unscaledDelta;
  g.delta = unscaledDelta * g.scale;
  g.time += g.delta;
  g.unscaledTime += unscaledDelta;
  ++g.frames;
}

}  // namespace engine
