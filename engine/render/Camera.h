#pragma once
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace engine {

/// An axis-aligned box in world units.
struct Bounds {
  Vec2 center{}, size{};
  Vec2 extents() const { return size * 0.5f; }
  Vec2 min() const { return center - extents(); }
  Vec2 max() const { return center + extents(); }
  /// Touching edges count as intersecting.
  bool Intersects(const Bounds& o) const {
    Vec2 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y;
  }
  bool Contains(Vec2 p) const {
    Vec2 a0 = min(), a1 = max();
    return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y;
  }
};

/// An orthographic camera: the node's position is the centre of the view; `orthographicSize` is half the view's
/// height in world units. The view always fills the logical canvas of 720 x 1280 (the window letterboxes it).
class Camera : public Component {
 public:
  static constexpr int kPixelWidth = 720;
  static constexpr int kPixelHeight = 1280;

  /// Half the view's height in world units.
  float orthographicSize = 5.f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};

  /// The first active camera tagged "MainCamera", else the first active camera (in order of appearance); null
  /// when there is none.
  static Camera* main();

  int pixelWidth() const { return kPixelWidth; }
  int pixelHeight() const { return kPixelHeight; }
  float aspect() const { return static_cast<float>(kPixelWidth) / kPixelHeight; }
  /// Canvas units per world unit.
  float pixelsPerUnit() const { return kPixelHeight / (2.f * orthographicSize); }
  /// World point to canvas units (origin top left, y down).
  Vec2 WorldToScreen(Vec3 world) const;
  /// Canvas point to the world, on the plane z = 0.
  Vec3 ScreenToWorld(Vec2 canvas) const;
  /// What the camera sees, in world units.
  Bounds viewBounds() const;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  size_t slot_ = SIZE_MAX;
  uint64_t appearance_ = 0;
};

}  // namespace engine
