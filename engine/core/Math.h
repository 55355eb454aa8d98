/*
 * Small value types for 3D maths, with the short operations inline and no shared state. Angles or
 * directions become a Quaternion; SetTRS joins that rotation with a position and scale into a
 * Matrix4x4, and matrix products chain such transforms and carry points through them. Rotating a
 * vector assumes a unit quaternion, which setting the components by hand does not ensure. Vectors
 * and quaternions compare by tolerance, so equal values may differ in their bits. SetTRS has two
 * bodies chosen at compile time, and a change to one belongs in the other as well.
 */
#pragma once
// Vectors, quaternions, matrices and scalar helpers. World: +x right, +y up, +z forward
// (left-handed); angles in degrees; Euler rotations turn about z, then x, then y.
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

// NaN fails both comparisons and passes through unchanged; the bounds are expected in order, lo
// first.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The equal-ends test avoids 0 / 0. Falling ranges work too: from 10 to 0, the value 2.5 gives
// -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// floor rather than truncation makes negative input wrap upwards: -30 with length 360 gives -30 +
// 360 = 330. The clamp catches rounding at the ends, so the result can equal `length` itself.
// `length` has to be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
  // Folds a cycle of twice the length into a rise and a fall: with length 3, t = 4 gives 3 - |4 -
  // 3| = 2.
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which becomes
  // -20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result isn't wrapped: halfway from 350 to 10 is 360, not 0.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  // Testing the remaining distance first prevents overshoot and returns the target bit for bit.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  // Returns the caller's own target when it is within reach. Otherwise the result continues from
  // `current` unwrapped: 350 towards 10 by 5 gives 355, and by exactly 20 gives 370, the same
  // direction as 10.
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand but stays at least 1e-6: about 0.001 near 1000,
  // 1e-6 near 0.
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Rounds down below zero too: -0.5 gives -1, where a bare cast would give 0. The value has to fit
// an int, as the cast is undefined beyond it.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Compares the squared distance with the square of 1e-5, which saves a root. Such equality isn't
  // transitive, so it doesn't suit hashing or sorted keys.
  bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  bool operator!=(Vector2 o) const { return !(*this == o); }
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vector2 fits where a Vector3 is expected; the way back drops z and has to be
  // asked for.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  explicit operator Vector2() const { return {x, y}; }
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vector3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Equal within 1e-5 in length of the difference.
  bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  bool operator!=(Vector3 o) const { return !(*this == o); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    // AngleAxis and LookRotation rely on this zero result to spot an unusable direction.
    return m > 1e-5f ? *this / m : Vector3{};
  }
  void Normalize() { *this = normalized(); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the operands flips the sign. In these axes right x up is forward and up x forward is
  // right, which LookRotation uses.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // The second test keeps the division below from running on a zero distance when maxDelta is
    // negative.
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d / m * maxDelta;
  }
  static float Angle(Vector3 a, Vector3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // The clamp keeps acos from NaN when rounding lifts the ratio just past 1. The result is
    // unsigned, 0 to 180.
    return std::acos(Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  static Vector3 Project(Vector3 v, Vector3 n) {
    // Dividing by the squared length lets `n` be of other than unit length: (3, 4, 0) on (2, 0, 0)
    // gives n * 6 / 4 = (3, 0, 0). A zero `n` gives zero, so ProjectOnPlane then returns `v`
    // unchanged.
    float s = Dot(n, n);
    return s < 1e-15f ? Vector3{} : n * (Dot(v, n) / s);
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(Vector4 o) const {
    float dx = x - o.x, dy = y - o.y, dz = z - o.z, dw = w - o.w;
    return dx * dx + dy * dy + dz * dz + dw * dw < 1e-10f;
  }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // In a * b the turn b acts first, and swapping them generally gives another rotation.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Same rotation within a small angle (q and -q are the same rotation).
  bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }
  bool operator!=(Quaternion o) const { return !(*this == o); }

  Quaternion normalized() const {
    float n = std::sqrt(Dot(*this, *this));
    // Falls back to no rotation, where a vector would become zero, because a zero quaternion
    // describes no turn.
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
  }
  Vector3 eulerAngles() const;  // each in [0, 360)
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // This is the conjugate, which equals the inverse for unit quaternions only.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
};

// Two cross products replace the full q * v * q^-1, a shortcut that holds for unit length. A
// quarter turn about y, (0, 0.7071, 0, 0.7071), applied to forward gives t = (1.414, 0, 0), then
// (0, 0, 1) + (1, 0, 0) + (0, 0, -1) = (1, 0, 0), so forward turns to right.
inline Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(u×v) + 2u×(u×v)
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

// Column-major 4x4 matrix: m[col * 4 + row].
struct Matrix4x4 {
  // Ortho and SetTRS's siblings start from this identity, and Ortho leaves the bottom row as it is
  // here. Translation sits in m[12] to m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4x4 M;
    M.SetTRS(t, r, s);
    return M;
  }
  // In place: a matrix built on the stack and copied stalls the copy on its own stores.
  void SetTRS(Vector3 t, Quaternion r, Vector3 s);
  // Left-handed perspective looking along +z; depth mapped to [-1, 1].
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
};

