#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Node.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/time/Time.h"

namespace engine {

using physics_detail::BodyLink;
using physics_detail::NodePose;
using physics_detail::ParentChain;
using physics_detail::ToBodyMemo;

namespace {

/// The world installed on a context's engine.
struct InstalledWorld {
  PhysicsWorld* world = nullptr;
};

constexpr float kMaxFollowTurn = 30.f * kDeg2Rad;
// Smallest half extent of a box or polygon piece: Box2D aborts on shapes without area (a pulse through scale 0).
constexpr float kMinHalfExtent = 0.005f;
constexpr float kMinArea = 4.f * kMinHalfExtent * kMinHalfExtent;
constexpr float kWeldDistance = 2.f * kMinHalfExtent;
constexpr float kDefaultFriction = 0.4f;
// A long frame (a hitch, a big time scale) is stepped in pieces of at most this, so that fast bodies are not
// slowed by Box2D's cap of 2 units a step and do not pass through thin shapes; beyond kMaxFrame game time is lost.
constexpr float kMaxSubstep = 1.f / 30.f;
constexpr float kMaxFrame = 1.f / 3.f;

/// `parent`'s world pose with the node's local transform on top.
NodePose Compose(NodePose p, const Node& n) {
  const BodyAffine m = p.xf;
  Vec2 lp = n.localPosition().xy();
  float sx = n.localScale().x, sy = n.localScale().y;
  float c = 1.f, s = 0.f;
  if (n.localRotation() != 0.f) {
    float r = n.localRotation() * kDeg2Rad;
    c = std::cos(r);
    s = std::sin(r);
  }
  // Local matrix: rotation times scale.
  float l00 = c * sx, l01 = -s * sy, l10 = s * sx, l11 = c * sy;
  p.xf.t = m.Apply(lp);
  p.xf.m00 = m.m00 * l00 + m.m01 * l10;
  p.xf.m01 = m.m00 * l01 + m.m01 * l11;
  p.xf.m10 = m.m10 * l00 + m.m11 * l10;
  p.xf.m11 = m.m10 * l01 + m.m11 * l11;
  p.rot += n.localRotation();
  p.scale = {p.scale.x * sx, p.scale.y * sy};
  p.z += n.localPosition().z;
  return p;
}

/// A node's world pose in one walk up the parents; matches Node::position()/rotation()/lossyScale().
NodePose ComputePose(const Node& n) {
  const Node* parent = n.parent();
  return Compose(parent ? ComputePose(*parent) : NodePose{}, n);
}

/// The pose of the node's parents (identity for a root), reusing the one kept in `seen` while the parents are the same
/// nodes with the same transform versions (a moving obstacle under a still chunk composes only its own transform).
/// `parentsChanged` tells that the node now has other parents than last time (always the first time, and always for a
/// chain too deep to keep).
const NodePose& ParentPoseOf(const Node& n, ParentChain& seen, bool& parentsChanged) {
  // Most often every parent is the one seen, at the version seen.
  int depth = 0;
  const Node* up = n.parent();
  for (; up && depth < seen.depth && seen.nodes[depth] == up && seen.versions[depth] == up->transformVersion();
       up = up->parent())
    ++depth;
  if (!up && depth == seen.depth) {
    parentsChanged = false;
    return seen.parentPose;
  }
  depth = 0;
  bool sameNodes = seen.depth >= 0, sameVersions = true;
  for (const Node* p = n.parent(); p; p = p->parent(), ++depth) {
    if (depth == ParentChain::kLevels) {
      seen.depth = -1;
      parentsChanged = true;
      seen.parentPose = ComputePose(*n.parent());
      return seen.parentPose;
    }
    if (!sameNodes) continue;
    sameNodes = seen.nodes[depth] == p;
    sameVersions = sameVersions && seen.versions[depth] == p->transformVersion();
  }
  parentsChanged = !sameNodes || seen.depth != depth;
  if (parentsChanged || !sameVersions) {
    seen.depth = 0;
    for (const Node* p = n.parent(); p; p = p->parent(), ++seen.depth) {
      seen.nodes[seen.depth] = p;
      seen.versions[seen.depth] = p->transformVersion();
    }
    seen.parentPose = n.parent() ? ComputePose(*n.parent()) : NodePose{};
  }
  return seen.parentPose;
}

/// ComputePose(n), with the parents' pose kept in `seen` (ParentPoseOf).
NodePose PoseOf(const Node& n, ParentChain& seen, bool& parentsChanged) {
  return Compose(ParentPoseOf(n, seen, parentsChanged), n);
}

/// What a body takes from its node: the place, rotation and z of its pose, without the map its shapes need (the same
/// numbers as Compose's).
struct NodePlace {
  Vec2 t;
  float rot;
  float z;
};
NodePlace PlaceOn(const NodePose& parent, const Node& n) {
  return {parent.xf.Apply(n.localPosition().xy()), parent.rot + n.localRotation(), parent.z + n.localPosition().z};
}
NodePlace PlaceOf(const Node& n, ParentChain& seen, bool& parentsChanged) {
  return PlaceOn(ParentPoseOf(n, seen, parentsChanged), n);
}

/// A parents' pose that neither turns nor stretches what hangs below it (a uniform scale at most): a child that turns
/// under it keeps its shapes in the frame of its own body.
bool Plain(const NodePose& p) { return p.rot == 0.f && p.xf.m01 == 0.f && p.xf.m10 == 0.f && p.xf.m00 == p.xf.m11; }

bool Finite(const NodePlace& p) { return (p.t.x - p.t.x) + (p.t.y - p.t.y) + (p.rot - p.rot) == 0.f; }

bool Finite(const NodePose& p) {
  // x - x is 0 for a finite x and NaN otherwise: one test for the seven numbers.
  const float zero = (p.xf.t.x - p.xf.t.x) + (p.xf.t.y - p.xf.t.y) + (p.rot - p.rot) + (p.xf.m00 - p.xf.m00) +
                     (p.xf.m01 - p.xf.m01) + (p.xf.m10 - p.xf.m10) + (p.xf.m11 - p.xf.m11);
  return zero == 0.f;
}

/// Collider space to body space: the body frame (place `bp`, rotation `bodyRotDeg`) undone from the world map.
BodyAffine ToBody(const BodyAffine& w, Vec2 bp, float bodyRotDeg) {
  float c = 1.f, s = 0.f;
  if (bodyRotDeg != 0.f) {
    float r = bodyRotDeg * kDeg2Rad;
    c = std::cos(r);
    s = std::sin(r);
  }
  BodyAffine a;
  a.m00 = c * w.m00 + s * w.m10;
  a.m01 = c * w.m01 + s * w.m11;
  a.m10 = -s * w.m00 + c * w.m10;
  a.m11 = -s * w.m01 + c * w.m11;
  Vec2 d = w.t - bp;
  a.t = {c * d.x + s * d.y, -s * d.x + c * d.y};
  return a;
}

/// ToBody, answered from `memo` when its inputs are those of the last call (`fresh` false): a body of its own that
/// follows its node has the same map as long as the node only moves (it changes when the node turns or scales).
BodyAffine ToBody(const BodyAffine& w, Vec2 bp, float bodyRotDeg, ToBodyMemo& memo, bool& fresh) {
  const Vec2 d = w.t - bp;
  fresh = !(memo.known && memo.m00 == w.m00 && memo.m01 == w.m01 && memo.m10 == w.m10 && memo.m11 == w.m11 &&
            memo.d == d && memo.rot == bodyRotDeg);
  if (fresh) memo = {w.m00, w.m01, w.m10, w.m11, d, bodyRotDeg, ToBody(w, bp, bodyRotDeg), true};
  return memo.out;
}

bool Near(float a, float b, float tol) { return std::fabs(a - b) <= tol * std::max(1.f, std::fabs(a)); }

/// Rounding of the body frame (a rotating obstacle, a ball high up the course) must not reshape fixtures every
/// frame; a real change of 1e-4 units or more always does.
bool Near(const BodyAffine& a, const BodyAffine& b) {
  return Near(a.m00, b.m00, 1e-5f) && Near(a.m01, b.m01, 1e-5f) && Near(a.m10, b.m10, 1e-5f) &&
         Near(a.m11, b.m11, 1e-5f) && std::fabs(a.t.x - b.t.x) <= 1e-4f && std::fabs(a.t.y - b.t.y) <= 1e-4f;
}

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

/// A convex polygon Box2D accepts: near points welded, and a tiny box in place of one without area.
void MakePolygon(const b2Vec2* in, int n, b2PolygonShape& out) {
  b2Vec2 pts[b2_maxPolygonVertices];
  int k = 0;
  for (int i = 0; i < n && k < b2_maxPolygonVertices; ++i) {
    bool weld = false;
    for (int j = 0; j < k && !weld; ++j) weld = b2DistanceSquared(in[i], pts[j]) < kWeldDistance * kWeldDistance;
    if (!weld) pts[k++] = in[i];
  }
  float area = 0.f;
  b2Vec2 centroid(0, 0);
  for (int i = 0; i < n; ++i) centroid += in[i];
  if (n > 0) centroid *= 1.f / static_cast<float>(n);
  for (int i = 0; i < k; ++i) area += b2Cross(pts[i], pts[(i + 1) % k]);
  if (k >= 3 && std::fabs(area) * 0.5f >= kMinArea) {
    out.Set(pts, k);
  } else {
    out.SetAsBox(kMinHalfExtent, kMinHalfExtent, centroid, 0.f);
  }
}

/// Builds piece `i` of a collider in body space; returns the shape to use (one of the two outputs).
b2Shape& BuildShape(const ColliderPiece& piece, const BodyAffine& toBody, Vec2 scale, b2CircleShape& circle,
                    b2PolygonShape& poly) {
  if (piece.circle) {
    Vec2 c = toBody.Apply(piece.center);
    circle.m_p = B2(c);
    circle.m_radius = std::fabs(piece.radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return circle;
  }
  b2Vec2 pts[b2_maxPolygonVertices];
  int n = std::min(piece.count, static_cast<int>(b2_maxPolygonVertices));
  for (int i = 0; i < n; ++i) pts[i] = B2(toBody.Apply(piece.points[i]));
  MakePolygon(pts, n, poly);
  return poly;
}

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

/// Makes the next step look for new pairs of this body's fixtures (after a reshape or a filter change).
/// SetTransform to its own place is the public way to reach the broad phase.
void Touch(b2Body* b) { b->SetTransform(b->GetPosition(), b->GetAngle()); }

void Refilter(const std::vector<b2Fixture*>& fixtures) {
  for (b2Fixture* f : fixtures) f->Refilter();
  if (!fixtures.empty()) Touch(fixtures[0]->GetBody());
}

bool Touching(const b2Body& b) {
  for (const b2ContactEdge* e = b.GetContactList(); e; e = e->next)
    if (e->contact->IsTouching()) return true;
  return false;
}

bool IsSelfOrBelow(const Node& n, const Node& ancestor) {
  for (const Node* p = &n; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(const PhysicsSettings& s) : world(B2(s.gravity)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAutoClearForces(false);  // cleared once per frame, after all its substeps
    layerMasks.fill(kAllLayers);
    pairs.reserve(64);
    pending.reserve(64);
  }

  b2World world;
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  /// One bit per collider, by its place in `colliders`: it changed since the last sync.
  std::vector<uint64_t> changed;
  void SetChanged(size_t i, bool on) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    changed[i / 64] = on ? changed[i / 64] | bit : changed[i / 64] & ~bit;
  }
  bool IsChanged(size_t i) const { return (changed[i / 64] >> (i % 64)) & 1; }
  /// Colliders touching each other, with the number of fixture contacts between them (a cut polygon has several).
  struct Pair {
    const Collider2D* a;
    const Collider2D* b;
    int count;
  };
  std::vector<Pair> pairs;
  /// Trigger pairs that began touching in this step, dispatched after it.
  struct Pending {
    Ref<Collider2D> a, b;
  };
  std::vector<Pending> pending;
  std::array<uint32_t, 32> layerMasks{};

  static std::pair<const Collider2D*, const Collider2D*> Key(const Collider2D* a, const Collider2D* b) {
    return std::less<const Collider2D*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
  }
  Pair* FindPair(const Collider2D* a, const Collider2D* b) {
    auto [x, y] = Key(a, b);
    for (auto& p : pairs)
      if (p.a == x && p.b == y) return &p;
    return nullptr;
  }

  // Called by Box2D inside Step (and EndContact also when fixtures or bodies go): only record.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    if (Pair* p = FindPair(a, b)) {
      ++p->count;
      return;
    }
    auto [x, y] = Key(a, b);
    pairs.push_back({x, y, 1});
    if (fa->IsSensor() || fb->IsSensor()) pending.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b)});
  }

  void EndContact(b2Contact* contact) override {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    Pair* p = FindPair(a, b);
    if (!p || --p->count > 0) return;
    *p = pairs.back();
    pairs.pop_back();
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
};

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return true;
  int la = a->layer_, lb = b->layer_;
  if (la < 0 || la >= 32 || lb < 0 || lb >= 32) return true;
  return (layerMasks[static_cast<size_t>(la)] & (1u << lb)) != 0;
}

