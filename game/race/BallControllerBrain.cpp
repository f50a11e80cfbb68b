/*
 * Binds a brain to the ball it supplies input for.
 */
#include "game/race/BallControllerBrain.h"

#include "game/race/Ball.h"

void BallControllerBrain::SetBall(Ball* _ball) { ball.Reset(_ball); }
