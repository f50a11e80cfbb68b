#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

YORLA_TYPE(Rigidbody2D, Component, bodyType, mass, gravityScale, drag, angularDrag, fixedRotation);

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  // Normally OnDisable already left the world; a component freed without it must not leave a body behind.
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
  // Already registered: a second enable must not add the body twice.
  if (world_) return;
  if (PhysicsWorld* w = PhysicsWorld::Ensure()) w->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

Vec2 Rigidbody2D::velocity() const {
  if (!link_.body) return velocity_;
  b2Vec2 v = link_.body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (link_.body) link_.body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
  return link_.body ? link_.body->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  // Box2D turns in radians: 180 degrees/s is handed over as about 3.14.
  if (link_.body) link_.body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force) {
  if (link_.body && link_.body->GetType() == b2_dynamicBody)
    link_.body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  bodyType = type;
  // Without a body only the field changes.
  if (world_ && link_.body) world_->ApplyBodyType(*this);
}

Vec2 Rigidbody2D::position() const {
  if (!link_.body) return node().position().xy();
  b2Vec2 p = link_.body->GetPosition();
  return {p.x, p.y};
}

}  // namespace engine
