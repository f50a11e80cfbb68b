#pragma once
#include <array>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Node.h"
#include "engine/object/Serializer.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld;

/// Dynamic: moved by forces, gravity and velocity. Kinematic: moved only by its velocity or its node, never by
/// forces. Static: never moves by itself.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr std::array<const char*, 3> names{"Dynamic", "Kinematic", "Static"};
};

/// A Box2D body on this component's node. The colliders on this node and on child nodes without a body of their
/// own are its shapes. The body exists while the component is active and enabled: it is created in OnEnable at
/// the node's world place and destroyed in OnDisable (switching the component off, deactivating the node, or
/// destroying it).
///
/// Code may move the node at any time (SetPosition, SetLocalPosition, rotation, a parent's move): the body follows it
/// at the start of the next physics phase. After the step, a dynamic body (and a kinematic one that moved) writes its
/// place back to the node.
///
/// Field changes made by code (mass, gravityScale, drag, ...) take effect in the next physics phase; the methods
/// take effect at once. Never call them from a Box2D callback (no game code runs there).
class Rigidbody2D : public Component, private NodeWatcher {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// kg; the shapes' areas do not change it. Values below 0.0001 count as 0.0001.
  float mass = 1.f;
  /// Multiplier of the world's gravity (0, -9.81): 0 by default, so bodies float unless they ask for gravity.
  float gravityScale = 0.f;
  /// Linear damping, 1/s.
  float drag = 0.f;
  /// Angular damping, 1/s.
  float angularDrag = 0.05f;
  /// When set, contacts never turn the body (code may still rotate its node).
  bool fixedRotation = false;

  /// Linear velocity in units/s.
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  /// Angular velocity in degrees/s, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Adds a force (newtons, through the centre of mass) for the next step only: the world clears forces after
  /// every step, so a steady push is added every frame. Ignored unless the body is dynamic and exists.
  void AddForce(Vec2 force);
  /// Changes the type at once. Switching to Kinematic or Static also stops the body (velocity zero); Box2D drops
  /// the body's contacts on every type change and finds them again in the next step.
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  /// SetBodyType(Kinematic) or SetBodyType(Dynamic).
  void SetKinematic(bool on) { SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

  /// The body's world position (the node's while the body does not exist).
  Vec2 position() const;
  /// True while the body exists (the component is active and enabled and a world is running).
  bool simulated() const { return link_.body != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* world_ = nullptr;
  int index_ = -1;
  void NodeChanged(uint8_t changes) override { moved_ = moved_ || (changes & ~kRelayered); }

  physics_detail::BodyLink link_;
  physics_detail::ParentChain chain_;
  bool moved_ = false;  ///< the node's world transform may have changed since the body last matched it
  // Values last handed to Box2D, to notice field changes made by code.
  RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
  float appliedMass_ = -1.f, appliedGravity_ = 0.f, appliedDrag_ = 0.f, appliedAngularDrag_ = 0.f;
  bool appliedFixedRotation_ = false;
  // Kept while there is no body, handed to the next one.
  Vec2 velocity_{};
  float angularVelocity_ = 0.f;
};

}  // namespace engine