// Installation ----------------------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Install(Engine& engine, const PhysicsSettings& settings) {
  PhysicsWorld*& installed = engine.context().Get<InstalledWorld>().world;
  if (installed) return *installed;
  // The hook owns the world, so it lives exactly as long as the engine's hooks: past the engine's scene unload.
  std::shared_ptr<PhysicsWorld> world(new PhysicsWorld(engine, settings));
  PhysicsWorld* raw = world.get();
  engine.AddHook(Engine::Phase::Physics, [world] { world->Step(Time::deltaTime()); });
  installed = raw;
  return *raw;
}

PhysicsWorld* PhysicsWorld::Current() { return Context::Here<InstalledWorld>().world; }

PhysicsWorld* PhysicsWorld::Ensure() {
  if (PhysicsWorld* w = Current()) return w;
  Engine* e = Engine::Current();
  return e ? &Install(*e) : nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine, const PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>(settings)), settings_(settings), engine_(&engine) {}

PhysicsWorld::~PhysicsWorld() {
  // Components still registered (only ones never disabled) must not reach into the freed world.
  for (Collider2D* c : impl_->colliders) {
    c->node().RemoveWatcher(*c);
    c->world_ = nullptr;
    c->index_ = -1;
    c->fixtures_.clear();
    c->own_ = BodyLink{};
    c->attached_ = nullptr;
  }
  for (Rigidbody2D* rb : impl_->bodies) {
    rb->node().RemoveWatcher(*rb);
    rb->world_ = nullptr;
    rb->index_ = -1;
    rb->link_ = BodyLink{};
  }
  PhysicsWorld*& installed = engine_->context().Get<InstalledWorld>().world;
  if (installed == this) installed = nullptr;
}

