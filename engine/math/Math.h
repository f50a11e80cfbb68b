/*
 * Small value types for vectors and colours, with interpolation, angle and damping helpers built
 * on them. Nothing is stored between calls: what SmoothDamp must remember from one frame to the
 * next is the velocity, which the caller keeps and passes by reference. The vector and colour
 * forms of Lerp work per component through the scalar one, while the Vec3 form of SmoothDamp
 * repeats the scalar steps on whole vectors.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static constexpr Vec2 Up() { return {0, 1}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed where a Vec3 is wanted, with z set to 0.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// RGBA, components from 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline float Clamp01(float t) { return std::clamp(t, 0.f, 1.f); }
// t is held to 0..1 first: Lerp(10, 20, 1.5) gives 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

/// Unsigned angle between two vectors in degrees, 0 to 180 (0 when either is zero).
inline float Angle(Vec2 from, Vec2 to) {
  float d = from.Length() * to.Length();
  // Guards the division below; very short vectors count as zero here, not just exact zeros.
  if (d < 1e-15f) return 0.f;
  // Rounding can push the cosine of parallel vectors just past 1, and acos would then return NaN.
  float c = std::clamp((from.x * to.x + from.y * to.y) / d, -1.f, 1.f);
  return std::acos(c) * kRad2Deg;
}

/// Critically damped step towards `target` with smoothing time `smoothTime`; `velocity` carries over frames.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                        float maxSpeed = INFINITY) {
  // Keeps omega finite when smoothTime is 0 or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x). With smoothTime 0.5 and dt 0.25, omega is 4, x is 1 and k about 0.368.
  // Going from 0 to 10 at rest, change and temp are both -10, so the result is 10 - 20 * 0.368,
  // about 2.63, and velocity becomes about 14.7.
  float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed. target is then moved to match, so originalTo keeps the
  // real goal for the overshoot test. The infinite default leaves change as it is.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * k;
  float result = target + (change + temp) * k;
  // A step that passes the real target ends on it at rest instead of swinging beyond.
  if ((originalTo - current > 0.f) == (result > originalTo)) {
    result = originalTo;
    // With dt 0 this is reached when current already equals target, and 0 / 0 would be NaN.
    velocity = dt > 0 ? (result - originalTo) / dt : 0.f;
  }
  return result;
}

inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                       float maxSpeed = INFINITY) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float len = change.Length();
  // Shortens the vector as a whole, not per axis, so the speed limit keeps the direction.
  if (len > maxChange && len > 0) change = change * (maxChange / len);
  target = current - change;
  Vec3 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * k;
  Vec3 result = target + (change + temp) * k;
  Vec3 toOrig = originalTo - current;
  Vec3 resToOrig = result - originalTo;
  // A positive dot product means the result lies beyond the target as seen from the start.
  if (toOrig.x * resToOrig.x + toOrig.y * resToOrig.y + toOrig.z * resToOrig.z > 0) {
    result = originalTo;
    velocity = dt > 0 ? (result - originalTo) * (1.f / dt) : Vec3{};
  }
  return result;
}

}  // namespace math
}  // namespace engine
