#include "game/race/trainer/HumanPlayerBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "game/race/Ball.h"
#include "game/race/ObstacleMovement.h"

YORLA_TYPE(HumanPlayerBrain, BrainWithClone<HumanPlayerBrain>, reactionTime, decisionInterval, lookAhead, sight, margin,
           timingError, misjudgeChance, misjudgeLength);

namespace {
constexpr float kNever = 1e9f;
// The way ahead judged frame by frame: coarser steps let a thin bar slip between two of them.
constexpr float kJudgeStep = 1.f / 60;

engine::Vec2 Rotate(engine::Vec2 v, float degrees) {
  const float a = degrees * 0.017453292f, c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

/// The shortest distance from `p` to the convex polygon `pts` (0 inside), either winding.
float DistanceToPolygon(engine::Vec2 p, const engine::Vec2* pts, int n) {
  float best = kNever;
  int left = 0, right = 0;
  for (int i = 0; i < n; ++i) {
    const engine::Vec2 a = pts[i], ab = pts[(i + 1) % n] - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.f, 1.f) : 0.f;
    best = std::min(best, (ap - ab * t).Length());
    const float cross = ab.x * ap.y - ab.y * ap.x;
    left += cross > 0;
    right += cross < 0;
  }
  return left == 0 || right == 0 ? 0.f : best;
}
}  // namespace

void HumanPlayerBrain::OnStart() {
  planned_.clear();
  finger_ = intent_ = false;
  nextLook_ = 0;
  radius_ = 0.5f;
  if (ball)
    if (auto* body = ball->GetComponent<engine::CircleCollider2D>()) {
      const engine::Vec3 s = ball->node().lossyScale();
      radius_ = body->radius * std::max(std::fabs(s.x), std::fabs(s.y));
    }
  hits_.reserve(32);
  seen_.reserve(32);
}

bool HumanPlayerBrain::FingerAt(double t) const {
  bool down = finger_;
  for (const Change& c : planned_)
    if (c.at <= t) down = c.down;
  return down;
}

bool HumanPlayerBrain::InputFlag() {
  const double now = engine::Time::time();
  while (!planned_.empty() && planned_.front().at <= now) {
    finger_ = planned_.front().down;
    planned_.pop_front();
  }
  if (!ball || now < nextLook_) return finger_;
  nextLook_ = now + decisionInterval;
  bool want = true;
  if (!ball->inFeverState()) {
    Look();
    const float react = (reactionTime.min + reactionTime.max) / 2, horizon = react + lookAhead;
    const float wanted = radius_ + clearance_;
    // Keep going while the way is clear, or while the next look could still stop short of what is in it, even with
    // the slowest hand.
    const float lastChance = decisionInterval + reactionTime.max - react;
    const float go = FirstTouch(kNever, react, now, wanted);
    if (go < horizon && FirstTouch(lastChance, react, now, wanted) < horizon) {
      // No clear way: wait, unless standing still is surely hit sooner than going on (a sweeper at the ball's height).
      want = FirstTouch(0, react, now, radius_) < go;
    }
    if (engine::Random::Value() < misjudgeChance) {
      want = !want;
      nextLook_ = now + misjudgeLength.Draw();
    }
  }
  if (want != intent_) {
    intent_ = want;
    // A quicker hand never overtakes the change decided before.
    double at = now + reactionTime.Draw();
    if (!planned_.empty()) at = std::max(at, planned_.back().at);
    planned_.push_back({at, want});
  }
  return finger_;
}

void HumanPlayerBrain::Look() {
  const engine::Vec2 at = ball->node().position().xy();
  hits_.clear();
  // From a little below the ball (a sweeper beside it) to the top of the screen.
  constexpr float kBelow = 2;
  engine::Physics2D::OverlapBoxAll(at + engine::Vec2{0, (sight - kBelow) / 2}, {20, sight + kBelow}, 0,
                                   engine::LayerBit(ObstacleMovement::kObstacleLayer), hits_);
  seen_.clear();
  for (engine::Collider2D* c : hits_) {
    const auto* move = c->node().GetComponent<ObstacleMovement>();
    seen_.push_back({c, move, engine::Random::Range(-timingError, timingError)});
  }
  clearance_ = margin.Draw();
  swingError_ = engine::Random::Range(-timingError, timingError);
}

