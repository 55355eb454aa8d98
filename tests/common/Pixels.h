#pragma once
// Reading screenshots: how many pixels of a box pass a colour test.
#include <algorithm>
#include <cmath>

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace testing_support {

// Pixels in the box [x0, x1) x [y0, y1) of the picture (top-left origin) that pass `pred`.
template <class Pred>
int CountPixels(const engine::Texture& t, int x0, int y0, int x1, int y1, Pred pred) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(t.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(t.width(), x1); ++x)
      if (pred(t.GetPixel(x, y))) ++n;
  return n;
}

// The slate of the test ad network's MREC (UtilityUI/TestAdUI).
inline bool MrecSlate(engine::Color c) {
  return std::abs(c.r - 0.18f) < 0.06f && std::abs(c.g - 0.22f) < 0.06f && std::abs(c.b - 0.28f) < 0.06f;
}

}  // namespace testing_support
