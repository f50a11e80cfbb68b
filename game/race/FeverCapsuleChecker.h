#pragma once
#include <vector>

#include "engine/object/Component.h"

namespace engine {
class Prefab;
}

class Ball;
class BallFeverHandler;

/// Tutorial only: a player who lacks capsules, or has not entered fever, meets the pushed-back section again with a
/// fresh capsule in front of it.
class FeverCapsuleChecker : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  engine::Ref<Ball> playerBall;
  engine::Ref<BallFeverHandler> feverHandler;
  std::vector<engine::Ref<engine::Node>> pushList;
  engine::Prefab* feverCapsule = nullptr;
  bool checkFever2 = false;
  bool checkFeverMode = false;

 private:
  void PushBack();
};
