/*
 * Draws a sprite at its node and computes the world box used for culling and visibility. Draw
 * skips transparent or off-screen sprites, converts the world size to canvas pixels and hands the
 * result to the Renderer, with a mask outline as clip when the sprite asks for one. Corners
 * supplies the geometry behind bounds, which Draw and isVisible both depend on.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"

namespace engine {

YORLA_TYPE(SpriteRenderer, WorldDrawable, sprite, color, flipX, flipY, maskInteraction);

namespace {
// World-space corners of a sprite box placed by its pivot at `pos`, turned `deg` counter-clockwise.
// Mirrored sprites (flip or negative scale) mirror about the pivot.
void Corners(const Sprite& s, Vec2 pos, Vec2 scale, float deg, bool mirrorX, bool mirrorY, Vec2 out[4]) {
  Vec2 size = s.worldSize();
  size = {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
  Vec2 pv = s.pivot();
  // The size stays positive, so mirroring reflects the pivot instead: with width 4 and pivot 0.25
  // the box runs from -1 to 3, mirrored (pivot 0.75) from -3 to 1.
  if (mirrorX) pv.x = 1 - pv.x;
  if (mirrorY) pv.y = 1 - pv.y;
  const float x0 = -pv.x * size.x, x1 = x0 + size.x, y0 = -pv.y * size.y, y1 = y0 + size.y;
  const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const float r = deg * kDeg2Rad, c = std::cos(r), sn = std::sin(r);
  for (int i = 0; i < 4; ++i) out[i] = pos + Vec2{local[i].x * c - local[i].y * sn, local[i].x * sn + local[i].y * c};
}
}  // namespace

Bounds SpriteRenderer::bounds() const {
  Vec2 p = node().position().xy();
  if (!sprite) return {p, {0, 0}};
  Vec3 s = node().lossyScale();
  Vec2 c[4];
  // A flip and a negative scale on the same axis cancel out, hence `!=`.
  Corners(*sprite, p, {s.x, s.y}, node().rotation(), flipX != (s.x < 0), flipY != (s.y < 0), c);
  Vec2 lo = c[0], hi = c[0];
  for (int i = 1; i < 4; ++i) {
    lo = {std::min(lo.x, c[i].x), std::min(lo.y, c[i].y)};
    hi = {std::max(hi.x, c[i].x), std::max(hi.y, c[i].y)};
  }
  return {(lo + hi) * 0.5f, hi - lo};
}

bool SpriteRenderer::isVisible() const {
  if (!sprite || !isActiveAndEnabled()) return false;
  const Camera* cam = Camera::main();
  return cam && bounds().Intersects(cam->viewBounds());
}

void SpriteRenderer::Draw(Renderer& r, const Camera& cam) {
  if (!sprite) return;
  Color c = color;
  c.a *= animatedAlpha_;
  if (c.a <= 0.f) return;
  const Bounds b = bounds();
  if (!b.Intersects(cam.viewBounds())) return;
  const Vec3 s = node().lossyScale();
  const float ppu = cam.pixelsPerUnit();
  const Vec2 size = sprite->worldSize();
  // Sizes are passed without sign; mirroring travels separately in `fx` and `fy`.
  const Vec2 px{size.x * std::fabs(s.x) * ppu, size.y * std::fabs(s.y) * ppu};
  const Vec2 at = cam.WorldToScreen(node().position());
  const bool fx = flipX != (s.x < 0), fy = flipY != (s.y < 0);
  if (maskInteraction == SpriteMaskInteraction::None) {
    r.DrawSpriteAt(sprite, at, px, node().rotation(), fx, fy, c);
    return;
  }
  // Masked: shown only inside a mask covering this order; with no such mask nothing shows.
  const SpriteMask* mask = SpriteMask::FindFor(sortingOrder, b.center);
  if (!mask) return;
  ClipPolygon clip;
  mask->Outline(cam, clip);
  // `clip` is in canvas coordinates like `at`, and lives on this stack frame, so the pointer is
  // good only during the call.
  r.DrawSpriteAt(sprite, at, px, node().rotation(), fx, fy, c, &clip);
}

}  // namespace engine
