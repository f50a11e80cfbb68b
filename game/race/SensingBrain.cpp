/*
 * Steers a ball by weighing the risk of pressing against that of letting go. OnStart draws this
 * ball's own settings from their ranges; each InputFlag call gathers the obstacles in a box above
 * the ball, rates each for both choices through RelativePosition and RiskFactor, and compares the
 * averages. Nearer obstacles weigh more, because each risk is divided by distance.
 */
#include "game/race/SensingBrain.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/Ball.h"
#include "game/race/ObstacleMovement.h"

YORLA_TYPE(SensingBrain, BrainWithClone<SensingBrain>, touchCoefficient, distanceCoefficientRange, distanceRange,
           riskTakingRange);

namespace {
float Dot(engine::Vec2 a, engine::Vec2 b) { return a.x * b.x + a.y * b.y; }
engine::Vec2 Normalize(engine::Vec2 v) {
  float l = v.Length();
  // A zero vector has no direction and stays zero, which avoids dividing by zero.
  return l > 1e-9f ? v / l : engine::Vec2{0, 0};
}
}  // namespace

void SensingBrain::OnStart() {
  distanceCoefficient = distanceCoefficientRange.Draw();
  distance = distanceRange.Draw();
  riskTaking = riskTakingRange.Draw();
  if (ball) ball->SetAngle(engine::Random::Range(0.f, 180.f));
  hits_.reserve(16);
}

engine::Vec2 SensingBrain::RelativePosition(engine::Vec2 ball, engine::Vec2 obst, engine::Vec2 extents) {
  const engine::Vec2 d = obst - ball;
  const float alpha = engine::math::Angle({1, 0}, {std::fabs(d.x), std::fabs(d.y)});
  const float beta = engine::math::Angle({1, 0}, extents);
  const float a = alpha * 0.017453292f;
  const engine::Vec2 edge = alpha > beta ? engine::Vec2{extents.y * std::cos(a) / std::sin(a), extents.y}
                                         : engine::Vec2{extents.x, extents.x * std::tan(a)};
  return Normalize(d) * (d.Length() - edge.Length());
}

float SensingBrain::RiskFactor(engine::Vec2 ballVelocity, engine::Vec2 obstVelocity, engine::Vec2 relativePos,
                               float extentY) {
  // Positive when the gap shrinks: a ball rising at 5 below a still obstacle gives 5.
  const float closing = Dot(obstVelocity - ballVelocity, Normalize(relativePos) * -1.f);
  // Just below the obstacle's edge the sign flips for a moving ball, so pressing on counts as the
  // lower risk.
  if (relativePos.y > 0 && relativePos.y < extentY / 2 && ballVelocity.y != 0) return -closing;
  return closing;
}

bool SensingBrain::InputFlag() {
  if (!ball) return true;
  const engine::Vec2 v = ball->velocity();
  const engine::Vec2 touchVel{v.x, ball->YspeedMax};
  const engine::Vec2 notTouchVel{v.x, 0};
  const engine::Vec2 at = ball->node().position().xy();
  hits_.clear();
  // The centre is raised by half the height, so the box starts at the ball and looks only upwards.
  engine::Physics2D::OverlapBoxAll(at + engine::Vec2{0, distance / 2}, {20, distance}, 0,
                                   engine::LayerBit(ObstacleMovement::kObstacleLayer), hits_);
  float touch = 0, notTouch = 0;
  int sensed = 0;
  for (engine::Collider2D* c : hits_) {
    // Each obstacle's parts are looked up once per hit: a hit is on every frame the obstacle is in sight.
    const engine::Node& obstacle = c->node();
    const auto* move = obstacle.GetComponent<ObstacleMovement>();
    const auto* sprite = move ? move->spriteRenderer.get() : nullptr;
    if (!sprite) continue;
    const engine::Vec2 extents = sprite->bounds().extents();
    const engine::Vec2 rel = RelativePosition(at, obstacle.position().xy(), extents);
    const engine::Vec2 obstacleVelocity = move->GetVelocity();
    // The floor keeps an obstacle at zero distance from causing a division by zero.
    const float dist = std::max(rel.Length(), 1e-3f) * distanceCoefficient;
    touch += RiskFactor(touchVel, obstacleVelocity, rel, extents.y) / dist;
    notTouch += RiskFactor(notTouchVel, obstacleVelocity, rel, extents.y) / dist;
    ++sensed;
  }
  // Nothing rated means press, and also avoids dividing by zero below.
  if (sensed == 0) return true;
  const float T = touch / static_cast<float>(sensed), N = notTouch / static_cast<float>(sensed);
  // Presses when the weighted touch risk is no higher than the other, or is within riskTaking.
  // With T = 4, N = 2 and a coefficient of 0.3, 1.2 <= 1.4 presses.
  return T * touchCoefficient <= N * (1 - touchCoefficient) || T * touchCoefficient <= riskTaking;
}
