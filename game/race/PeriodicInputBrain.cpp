/*
 * Toggles the input on a timer that each InputFlag call advances by one frame's time.
 */
#include "game/race/PeriodicInputBrain.h"

#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/race/Ball.h"

YORLA_TYPE(PeriodicInputBrain, BrainWithClone<PeriodicInputBrain>);

void PeriodicInputBrain::OnStart() {
  if (ball) ball->SetAngle(engine::Random::Range(0.f, 180.f));
  inputGap = engine::Random::Range(0.5f, 1.f);
  input = false;
}

bool PeriodicInputBrain::InputFlag() {
  timer += engine::Time::deltaTime();
  if (timer >= inputGap) {
    timer -= inputGap;
    bool was = input;
    input = !input;
    // A head start shortens the release: with a gap of 0.8, a press ending at 1.6 s resumes at 2.0
    // s.
    if (was && !input) timer += inputGap / 2;
  }
  return input;
}
