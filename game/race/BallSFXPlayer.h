#pragma once
#include "engine/object/Component.h"

class AudioSetter;
class Ball;

/// Plays the ball's capsule, checkpoint and break sounds.
class BallSFXPlayer : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;

  engine::Ref<Ball> ball;
  engine::Ref<AudioSetter> capsule, breakObstacle, checkpoint;
};
