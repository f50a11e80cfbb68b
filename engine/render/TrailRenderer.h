#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

/// Leaves a fading ribbon behind its node: the node's world positions of the last `time` seconds of game time,
/// recorded in LateUpdate whenever the node moved `minVertexDistance` or more (while frames are drawn: kOnlyLooks),
/// drawn from the node (start width and colour) to the oldest point (end width and colour). Becoming enabled starts a
/// fresh trail.
class TrailRenderer : public WorldDrawable {
 public:
  static constexpr bool kOnlyLooks = true;
  static constexpr int kCapacity = 256;  // the oldest points go first when a trail holds more

  float time = 0.5f;        // seconds a point lives
  float startWidth = 0.3f;  // world units, at the node
  float endWidth = 0.f;     // world units, at the oldest point
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  bool emitting = true;  // false: records nothing new; what is there fades out
  float minVertexDistance = 0.1f;

  /// Forgets every recorded point.
  void Clear();
  int positionCount() const { return count_; }
  /// Recorded point i (0 = oldest).
  Vec2 GetPosition(int i) const;
  void SetEmitting(bool on) { emitting = on; }

  TrailRenderer();
  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void LateUpdate() override;
  void Draw(Renderer& r, const Camera& cam) override;

 private:
  struct Point {
    Vec2 pos;
    double born;
  };
  void DropOld(double now);
  Point points_[kCapacity];
  int head_ = 0, count_ = 0;  // ring buffer: oldest at head_
  std::vector<ColorVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