int PhysicsWorld::bodyCount() const { return impl_->world.GetBodyCount(); }

// Registration ----------------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
  int t = static_cast<int>(rb.bodyType);
  if (t < 0 || t > 2) {
    Log::Warning(rb.ToString() + ": unknown body type " + std::to_string(t) + "; using Dynamic");
    rb.bodyType = RigidbodyType2D::Dynamic;
  }
  BodyLink& L = rb.link_;
  L = BodyLink{};
  bool parentsChanged = false;
  NodePlace p = PlaceOf(rb.node(), rb.chain_, parentsChanged);
  if (!Finite(p)) {
    Log::Warning(rb.ToString() + ": the node has no finite place; the body starts at the origin");
    L.warned = true;
    p = NodePlace{};
  }
  b2BodyDef d;
  d.type = ToB2(rb.bodyType);
  d.position = B2(p.t);
  d.angle = p.rot * kDeg2Rad;
  d.linearVelocity = B2(rb.velocity_);
  d.angularVelocity = rb.angularVelocity_ * kDeg2Rad;
  d.gravityScale = rb.gravityScale;
  d.linearDamping = rb.drag;
  d.angularDamping = rb.angularDrag;
  d.fixedRotation = rb.fixedRotation;
  // A dynamic body never sleeps: a sleeping one would not notice a collider that code moves onto it (Box2D only
  // updates contacts with an awake side, and the colliders' own bodies are static, which keeps the step cheap).
  d.allowSleep = d.type != b2_dynamicBody;
  d.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  L.body = impl_->world.CreateBody(&d);
  L.pos = p.t;
  L.rot = p.rot;
  L.z = p.z;
  rb.appliedType_ = rb.bodyType;
  rb.appliedGravity_ = rb.gravityScale;
  rb.appliedDrag_ = rb.drag;
  rb.appliedAngularDrag_ = rb.angularDrag;
  rb.appliedFixedRotation_ = rb.fixedRotation;
  rb.world_ = this;
  rb.index_ = static_cast<int>(impl_->bodies.size());
  rb.moved_ = false;
  rb.node().AddWatcher(rb);
  impl_->bodies.push_back(&rb);
  // Colliders at or below the node that were on a body further up (or their own) now belong to this one.
  for (size_t i = 0; i < impl_->colliders.size(); ++i) {
    Collider2D& c = *impl_->colliders[i];
    if (c.attached_ == &rb || !IsSelfOrBelow(c.node(), rb.node()) || ResolveAttachment(c) != &rb) continue;
    DetachCollider(c);
    AttachCollider(c);
  }
  ApplyMass(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
  b2Body* body = rb.link_.body;
  if (body) {
    b2Vec2 v = body->GetLinearVelocity();
    rb.velocity_ = {v.x, v.y};
    rb.angularVelocity_ = body->GetAngularVelocity() * kRad2Deg;
  }
  auto& list = impl_->bodies;
  if (rb.index_ >= 0 && rb.index_ < static_cast<int>(list.size()) && list[static_cast<size_t>(rb.index_)] == &rb) {
    list[static_cast<size_t>(rb.index_)] = list.back();
    list[static_cast<size_t>(rb.index_)]->index_ = rb.index_;
    list.pop_back();
  }
  rb.node().RemoveWatcher(rb);
  rb.world_ = nullptr;
  rb.index_ = -1;
  rb.link_.body = nullptr;  // from here on ResolveAttachment passes over it
  for (size_t i = 0; i < impl_->colliders.size(); ++i) {
    Collider2D& c = *impl_->colliders[i];
    if (c.attached_ != &rb) continue;
    DetachCollider(c);
    if (c.isActiveAndEnabled()) AttachCollider(c);
  }
  if (body) impl_->world.DestroyBody(body);
  rb.link_ = BodyLink{};
}

