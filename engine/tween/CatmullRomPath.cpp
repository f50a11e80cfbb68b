#include "engine/tween/CatmullRomPath.h"

#include <algorithm>

namespace engine::tween {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> points, int resolution) {
  if (points.empty()) points.push_back({});
  resolution = std::max(1, resolution);
  samples_.push_back(points.front());
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec3 p0 = points[i == 0 ? 0 : i - 1];
    const Vec3 p3 = points[std::min(i + 2, n - 1)];
    for (int k = 1; k < resolution; ++k)
      samples_.push_back(Segment(p0, points[i], points[i + 1], p3, static_cast<float>(k) / resolution));
    samples_.push_back(points[i + 1]);  // exactly, not as rounded by the curve
  }
  distance_.reserve(samples_.size());
  distance_.push_back(0);
  for (std::size_t i = 1; i < samples_.size(); ++i)
    distance_.push_back(distance_.back() + (samples_[i] - samples_[i - 1]).Length());
  length_ = distance_.back();
}

Vec3 CatmullRomPath::At(float u) const {
  if (u <= 0 || length_ <= 0) return samples_.front();
  if (u >= 1) return samples_.back();
  const float d = u * length_;
  // First sample at or beyond d; the point lies on the piece that ends there.
  auto it = std::lower_bound(distance_.begin(), distance_.end(), d);
  if (it == distance_.begin()) return samples_.front();
  if (it == distance_.end()) return samples_.back();
  const std::size_t i = static_cast<std::size_t>(it - distance_.begin());
  const float piece = distance_[i] - distance_[i - 1];
  const float f = piece > 0 ? (d - distance_[i - 1]) / piece : 1.f;
  return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
}

Vec3 CatmullRomPath::Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  // 0.5 * (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2 + (3 p1 - p0 - 3 p2 + p3) t^3)
  const Vec3 a = p1 * 2.f, b = p2 - p0, c = p0 * 2.f - p1 * 5.f + p2 * 4.f - p3, d = p1 * 3.f - p0 - p2 * 3.f + p3;
  return (a + b * t + c * t2 + d * t3) * 0.5f;
}

}  // namespace engine::tween
