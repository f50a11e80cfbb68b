#pragma once
#include <vector>

#include "engine/math/Math.h"

namespace engine::tween {

/// A Catmull-Rom curve through the given points, the end points repeated as their own outer neighbours, sampled
/// `resolution` times per segment into a polyline that is then travelled by length.
class CatmullRomPath {
 public:
  /// `resolution` below 1 counts as 1. No points gives a path that stays at the origin.
  CatmullRomPath(std::vector<Vec3> points, int resolution);

  /// The point at fraction `u` of the path's length (clamped to [0, 1]): 0 is the first point, 1 the last.
  Vec3 At(float u) const;
  float Length() const { return length_; }
  /// The sampled polyline, from the first point to the last.
  const std::vector<Vec3>& Samples() const { return samples_; }

  /// The curve between `p1` and `p2` at parameter `t` (0 to 1), with neighbours `p0` and `p3`.
  static Vec3 Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

 private:
  std::vector<Vec3> samples_;
  std::vector<float> distance_;  // path length from the start up to each sample
  float length_ = 0;
};

}  // namespace engine::tween