void PhysicsWorld::AddCollider(Collider2D& c) {
  c.world_ = this;
  c.index_ = static_cast<int>(impl_->colliders.size());
  impl_->colliders.push_back(&c);
  if (impl_->changed.size() * 64 < impl_->colliders.size()) impl_->changed.push_back(0);
  c.node().AddWatcher(c);
  AttachCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
  DetachCollider(c);
  c.node().RemoveWatcher(c);
  auto& list = impl_->colliders;
  if (c.index_ >= 0 && c.index_ < static_cast<int>(list.size()) && list[static_cast<size_t>(c.index_)] == &c) {
    const size_t at = static_cast<size_t>(c.index_), last = list.size() - 1;
    impl_->SetChanged(at, impl_->IsChanged(last));
    impl_->SetChanged(last, false);
    list[at] = list.back();
    list[at]->index_ = c.index_;
    list.pop_back();
  }
  c.world_ = nullptr;
  c.index_ = -1;
}

void PhysicsWorld::MarkChanged(const Collider2D& c) {
  if (c.index_ >= 0) impl_->SetChanged(static_cast<size_t>(c.index_), true);
}

Rigidbody2D* PhysicsWorld::ResolveAttachment(const Collider2D& c) const {
  for (const Node* n = &c.node(); n; n = n->parent())
    if (Rigidbody2D* rb = n->GetComponent<Rigidbody2D>(); rb && rb->world_ == this && rb->link_.body) return rb;
  return nullptr;
}

void PhysicsWorld::AttachCollider(Collider2D& c) {
  c.attached_ = ResolveAttachment(c);
  c.layer_ = c.node().layer();
  bool parentsChanged = false;
  NodePose p = PoseOf(c.node(), c.chain_, parentsChanged);
  if (!Finite(p)) {
    Log::Warning(c.ToString() + ": the node has no finite place; the collider starts at the origin");
    p = NodePose{};
  }
  c.moved_ = 0;
  BodyLink* link = &c.own_;
  if (c.attached_) {
    link = &c.attached_->link_;
  } else {
    // A body of its own: static, which the step spends nothing on; moving it by code teleports it (Box2D keeps the
    // contacts of a static body it moves). Only carrying it by velocity needs a kinematic body (see Follow). Dynamic
    // bodies are awake, which is all Box2D needs to update their contacts with it.
    c.own_ = BodyLink{};
    b2BodyDef d;
    d.type = b2_staticBody;
    d.position = B2(p.xf.t);
    d.angle = p.rot * kDeg2Rad;
    c.own_.body = impl_->world.CreateBody(&d);
    c.own_.pos = p.xf.t;
    c.own_.rot = p.rot;
  }
  c.RefreshGeometry();
  CreateFixtures(c, p, *link);
}

