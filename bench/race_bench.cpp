// The race frame on the hardest tier's course with 11 balls (the player's held finger and ten sensing brains),
// timed side by side with a bare Box2D world that holds the same bodies, sensors and moving obstacles and makes the
// same box queries: the two figures and their ratio, and heap allocations per race frame (operator new), over
// steady racing and over a whole race with its deaths, capsules and fever.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/OpenRace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Vibrator.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/InGameRankManager.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/SensingBrain.h"
#include "game/server/YorlaAPIModel.h"

namespace {

constexpr int kRacers = 11;
constexpr float kDt = engine::kManualFrame;

/// Notices the lines the race writes when the racing starts and once its order is saved.
struct RaceWatch : engine::LogSink {
  bool started = false, saved = false;
  void Write(engine::LogLevel, std::string_view line) override {
    started |= line == "Start!!";
    saved |= line == "Rank data saved!";
  }
};

/// A phone's motor: the request is the device's business (the test platform records it, the desktop logs it).
struct Motor : engine::Vibrator {
  void Vibrate(int) override {}
};

/// The race scene on a LEGEND account, with sensing AI balls added up to 11 racers and the player's finger held.
struct Race {
  engine::Engine eng;
  explicit Race(uint32_t seed) {
    engine::Log::SetStderr(false);
    engine::Platform::Reset();
    engine::Platform::SetVibration(std::make_unique<Motor>());
    engine::Random::Seed(seed);
    engine::PhysicsWorld::Install(eng);
    eng.scenes().LoadScene("Core");
    CoreSystem::GetInstance()->ActivateManagers();  // as the start-up would
    auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_tier = std::make_shared<YorlaAPI::UserTier>();
    user->user_tier->tier = 45;
    user->user_tier->rating = 3600;  // LEGEND's course
    model->SetUser(user);
    // The extra sensing balls join as racers of their own (their machines start by themselves); they carry no
    // opponent tag, since the loading screen has a slot for each of the race scene's nine opponents only.
    auto addBalls = [this] {
      auto* prefab = engine::Loader::GetPrefab("race/ball");
      auto* brain = engine::AssetDatabase::Instance().Load<BallControllerBrain>("race/brains/smart");
      const int inScene = static_cast<int>(eng.scenes().FindObjectsOfType<Ball>().size());
      for (int i = inScene; i < kRacers; ++i) {
        engine::Node* n = engine::Instantiate(prefab, {4.5f, -20, 0});
        n->name = "ExtraBall" + std::to_string(i);
        n->GetComponent<BallController>()->brain = brain;
      }
    };
    if (!bench::OpenRaceThroughSetup(eng, addBalls)) std::fprintf(stderr, "the race set-up never started the race\n");
    engine::Input::SetTouch(true, {360, 640});
  }
  ~Race() { engine::Input::SetTouch(false, {360, 640}); }
  void Frame() { eng.Step(kDt); }
};

// The bare reference --------------------------------------------------------------------------------------------

/// Box2D alone, as a careful user would drive it: the race's colliders copied once (static bodies for what stands,
/// kinematic ones for what ObstacleMovement moves), balls placed where the race's balls are and pushed to their cap
/// every frame,
/// the moving obstacles swayed, turned and pulsed by the same formulas (a pulse reshapes the fixture in place), one
/// step, the new sensor contacts collected, and each sensing ball's look-ahead box query on the obstacle layer.
class BareBox2D : b2ContactListener {
 public:
  explicit BareBox2D(engine::SceneManager& scenes) : world_(b2Vec2(0, 0)) {
    world_.SetContactListener(this);
    world_.SetAutoClearForces(false);
    contacts_.reserve(64);
    found_.reserve(64);
    for (engine::Collider2D* c : scenes.FindObjectsOfType<engine::Collider2D>())
      if (c->inWorld() && !c->attachedRigidbody()) AddObstacle(*c);
    for (Ball* b : scenes.FindObjectsOfType<Ball>()) AddBall(*b);
  }

