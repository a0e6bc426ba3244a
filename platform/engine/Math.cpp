#include "platform/engine/Math.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
constexpr float kRad2Deg = 180.0f / 3.14159265358979f;
Quat AxisAngle(Vec3 axis, float rad) {
  // No turn (most Euler angles have a zero or two) needs no sine: sin(±0) is ±0 and cos(±0) is 1.
  const float half = rad * 0.5f;
  if (half == 0) return {axis.x * half, axis.y * half, axis.z * half, 1.0f};
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  return r < 0 ? r + 360.0f : r;
}
}  // namespace

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vec3::Cross(u, t);
}

Quat Quat::Euler(Vec3 deg) {
  // Z first, then X, then Y (as the engine convention for Euler angles).
  Quat qx = AxisAngle({1, 0, 0}, deg.x * kDeg2Rad);
  Quat qy = AxisAngle({0, 1, 0}, deg.y * kDeg2Rad);
  Quat qz = AxisAngle({0, 0, 1}, deg.z * kDeg2Rad);
  return qy * qx * qz;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of Euler() for the Y * X * Z order.
  float sinX = 2.0f * (w * x - y * z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex = std::asin(sinX);
  float ey, ez;
  if (std::fabs(sinX) < 0.9999f) {
    ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  } else {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

namespace {
Quat ComputeLookRotation(Vec3 f) {
  Vec3 d = f.normalized();
  if (d.magnitude() < 1e-6f) return Quat::identity();
  float yaw = std::atan2(d.x, d.z) * kRad2Deg;
  float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRad2Deg;
  return Quat::Euler({pitch, yaw, 0});
}

// The last few directions asked on this thread and their turns: cameras and pointers face a still target
// frame after frame, and most asks repeat one of them. Matched bit for bit, so the answer is the same.
struct LookMemo {
  static constexpr int kSize = 8;
  Vec3 in[kSize];
  Quat out[kSize];
  int used = 0, next = 0;
};
thread_local LookMemo tLookMemo;
}  // namespace

Quat Quat::LookRotation(Vec3 f) {
  LookMemo& m = tLookMemo;
  for (int k = 0; k < m.used; ++k)
    if (std::memcmp(&m.in[k], &f, sizeof f) == 0) return m.out[k];
  Quat q = ComputeLookRotation(f);
  m.in[m.next] = f;
  m.out[m.next] = q;
  m.next = (m.next + 1) % LookMemo::kSize;
  if (m.used < LookMemo::kSize) ++m.used;
  return q;
}

float Quat::Angle(Quat a, Quat b) {
  float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(dot, 1.0f)) * kRad2Deg;
}

}  // namespace eng
