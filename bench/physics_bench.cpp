// One race frame of physics: eleven balls placed by code on their swing and climbing by force, a 300-unit course
// of 150 obstacles (a third of them swaying, turning or pulsing every frame) and five checkpoints, the physics
// phase, then ten look-ahead box queries as the sensing brains make them. Reports time per frame and heap
// allocations per frame (operator new, and every malloc including Box2D's own), which must be 0 once warmed up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/time/Time.h"

// Counting allocators -------------------------------------------------------------------------------------------

namespace {
unsigned long g_news = 0;
unsigned long g_mallocs = 0;
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

// Box2D allocates with malloc, so malloc itself is counted too; everything still goes to glibc's allocator.
void* malloc(size_t n) {
  ++g_mallocs;
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
  ++g_mallocs;
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
  ++g_mallocs;
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(size_t n) {
  ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  ++g_news;
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(size_t n, std::align_val_t a) {
  ++g_news;
  size_t al = static_cast<size_t>(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

// The course ------------------------------------------------------------------------------------------------------

using namespace engine;

namespace {

constexpr float kDt = kManualFrame;
constexpr int kBalls = 11;
constexpr int kObstacles = 150;
constexpr float kCourse = 300.f;
constexpr int kObstacleLayer = 9;

class TriggerCounter : public Component {
 public:
  long hits = 0;
  void OnTriggerEnter2D(Collider2D&) override { ++hits; }
};

struct Moving {
  Node* node;
  Vec2 start;
  float phase;
  int kind;  // 0 sway, 1 turn, 2 pulse and sway
};

struct Racer {
  Node* node;
  Rigidbody2D* rb;
  float angle;
};

class Race {
 public:
  Race(FollowMode balls, FollowMode obstacles, bool moveObstacles) : moveObstacles_(moveObstacles) {
    PhysicsSettings s;
    s.rigidbodyFollow = balls;
    s.colliderFollow = obstacles;
    world_ = &PhysicsWorld::Install(engine_, s);
    Scene* scene = engine_.scenes().CreateScene("Race");
    Random::Seed(7);
    Node* chunks[5];
    for (int c = 0; c < 5; ++c) {
      chunks[c] = scene->CreateRoot("Chunk" + std::to_string(c));
      chunks[c]->SetLocalPosition({0, c * 60.f, 0});
      Node* cp = scene->CreateRoot("CheckPoint" + std::to_string(c));
      cp->tag = "CheckPoint";
      cp->SetLocalPosition({0, c * 60.f - 10.f, 0});
      auto* box = cp->AddComponent<BoxCollider2D>();
      box->SetSize({11, 0.5f});
      box->SetTrigger(true);
    }
    for (int i = 0; i < kObstacles; ++i) {
      float y = 5.f + i * (kCourse - 10.f) / kObstacles;
      int c = std::min(4, static_cast<int>(y / 60.f));
      Node* n = chunks[c]->CreateChild("Obstacle" + std::to_string(i));
      n->tag = "Obstacle";
      n->SetLayer(kObstacleLayer);
      Vec2 local{Random::Range(-4.f, 4.f), y - c * 60.f};
      n->SetLocalPosition({local.x, local.y, 0});
      n->SetLocalRotation(Random::Range(0.f, 90.f));
      if (i % 2 == 0)
        n->AddComponent<BoxCollider2D>()->SetSize({1.5f, 0.6f});
      else
        n->AddComponent<CircleCollider2D>()->SetRadius(0.6f);
      if (i % 3 == 0) moving_.push_back({n, local, Random::Range(0.f, 6.28f), (i / 3) % 3});
    }
    for (int i = 0; i < kBalls; ++i) {
      Node* n = scene->CreateRoot("Ball" + std::to_string(i));
      n->tag = i == 0 ? "PlayerBall" : "Untagged";
      n->SetLayer(8);
      float angle = i * 0.57f;
      n->SetLocalPosition({4.5f * std::cos(angle), -8.f + i * 0.5f, 0});
      auto* rb = n->AddComponent<Rigidbody2D>();
      auto* circle = n->AddComponent<CircleCollider2D>();
      circle->SetRadius(0.45f);
      circle->SetTrigger(true);
      counters_.push_back(n->AddComponent<TriggerCounter>());
      racers_.push_back({n, rb, angle});
    }
    hits_.reserve(64);
  }

  /// One frame: what the balls' and obstacles' Updates do, the physics phase, the sensing queries.
  void Frame() {
    for (Racer& r : racers_) {
      Vec3 p = r.node->position();
      float y = p.y > kCourse ? -8.f : p.y + 0.002f;  // a ball at the top starts over (a long teleport)
      r.node->SetPosition({4.5f * std::cos(r.angle), y, 0});
      r.angle += kDt * 2.5f;
      float v = r.rb->velocity().y;
      if (v < 10.f)
        r.rb->AddForce({0, 40});
      else if (v > 10.f)
        r.rb->AddForce({0, -50});
    }
    if (moveObstacles_) {
      for (Moving& m : moving_) {
        m.phase += kDt * 2.f;
        if (m.kind == 1) {
          m.node->Rotate(kDt * 90.f);
          continue;
        }
        m.node->SetLocalPosition({m.start.x + std::sin(m.phase) * 1.5f, m.start.y, 0});
        if (m.kind == 2) {
          float s = 1.f + 0.2f * std::sin(m.phase * 1.7f);
          m.node->SetLocalScale({s, s, 1});
        }
      }
    }
    world_->Step(kDt);
    Sense();
  }

  /// The ten sensing brains' look-ahead boxes: the course's width, 5 units above each computer ball.
  void Sense() {
    for (int i = 0; i < 10; ++i) {
      Vec2 at = racers_[static_cast<size_t>(i + 1)].node->position().xy();
      found_ += Physics2D::OverlapBoxAll({0, at.y + 2.5f}, {20, 5}, 0, LayerBit(kObstacleLayer), hits_);
    }
  }

  long hits() const {
    long n = 0;
    for (auto* c : counters_) n += c->hits;
    return n;
  }
  long found() const { return found_; }
  PhysicsWorld& world() { return *world_; }

 private:
  Engine engine_;
  PhysicsWorld* world_;
  bool moveObstacles_;
  std::vector<Moving> moving_;
  std::vector<Racer> racers_;
  std::vector<TriggerCounter*> counters_;
  std::vector<Collider2D*> hits_;
  long found_ = 0;
};

FollowMode ModeOf(int64_t v) { return v ? FollowMode::Velocity : FollowMode::Teleport; }

/// Args: balls follow by velocity (1) or teleport (0); obstacles likewise; obstacles move (1) or stand (0).
void BM_RaceFrame(benchmark::State& state) {
  unsigned long setup0 = g_mallocs;
  Race race(ModeOf(state.range(0)), ModeOf(state.range(1)), state.range(2) != 0);
  for (int i = 0; i < 2400; ++i) race.Frame();  // past a whole climb, so every pool has its size
  // Building the course allocates plenty: shows the counting works.
  state.counters["setupMallocs"] = static_cast<double>(g_mallocs - setup0);
  long hits0 = race.hits(), found0 = race.found();
  long teleports = 0, follows = 0, reshapes = 0;
  unsigned long news = 0, mallocs = 0;
  for (auto _ : state) {
    // Counted around the frame only: the benchmark library allocates now and then between iterations.
    unsigned long n0 = g_news, m0 = g_mallocs;
    race.Frame();
    news += g_news - n0;
    mallocs += g_mallocs - m0;
    const PhysicsStats& st = race.world().lastStep();
    teleports += st.teleports;
    follows += st.velocityFollows;
    reshapes += st.shapeUpdates;
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(news) / frames;
  state.counters["mallocs/frame"] = static_cast<double>(mallocs) / frames;
  state.counters["teleports/frame"] = static_cast<double>(teleports) / frames;
  state.counters["velFollows/frame"] = static_cast<double>(follows) / frames;
  state.counters["reshapes/frame"] = static_cast<double>(reshapes) / frames;
  state.counters["triggers/frame"] = static_cast<double>(race.hits() - hits0) / frames;
  state.counters["sensed/query"] = static_cast<double>(race.found() - found0) / (frames * 10);
}
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"ballVel", "obstVel", "moving"})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMicrosecond);

/// The parts: the ten queries alone, and the follow check of an unmoved course (what every frame pays to learn
/// that nothing needs a SetTransform).
void BM_TenQueries(benchmark::State& state) {
  Race race(FollowMode::Teleport, FollowMode::Teleport, true);
  for (int i = 0; i < 600; ++i) race.Frame();
  unsigned long news = 0, mallocs = 0;
  for (auto _ : state) {
    unsigned long n0 = g_news, m0 = g_mallocs;
    race.Sense();
    news += g_news - n0;
    mallocs += g_mallocs - m0;
  }
  state.counters["allocs/iter"] = static_cast<double>(news) / static_cast<double>(state.iterations());
  state.counters["mallocs/iter"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TenQueries)->Unit(benchmark::kMicrosecond);

void BM_SyncUnmoved(benchmark::State& state) {
  Race race(FollowMode::Teleport, FollowMode::Teleport, true);
  for (int i = 0; i < 600; ++i) race.Frame();
  for (auto _ : state) race.world().SyncTransforms();
  state.counters["teleports"] = race.world().lastStep().teleports;
}
BENCHMARK(BM_SyncUnmoved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
