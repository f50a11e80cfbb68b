#pragma once
// The yardstick of the race benchmarks: Box2D alone, as a careful user would drive it, holding exactly the shape of
// a loaded race. Counted from the race, not assumed: every collider in the race's world that is not a ball's becomes
// a body (static for what stands, kinematic for what ObstacleMovement moves), every ball a dynamic circle, and every
// sensing brain a box query.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/object/Node.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/Time.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/FeverCapsule.h"
#include "game/race/MapChunk.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/SensingBrain.h"

namespace bench {

/// What the race's world holds, by kind.
struct RaceShape {
  int chunks = 0, obstacles = 0, moving = 0, capsules = 0, checkpoints = 0, endLines = 0, others = 0, balls = 0,
      queries = 0, bodies = 0;
};

/// Each frame: the balls placed where the race put them and driven as Ball::Move drives them, the moving obstacles
/// swayed, turned and pulsed by ObstacleMovement's formulas (a pulse reshapes the fixture in place), one step, the new
/// sensor contacts collected, and one look-ahead box query on the obstacle layer for each sensing ball whose
/// controller asks this frame. Follow() mirrors the race between frames (outside any timing): each ball's place,
/// state and cap, the controllers that ask, and the colliders that left the race's world (a broken obstacle).
class BareWorld : b2ContactListener {
 public:
  explicit BareWorld(engine::SceneManager& scenes) : world_(b2Vec2(0, 0)) {
    world_.SetContactListener(this);
    world_.SetAutoClearForces(false);
    contacts_.reserve(64);
    found_.reserve(64);
    shape_.chunks = static_cast<int>(scenes.FindObjectsOfType<MapChunk>().size());
    for (engine::Collider2D* c : scenes.FindObjectsOfType<engine::Collider2D>())
      if (c->inWorld() && !c->attachedRigidbody()) AddStill(*c);
    for (Ball* b : scenes.FindObjectsOfType<Ball>()) AddBall(*b);
    shape_.bodies = world_.GetBodyCount();
    Follow();
  }

  /// Takes the race's state of this frame: each ball's place, cap and whether it climbs, which sensing controllers
  /// ask, and the colliders that are gone.
  void Follow() {
    for (Racer& r : racers_) {
      const Ball& b = *r.ball;
      r.at = b.node().position().xy();
      r.dead = b.isDead;
      r.climbing = b.receivingInput || b.inFeverState();
      r.accel = b.YaccelerationForce;
      r.decel = b.YdecelerationForce;
      r.cap = b.computedYSpeedMax();
      r.lookAhead = LookAhead(r.controller);
      r.asking = r.lookAhead > 0 && r.controller && r.controller->isActiveAndEnabled() &&
                 r.controller->connectedState && r.controller->connectedState->IsCurrentState();
    }
    for (Still& s : stills_) {
      if (!s.body || (s.collider && s.collider->inWorld())) continue;
      world_.DestroyBody(s.body);
      if (s.mover >= 0) movers_[static_cast<size_t>(s.mover)].body = nullptr;
      s.body = nullptr;
    }
  }

  void Frame() {
    // As Ball::Move drives a ball: placed, then pushed towards its cap while it climbs, braked or stopped otherwise.
    for (Racer& r : racers_) {
      b2Vec2 v = r.body->GetLinearVelocity();
      if (r.dead) {
        if (v.x != 0 || v.y != 0) r.body->SetLinearVelocity(b2Vec2(0, 0));
        continue;
      }
      r.body->SetTransform(b2Vec2(r.at.x, r.at.y), 0);
      if (r.climbing) {
        if (v.y < r.cap)
          r.body->ApplyForceToCenter(b2Vec2(0, r.accel), true);
        else if (v.y > r.cap)
          r.body->ApplyForceToCenter(b2Vec2(0, -r.decel), true);
      } else if (v.y > 0) {
        r.body->ApplyForceToCenter(b2Vec2(0, -r.decel), true);
      } else {
        r.body->SetLinearVelocity(b2Vec2(v.x, 0));
      }
    }
    for (Mover& m : movers_)
      if (m.body) Move(m);
    contacts_.clear();
    world_.Step(engine::kManualFrame, 8, 3);
    world_.ClearForces();
    for (Racer& r : racers_) {
      if (!r.asking) continue;
      b2Vec2 at = r.body->GetPosition();
      Query(b2Vec2(at.x, at.y + r.lookAhead / 2), b2Vec2(10, r.lookAhead / 2));
    }
  }

  const RaceShape& shape() const { return shape_; }

