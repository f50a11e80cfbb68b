#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider2D;

/// Queries and settings of the running physics world (PhysicsWorld::Current()). Without a world the queries find
/// nothing; the layer settings install one on the running engine. Main thread only.
class Physics2D {
 public:
  static constexpr uint32_t AllLayers = kAllLayers;

  /// The first collider (trigger or not) whose shape really overlaps the box: `center` and full `size` in world
  /// units, turned by `angleDegrees`, on a layer of `layerMask`; null when none does.
  static Collider2D* OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask = AllLayers);
  /// Every such collider, each once, into `out` (cleared first); returns how many.
  static int OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask,
                           std::vector<Collider2D*>& out);
  /// Colliders on layers `a` and `b` stop (or start again) touching each other.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Moves bodies to nodes that code moved this frame, so a query right after sees them.
  static void SyncTransforms();
};

}  // namespace engine
