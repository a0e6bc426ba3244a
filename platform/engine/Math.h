/*
 * Defines the plain value types for scene maths: vectors, quaternions, colours and axis-aligned
 * boxes. Equality compares floats exactly, without a tolerance. The quaternion operations expect
 * unit length, which the default value has.
 */
#pragma once
// Small value types for positions, rotations and colours.
#include <cmath>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  friend bool operator==(Vec3, Vec3) = default;
  static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Lengths up to 1e-6 give the zero vector instead of a division by almost nothing, so callers
  // can test for that.
  Vec3 normalized() const { float m = magnitude(); return m > 1e-6f ? *this / m : Vec3{}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  // `t` is not clamped: from 0 to 10, 1.5 gives 15.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  // Moves `from` toward `to` by at most `maxStep`.
  static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from; float m = d.magnitude();
    // From 0 toward 10 with step 3 gives 3; from 8 the remaining 2 is within the step, so `to` is
    // returned exactly, without overshoot.
    return (m <= maxStep || m < 1e-6f) ? to : from + d / m * maxStep;
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(Quat, Quat) = default;
  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  // Euler angles in degrees, applied Z, then X, then Y.
  static Quat Euler(Vec3 deg);
  // Negative angles are wrapped, so -90 reads as 270. Near straight up or down z is reported as 0
  // and y takes the whole turn.
  Vec3 eulerAngles() const;
  // The product turns by `b` first, then by `a`.
  friend Quat operator*(Quat a, Quat b);
  friend Vec3 operator*(Quat q, Vec3 v);
  // Negating the vector part inverts only a unit quaternion.
  Quat inverse() const { return {-x, -y, -z, w}; }
  // A direction of almost no length gives the identity.
  static Quat LookRotation(Vec3 forward);
  // In degrees, 0 to 180; a quaternion and its negation count as the same turn.
  static float Angle(Quat a, Quat b);
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
};

// An axis-aligned box: centre and size.
struct Bounds {
  Vec3 center;
  Vec3 size;
  // Corners (0,0,0) and (2,4,6) give centre (1,2,3) and size (2,4,6).
  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, max - min}; }
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }
  bool Contains(Vec3 p) const {
    Vec3 a = min(), b = max();
    // Points on a face count as inside.
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool Intersects(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    // The boxes must overlap on all three axes; touching is enough.
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
};

// NaN fails both tests and comes back unchanged.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace eng