 private:
  struct Racer {
    Ball* ball;
    BallController* controller;
    b2Body* body;
    engine::Vec2 at{};
    float accel = 0, decel = 0, cap = 0, lookAhead = 0;
    bool dead = false, climbing = false, asking = false;
  };
  /// ObstacleMovement's fields.
  struct Motion {
    float scaleSizeValue, scaleChangeSpeedX, scaleChangeSpeedY, rotationSpeed, sideMoveDistance, sideMoveSpeed,
        upDownMoveDistance, upDownMoveSpeed, angleX, angleY, angleForSideMove, angleForUpDownMove, OriginalScaleX,
        OriginalScaleY;
  };
  /// The outline of a collider before scaling.
  struct Outline {
    bool circle = false;
    float radius = 0;
    std::vector<b2Vec2> points;
  };
  /// A moving obstacle: how it moves, its place in the chunk, and its outline.
  struct Mover {
    b2Body* body;
    b2Fixture* fixture;
    Motion move;
    b2Vec2 chunk, origin;
    float angle;
    Outline outline;
  };
  /// A body copied from one of the race's colliders, and the mover that moves it (-1 for none).
  struct Still {
    engine::Ref<engine::Collider2D> collider;
    b2Body* body;
    int mover;
  };

  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) contacts_.push_back(c);
  }

  static bool OutlineOf(engine::Collider2D& c, Outline& out) {
    if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(&c)) {
      out.circle = true;
      out.radius = circle->radius();
      out.points = {b2Vec2(circle->offset().x, circle->offset().y)};
      return true;
    }
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(&c)) {
      float hx = box->size().x / 2, hy = box->size().y / 2;
      engine::Vec2 o = box->offset();
      out.points = {{o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}};
      return true;
    }
    if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(&c)) {
      for (engine::Vec2 p : poly->points())
        out.points.push_back(b2Vec2(p.x + poly->offset().x, p.y + poly->offset().y));
      return out.points.size() >= 3;
    }
    return false;
  }

  static void Scaled(const Outline& o, float sx, float sy, b2PolygonShape& poly, b2CircleShape& circle) {
    if (o.circle) {
      circle.m_p.Set(o.points[0].x * sx, o.points[0].y * sy);
      circle.m_radius = o.radius * std::max(std::fabs(sx), std::fabs(sy));
      return;
    }
    b2Vec2 pts[b2_maxPolygonVertices];
    int n = std::min(static_cast<int>(o.points.size()), static_cast<int>(b2_maxPolygonVertices));
    for (int i = 0; i < n; ++i)
      pts[i].Set(o.points[static_cast<size_t>(i)].x * sx, o.points[static_cast<size_t>(i)].y * sy);
    poly.Set(pts, n);
  }

  void Count(engine::Node& n, bool moves) {
    if (n.GetComponentInParent<FeverCapsule>())
      ++shape_.capsules;
    else if (n.CompareTag("Obstacle"))
      ++shape_.obstacles;
    else if (n.CompareTag("CheckPoint"))
      ++shape_.checkpoints;
    else if (n.CompareTag("EndLine"))
      ++shape_.endLines;
    else
      ++shape_.others;
    shape_.moving += moves;
  }

  void AddStill(engine::Collider2D& c) {
    engine::Node& n = c.node();
    Outline outline;
    if (!OutlineOf(c, outline)) return;
    auto* move = n.GetComponent<ObstacleMovement>();
    bool moves = move && (move->scaleChangeSpeedX != 0 || move->scaleChangeSpeedY != 0 || move->rotationSpeed != 0 ||
                          move->sideMoveSpeed != 0 || move->upDownMoveDistance != 0);
    Count(n, moves);
    b2BodyDef d;
    d.type = moves ? b2_kinematicBody : b2_staticBody;
    d.awake = false;
    d.position.Set(n.position().x, n.position().y);
    d.angle = n.rotation() * engine::kDeg2Rad;
    b2Body* body = world_.CreateBody(&d);
    b2PolygonShape poly;
    b2CircleShape circle;
    engine::Vec3 s = n.lossyScale();
    Scaled(outline, s.x, s.y, poly, circle);
    b2FixtureDef fd;
    fd.shape = outline.circle ? static_cast<b2Shape*>(&circle) : &poly;
    fd.isSensor = c.isTrigger();
    fd.filter.categoryBits = static_cast<uint16_t>(engine::LayerBit(n.layer()));
    b2Fixture* fixture = body->CreateFixture(&fd);
    stills_.push_back({engine::Ref<engine::Collider2D>(&c), body, moves ? static_cast<int>(movers_.size()) : -1});
    if (!moves) return;
    Mover m{};
    m.body = body;
    m.fixture = fixture;
    m.outline = std::move(outline);
    m.move = {move->scaleSizeValue,
              move->scaleChangeSpeedX,
              move->scaleChangeSpeedY,
              move->rotationSpeed,
              move->sideMoveDistance,
              move->sideMoveSpeed,
              move->upDownMoveDistance,
              move->upDownMoveSpeed,
              move->angleX,
              move->angleY,
              move->angleForSideMove,
              move->angleForUpDownMove,
              move->OriginalScaleX,
              move->OriginalScaleY};
    engine::Vec3 parent = n.parent() ? n.parent()->position() : engine::Vec3{};
    m.chunk.Set(parent.x, parent.y);
    m.origin.Set(move->OriginalPosition.x, move->OriginalPosition.y);
    m.angle = n.rotation();
    movers_.push_back(std::move(m));
  }

  void Move(Mover& m) {
    constexpr float dt = engine::kManualFrame;
    Motion& o = m.move;
    b2Vec2 p = m.body->GetPosition();
    if (o.scaleChangeSpeedX != 0 || o.scaleChangeSpeedY != 0) {
      float sx = o.OriginalScaleX + std::sin(o.angleX) * o.scaleSizeValue;
      float sy = o.OriginalScaleY + std::sin(o.angleY) * o.scaleSizeValue;
      o.angleX += dt * o.scaleChangeSpeedX;
      o.angleY += dt * o.scaleChangeSpeedY;
      b2PolygonShape poly;
      b2CircleShape circle;
      Scaled(m.outline, sx, sy, poly, circle);
      if (m.outline.circle)
        *static_cast<b2CircleShape*>(m.fixture->GetShape()) = circle;
      else
        *static_cast<b2PolygonShape*>(m.fixture->GetShape()) = poly;
    }
    m.angle += dt * o.rotationSpeed;
    if (o.sideMoveSpeed != 0) {
      p.x = m.chunk.x + m.origin.x + std::sin(o.angleForSideMove) * o.sideMoveDistance;
      o.angleForSideMove += dt * o.sideMoveSpeed;
    }
    if (o.upDownMoveDistance != 0) {
      p.y = m.chunk.y + m.origin.y + std::sin(o.angleForUpDownMove) * o.upDownMoveDistance;
      o.angleForUpDownMove += dt * o.upDownMoveSpeed;
    }
    m.body->SetTransform(p, m.angle * engine::kDeg2Rad);
  }

  /// How far a sensing brain looks ahead; 0 for any other brain.
  static float LookAhead(const BallController* controller) {
    auto* sensing = controller ? dynamic_cast<SensingBrain*>(controller->brainInstance.get()) : nullptr;
    return sensing ? sensing->distance : 0.f;
  }

  void AddBall(Ball& b) {
    engine::Node& n = b.node();
    auto* circle = n.GetComponent<engine::CircleCollider2D>();
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.allowSleep = false;
    d.position.Set(n.position().x, n.position().y);
    b2Body* body = world_.CreateBody(&d);
    b2CircleShape shape;
    shape.m_radius = circle ? circle->radius() : 0.45f;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = !circle || circle->isTrigger();
    fd.filter.categoryBits = static_cast<uint16_t>(engine::LayerBit(n.layer()));
    body->CreateFixture(&fd);
    b2MassData md;
    body->GetMassData(&md);
    md.mass = 1;
    body->SetMassData(&md);
    auto* controller = n.GetComponent<BallController>();
    ++shape_.balls;
    shape_.queries += LookAhead(controller) > 0;
    racers_.push_back({&b, controller, body});
  }

  /// Like the engine's OverlapBoxAll: broad-phase candidates on the obstacle layer, confirmed by an overlap test.
  struct BoxQuery : b2QueryCallback {
    b2PolygonShape box;
    b2Transform xf;
    std::vector<b2Fixture*>* out;
    bool ReportFixture(b2Fixture* f) override {
      if (!(f->GetFilterData().categoryBits & engine::LayerBit(ObstacleMovement::kObstacleLayer))) return true;
      if (b2TestOverlap(f->GetShape(), 0, &box, 0, f->GetBody()->GetTransform(), xf)) out->push_back(f);
      return true;
    }
  };
  void Query(b2Vec2 center, b2Vec2 half) {
    found_.clear();
    BoxQuery q;
    q.box.SetAsBox(half.x, half.y);
    q.box.m_radius = 0;
    q.xf.Set(center, 0);
    q.out = &found_;
    b2AABB aabb;
    aabb.lowerBound = center - half;
    aabb.upperBound = center + half;
    world_.QueryAABB(&q, aabb);
  }

  b2World world_;
  RaceShape shape_;
  std::vector<Racer> racers_;
  std::vector<Mover> movers_;
  std::vector<Still> stills_;
  std::vector<b2Contact*> contacts_;
  std::vector<b2Fixture*> found_;
};

}  // namespace bench