void PhysicsWorld::DetachCollider(Collider2D& c) {
  for (b2Fixture* f : c.fixtures_) f->GetBody()->DestroyFixture(f);
  c.fixtures_.clear();
  if (c.own_.body) impl_->world.DestroyBody(c.own_.body);
  c.own_ = BodyLink{};
  Rigidbody2D* rb = c.attached_;
  c.attached_ = nullptr;
  if (rb && rb->link_.body) ApplyMass(*rb);
}

void PhysicsWorld::CreateFixtures(Collider2D& c, const NodePose& p, const BodyLink& link) {
  c.shapeWorld_ = p.xf;
  c.shapeBodyPos_ = link.pos;
  c.shapeBodyRot_ = link.rot;
  c.toBody_ = ToBody(p.xf, link.pos, link.rot);
  c.toBodyMemo_.known = false;  // the shapes are judged against this map from now on
  c.scale_ = p.scale;
  AddFixtures(c);
  if (c.attached_) ApplyMass(*c.attached_);
}

void PhysicsWorld::AddFixtures(Collider2D& c) {
  b2Body* body = c.attached_ ? c.attached_->link_.body : c.own_.body;
  c.fixtures_.clear();
  c.sensor_ = c.isTrigger();
  if (!body) return;
  b2CircleShape circle;
  b2PolygonShape poly;
  for (int i = 0, n = c.pieceCount(); i < n; ++i) {
    b2FixtureDef fd;
    fd.shape = &BuildShape(c.piece(i), c.toBody_, c.scale_, circle, poly);
    fd.density = 1.f;
    fd.friction = kDefaultFriction;
    fd.isSensor = c.isTrigger();
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixtures_.push_back(body->CreateFixture(&fd));
  }
}

void PhysicsWorld::ReshapeFixtures(Collider2D& c) {
  if (c.fixtures_.empty()) return;
  b2CircleShape circle;
  b2PolygonShape poly;
  for (size_t i = 0; i < c.fixtures_.size(); ++i) {
    b2Shape& s = BuildShape(c.piece(static_cast<int>(i)), c.toBody_, c.scale_, circle, poly);
    b2Shape* target = c.fixtures_[i]->GetShape();
    // In place, so the fixture's contacts live on; Box2D allows this as long as the vertex count stays.
    if (s.GetType() == b2Shape::e_circle)
      *static_cast<b2CircleShape*>(target) = static_cast<b2CircleShape&>(s);
    else
      *static_cast<b2PolygonShape*>(target) = static_cast<b2PolygonShape&>(s);
  }
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
  b2Body* b = rb.link_.body;
  rb.appliedMass_ = rb.mass;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // The shapes decide the centre and the spread of the mass; the component decides how much there is.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  float m = std::max(rb.mass, 1e-4f);
  float c2 = b2Dot(md.center, md.center);
  float centralI = (md.I - md.mass * c2) * (m / md.mass);
  md.I = centralI > 1e-5f * (m * c2 + 1e-6f) ? centralI + m * c2 : 0.f;
  md.mass = m;
  b->SetMassData(&md);
}

void PhysicsWorld::ApplyBodyType(Rigidbody2D& rb) {
  int t = static_cast<int>(rb.bodyType);
  if (t < 0 || t > 2) {
    Log::Warning(rb.ToString() + ": unknown body type " + std::to_string(t) + "; using Dynamic");
    rb.bodyType = RigidbodyType2D::Dynamic;
  }
  rb.appliedType_ = rb.bodyType;
  b2Body* b = rb.link_.body;
  if (!b) return;
  b2BodyType bt = ToB2(rb.bodyType);
  if (b->GetType() != bt) {
    b->SetType(bt);
    b->SetSleepingAllowed(bt != b2_dynamicBody);
    if (bt != b2_dynamicBody) {
      b->SetLinearVelocity(b2Vec2(0, 0));
      b->SetAngularVelocity(0);
    }
  }
  ApplyMass(rb);
}

void PhysicsWorld::ApplyParams(Rigidbody2D& rb) {
  b2Body* b = rb.link_.body;
  if (rb.bodyType != rb.appliedType_) ApplyBodyType(rb);
  if (rb.gravityScale != rb.appliedGravity_) {
    b->SetGravityScale(rb.gravityScale);
    rb.appliedGravity_ = rb.gravityScale;
  }
  if (rb.drag != rb.appliedDrag_) {
    b->SetLinearDamping(rb.drag);
    rb.appliedDrag_ = rb.drag;
  }
  if (rb.angularDrag != rb.appliedAngularDrag_) {
    b->SetAngularDamping(rb.angularDrag);
    rb.appliedAngularDrag_ = rb.angularDrag;
  }
  if (rb.fixedRotation != rb.appliedFixedRotation_) {
    b->SetFixedRotation(rb.fixedRotation);
    rb.appliedFixedRotation_ = rb.fixedRotation;
    ApplyMass(rb);
  }
  if (rb.mass != rb.appliedMass_) ApplyMass(rb);
}

