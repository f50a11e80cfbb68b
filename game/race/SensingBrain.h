#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "game/race/BallControllerBrain.h"

namespace engine {
class Collider2D;
}
class ObstacleMovement;

/// A computer brain that senses the obstacles just ahead and weighs the risk of pressing against the risk of
/// releasing.
class SensingBrain : public BrainWithClone<SensingBrain> {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStart() override;
  bool InputFlag() override;
  void CopyFrom(const SensingBrain& o) {
    touchCoefficient = o.touchCoefficient;
    distanceCoefficient = o.distanceCoefficient;
    distance = o.distance;
    riskTaking = o.riskTaking;
  }

  /// From the ball's centre to the edge of the obstacle's box, along the line between the two centres.
  static engine::Vec2 RelativePosition(engine::Vec2 ball, engine::Vec2 obst, engine::Vec2 extents);
  /// How fast the obstacle and the ball close in on each other along that line (negated for an obstacle just
  /// above the ball's centre while the ball moves up).
  static float RiskFactor(engine::Vec2 ballVelocity, engine::Vec2 obstVelocity, engine::Vec2 relativePos,
                          float extentY);

  float touchCoefficient = 0.5f;
  float distanceCoefficient = 0.5f;
  float distance = 5;
  float riskTaking = -0.5f;

 private:
  std::vector<engine::Collider2D*> hits_;  // reused every frame
};
