#pragma once
#include <memory>

#include "engine/rx/ReactiveProperty.h"
#include "game/core/StateBehaviour.h"

class Ball;
class BallControllerBrain;

/// Asks the ball's brain for the input bit every frame while its state is current.
class BallController : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnStateUpdate() override;

  /// Copies the brain asset, binds the copy to the ball and calls its OnStart.
  void ConnectBrain(BallControllerBrain* newbrain);

  engine::Ref<Ball> ball;
  BallControllerBrain* brain = nullptr;
  std::unique_ptr<BallControllerBrain> brainInstance;
  engine::rx::ReactiveProperty<bool> input{false};
};
