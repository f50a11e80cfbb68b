/*
 * Traces a convex outline around a sprite's visible pixels, places it on the canvas as a clip
 * polygon, and picks which mask applies to a sorting order. SpriteOutline collects the outer pixel
 * corners of each row, reduces them through ConvexHull and Simplify, and caches the result per
 * sprite in 0..1 coordinates. SpriteMask::Outline then applies the node's current transform, so
 * moving a mask needs no new trace. FindFor searches only the masks that OnEnable has put in the
 * shared list.
 */
#include "engine/render/SpriteMask.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/context/Context.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

YORLA_TYPE(SpriteMask, Component, sprite, frontSortingOrder, backSortingOrder);

namespace {
ActiveList<SpriteMask>& Masks() { return Context::Here<ActiveList<SpriteMask>>(); }

// Twice the signed area of the triangle o, a, b; zero when the three are in line. For (0,0),
// (1,0), (0,1) it is 1, and swapping a and b gives -1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Monotone chain; returns the hull without repeating the first point.
std::vector<Vec2> ConvexHull(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return pts;
  std::vector<Vec2> h(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The way back builds the other chain; t stops the pops from eating into the finished first one.
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The walk back ends by pushing the first point again, so the last entry is cut off.
  h.resize(k - 1);
  return h;
}

// Drops the corners that add the least area until the outline fits; the result stays inside the hull.
void Simplify(std::vector<Vec2>& h, size_t maxCount) {
  while (h.size() > maxCount) {
    size_t best = 0;
    float bestArea = INFINITY;
    for (size_t i = 0; i < h.size(); ++i) {
      Vec2 a = h[(i + h.size() - 1) % h.size()], b = h[i], c = h[(i + 1) % h.size()];
      // Twice the area lost by removing b. Only the ranking matters, so it is not halved;
      // neighbours change after each removal, hence the full rescan.
      float area = std::fabs(Cross(a, b, c));
      if (area < bestArea) {
        bestArea = area;
        best = i;
      }
    }
    h.erase(h.begin() + static_cast<long>(best));
  }
}

struct CachedOutline {
  bool ok;
  ClipPolygon poly;
};
}  // namespace

bool SpriteOutline(const Sprite& sprite, ClipPolygon& out) {
  // For the whole run, like the sprites it is made from: a sprite's pixels never change.
  static auto* cache = new std::unordered_map<const Sprite*, CachedOutline>();
  if (auto it = cache->find(&sprite); it != cache->end()) {
    out = it->second.poly;
    return it->second.ok;
  }
  // A sprite without readable pixels is cached as well, with ok false, so later calls do not ask
  // for its surface again.
  CachedOutline c{false, {}};
  if (SDL_Surface* s = sprite.surface()) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    std::vector<Vec2> pts;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      int first = -1, last = -1;
      for (int x = 0; x < s->w; ++x) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
        // Alpha above 51 of 255, one fifth, counts as opaque. Only the first and last such pixel
        // of a row matter, since those between them cannot be corners of the hull.
        if (a > 51) {
          if (first < 0) first = x;
          last = x;
        }
      }
      if (first < 0) continue;
      // Pixel corners, so a one-pixel sprite still has an area.
      pts.push_back({static_cast<float>(first), static_cast<float>(y)});
      pts.push_back({static_cast<float>(first), static_cast<float>(y + 1)});
      pts.push_back({static_cast<float>(last + 1), static_cast<float>(y)});
      pts.push_back({static_cast<float>(last + 1), static_cast<float>(y + 1)});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    std::vector<Vec2> hull = ConvexHull(std::move(pts));
    Simplify(hull, ClipPolygon::kMax);
    c.ok = true;
    // A fully transparent sprite gives no points: the result is true with count 0, so its mask
    // gets an empty outline and not the ellipse.
    c.poly.count = hull.size() >= 3 ? static_cast<int>(hull.size()) : 0;
    for (int i = 0; i < c.poly.count; ++i) c.poly.points[i] = {hull[i].x / s->w, hull[i].y / s->h};
  }
  cache->emplace(&sprite, c);
  out = c.poly;
  return c.ok;
}

Bounds SpriteMask::bounds() const {
  Vec2 p = node().position().xy();
  if (!sprite) return {p, {0, 0}};
  Vec3 s = node().lossyScale();
  Vec2 size = sprite->worldSize();
  size = {size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
  Vec2 pv = sprite->pivot();
  // Rotation only grows the box: use the box of the rotated rectangle.
  const float r = node().rotation() * kDeg2Rad, c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
  Vec2 centreOffset{(0.5f - pv.x) * size.x, (0.5f - pv.y) * size.y};
  const float cr = std::cos(r), sr = std::sin(r);
  Vec2 centre = p + Vec2{centreOffset.x * cr - centreOffset.y * sr, centreOffset.x * sr + centreOffset.y * cr};
  // At scale 1, a 2 x 1 sprite turned by 90 degrees gives a 1 x 2 box. With pivot (0,0) its centre
  // moves from (1, 0.5) to (-0.5, 1) relative to the node.
  return {centre, {size.x * c + size.y * sn, size.x * sn + size.y * c}};
}

void SpriteMask::Outline(const Camera& cam, ClipPolygon& out) const {
  out.count = 0;
  if (!sprite) return;
  ClipPolygon local;
  if (!SpriteOutline(*sprite, local)) {
    // No pixels to trace: the ellipse inside the sprite's box.
    local.count = ClipPolygon::kMax;
    for (int i = 0; i < local.count; ++i) {
      float t = 2.f * kPi * i / local.count;
      local.points[i] = {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)};
    }
  }
  const Vec3 s = node().lossyScale();
  const Vec2 size = sprite->worldSize();
  const Vec2 pv = sprite->pivot();
  const Vec2 pos = node().position().xy();
  const float r = node().rotation() * kDeg2Rad, c = std::cos(r), sn = std::sin(r);
  out.count = local.count;
  for (int i = 0; i < local.count; ++i) {
    // Sprite coordinates run down from the top left; world coordinates up from the pivot.
    Vec2 l{(local.points[i].x - pv.x) * size.x * s.x, ((1.f - local.points[i].y) - pv.y) * size.y * s.y};
    Vec2 w = pos + Vec2{l.x * c - l.y * sn, l.x * sn + l.y * c};
    out.points[i] = cam.WorldToScreen(w);
  }
}

const SpriteMask* SpriteMask::FindFor(int sortingOrder, Vec2 worldPoint) {
  const SpriteMask* best = nullptr;
  float bestDist = INFINITY;
  for (const SpriteMask* m : Masks().items()) {
    // The lower bound is exclusive: orders 0 to 5 cover 1 through 5, and a mask with both left at
    // 0 covers nothing.
    if (!m->isActiveAndEnabled() || !m->Covers(sortingOrder)) continue;
    Vec2 d = m->node().position().xy() - worldPoint;
    float dist = d.x * d.x + d.y * d.y;
    // Squared distances are enough for comparing. On a tie the mask earlier in the list stays.
    if (dist < bestDist) {
      bestDist = dist;
      best = m;
    }
  }
  return best;
}

void SpriteMask::OnEnable() { Masks().Add(this, slot_); }
void SpriteMask::OnDisable() { Masks().Remove(slot_); }
// Keeps the list from holding a pointer to a destroyed mask. After OnDisable this is a second
// Remove with the same slot_, which the list has to accept.
SpriteMask::~SpriteMask() { Masks().Remove(slot_); }

}  // namespace engine