  /// Takes the race's ball places of this frame (outside the timing), so both worlds hold their balls at the same
  /// places, dead or alive.
  void Follow() {
    for (Racer& r : racers_) r.at = r.ball->node().position().xy();
  }

  void Frame() {
    for (Racer& r : racers_) {
      r.body->SetTransform(b2Vec2(r.at.x, r.at.y), 0);
      float v = r.body->GetLinearVelocity().y;
      if (v < r.cap)
        r.body->ApplyForceToCenter(b2Vec2(0, r.accel), true);
      else if (v > r.cap)
        r.body->ApplyForceToCenter(b2Vec2(0, -r.decel), true);
    }
    for (Mover& m : movers_) Move(m);
    contacts_.clear();
    world_.Step(kDt, 8, 3);
    world_.ClearForces();
    for (Racer& r : racers_) {
      if (r.lookAhead <= 0) continue;
      b2Vec2 at = r.body->GetPosition();
      Query(b2Vec2(at.x, at.y + r.lookAhead / 2), b2Vec2(10, r.lookAhead / 2));
    }
  }

  int bodies() const { return world_.GetBodyCount(); }
  int moving() const { return static_cast<int>(movers_.size()); }
  int sensing() const {
    int n = 0;
    for (const Racer& r : racers_) n += r.lookAhead > 0;
    return n;
  }

 private:
  struct Racer {
    Ball* ball;
    b2Body* body;
    float accel, decel, cap, lookAhead;
    engine::Vec2 at;
  };
  /// ObstacleMovement's fields.
  struct Motion {
    float scaleSizeValue, scaleChangeSpeedX, scaleChangeSpeedY, rotationSpeed, sideMoveDistance, sideMoveSpeed,
        upDownMoveDistance, upDownMoveSpeed, angleX, angleY, angleForSideMove, angleForUpDownMove, OriginalScaleX,
        OriginalScaleY;
  };
  /// A moving obstacle: how it moves, its place in the chunk, and its shape before scaling.
  struct Mover {
    b2Body* body;
    b2Fixture* fixture;
    Motion move;
    b2Vec2 chunk, origin;
    float angle;
    bool circle;
    float radius;
    std::vector<b2Vec2> points;
  };

  void BeginContact(b2Contact* c) override {
    if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) contacts_.push_back(c);
  }

