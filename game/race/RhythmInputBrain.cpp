/*
 * Alternates press and release on a countdown that InputFlag advances by the frame time.
 */
#include "game/race/RhythmInputBrain.h"

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"

YORLA_TYPE(RhythmInputBrain, BrainWithClone<RhythmInputBrain>, pressRange, releaseRange);

void RhythmInputBrain::OnStart() {
  input = true;
  timer = pressRange.Draw();
}

bool RhythmInputBrain::InputFlag() {
  timer -= engine::Time::deltaTime();
  if (timer <= 0) {
    input = !input;
    // Adding keeps the overshoot: at -0.03, a draw of 0.5 leaves 0.47.
    timer += (input ? pressRange : releaseRange).Draw();
  }
  return input;
}
