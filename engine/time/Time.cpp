/*
 * Adds one frame to the context's clocks; at scale 0.5, a 0.02 s frame adds 0.01 s of game time.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::BeginFrame(float unscaledDelta) {
  State& g = S();
  g.unscaledDelta = unscaledDelta;
  g.delta = unscaledDelta * g.scale;
  g.time += g.delta;
  g.unscaledTime += unscaledDelta;
  ++g.frames;
}

}  // namespace engine