float HumanPlayerBrain::FirstTouch(float holdFor, float react, double now, float radius) const {
  float y = ball->node().position().y;
  float v = ball->rb ? ball->rb->velocity().y : 0.f;
  const float mass = ball->rb ? std::max(ball->rb->mass, 1e-3f) : 1.f;
  const float up = ball->YaccelerationForce / mass * kJudgeStep, down = ball->YdecelerationForce / mass * kJudgeStep;
  const float cap = ball->YspeedMax;
  const int steps = static_cast<int>((react + lookAhead) / kJudgeStep);
  // Step i is the physics step after the frame i from now. This frame's updates (the ball's, the obstacles') ran
  // before its brain is asked, so the ball's push comes from the finger of the frame before, and everything stands
  // where the phases of one frame ago put it.
  for (int i = 0; i < steps; ++i) {
    const float before = static_cast<float>(i - 1) * kJudgeStep;
    const bool held = i == 0           ? ball->receivingInput
                      : before < react ? FingerAt(now + before)
                                       : before < react + holdFor;
    // The ball's own rule: pushed towards the cap while held, braked to a halt when let go.
    if (held)
      v += v < cap ? up : v > cap ? -down : 0.f;
    else
      v = v > 0 ? v - down : 0.f;
    y += v * kJudgeStep + (i > 0 ? Ball::kCreep : 0.f);
    const engine::Vec2 p{Ball::kSwing * std::cos(ball->angle + ball->Xspeed * (before + swingError_)), y};
    for (const Seen& s : seen_)
      if (Touches(s, p, radius, before + s.error)) return static_cast<float>(i + 1) * kJudgeStep;
  }
  return kNever;
}

bool HumanPlayerBrain::Touches(const Seen& s, engine::Vec2 ballAt, float radius, float t) const {
  const engine::Node& n = s.collider->node();
  // Where the obstacle will be after t seconds, by its own motion (a chunk is only ever placed, never turned).
  engine::Vec2 local = n.localPosition().xy();
  engine::Vec2 scale = n.localScale().xy();
  float rotation = n.rotation();
  if (const ObstacleMovement* m = s.move) {
    if (m->sideMoveSpeed != 0)
      local.x = m->OriginalPosition.x + std::sin(m->angleForSideMove + m->sideMoveSpeed * t) * m->sideMoveDistance;
    if (m->upDownMoveDistance != 0)
      local.y =
          m->OriginalPosition.y + std::sin(m->angleForUpDownMove + m->upDownMoveSpeed * t) * m->upDownMoveDistance;
    if (m->scaleChangeSpeedX != 0 || m->scaleChangeSpeedY != 0)
      scale = {m->OriginalScaleX + std::sin(m->angleX + m->scaleChangeSpeedX * t) * m->scaleSizeValue,
               m->OriginalScaleY + std::sin(m->angleY + m->scaleChangeSpeedY * t) * m->scaleSizeValue};
    rotation += m->rotationSpeed * t;
  }
  const engine::Vec2 base = n.parent() ? n.parent()->position().xy() : engine::Vec2{};
  const engine::Vec2 centre = base + local;
  // The ball in the obstacle's turned frame.
  const engine::Vec2 p = Rotate(ballAt - centre, -rotation);
  const engine::Vec2 sc{std::fabs(scale.x), std::fabs(scale.y)};
  if (const auto* box = dynamic_cast<const engine::BoxCollider2D*>(s.collider)) {
    const engine::Vec2 half{box->size.x * sc.x / 2, box->size.y * sc.y / 2};
    const engine::Vec2 o{box->offset.x * scale.x, box->offset.y * scale.y};
    const engine::Vec2 d{std::max(0.f, std::fabs(p.x - o.x) - half.x), std::max(0.f, std::fabs(p.y - o.y) - half.y)};
    return d.Length() < radius;
  }
  if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(s.collider)) {
    const engine::Vec2 o{circle->offset.x * scale.x, circle->offset.y * scale.y};
    return (p - o).Length() < radius + circle->radius * std::max(sc.x, sc.y);
  }
  if (const auto* poly = dynamic_cast<const engine::PolygonCollider2D*>(s.collider)) {
    engine::Vec2 pts[8];
    const int count = std::min(8, static_cast<int>(poly->points.size()));
    for (int i = 0; i < count; ++i)
      pts[i] = {(poly->points[static_cast<size_t>(i)].x + poly->offset.x) * scale.x,
                (poly->points[static_cast<size_t>(i)].y + poly->offset.y) * scale.y};
    return count >= 3 && DistanceToPolygon(p, pts, count) < radius;
  }
  return false;
}