// The physics phase -------------------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  stats_ = PhysicsStats{};
  if (!(dt > 0.f)) return;
  dt = std::min(dt, kMaxFrame);
  int substeps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-3f)));
  float h = dt / static_cast<float>(substeps);
  impl_->world.SetGravity(B2(settings_.gravity));
  Sync(dt);
  for (Rigidbody2D* rb : impl_->bodies) {
    b2Vec2 p = rb->link_.body->GetPosition();
    rb->link_.preStepPos = {p.x, p.y};
    rb->link_.preStepAngle = rb->link_.body->GetAngle();
  }
  const auto stepStart = std::chrono::steady_clock::now();
  for (int i = 0; i < substeps; ++i) impl_->world.Step(h, settings_.velocityIterations, settings_.positionIterations);
  stats_.stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
  impl_->world.ClearForces();

  // Take back the follow velocities: what is left is the body's own motion.
  for (Rigidbody2D* rb : impl_->bodies) {
    BodyLink& L = rb->link_;
    if (!L.driven) continue;
    L.driven = false;
    b2Body* b = L.body;
    if (b->GetType() == b2_dynamicBody) {
      b2Vec2 v = b->GetLinearVelocity();
      float keep = std::pow(1.f / (1.f + h * b->GetLinearDamping()), static_cast<float>(substeps));
      float keepW = std::pow(1.f / (1.f + h * b->GetAngularDamping()), static_cast<float>(substeps));
      b->SetLinearVelocity(b2Vec2(v.x - L.correction.x * keep, v.y - L.correction.y * keep));
      b->SetAngularVelocity(b->GetAngularVelocity() - L.angularCorrection * keepW);
    } else {
      b->SetLinearVelocity(B2(L.savedVelocity));
      b->SetAngularVelocity(L.savedAngularVelocity);
    }
  }
  for (size_t i = 0; settings_.colliderFollow == FollowMode::Velocity && i < impl_->colliders.size(); ++i) {
    Collider2D* c = impl_->colliders[i];
    if (!c->own_.driven) continue;
    c->own_.driven = false;
    c->own_.body->SetLinearVelocity(b2Vec2(0, 0));
    c->own_.body->SetAngularVelocity(0);
  }
  WriteBack();
  Dispatch();
}

void PhysicsWorld::SyncTransforms() { Sync(0.f); }

void PhysicsWorld::Sync(float dt) {
  for (size_t i = 0; i < impl_->bodies.size(); ++i) SyncBody(*impl_->bodies[i], dt);
  // Only the colliders that changed, in registration order, as every collider used to be synced: the order of
  // Box2D's proxy moves decides the order in which new contacts are reported. One that a sync leaves as it was marks
  // itself again, for the next phase.
  auto& changed = impl_->changed;
  for (size_t w = 0; w < changed.size(); ++w) {
    uint64_t bits = changed[w];
    changed[w] = 0;
    for (; bits; bits &= bits - 1) {
      Collider2D& c = *impl_->colliders[w * 64 + static_cast<size_t>(std::countr_zero(bits))];
      bool geometry = c.RefreshGeometry();
      if (c.moved_ || geometry || c.node().layer() != c.layer_ || c.isTrigger() != c.sensor_)
        SyncCollider(c, dt, geometry);
    }
  }
}

bool PhysicsWorld::Follow(BodyLink& L, Vec2 pos, float rotDeg, FollowMode mode, float dt) {
  b2Body* b = L.body;
  float angle = rotDeg * kDeg2Rad;
  if (mode == FollowMode::Velocity && dt > 0.f && b->GetType() != b2_staticBody) {
    b2Vec2 cur = b->GetPosition();
    Vec2 d{pos.x - cur.x, pos.y - cur.y};
    float da = angle - b->GetAngle();
    if (d.Length() <= settings_.maxFollowDistance && std::fabs(da) <= kMaxFollowTurn) {
      if (!L.driven) {
        b2Vec2 v = b->GetLinearVelocity();
        L.savedVelocity = {v.x, v.y};
        L.savedAngularVelocity = b->GetAngularVelocity();
      }
      L.driven = true;
      L.correction = d / dt;
      L.angularCorrection = da / dt;
      b->SetLinearVelocity(b2Vec2(L.savedVelocity.x + L.correction.x, L.savedVelocity.y + L.correction.y));
      b->SetAngularVelocity(L.savedAngularVelocity + L.angularCorrection);
      ++stats_.velocityFollows;
      return false;
    }
  }
  if (L.driven) {
    // Already carried this step (a sync in the same frame): the teleport replaces it.
    L.driven = false;
    b->SetLinearVelocity(B2(L.savedVelocity));
    b->SetAngularVelocity(L.savedAngularVelocity);
  }
  b->SetTransform(B2(pos), angle);
  ++stats_.teleports;
  return true;
}

void PhysicsWorld::SyncBody(Rigidbody2D& rb, float dt) {
  ApplyParams(rb);
  if (!rb.moved_) return;
  rb.moved_ = false;
  BodyLink& L = rb.link_;
  bool parentsChanged = false;
  const NodePlace p = PlaceOf(rb.node(), rb.chain_, parentsChanged);
  if (!Finite(p)) {
    if (!L.warned) Log::Warning(rb.ToString() + ": the node has no finite place; the body stays where it was");
    L.warned = true;
    return;
  }
  L.z = p.z;
  if (p.t == L.pos && p.rot == L.rot) return;
  Follow(L, p.t, p.rot, settings_.rigidbodyFollow, dt);
  L.pos = p.t;
  L.rot = p.rot;
}

