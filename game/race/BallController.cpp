/*
 * Gives the ball a private copy of its brain asset, then on each state update publishes that
 * copy's input bit to both the observable `input` and the ball's receivingInput. Without a copy,
 * updates change nothing.
 */
#include "game/race/BallController.h"

#include "engine/object/Reflect.h"
#include "game/race/Ball.h"
#include "game/race/BallControllerBrain.h"

YORLA_TYPE(BallController, StateBehaviour, brain);

void BallController::Start() { ConnectBrain(brain); }

void BallController::ConnectBrain(BallControllerBrain* newbrain) {
  ball.Reset(GetComponent<Ball>());
  brain = newbrain;
  if (!newbrain) return;
  brainInstance = newbrain->Clone();
  brainInstance->SetBall(ball.get());
  brainInstance->OnStart();
}

void BallController::OnStateUpdate() {
  if (!brainInstance) return;
  bool held = brainInstance->InputFlag();
  input.SetValue(held);
  if (ball) ball->receivingInput = held;
}
