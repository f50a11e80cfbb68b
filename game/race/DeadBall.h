#pragma once
#include "game/core/StateBehaviour.h"

class Ball;

/// The ball's dead state: lie still for half the duration, sit at the checkpoint for the other half, race again.
class DeadBall : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  engine::Ref<Ball> ball;
  float duration = 1.f;
  float timer = 0;

 private:
  bool returned_ = false;
};

/// The ball's clear state: past the end line the ball keeps climbing at its cap whatever its brain says.
class ClearBall : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateUpdate() override;

  engine::Ref<Ball> ball;
};
