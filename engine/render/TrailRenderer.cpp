/*
 * Records where a node has been and draws the path as a ribbon that changes width and colour with
 * age. Points sit in a ring buffer, oldest at head_, with count_ in use. LateUpdate expires and
 * adds points; Draw turns them into a triangle strip and, while emitting, adds the node's current
 * position as the newest end.
 */
#include "engine/render/TrailRenderer.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

namespace engine {

YORLA_TYPE(TrailRenderer, WorldDrawable, time, startWidth, endWidth, startColor, endColor, emitting, minVertexDistance)
    .Method("Clear", &TrailRenderer::Clear)
    .Method("SetEmitting", &TrailRenderer::SetEmitting);

TrailRenderer::TrailRenderer() {
  // One pair more than the stored points, for the live point Draw adds at the node. That makes at
  // most kCapacity segments of six indices.
  vertices_.resize(2 * (kCapacity + 1));
  indices_.resize(6 * kCapacity);
}

void TrailRenderer::Clear() { head_ = count_ = 0; }

// Index 0 is the oldest point and count_ - 1 the newest; the range is not checked.
Vec2 TrailRenderer::GetPosition(int i) const { return points_[(head_ + i) % kCapacity].pos; }

void TrailRenderer::OnEnable() {
  WorldDrawable::OnEnable();
  // A trail shown again starts where the node is, not where it was hidden.
  Clear();
}

void TrailRenderer::DropOld(double now) {
  // Points are stored in order of birth, so the first one young enough ends the search.
  while (count_ > 0 && now - points_[head_].born >= time) {
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
}

void TrailRenderer::LateUpdate() {
  const double now = Time::time();
  // Runs before the emitting check, so a trail that has stopped emitting still shrinks away.
  DropOld(now);
  if (!emitting) return;
  const Vec2 p = node().position().xy();
  if (count_ > 0) {
    Vec2 d = p - GetPosition(count_ - 1);
    if (d.Length() < minVertexDistance) return;
  }
  // When full, the oldest point gives way before its time is up.
  if (count_ == kCapacity) {
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }
  points_[(head_ + count_) % kCapacity] = {p, now};
  ++count_;
}

void TrailRenderer::Draw(Renderer& r, const Camera& cam) {
  if (time <= 0.f) return;
  const double now = Time::time();
  const int n = count_ + (emitting ? 1 : 0);
  if (n < 2) return;
  const float ppu = cam.pixelsPerUnit();
  auto pointAt = [&](int i, double& born) {
    if (i < count_) {
      const Point& p = points_[(head_ + i) % kCapacity];
      born = p.born;
      return cam.WorldToScreen(p.pos);
    }
    born = now;
    return cam.WorldToScreen(node().position());
  };
  Vec2 lastNormal{0, 1};
  for (int i = 0; i < n; ++i) {
    double born;
    Vec2 c = pointAt(i, born);
    double b0, b1;
    // The direction at a point runs from its previous to its next neighbour; an end point stands
    // in for its missing one. If both coincide, the last normal is reused, avoiding a division by
    // zero.
    Vec2 prev = pointAt(i > 0 ? i - 1 : i, b0);
    Vec2 next = pointAt(i + 1 < n ? i + 1 : i, b1);
    Vec2 t = next - prev;
    float len = t.Length();
    Vec2 normal = len > 1e-4f ? Vec2{-t.y / len, t.x / len} : lastNormal;
    lastNormal = normal;
    // t runs 0 at the node to 1 at the oldest point.
    float age = math::Clamp01(static_cast<float>((now - born) / time));
    // Half the width in screen units: widths 1 to 0 at age 0.5 with ppu 100 give 25 to each side.
    float w = math::LerpUnclamped(startWidth, endWidth, age) * ppu * 0.5f;
    Color col = math::Lerp(startColor, endColor, age);
    vertices_[2 * i] = {c + normal * w, col};
    vertices_[2 * i + 1] = {c - normal * w, col};
  }
  int k = 0;
  for (int i = 0; i + 1 < n; ++i) {
    // Points i and i + 1 span a quad of vertices a to a + 3, split along a + 1 and a + 2.
    int a = 2 * i;
    indices_[k++] = a;
    indices_[k++] = a + 1;
    indices_[k++] = a + 2;
    indices_[k++] = a + 1;
    indices_[k++] = a + 3;
    indices_[k++] = a + 2;
  }
  r.DrawTriangles(vertices_.data(), 2 * n, indices_.data(), k);
}

}  // namespace engine
