/*
 * Draws a brain's starting values from the seeded random source and ties a brain to its ball.
 */
#include "game/race/BallControllerBrain.h"

#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "game/race/Ball.h"

YORLA_STRUCT(BrainRange, min, max);

float BrainRange::Draw() const { return engine::Random::Range(min, max); }

void BallControllerBrain::SetBall(Ball* _ball) { ball.Reset(_ball); }
