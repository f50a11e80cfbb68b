#pragma once
#include <cstdint>

#include "engine/math/Math.h"

class b2Body;

namespace engine {

/// A 2D affine map, world = M * local + t (M = [m00 m01; m10 m11]). Carries the rotation, scale (and the skew a
/// rotated child of a non-uniformly scaled parent gets) of a node's transform in one piece.
struct BodyAffine {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  Vec2 t{};

  constexpr Vec2 Apply(Vec2 p) const { return {m00 * p.x + m01 * p.y + t.x, m10 * p.x + m11 * p.y + t.y}; }
  constexpr bool operator==(const BodyAffine&) const = default;
};

/// Bit of a layer in a layer mask; 0 for a layer outside 0..31.
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

/// Every layer, for queries that should see everything.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/// Counters of the last physics step, for tests and benchmarks.
struct PhysicsStats {
  int teleports = 0;        ///< bodies put at their node's place with SetTransform
  int velocityFollows = 0;  ///< bodies carried to their node's place by a velocity over the step
  int shapeUpdates = 0;     ///< colliders whose fixtures were reshaped in place (scale, offset, size changed)
  int fixtureRebuilds = 0;  ///< colliders whose fixtures had to be destroyed and created again
  int triggers = 0;         ///< OnTriggerEnter2D contacts dispatched (one per pair and new contact)
  double stepSeconds = 0;   ///< wall time spent in Box2D's own b2World::Step, all substeps
};

namespace physics_detail {

/// A node's world transform, rotation (degrees, the sum of the local ones), lossy scale and z.
struct NodePose {
  BodyAffine xf;
  float rot = 0.f;
  Vec2 scale{1, 1};
  float z = 0.f;
};

/// The parents of a node as last seen, nearest first, with their transform versions then and the world pose they
/// composed: a node whose parents are the same nodes at the same versions has the same parents' pose.
struct ParentChain {
  static constexpr int kLevels = 8;
  const void* nodes[kLevels] = {};
  uint32_t versions[kLevels] = {};
  int depth = -1;  ///< -1: nothing seen yet (or a chain deeper than kLevels, which counts as changed every time)
  NodePose parentPose;
};

/// The inputs of a collider's last map to body space and the answer.
struct ToBodyMemo {
  float m00 = 0, m01 = 0, m10 = 0, m11 = 0;
  Vec2 d{};
  float rot = 0;
  BodyAffine out;
  bool known = false;
};

/// What the world keeps per Box2D body to know whether code moved its node since the body last matched it.
/// Owned by the component the body belongs to; only PhysicsWorld reads or writes it.
struct BodyLink {
  b2Body* body = nullptr;
  Vec2 pos{};           ///< the node's world position the body was last synced with (or wrote back)
  float rot = 0.f;      ///< the node's world rotation in degrees, likewise
  float z = 0.f;        ///< the node's world z, kept when positions are written back
  bool warned = false;  ///< a bad node place was reported once
  // Velocity-follow bookkeeping for the current step.
  bool driven = false;
  Vec2 correction{};
  float angularCorrection = 0.f;
  Vec2 savedVelocity{};
  float savedAngularVelocity = 0.f;
  // Body place before the step, to know whether the step moved it.
  Vec2 preStepPos{};
  float preStepAngle = 0.f;
};

}  // namespace physics_detail
}  // namespace engine
