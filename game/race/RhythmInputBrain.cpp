/*
 * Counts down a random duration per phase, flipping the input as each runs out.
 */
#include "game/race/RhythmInputBrain.h"

#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"

YORLA_TYPE(RhythmInputBrain, BrainWithClone<RhythmInputBrain>, pressMin, pressMax, releaseMin, releaseMax);

void RhythmInputBrain::OnStart() {
  input = true;
  timer = engine::Random::Range(pressMin, pressMax);
}

bool RhythmInputBrain::InputFlag() {
  timer -= engine::Time::deltaTime();
  if (timer <= 0) {
    input = !input;
    // Adding keeps the overshoot: a timer at -0.02 plus a draw of 1 leaves 0.98.
    timer += input ? engine::Random::Range(pressMin, pressMax) : engine::Random::Range(releaseMin, releaseMax);
  }
  return input;
}