namespace detail {
// Half-angle sine and cosine; no trigonometry for the zero angles most turns have.
inline void HalfTurn(float degrees, float& s, float& c) {
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  if (h == 0.0f) {
    // Copies h rather than 0 so that -0 keeps its sign, as sin(-0) would.
    s = h;
    c = 1.0f;
  } else {
    s = std::sin(h);
    c = std::cos(h);
  }
}
}  // namespace detail

// qy * qx * qz, each as AngleAxis makes it about its unit axis (zero terms and their signs
// included), without the trigonometry for zero angles: the same values, bit for bit.
inline Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  float sx, cx, sy, cy, sz, cz;
  detail::HalfTurn(ex, sx, cx);
  detail::HalfTurn(ey, sy, cy);
  detail::HalfTurn(ez, sz, cz);
  // The products with 0 look idle but give the zeros the sign of the sine, as the axis
  // multiplication in AngleAxis does.
  Quaternion qx{sx, 0.0f * sx, 0.0f * sx, cx}, qy{0.0f * sy, sy, 0.0f * sy, cy}, qz{0.0f * sz, 0.0f * sz, sz, cz};
  return qy * qx * qz;
}

#if defined(__SSE2__)
// The three columns side by side, one per lane: each lane runs exactly the operations of
// Quaternion * Vector3 in the same order, so the bits are the same as the scalar form's.
inline void Matrix4x4::SetTRS(Vector3 t, Quaternion r, Vector3 s) {
  // Repeating a component across the lanes lets one instruction work on three columns at once.
  const __m128 ux = _mm_set1_ps(r.x), uy = _mm_set1_ps(r.y), uz = _mm_set1_ps(r.z), w = _mm_set1_ps(r.w);
  const __m128 two = _mm_set1_ps(2.0f);
  // Lane j holds the column scaled axis j: (s.x, 0, 0), (0, s.y, 0), (0, 0, s.z).
  const __m128 vx = _mm_setr_ps(s.x, 0, 0, 0), vy = _mm_setr_ps(0, s.y, 0, 0), vz = _mm_setr_ps(0, 0, s.z, 0);
  // t = Cross(u, v) * 2
  const __m128 tx = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(uy, vz), _mm_mul_ps(uz, vy)), two);
  const __m128 ty = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(uz, vx), _mm_mul_ps(ux, vz)), two);
  const __m128 tz = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(ux, vy), _mm_mul_ps(uy, vx)), two);
  // v + t * w + Cross(u, t)
  __m128 rx = _mm_add_ps(_mm_add_ps(vx, _mm_mul_ps(tx, w)), _mm_sub_ps(_mm_mul_ps(uy, tz), _mm_mul_ps(uz, ty)));
  __m128 ry = _mm_add_ps(_mm_add_ps(vy, _mm_mul_ps(ty, w)), _mm_sub_ps(_mm_mul_ps(uz, tx), _mm_mul_ps(ux, tz)));
  __m128 rz = _mm_add_ps(_mm_add_ps(vz, _mm_mul_ps(tz, w)), _mm_sub_ps(_mm_mul_ps(ux, ty), _mm_mul_ps(uy, tx)));
  __m128 rw = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(rx, ry, rz, rw);  // rows of lanes into columns; the fourth row is the zeros
  // Unaligned stores, because m is only guaranteed the alignment of a float.
  _mm_storeu_ps(m + 0, rx);
  _mm_storeu_ps(m + 4, ry);
  _mm_storeu_ps(m + 8, rz);
  _mm_storeu_ps(m + 12, _mm_setr_ps(t.x, t.y, t.z, 1.0f));
}
#else
// A column is the image of one scaled axis: with no rotation and s.x = 2 the first is (2, 0, 0).
// Reordering the arithmetic here or in Quaternion * Vector3 breaks the bit match with the SSE
// form.
inline void Matrix4x4::SetTRS(Vector3 t, Quaternion r, Vector3 s) {
  Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
  float* M = m;
  M[0] = cx.x;
  M[1] = cx.y;
  M[2] = cx.z;
  // Zeros here, in M[7] and in M[11], with 1 in M[15], make the bottom row (0, 0, 0, 1), which
  // MultiplyPoint3x4 takes for granted.
  M[3] = 0;
  M[4] = cy.x;
  M[5] = cy.y;
  M[6] = cy.z;
  M[7] = 0;
  M[8] = cz.x;
  M[9] = cz.y;
  M[10] = cz.z;
  M[11] = 0;
  M[12] = t.x;
  M[13] = t.y;
  M[14] = t.z;
  M[15] = 1;
}
#endif

}  // namespace engine