  static bool Shape(engine::Collider2D& c, Mover& out) {
    if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(&c)) {
      out.circle = true;
      out.radius = circle->radius;
      out.points = {b2Vec2(circle->offset.x, circle->offset.y)};
      return true;
    }
    out.circle = false;
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(&c)) {
      float hx = box->size.x / 2, hy = box->size.y / 2;
      engine::Vec2 o = box->offset;
      out.points = {{o.x - hx, o.y - hy}, {o.x + hx, o.y - hy}, {o.x + hx, o.y + hy}, {o.x - hx, o.y + hy}};
      return true;
    }
    if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(&c)) {
      for (engine::Vec2 p : poly->points) out.points.push_back(b2Vec2(p.x + poly->offset.x, p.y + poly->offset.y));
      return out.points.size() >= 3;
    }
    return false;
  }

  static void Scaled(const Mover& m, float sx, float sy, b2PolygonShape& poly, b2CircleShape& circle) {
    if (m.circle) {
      circle.m_p.Set(m.points[0].x * sx, m.points[0].y * sy);
      circle.m_radius = m.radius * std::max(std::fabs(sx), std::fabs(sy));
      return;
    }
    b2Vec2 pts[b2_maxPolygonVertices];
    int n = std::min(static_cast<int>(m.points.size()), static_cast<int>(b2_maxPolygonVertices));
    for (int i = 0; i < n; ++i)
      pts[i].Set(m.points[static_cast<size_t>(i)].x * sx, m.points[static_cast<size_t>(i)].y * sy);
    poly.Set(pts, n);
  }

  void AddObstacle(engine::Collider2D& c) {
    engine::Node& n = c.node();
    Mover m{};
    if (!Shape(c, m)) return;
    auto* move = n.GetComponent<ObstacleMovement>();
    bool moves = move && (move->scaleChangeSpeedX != 0 || move->scaleChangeSpeedY != 0 || move->rotationSpeed != 0 ||
                          move->sideMoveSpeed != 0 || move->upDownMoveDistance != 0);
    b2BodyDef d;
    d.type = moves ? b2_kinematicBody : b2_staticBody;
    d.awake = false;
    d.position.Set(n.position().x, n.position().y);
    d.angle = n.rotation() * engine::kDeg2Rad;
    b2Body* body = world_.CreateBody(&d);
    b2PolygonShape poly;
    b2CircleShape circle;
    engine::Vec3 s = n.lossyScale();
    Scaled(m, s.x, s.y, poly, circle);
    b2FixtureDef fd;
    fd.shape = m.circle ? static_cast<b2Shape*>(&circle) : &poly;
    fd.isSensor = c.isTrigger;
    fd.filter.categoryBits = static_cast<uint16_t>(engine::LayerBit(n.layer));
    m.body = body;
    m.fixture = body->CreateFixture(&fd);
    if (!moves) return;
    m.move.scaleSizeValue = move->scaleSizeValue;
    m.move.scaleChangeSpeedX = move->scaleChangeSpeedX;
    m.move.scaleChangeSpeedY = move->scaleChangeSpeedY;
    m.move.rotationSpeed = move->rotationSpeed;
    m.move.sideMoveDistance = move->sideMoveDistance;
    m.move.sideMoveSpeed = move->sideMoveSpeed;
    m.move.upDownMoveDistance = move->upDownMoveDistance;
    m.move.upDownMoveSpeed = move->upDownMoveSpeed;
    m.move.angleX = move->angleX;
    m.move.angleY = move->angleY;
    m.move.angleForSideMove = move->angleForSideMove;
    m.move.angleForUpDownMove = move->angleForUpDownMove;
    m.move.OriginalScaleX = move->OriginalScaleX;
    m.move.OriginalScaleY = move->OriginalScaleY;
    engine::Vec3 parent = n.parent() ? n.parent()->position() : engine::Vec3{};
    m.chunk.Set(parent.x, parent.y);
    m.origin.Set(move->OriginalPosition.x, move->OriginalPosition.y);
    m.angle = n.rotation();
    movers_.push_back(std::move(m));
  }

  void Move(Mover& m) {
    Motion& o = m.move;
    b2Vec2 p = m.body->GetPosition();
    if (o.scaleChangeSpeedX != 0 || o.scaleChangeSpeedY != 0) {
      float sx = o.OriginalScaleX + std::sin(o.angleX) * o.scaleSizeValue;
      float sy = o.OriginalScaleY + std::sin(o.angleY) * o.scaleSizeValue;
      o.angleX += kDt * o.scaleChangeSpeedX;
      o.angleY += kDt * o.scaleChangeSpeedY;
      b2PolygonShape poly;
      b2CircleShape circle;
      Scaled(m, sx, sy, poly, circle);
      if (m.circle)
        *static_cast<b2CircleShape*>(m.fixture->GetShape()) = circle;
      else
        *static_cast<b2PolygonShape*>(m.fixture->GetShape()) = poly;
    }
    m.angle += kDt * o.rotationSpeed;
    if (o.sideMoveSpeed != 0) {
      p.x = m.chunk.x + m.origin.x + std::sin(o.angleForSideMove) * o.sideMoveDistance;
      o.angleForSideMove += kDt * o.sideMoveSpeed;
    }
    if (o.upDownMoveDistance != 0) {
      p.y = m.chunk.y + m.origin.y + std::sin(o.angleForUpDownMove) * o.upDownMoveDistance;
      o.angleForUpDownMove += kDt * o.upDownMoveSpeed;
    }
    m.body->SetTransform(p, m.angle * engine::kDeg2Rad);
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
    shape.m_radius = circle ? circle->radius : 0.45f;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = !circle || circle->isTrigger;
    fd.filter.categoryBits = static_cast<uint16_t>(engine::LayerBit(n.layer));
    body->CreateFixture(&fd);
    b2MassData md;
    body->GetMassData(&md);
    md.mass = 1;
    body->SetMassData(&md);
    float lookAhead = 0;
    if (auto* controller = n.GetComponent<BallController>())
      if (auto* sensing = dynamic_cast<SensingBrain*>(controller->brainInstance.get())) lookAhead = sensing->distance;
    racers_.push_back(
        {&b, body, b.YaccelerationForce, b.YdecelerationForce, b.computedYSpeedMax(), lookAhead, n.position().xy()});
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
  std::vector<Racer> racers_;
  std::vector<Mover> movers_;
  std::vector<b2Contact*> contacts_;
  std::vector<b2Fixture*> found_;
};