bool PhysicsWorld::FollowOnly(Collider2D& c, uint8_t changes, const NodePose& parent) {
  if ((changes & ~(kMoved | kTurned)) || c.node().layer() != c.layer_ || c.isTrigger() != c.sensor_) return false;
  if (c.attached_ ? &c.attached_->node() != &c.node() : settings_.colliderFollow != FollowMode::Teleport) return false;
  if ((changes & kTurned) && !Plain(parent)) return false;
  const NodePlace at = PlaceOn(parent, c.node());
  // Nowhere to be, or no body to be in: the whole sync says so.
  if (!Finite(at) || !(c.attached_ ? c.attached_->link_ : c.own_).body) return false;
  // The node's Rigidbody2D has just followed it; a body of the collider's own is put where the node is.
  if (c.attached_ || (at.t == c.own_.pos && at.rot == c.own_.rot)) return true;
  c.own_.pos = at.t;
  c.own_.rot = at.rot;
  Follow(c.own_, at.t, at.rot, FollowMode::Teleport, 0.f);
  return true;
}

void PhysicsWorld::SyncCollider(Collider2D& c, float dt, bool geometry) {
  const uint8_t changes = c.moved_;
  c.moved_ = 0;
  bool parentsChanged = false;
  const NodePose& parent = ParentPoseOf(c.node(), c.chain_, parentsChanged);
  if (!geometry && !parentsChanged && FollowOnly(c, changes, parent)) return;
  NodePose p = Compose(parent, c.node());
  // Moved under another parent: it may belong to another body now.
  if (parentsChanged && ResolveAttachment(c) != c.attached_) {
    DetachCollider(c);
    AttachCollider(c);  // built from the current fields
    geometry = false;
  }
  BodyLink* link = c.attached_ ? &c.attached_->link_ : &c.own_;
  // Left as it was: what changed still waits for a sync that takes it in.
  if (!link->body) {
    c.moved_ |= changes;
    MarkChanged(c);
    return;
  }
  if (!Finite(p)) {
    if (!link->warned) Log::Warning(c.ToString() + ": the node has no finite place; the collider stays where it was");
    link->warned = true;
    c.moved_ |= changes;
    MarkChanged(c);
    return;
  }
  // An own body that must follow its node does so after the reshape below, so that one SetTransform does both.
  bool follow = false;
  if (!c.attached_) {
    if (p.xf.t != c.own_.pos || p.rot != c.own_.rot) {
      follow = true;
      c.own_.pos = p.xf.t;
      c.own_.rot = p.rot;
    }
  }
  if (c.node().layer() != c.layer_) {
    c.layer_ = c.node().layer();
    Refilter(c.fixtures_);
  }
  if (c.isTrigger() != c.sensor_) {
    c.sensor_ = c.isTrigger();
    for (b2Fixture* f : c.fixtures_) f->SetSensor(c.isTrigger());
  }
  bool reshaped = false;
  if (geometry && c.pieceCount() != static_cast<int>(c.fixtures_.size())) {
    for (b2Fixture* f : c.fixtures_) f->GetBody()->DestroyFixture(f);
    c.fixtures_.clear();
    CreateFixtures(c, p, *link);
    ++stats_.fixtureRebuilds;
  } else if (geometry || p.xf != c.shapeWorld_ || link->pos != c.shapeBodyPos_ || link->rot != c.shapeBodyRot_) {
    c.shapeWorld_ = p.xf;
    c.shapeBodyPos_ = link->pos;
    c.shapeBodyRot_ = link->rot;
    // The same map as last time was judged then: the shapes took it, or it was near enough to theirs.
    bool fresh = false;
    BodyAffine toBody = ToBody(p.xf, link->pos, link->rot, c.toBodyMemo_, fresh);
    if (geometry || p.scale != c.scale_ || (fresh && !Near(toBody, c.toBody_))) {
      c.toBody_ = toBody;
      c.scale_ = p.scale;
      ReshapeFixtures(c);
      if (c.attached_) ApplyMass(*c.attached_);
      ++stats_.shapeUpdates;
      reshaped = !c.fixtures_.empty();
    }
  }
  // Carried by velocity only as a kinematic body. Switching drops a body's contacts, and a touching one would begin
  // again (a second OnTriggerEnter2D), so a body that touches something keeps being teleported until it does not.
  if (follow && settings_.colliderFollow == FollowMode::Velocity && dt > 0.f &&
      c.own_.body->GetType() == b2_staticBody && !Touching(*c.own_.body)) {
    c.own_.body->SetType(b2_kinematicBody);
    c.own_.body->SetAwake(false);
  }
  bool teleported = follow && Follow(c.own_, p.xf.t, p.rot, settings_.colliderFollow, dt);
  // New shapes need their broad-phase boxes now; a teleport has just refreshed them.
  if (reshaped && !teleported) Touch(c.fixtures_[0]->GetBody());
}

