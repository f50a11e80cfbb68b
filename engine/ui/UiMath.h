#pragma once
#include <cmath>

#include "engine/math/Math.h"
#include "engine/render/Painter.h"

namespace engine {

/// A 2D affine map p' = (a x + c y + tx, b x + d y + ty). UI nodes use it to go from their local space (origin at the
/// pivot, y up, canvas units) to the canvas (origin top left, y down).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  /// This map after `inner` (inner first).
  Affine2 operator*(const Affine2& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
  float Determinant() const { return a * d - b * c; }
  /// False when the map squashes everything onto a line or a point (scale 0).
  bool Invert(Affine2& out) const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }

  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  /// Translate, then rotate counter-clockwise by `degrees`, then scale — a node's local transform.
  static Affine2 TRS(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
};

/// A rectangle as it lands on the canvas: its centre, its size after every scale, and its turn (degrees,
/// counter-clockwise on screen), as Painter::DrawSprite takes them.
struct PlacedRect {
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  Rect ToRect() const { return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y}; }
};

}  // namespace engine
