/*
 * Times a ball's death with a countdown and, in the clear state, holds the input bit on.
 */
#include "game/race/DeadBall.h"

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/State.h"
#include "game/race/Ball.h"

YORLA_TYPE(DeadBall, StateBehaviour, ball, duration);

YORLA_TYPE(ClearBall, StateBehaviour, ball);

void DeadBall::OnStateEnter() {
  timer = duration;
  returned_ = false;
}

void DeadBall::OnStateUpdate() {
  timer -= engine::Time::deltaTime();
  if (timer <= duration / 2 + 1e-4f && ball) {  // float steps of 1/60 s
    // Repeated every frame of the second half, which holds the ball at the checkpoint height until
    // the state ends.
    ball->ReturnToCheckpoint();
    if (!returned_) ball->ShowRespawn();  // once, where the ball reappears
    returned_ = true;
  }
  if (timer < 0 && connectedState) connectedState->MakeTransition(0);
}

void DeadBall::OnStateExit() {
  if (!ball) return;
  // Listeners run before RestartBall, so they still see the ball as dead.
  ball->OnBallRevive.Invoke(*ball);
  ball->RestartBall();
}

void ClearBall::OnStateUpdate() {
  if (ball) ball->receivingInput = true;
}