void PhysicsWorld::WriteBack() {
  for (size_t i = 0; i < impl_->bodies.size(); ++i) {
    Rigidbody2D& rb = *impl_->bodies[i];
    BodyLink& L = rb.link_;
    b2Body* b = L.body;
    if (b->GetType() == b2_staticBody) continue;
    b2Vec2 now = b->GetPosition();
    float angle = b->GetAngle();
    if (now.x == L.preStepPos.x && now.y == L.preStepPos.y && angle == L.preStepAngle) continue;
    Node& n = rb.node();
    n.SetPosition(Vec3(now.x, now.y, L.z));
    if (angle != L.preStepAngle) n.SetRotation(angle * kRad2Deg);
    bool parentsChanged = false;
    const NodePlace p = PlaceOf(n, rb.chain_, parentsChanged);
    L.pos = p.t;
    L.rot = p.rot;
    rb.moved_ = false;  // the body wrote this move itself
  }
}

bool PhysicsWorld::Live(const Collider2D* c) const {
  return c && c->world_ == this && !c->fixtures_.empty() && c->isActiveAndEnabled();
}

void PhysicsWorld::Dispatch() {
  auto& pending = impl_->pending;
  for (size_t i = 0; i < pending.size(); ++i) {
    Collider2D* a = pending[i].a.get();
    Collider2D* b = pending[i].b.get();
    if (!Live(a) || !Live(b)) continue;
    ++stats_.triggers;
    DispatchSide(a, b);
    DispatchSide(b, a);
  }
  pending.clear();
}

namespace {
void SendTrigger(Node& n, Collider2D& other) {
  // By index: a handler may add components to the node.
  for (size_t i = 0; i < n.components().size(); ++i) {
    Component& c = *n.components()[i];
    if (!c.isActiveAndEnabled()) continue;
    try {
      c.OnTriggerEnter2D(other);
    } catch (const std::exception& e) {
      Log::Error(c.ToString() + " OnTriggerEnter2D: " + e.what());
    } catch (...) {
      Log::Error(c.ToString() + " OnTriggerEnter2D: unknown error");
    }
  }
}
}  // namespace

void PhysicsWorld::DispatchSide(Collider2D* self, Collider2D* other) {
  if (!Live(self) || !Live(other)) return;
  Node* bodyNode = self->attached_ ? &self->attached_->node() : nullptr;
  SendTrigger(self->node(), *other);
  if (bodyNode && bodyNode != &self->node() && Live(self) && Live(other)) SendTrigger(*bodyNode, *other);
}

// Queries and settings ----------------------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Warning("IgnoreLayerCollision: layers are 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  auto& m = impl_->layerMasks;
  if (ignore) {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  } else {
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  }
  for (Collider2D* c : impl_->colliders)
    if (c->layer_ == a || c->layer_ == b) Refilter(c->fixtures_);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (impl_->layerMasks[static_cast<size_t>(a)] & (1u << b)) == 0;
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
  auto [x, y] = Impl::Key(&a, &b);
  for (const auto& p : impl_->pairs)
    if (p.a == x && p.b == y) return true;
  return false;
}

namespace {
/// Candidates from the broad phase (fattened boxes), kept only when on a wanted layer and really overlapping.
struct BoxQuery : b2QueryCallback {
  b2PolygonShape box;
  b2Transform xf;
  uint32_t mask = 0;
  Collider2D* first = nullptr;
  std::vector<Collider2D*>* all = nullptr;

  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = ColliderOf(f);
    if (!c || !(mask & LayerBit(c->node().layer()))) return true;
    if (all && std::find(all->begin(), all->end(), c) != all->end()) return true;
    if (!b2TestOverlap(f->GetShape(), 0, &box, 0, f->GetBody()->GetTransform(), xf)) return true;
    if (!all) {
      first = c;
      return false;
    }
    all->push_back(c);
    return true;
  }
};

b2AABB PrepareBox(BoxQuery& q, Vec2 center, Vec2 size, float angleDegrees) {
  float hx = std::max(std::fabs(size.x) * 0.5f, 1e-4f), hy = std::max(std::fabs(size.y) * 0.5f, 1e-4f);
  q.box.SetAsBox(hx, hy);
  q.box.m_radius = 0.f;  // exactly the box asked for, without Box2D's polygon skin
  q.xf.Set(B2(center), angleDegrees * kDeg2Rad);
  float c = std::fabs(q.xf.q.c), s = std::fabs(q.xf.q.s);
  float ex = c * hx + s * hy, ey = s * hx + c * hy;
  b2AABB aabb;
  aabb.lowerBound = b2Vec2(center.x - ex, center.y - ey);
  aabb.upperBound = b2Vec2(center.x + ex, center.y + ey);
  return aabb;
}
}  // namespace

Collider2D* PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask) const {
  BoxQuery q;
  q.mask = layerMask;
  b2AABB aabb = PrepareBox(q, center, size, angleDegrees);
  impl_->world.QueryAABB(&q, aabb);
  return q.first;
}

int PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask,
                                std::vector<Collider2D*>& out) const {
  out.clear();
  BoxQuery q;
  q.mask = layerMask;
  q.all = &out;
  b2AABB aabb = PrepareBox(q, center, size, angleDegrees);
  impl_->world.QueryAABB(&q, aabb);
  return static_cast<int>(out.size());
}

}  // namespace engine
