#pragma once
#include "engine/core/Math.h"

struct BezierTool {
  // The quadratic Bézier point at t (not clamped).
  static engine::Vector3 GetBezierPoint(float t, engine::Vector3 start, engine::Vector3 center, engine::Vector3 end) {
    float u = 1 - t;
    return start * (u * u) + center * (2 * t * u) + end * (t * t);
  }
};
