/*
 * Turns UI elements into loose triangles, ready to be drawn from one vertex list. Shapes are cut
 * in an unrotated frame around the element's centre, and Frame::At then rotates each point, moves
 * it to game pixels and derives its texture coordinates from the same local position. A partial
 * fill therefore uncovers part of the picture instead of squeezing it. Output is appended, so one
 * vector can collect many elements.
 */
#include "engine/platform/gl/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Maps points of the element's own frame (origin at its centre) to game pixels and texture.
struct Frame {
  float cx, cy, hw, hh, cosR, sinR;
  float u0, v0, u1, v1;
  Color color;
  float grey;

  UiVertex At(float lx, float ly) const {
    // s and t run from 0 at the left and bottom to 1 at the right and top. The bottom takes v1
    // because v counts from the top; a zero size yields 0 instead of a division by zero.
    float s = hw > 0 ? (lx + hw) / (2 * hw) : 0, t = hh > 0 ? (ly + hh) / (2 * hh) : 0;
    return {cx + lx * cosR - ly * sinR,
            cy + lx * sinR + ly * cosR,
            u0 + s * (u1 - u0),
            v1 + t * (v0 - v1),
            color.r,
            color.g,
            color.b,
            color.a,
            grey};
  }

  void Rect(float x0, float y0, float x1, float y1, std::vector<UiVertex>& out) const {
    UiVertex a = At(x0, y0), b = At(x0, y1), c = At(x1, y1), d = At(x1, y0);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
};

Frame MakeFrame(float x, float y, float w, float h, float rotation, float u0, float v0, float u1, float v1, Color c,
                bool grey) {
  float r = rotation * Mathf::Deg2Rad;
  return {x + w * 0.5f, y + h * 0.5f, w * 0.5f, h * 0.5f, std::cos(r), std::sin(r),
          u0,           v0,           u1,       v1,       c,           grey ? 1.0f : 0.0f};
}

// Where the ray from the centre at `angle` leaves the rectangle.
void EdgePoint(const Frame& f, float angle, float& x, float& y) {
  float c = std::cos(angle), s = std::sin(angle);
  // The side reached first has the larger ratio. With hw 50, hh 25 and an angle of 45 degrees, k =
  // 0.707 / 25, which puts the point at (25, 25) on the top edge.
  float k = std::max(std::fabs(c) / std::max(f.hw, 1e-6f), std::fabs(s) / std::max(f.hh, 1e-6f));
  x = c / k;
  y = s / k;
}

// Builds a fan of triangles from the centre. Angles grow anticlockwise as y points up, so
// clockwise sweeps negate them. For a square half filled clockwise from the top, the steps are 0,
// 45, 135 and 180 degrees, which makes three triangles.
void Radial(const Frame& f, float amount, int origin, bool clockwise, std::vector<UiVertex>& out) {
  const float twoPi = 2 * Mathf::PI;
  const float starts[4] = {-Mathf::PI / 2, 0, Mathf::PI / 2, Mathf::PI};  // bottom, right, top, left
  float start = starts[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.0f : 1.0f;
  float sweep = amount * twoPi;
  // Corners split the sweep so that every triangle has both outer points on one edge.
  float corner = std::atan2(f.hh, f.hw);
  float cornerAngles[4] = {corner, Mathf::PI - corner, Mathf::PI + corner, twoPi - corner};
  float steps[6];
  int n = 0;
  steps[n++] = 0;
  for (float a : cornerAngles) {
    float t = std::fmod(dir * (a - start), twoPi);
    if (t < 0) t += twoPi;
    // Corners at the very start or end of the sweep would only add slivers without area. Start,
    // four corners and end fill the six slots at most.
    if (t > 1e-5f && t < sweep - 1e-5f) steps[n++] = t;
  }
  for (int i = 2; i < n; ++i)  // at most four corners: insertion order
    for (int j = i; j > 1 && steps[j] < steps[j - 1]; --j) std::swap(steps[j], steps[j - 1]);
  steps[n++] = sweep;
  UiVertex centre = f.At(0, 0);
  for (int i = 0; i + 1 < n; ++i) {
    float x0, y0, x1, y1;
    EdgePoint(f, start + dir * steps[i], x0, y0);
    EdgePoint(f, start + dir * steps[i + 1], x1, y1);
    out.insert(out.end(), {centre, f.At(x0, y0), f.At(x1, y1)});
  }
}

}  // namespace

void AppendUiRect(float x, float y, float width, float height, float rotation, float u0, float v0, float u1, float v1,
                  Color color, bool grey, std::vector<UiVertex>& out) {
  Frame f = MakeFrame(x, y, width, height, rotation, u0, v0, u1, v1, color, grey);
  f.Rect(-f.hw, -f.hh, f.hw, f.hh, out);
}

void AppendUiImage(const UIDraw& d, std::vector<UiVertex>& out) {
  if (d.width <= 0 || d.height <= 0) return;
  Frame f = MakeFrame(d.x, d.y, d.width, d.height, d.rotation, d.u0, d.v0, d.u1, d.v1, d.color, d.grey);
  float amount = d.fill == FillMethod::None ? 1.0f : Mathf::Clamp01(d.fillAmount);
  if (amount <= 0) return;
  if (amount >= 1) {
    f.Rect(-f.hw, -f.hh, f.hw, f.hh, out);
    return;
  }
  switch (d.fill) {
    case FillMethod::Horizontal: {
      // At width 100 and amount 0.3, w is 30: origin 1 covers local x 20 to 50, other origins -50
      // to -20.
      float w = 2 * f.hw * amount;
      if (d.fillOrigin == 1)
        f.Rect(f.hw - w, -f.hh, f.hw, f.hh, out);
      else
        f.Rect(-f.hw, -f.hh, -f.hw + w, f.hh, out);
      break;
    }
    case FillMethod::Vertical: {
      float h = 2 * f.hh * amount;
      if (d.fillOrigin == 1)
        f.Rect(-f.hw, f.hh - h, f.hw, f.hh, out);
      else
        f.Rect(-f.hw, -f.hh, f.hw, -f.hh + h, out);
      break;
    }
    case FillMethod::Radial360: Radial(f, amount, d.fillOrigin, d.fillClockwise, out); break;
    case FillMethod::None: break;
  }
}

}  // namespace engine
