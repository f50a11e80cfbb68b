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
///
/// Each frame it looks at every obstacle in a box the width of the course, from the ball's centre up to `distance`
/// ahead. For each it takes a risk: how fast the ball and the obstacle close in on each other along the line between
/// them (units/s) over the gap to the obstacle's box (units) times `distanceCoefficient`, so a risk is in 1/s, the
/// inverse of the time to contact, and negative while they draw apart. T is the mean risk if the ball pressed (climbing
/// at its base top speed), N if it released (standing still). It presses when nothing is in the box, when
/// T × touchCoefficient ≤ N × (1 − touchCoefficient), or when T × touchCoefficient ≤ riskTaking; else it brakes.
///
/// The asset sets `touchCoefficient` and the three ranges; OnStart draws `distanceCoefficient`, `distance` and
/// `riskTaking` from those ranges on each ball's copy (in that order, then the ball's point of the swing), so every
/// opponent plays a little differently and a seed still replays the same race.
class SensingBrain : public BrainWithClone<SensingBrain> {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStart() override;
  bool InputFlag() override;
  void CopyFrom(const SensingBrain& o) {
    touchCoefficient = o.touchCoefficient;
    distanceCoefficientRange = o.distanceCoefficientRange;
    distanceRange = o.distanceRange;
    riskTakingRange = o.riskTakingRange;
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

  /// Asset setting, 0 to 1: the weight of the pressing risk against the releasing risk (1 − it). Higher brakes
  /// sooner; never changed while racing.
  float touchCoefficient = 0.5f;
  /// Asset settings: the ranges OnStart draws the three values below from.
  BrainRange distanceCoefficientRange{0.8f, 1.2f};
  BrainRange distanceRange{3, 5};
  BrainRange riskTakingRange{0.7f, 1.5f};

  /// Drawn by OnStart. A factor on every gap in the risks (no unit): higher makes obstacles count as farther, so
  /// the brain presses more.
  float distanceCoefficient = 0.5f;
  /// Drawn by OnStart. How far ahead of the ball's centre it looks, in world units.
  float distance = 5;
  /// Drawn by OnStart. The weighted pressing risk (1/s) it accepts whatever releasing would risk: higher presses
  /// towards nearer obstacles; below 0 only the balance of the two risks decides.
  float riskTaking = -0.5f;

 private:
  std::vector<engine::Collider2D*> hits_;  // reused every frame
};
