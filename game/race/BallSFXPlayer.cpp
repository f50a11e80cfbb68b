/*
 * Ties three of the ball's events to one-shot sounds. The component registers itself as the
 * listeners' owner in Start and removes them by that same key in OnDestroy, because the callbacks
 * capture it and must not outlive it.
 */
#include "game/race/BallSFXPlayer.h"

#include "engine/object/Reflect.h"
#include "game/core/AudioSetter.h"
#include "game/race/Ball.h"

YORLA_TYPE(BallSFXPlayer, engine::Component, ball, capsule, breakObstacle, checkpoint);

void BallSFXPlayer::Start() {
  if (!ball) return;
  ball->OnBallGetFeverCapsule.AddListener(this, [this] {
    if (capsule) capsule->PlayOneShot();
  });
  ball->OnBallPassCheckpoint.AddListener(this, [this] {
    if (checkpoint) checkpoint->PlayOneShot();
  });
  ball->OnBallBreakObstacle.AddListener(this, [this] {
    if (breakObstacle) breakObstacle->PlayOneShot();
  });
}

void BallSFXPlayer::OnDestroy() {
  if (!ball) return;
  ball->OnBallGetFeverCapsule.RemoveListener(this);
  ball->OnBallPassCheckpoint.RemoveListener(this);
  ball->OnBallBreakObstacle.RemoveListener(this);
}
