#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Node.h"
#include "engine/physics/PhysicsTypes.h"

class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// One convex piece of a collider's outline in the collider node's local space (before the node's transform).
struct ColliderPiece {
  bool circle = false;
  Vec2 center{};
  float radius = 0.f;
  const Vec2* points = nullptr;  ///< convex, at most 8, either winding
  int count = 0;
};

/// Base of the 2D colliders: a shape on the nearest Rigidbody2D at or above its node, or, when there is none, on a
/// static body of its own that follows the node whenever code moves, turns or rescales it or a parent (moving
/// obstacles). Only colliders that changed (their node or a parent ran a transform setter, their node's layer or a
/// setter of theirs was set) are looked at in the physics phase; the others cost nothing.
///
/// The shape takes the node's world transform: position, rotation and lossyScale (a circle's radius scales by
/// max(|sx|, |sy|)). Changes made by the setters and scale changes take effect in the next physics phase, reshaping
/// the fixtures in place, so a pulsing collider keeps its contacts instead of beginning them anew every frame.
///
/// The collider touches while it is active and enabled: switching it off (SetEnabled(false)) or deactivating its
/// node ends its contacts at once; switching it back on lets it touch again from the next step, with a new
/// OnTriggerEnter2D for whatever it overlaps. Its layer is its node's layer; the filter category is
/// 1 << node().layer(), and every layer touches every other unless PhysicsWorld::IgnoreLayerCollision says not.
class Collider2D : public Component, private NodeWatcher {
 public:
  Collider2D();
  ~Collider2D() override;

  /// A trigger reports contacts but pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  /// Centre of the shape in the node's local space.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 at);

  /// The body this collider is a shape of, when it belongs to a Rigidbody2D (its own node's or a parent's);
  /// null for a collider with a body of its own.
  Rigidbody2D* attachedRigidbody() const { return attached_; }
  int layer() const { return node().layer(); }
  uint32_t categoryBits() const { return LayerBit(node().layer()); }
  /// True while this collider touches `other` (as of the last step or the last change of either).
  bool IsTouching(const Collider2D& other) const;
  /// True while the collider has shapes in the world.
  bool inWorld() const { return !fixtures_.empty(); }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  /// Number of convex pieces and each piece, in local space. Valid after RefreshGeometry.
  virtual int pieceCount() const = 0;
  virtual ColliderPiece piece(int i) const = 0;
  /// Rebuilds the pieces when a shape setter ran since the last call; true when one did.
  bool RefreshGeometry();
  /// Builds the pieces from the fields.
  virtual void BuildPieces() = 0;
  /// A setter's work: a field set to another value marks the collider for the next physics phase (which rebuilds the
  /// pieces when it was the shape); one set to the value it had changes nothing, so the shapes keep their contacts.
  template <class T>
  void SetField(T& field, T value, bool shape) {
    if (field == value) return;
    field = std::move(value);
    FieldChanged(shape);
  }
  void FieldChanged(bool shape);

 private:
  friend class PhysicsWorld;

  void NodeChanged(uint8_t changes) override;

  bool isTrigger_ = false;
  Vec2 offset_{};
  bool shapeChanged_ = true;  ///< the pieces wait to be built from the fields

  PhysicsWorld* world_ = nullptr;
  int index_ = -1;
  Rigidbody2D* attached_ = nullptr;
  physics_detail::BodyLink own_;  ///< the collider's own body when attached_ is null
  physics_detail::ParentChain chain_;
  uint8_t moved_ = 0;  ///< what of the node may have changed since the last sync (NodeChange)
  std::vector<b2Fixture*> fixtures_;
  // What the fixtures were last built from, to notice changes.
  BodyAffine shapeWorld_;  ///< the node's world transform
  Vec2 shapeBodyPos_{};    ///< the body's place
  float shapeBodyRot_ = 0.f;
  BodyAffine toBody_;  ///< collider local space to body space
  physics_detail::ToBodyMemo toBodyMemo_;
  Vec2 scale_{1, 1};  ///< lossy scale
  int layer_ = 0;
  bool sensor_ = false;
};

/// A circle of `radius` around `offset`.
class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  void Reflect(Reflector& r) override;

 protected:
  int pieceCount() const override { return 1; }
  ColliderPiece piece(int) const override;
  void BuildPieces() override;

 private:
  float radius_ = 0.5f;
  float builtRadius_ = 0.f;
  Vec2 builtOffset_{};
};

/// An axis-aligned (in the node's space) box of `size` around `offset`.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  void Reflect(Reflector& r) override;

 protected:
  int pieceCount() const override { return 1; }
  ColliderPiece piece(int) const override;
  void BuildPieces() override;

 private:
  Vec2 size_{1, 1};
  Vec2 corners_[4];
};

/// A simple polygon through `points` (either winding), shifted by `offset`. A convex outline of up to 8 points is
/// one shape; any other simple outline is cut into triangles. Fewer than 3 points, or an outline that cannot be
/// cut (it crosses itself), gives a warning and no shape (or the triangles found so far).
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> outline);
  void Reflect(Reflector& r) override;

 protected:
  int pieceCount() const override { return static_cast<int>(ranges_.size()); }
  ColliderPiece piece(int i) const override;
  void BuildPieces() override;

 private:
  std::vector<Vec2> points_;
  std::vector<Vec2> pieceVerts_;
  std::vector<std::pair<int, int>> ranges_;  ///< first vertex, count
};

}  // namespace engine
