/*
 * Turns collider fields into convex pieces in local space and lets the physics world know when to
 * take them in again. Setters and node changes only record flags and mark the collider; at its
 * next sync the world calls RefreshGeometry, which rebuilds the pieces through BuildPieces, and
 * then reads them back with pieceCount and piece. Until that call the pieces lag behind the
 * fields. The world sets world_ when it adds the collider and clears it on removal; while it is
 * null, changes just wait in the flags.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

YORLA_TYPE(CircleCollider2D, Collider2D, radius_);

YORLA_TYPE(BoxCollider2D, Collider2D, size_);

YORLA_TYPE(PolygonCollider2D, Collider2D, points_);

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
  // Fixtures hold a raw pointer to their collider, so they must go before its memory does.
  if (world_) world_->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
  if (world_) return;
  if (PhysicsWorld* w = PhysicsWorld::Ensure()) w->AddCollider(*this);
}

void Collider2D::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

bool Collider2D::IsTouching(const Collider2D& other) const { return world_ && world_->IsTouching(*this, other); }

void Collider2D::NodeChanged(uint8_t changes) {
  moved_ |= changes;
  if (world_) world_->MarkChanged(*this);
}

void Collider2D::FieldChanged(bool shape) {
  // Or-ing keeps a pending rebuild when a trigger change, which passes false, follows a shape
  // change.
  shapeChanged_ |= shape;
  if (world_) world_->MarkChanged(*this);
}

bool Collider2D::RefreshGeometry() {
  if (!shapeChanged_) return false;
  // Cleared whatever BuildPieces produces, so a polygon with too few points warns once per change
  // instead of at every sync.
  shapeChanged_ = false;
  BuildPieces();
  return true;
}

void Collider2D::SetTrigger(bool on) { SetField(isTrigger_, on, false); }

void Collider2D::SetOffset(Vec2 at) { SetField(offset_, at, true); }

void CircleCollider2D::SetRadius(float r) { SetField(radius_, r, true); }

void BoxCollider2D::SetSize(Vec2 s) { SetField(size_, s, true); }

void PolygonCollider2D::SetPoints(std::vector<Vec2> outline) { SetField(points_, std::move(outline), true); }

YORLA_TYPE(Collider2D, Component, isTrigger_, offset_);

// Circle ------------------------------------------------------------------------------------------------------

ColliderPiece CircleCollider2D::piece(int) const {
  ColliderPiece p;
  p.circle = true;
  p.center = builtOffset_;
  p.radius = builtRadius_;
  return p;
}

void CircleCollider2D::BuildPieces() {
  builtRadius_ = std::max(radius_, 0.f);
  builtOffset_ = offset();
}

// Box ---------------------------------------------------------------------------------------------------------

ColliderPiece BoxCollider2D::piece(int) const {
  ColliderPiece p;
  // Points into this collider, so the piece must not outlive it.
  p.points = corners_;
  p.count = 4;
  return p;
}

void BoxCollider2D::BuildPieces() {
  const Vec2 at = offset();
  float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  // Size (2, 1) at offset (3, 0) gives (2, -0.5), (4, -0.5), (4, 0.5), (2, 0.5).
  corners_[0] = at + Vec2(-hx, -hy);
  corners_[1] = at + Vec2(hx, -hy);
  corners_[2] = at + Vec2(hx, hy);
  corners_[3] = at + Vec2(-hx, hy);
}

// Polygon -----------------------------------------------------------------------------------------------------

namespace {

// Positive when b lies left of the line from o to a: (0,0), (1,0), (0,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float SignedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a * 0.5f;
}

bool IsConvexCcw(const std::vector<Vec2>& p) {
  for (size_t i = 0, n = p.size(); i < n; ++i)
    if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

ColliderPiece PolygonCollider2D::piece(int i) const {
  ColliderPiece p;
  auto [first, count] = ranges_.at(static_cast<size_t>(i));
  p.points = pieceVerts_.data() + first;
  p.count = count;
  return p;
}

void PolygonCollider2D::BuildPieces() {
  const Vec2 at = offset();
  pieceVerts_.clear();
  // Emptied before the size check, so an outline cut down to two points also loses its old pieces.
  ranges_.clear();
  if (points_.size() < 3) {
    Log::Warning(ToString() + ": a polygon needs at least 3 points; it has no shape");
    return;
  }
  std::vector<Vec2> poly;
  poly.reserve(points_.size());
  for (const Vec2& p : points_) poly.push_back(p + at);
  // The tests below read a positive Cross as a convex corner, which holds only for
  // counter-clockwise order.
  if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
  if (poly.size() <= 8 && IsConvexCcw(poly)) {
    pieceVerts_ = poly;
    ranges_.push_back({0, static_cast<int>(poly.size())});
    return;
  }
  // Ear clipping: Box2D shapes are convex and have at most 8 corners.
  std::vector<int> idx(poly.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  // Each pass cuts off one corner. In the L (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), corner (0,0) is
  // refused because (1,1) lies on its triangle's edge, so (2,0) goes first; four triangles result.
  while (idx.size() > 3) {
    bool clipped = false;
    for (size_t i = 0, n = idx.size(); i < n; ++i) {
      Vec2 a = poly[idx[(i + n - 1) % n]], b = poly[idx[i]], c = poly[idx[(i + 1) % n]];
      if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        int k = idx[j];
        if (k == idx[(i + n - 1) % n] || k == idx[i] || k == idx[(i + 1) % n]) continue;
        if (InTriangle(poly[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      ranges_.push_back({static_cast<int>(pieceVerts_.size()), 3});
      pieceVerts_.insert(pieceVerts_.end(), {a, b, c});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      // The erase made n and the neighbours stale, so the search starts over.
      break;
    }
    if (!clipped) {
      Log::Warning(ToString() + ": the polygon crosses itself; only part of it has a shape");
      return;
    }
  }
  Vec2 a = poly[idx[0]], b = poly[idx[1]], c = poly[idx[2]];
  // Three leftover points on one line have no area and add no piece.
  if (Cross(a, b, c) > 0) {
    ranges_.push_back({static_cast<int>(pieceVerts_.size()), 3});
    pieceVerts_.insert(pieceVerts_.end(), {a, b, c});
  }
}

}  // namespace engine
