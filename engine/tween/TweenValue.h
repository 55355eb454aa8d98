#pragma once
// The value a tween animates, packed into four floats so that one running record serves
// every kind of property.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

class Object;

enum class TweenValueKind : uint8_t {
  Float,
  Vector2,
  Vector3,
  Color,
  Quaternion,     // spherical interpolation, the shorter way
  EulerLiteral,   // Euler angles interpolated as numbers: 0 -> 720 turns twice
  EulerShortest,  // Euler angles, each axis the shorter way round
};

struct TweenValue {
  float v[4] = {0, 0, 0, 0};

  static TweenValue Of(float f) { return {{f, 0, 0, 0}}; }
  static TweenValue Of(Vector2 p) { return {{p.x, p.y, 0, 0}}; }
  static TweenValue Of(Vector3 p) { return {{p.x, p.y, p.z, 0}}; }
  static TweenValue Of(Color c) { return {{c.r, c.g, c.b, c.a}}; }
  static TweenValue Of(Quaternion q) { return {{q.x, q.y, q.z, q.w}}; }

  float AsFloat() const { return v[0]; }
  Vector2 AsVector2() const { return {v[0], v[1]}; }
  Vector3 AsVector3() const { return {v[0], v[1], v[2]}; }
  Color AsColor() const { return {v[0], v[1], v[2], v[3]}; }
  Quaternion AsQuaternion() const { return {v[0], v[1], v[2], v[3]}; }
};

// Reads and writes one property of a target object; plain functions, so a shortcut tween
// costs no allocation.
using TweenGetter = TweenValue (*)(Object& target);
using TweenSetter = void (*)(Object& target, const TweenValue& value);

}  // namespace engine
