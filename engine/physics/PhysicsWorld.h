#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Engine;
class Node;
class Collider2D;
class Rigidbody2D;

/// How a body catches up with its node when code moved the node between two steps.
enum class FollowMode {
  /// SetTransform before the step: the body is exactly where the node is, and contacts there are reported in
  /// this very step.
  Teleport,
  /// A velocity that carries the body to the node's place over the step (and is taken back afterwards): no
  /// SetTransform, but contacts at the new place are reported one step later. Moves longer than
  /// `maxFollowDistance` (or turns larger than 30 degrees) still teleport.
  Velocity,
};

/// Set-up of a world, as a definition struct with defaults. Change it before bodies exist.
///
/// Both follow modes default to Teleport, chosen by measurement (bench/physics_bench.cpp, 11 balls placed by code
/// every frame, 150 obstacles of which 50 move): carrying the balls by velocity saves about 7 us of a 44 us frame
/// but reports their contacts a frame late and rounds their placement; carrying obstacles by velocity is slower
/// (every moving kinematic body becomes an awake island) as well as late.
struct PhysicsSettings {
  Vec2 gravity{0.f, -9.81f};  ///< units/s^2; a body feels it times its gravityScale (0 by default)
  int velocityIterations = 8;
  int positionIterations = 3;
  FollowMode rigidbodyFollow = FollowMode::Teleport;  ///< for Rigidbody2D nodes moved by code
  FollowMode colliderFollow = FollowMode::Teleport;   ///< for collider nodes without a Rigidbody2D
  float maxFollowDistance = 1.f;                      ///< world units; longer moves always teleport
};

/// The one Box2D world of the running engine. It joins the frame through the engine's physics hook; each phase:
/// 1. bodies and colliders whose node was moved, rotated, rescaled or re-layered by code follow it: the nodes tell
///    their bodies and colliders when a transform setter of theirs or of a parent runs (NodeWatcher), so only
///    those have their pose recomputed, and a body is touched only when its world transform really changed;
/// 2. the world steps by Time::deltaTime() (nothing happens in a frame of zero delta; a frame longer than 1/30 s
///    is stepped in equal pieces of at most 1/30 s, and one longer than 1/3 s loses the rest); forces added
///    since the last phase act over the whole frame and are cleared after it;
/// 3. dynamic and moving kinematic bodies write their place back to their nodes;
/// 4. the trigger contacts recorded during the step are dispatched as OnTriggerEnter2D, outside Box2D's callbacks,
///    once per pair of colliders that began touching, to every active-and-enabled component on each side's node
///    (and on the node of the side's Rigidbody2D when that is another node). A collider switched off, deactivated
///    or destroyed before its turn is skipped, on either side. Contacts begin only in a step: a collider that a
///    handler switches on over another one is reported in the next frame's dispatch.
///
/// Main thread only. Owned by the engine it is installed on; it goes when the engine goes, after every scene has
/// been unloaded.
class PhysicsWorld {
 public:
  /// Creates the world for `engine` and adds its physics hook; returns the existing one when already installed.
  static PhysicsWorld& Install(Engine& engine, const PhysicsSettings& settings = {});
  /// The world installed on the current context's engine, or null.
  static PhysicsWorld* Current();
  /// Current(), installing a world on the running engine when there is none yet; null without an engine.
  /// Bodies and colliders call this when they are enabled, so a scene with physics needs no set-up call. A program
  /// should still Install at start-up: installing from inside another hook (an input hook that loads a scene)
  /// would add a hook while the engine is running its hooks.
  static PhysicsWorld* Ensure();

  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One physics phase of `dt` seconds (the hook passes Time::deltaTime()): follow, step, write back, dispatch.
  /// Not from inside an OnTriggerEnter2D handler.
  void Step(float dt);
  /// Brings bodies and shapes up to date with their nodes now (by teleport), so queries made after code moved
  /// nodes in this frame see the new places. The physics phase does this by itself.
  void SyncTransforms();

  PhysicsSettings& settings() { return settings_; }
  const PhysicsStats& lastStep() const { return stats_; }

  /// Layer collision matrix: colliders on layers `a` and `b` stop touching each other (both ways). Every pair of
  /// layers touches by default.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  /// The first collider whose shape overlaps the box (centre, full size, rotation in degrees) on a layer of
  /// `layerMask`, or null. Triggers count. Shapes are where the last sync put them.
  Collider2D* OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask) const;
  /// Every such collider, each once, into `out` (cleared first); returns the count. No allocation once `out` has
  /// grown to the largest answer.
  int OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask,
                    std::vector<Collider2D*>& out) const;
  /// True while the two colliders touch (trigger or not), as of the last step or change of either.
  bool IsTouching(const Collider2D& a, const Collider2D& b) const;

  int bodyCount() const;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  struct Impl;

  explicit PhysicsWorld(Engine& engine, const PhysicsSettings& settings);

  // Registration, called by the components' enable and disable hooks.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  /// The collider's node or fields changed: the next physics phase syncs it.
  void MarkChanged(const Collider2D& c);
  /// Applies a body type at once (Rigidbody2D::SetBodyType).
  void ApplyBodyType(Rigidbody2D& rb);

  void Sync(float dt);
  void SyncBody(Rigidbody2D& rb, float dt);
  void SyncCollider(Collider2D& c, float dt, bool geometryChanged);
  /// The sync of a collider whose node only moved or turned where that leaves its shapes as they are in its body's
  /// frame (the collider is on its body's node, and a turn is under plain parents): its body follows the node. False,
  /// having changed nothing, when the collider needs the whole sync.
  bool FollowOnly(Collider2D& c, uint8_t changes, const physics_detail::NodePose& parent);
  /// Brings a body to its node's place; true when it did so by SetTransform.
  bool Follow(physics_detail::BodyLink& link, Vec2 pos, float rotDeg, FollowMode mode, float dt);
  void AttachCollider(Collider2D& c);
  void DetachCollider(Collider2D& c);
  /// Builds the collider's fixtures on `link`'s body for the node's pose `p`, remembering the shape's place.
  void CreateFixtures(Collider2D& c, const physics_detail::NodePose& p, const physics_detail::BodyLink& link);
  void AddFixtures(Collider2D& c);
  /// Reshapes the fixtures in place; the caller refreshes the body's broad-phase boxes.
  void ReshapeFixtures(Collider2D& c);
  void ApplyMass(Rigidbody2D& rb);
  void ApplyParams(Rigidbody2D& rb);
  Rigidbody2D* ResolveAttachment(const Collider2D& c) const;
  void WriteBack();
  void Dispatch();
  void DispatchSide(Collider2D* self, Collider2D* other);
  bool Live(const Collider2D* c) const;

  std::unique_ptr<Impl> impl_;
  PhysicsSettings settings_;
  PhysicsStats stats_;
  Engine* engine_ = nullptr;
};

}  // namespace engine