// Benchmarks -------------------------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

/// Racing frames of the game and of the bare world, interleaved so both see the same machine; the ratio is the
/// game's cost in units of what Box2D itself needs for the same work.
void BM_RaceFrameAgainstBox2D(benchmark::State& state) {
  Race race(1);
  race.eng.RunFrames(200);  // countdown over, racing
  BareBox2D bare(race.eng.scenes());
  for (int i = 0; i < 120; ++i) {
    race.Frame();
    bare.Follow();
    bare.Frame();
  }
  double raceSeconds = 0, bareSeconds = 0;
  long frames = 0, allocations = 0;
  for (auto _ : state) {
    const long before = bench_alloc::Count();
    auto t0 = Clock::now();
    race.Frame();
    auto t1 = Clock::now();
    allocations += bench_alloc::Count() - before;
    bare.Follow();
    t1 = Clock::now();
    bare.Frame();
    auto t2 = Clock::now();
    raceSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++frames;
  }
  const double n = static_cast<double>(frames);
  state.counters["race_us"] = raceSeconds / n * 1e6;
  state.counters["box2d_us"] = bareSeconds / n * 1e6;
  state.counters["ratio"] = raceSeconds / bareSeconds;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["balls"] = static_cast<double>(race.eng.scenes().FindObjectsOfType<Ball>().size());
  state.counters["bodies"] = bare.bodies();
  state.counters["moving"] = bare.moving();
  state.counters["queries"] = bare.sensing();
}

/// A whole race: every allocation of every racing frame counts, from "Start!!" to "Rank data saved!" (or 240 s for a
/// race that does not end yet), deaths, capsules, effects and fever included. The countdown's frames, in which the
/// balls start and the course is built, are counted apart.
void BM_WholeRaceAllocations(benchmark::State& state) {
  const uint32_t seed = static_cast<uint32_t>(state.range(0));
  long frames = 0, allocations = 0, worst = 0, countdownAllocations = 0;
  bool ended = false;
  std::string order;
  for (auto _ : state) {
    Race race(seed);
    RaceWatch watch;
    engine::Log::AddSink(&watch);
    frames = allocations = worst = countdownAllocations = 0;
    while (!watch.saved && frames < 240 * 60) {
      const bool racing = watch.started;
      const long before = bench_alloc::Count();
      race.Frame();
      const long made = bench_alloc::Count() - before;
      if (!racing) {
        countdownAllocations += made;
        continue;
      }
      allocations += made;
      worst = std::max(worst, made);
      ++frames;
    }
    engine::Log::RemoveSink(&watch);
    ended = watch.saved;
    order.clear();
    if (auto* rank = race.eng.scenes().FindObjectOfType<InGameRankManager>(true))
      for (auto& b : rank->rank) {
        char y[32];
        std::snprintf(y, sizeof y, "@%.3f", b->node().position().y);
        order += (order.empty() ? "" : " ") + b->node().name + y;
      }
  }
  state.counters["racing_frames"] = static_cast<double>(frames);
  state.counters["ended"] = ended ? 1 : 0;
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["countdown_allocs"] = static_cast<double>(countdownAllocations);
  state.SetLabel(order);
}

}  // namespace

BENCHMARK(BM_RaceFrameAgainstBox2D)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_WholeRaceAllocations)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
