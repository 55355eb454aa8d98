/*
 * Carries the longer rotation and matrix maths behind the inline types of Math.h. Rotations are
 * built from an axis and angle, from two directions or from look and up vectors, then blended
 * along the shorter way round and renormalized to undo rounding. Matrices treat points as columns,
 * so in A * B the right-hand factor acts first. A zero axis, a zero look direction and a singular
 * matrix yield the identity.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

// Half the angle goes into the quaternion because rotating a vector applies it twice: 90 degrees
// about up gives (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  // A unit axis normalizes to itself exactly.
  Vector3 a = axis.sqrMagnitude() == 1.0f ? axis : axis.normalized();
  if (a.sqrMagnitude() == 0.0f) return identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5. Values within 1e-4 of a full
// turn snap to 0, so a tiny negative rounding error doesn't read as almost 360.
static float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Rotation matrix entries needed for R = Ry * Rx * Rz.
  float r02 = 2 * (q.x * q.z + q.w * q.y);
  // This entry equals -sin(x), so the x angle comes from it alone; y and z come from ratios in
  // which cos(x) cancels.
  float r12 = 2 * (q.y * q.z - q.w * q.x);
  float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float r10 = 2 * (q.x * q.y + q.w * q.z);
  float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float r20 = 2 * (q.x * q.z - q.w * q.y);
  float sx = Mathf::Clamp(-r12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Near x = ±90 degrees cos(x) is close to 0 and the ratios above lose meaning, since y and z
    // then turn about the same line. The whole turn is given to y, and z is set to 0.
    ey = std::atan2(-r20, r00);
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

// Takes perpendicular unit axes as the columns of a rotation matrix. Here s is four times one
// quaternion component, and the branch tests pick a component that is not near zero to divide by.
// For a half turn about y the diagonal is (-1, 1, -1): the trace is -1, m11 is the largest, s is 4
// and y comes out as 1.
static Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 fwd) {
  float m00 = right.x, m01 = up.x, m02 = fwd.x;
  float m10 = right.y, m11 = up.y, m12 = fwd.y;
  float m20 = right.z, m21 = up.z, m22 = fwd.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // Forward along `up` leaves no sideways direction, so the roll is taken from the shortest turn
  // off +z.
  if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-7f) return identity();
  // Opposite directions have no cross product to turn about, so a perpendicular axis is made from
  // x, or from y when `a` itself lies along x.
  if (d <= -1.0f + 1e-7f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-8f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin and w is 1 + cos, which after normalizing are the half-angle
  // sine and cosine. From right to up this is (0, 0, 1, 1), a quarter turn about z. A zero-length
  // input ends here as (0, 0, 0, 1), the identity.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// q and -q are the same rotation, hence the absolute value. Angles under roughly 0.16 degrees come
// back as exactly 0, which RotateTowards takes as having arrived.
float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fmin(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Negating a quaternion keeps its rotation, so flipping `b` on a negative dot makes the blend
  // take the shorter way.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near-equal inputs make sin(th) so small that the weights below lose precision, or divide by 0
  // when equal, so a straight blend stands in.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // An angle of 90 and a limit of 30 give t = 1/3. A negative limit gives a negative t and turns
  // away from `to`.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  Matrix4x4 M;
  float c = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  // The matrix starts as identity, and the 1 in its last corner has to go because w must be z
  // alone. With near 1 and far 3 the depth row is 2z - 3: z = 1 gives -1 / 1 and z = 3 gives 3 /
  // 3.
  for (float& v : M.m) v = 0.0f;
  M.at(0, 0) = c / aspect;
  M.at(1, 1) = c;
  M.at(2, 2) = (f + n) / (f - n);
  M.at(2, 3) = -2.0f * f * n / (f - n);
  M.at(3, 2) = 1.0f;
  return M;
}

// Maps each range linearly to [-1, 1]: with left 0 and right 800, x = 400 becomes 400 * 0.0025 - 1
// = 0. The two bounds of a pair have to differ.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 M;
  M.at(0, 0) = 2 / (r - l);
  M.at(1, 1) = 2 / (t - b);
  M.at(2, 2) = 2 / (f - n);
  M.at(0, 3) = -(r + l) / (r - l);
  M.at(1, 3) = -(t + b) / (t - b);
  M.at(2, 3) = -(f + n) / (f - n);
  return M;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 R;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(r, k) * o.at(k, c);
      R.at(r, c) = s;
    }
  return R;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  // A w of 0 has no finite image, so such a point is left undivided.
  float w = std::fabs(r.w) < 1e-12f ? 1.0f : r.w;
  return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 R;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) R.at(r, c) = at(c, r);
  return R;
}

// Adjugate over determinant: `inv` first holds the signed 3x3 minors, already transposed. The
// index pattern fits either storage order because the inverse of a transpose is the transpose of
// the inverse.
Matrix4x4 Matrix4x4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] -
           a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] +
           a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] -
            a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] +
            a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 R;
  // A singular matrix gives back R in its initial identity state. The limit is absolute, so a
  // uniform scale of 1e-7, with determinant 1e-21, also counts as singular.
  if (std::fabs(det) < 1e-20f) return R;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) R.m[i] = inv[i] * det;
  return R;
}

}  // namespace engine
