/*
 * Forwards static calls to a physics world looked up anew each time, holding no state itself. Only
 * the layer setter uses Ensure; the rest use Current and fall back to an empty result or no
 * action.
 */
#include "engine/physics/Physics2D.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapBox(center, size, angleDegrees, layerMask) : nullptr;
}

int Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask,
                             std::vector<Collider2D*>& out) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) {
    // Clears hits left from an earlier query when the caller reuses the vector.
    out.clear();
    return 0;
  }
  return w->OverlapBoxAll(center, size, angleDegrees, layerMask, out);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Ensure()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics2D::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
