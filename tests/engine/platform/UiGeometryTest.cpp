/*
 * Checks the triangles that AppendUiImage makes from a UIDraw: how much of the element they cover,
 * which part of it, and where texture coordinates and rotation put the vertices. Each test fills a
 * UIDraw and reads the vertices back in threes, as a plain triangle list. Area and Covers work
 * together: the first gives the amount drawn, the second shows it is on the right side.
 */
#include "engine/platform/gl/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::FillMethod;
using engine::UIDraw;
using engine::UiVertex;

// Half the cross product of two edges gives each triangle's area. The absolute value makes winding
// irrelevant, but overlapping triangles count twice.
float Area(const std::vector<UiVertex>& v) {
  float a = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    a += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) * 0.5f;
  return a;
}

// The point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. A zero counts for neither side, so points on an edge are covered.
bool Covers(const std::vector<UiVertex>& v, float x, float y) {
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    auto side = [&](const UiVertex& a, const UiVertex& b) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    float d1 = side(v[i], v[i + 1]), d2 = side(v[i + 1], v[i + 2]), d3 = side(v[i + 2], v[i]);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

// A 100 x 100 element at (0, 0); probes are points of it given from its centre.
TEST(UiGeometry, FillsCoverTheRightPartOfTheElement) {
  struct Case {
    const char* what;
    FillMethod fill;
    float amount;
    int origin;
    bool clockwise;
    float area;  // fraction of the element
    // Up is positive y. Full shapes leave no uncovered point inside, so their outside probe is at
    // x 1000. At 0.99 the gap is 3.6 degrees beside the bottom, and the probe (1, -45) sits about
    // 1.3 degrees into it.
    float inX, inY, outX, outY;
  };
  const Case cases[] = {
      {"no fill", FillMethod::None, 0.3f, 0, true, 1, 45, 45, 1000, 0},
      {"horizontal from the left", FillMethod::Horizontal, 0.3f, 0, true, 0.3f, -40, 0, 0, 0},
      {"horizontal from the right", FillMethod::Horizontal, 0.3f, 1, true, 0.3f, 40, 0, 0, 0},
      {"vertical from the bottom", FillMethod::Vertical, 0.25f, 0, true, 0.25f, 0, -40, 0, 0},
      {"vertical from the top", FillMethod::Vertical, 0.25f, 1, true, 0.25f, 0, 40, 0, 0},
      {"radial quarter from the bottom, clockwise", FillMethod::Radial360, 0.25f, 0, true, 0.25f, -20, -20, 20, -20},
      {"radial quarter from the bottom, counter-clockwise", FillMethod::Radial360, 0.25f, 0, false, 0.25f, 20, -20, -20,
       -20},
      {"radial half from the top, clockwise", FillMethod::Radial360, 0.5f, 2, true, 0.5f, 30, 0, -30, 0},
      {"radial three quarters from the left", FillMethod::Radial360, 0.75f, 3, true, 0.75f, 20, -20, -20, -20},
      {"radial nearly full", FillMethod::Radial360, 0.99f, 0, true, 0.99f, -1, -45, 1, -45},
      {"full radial", FillMethod::Radial360, 1, 0, true, 1, -1, -45, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIDraw d;
    d.width = d.height = 100;
    d.fill = c.fill;
    d.fillAmount = c.amount;
    d.fillOrigin = c.origin;
    d.fillClockwise = c.clockwise;
    std::vector<UiVertex> v;
    engine::AppendUiImage(d, v);
    EXPECT_NEAR(Area(v) / 10000.0f, c.area, 0.01f);
    EXPECT_TRUE(Covers(v, 50 + c.inX, 50 + c.inY));
    EXPECT_FALSE(Covers(v, 50 + c.outX, 50 + c.outY));
  }
}

TEST(UiGeometry, EmptyFillsAndSizesMakeNothing) {
  // Pairs of width and fill amount: nothing filled, no width, negative width.
  for (auto [w, amount] : {std::pair{100.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{-5.0f, 1.0f}}) {
    UIDraw d;
    d.width = w;
    d.height = 100;
    d.fill = FillMethod::Radial360;
    d.fillAmount = amount;
    std::vector<UiVertex> v;
    engine::AppendUiImage(d, v);
    EXPECT_TRUE(v.empty());
  }
}

TEST(UiGeometry, TextureCoordinatesFollowThePartAndRotationTurnsAboutTheCentre) {
  UIDraw d;
  d.x = 10;
  d.y = 20;
  d.width = 40;
  d.height = 20;
  d.u0 = 0.25f;
  d.u1 = 0.75f;
  d.v0 = 0.1f;  // top of the part
  d.v1 = 0.9f;
  d.fill = FillMethod::Horizontal;
  d.fillAmount = 0.5f;
  std::vector<UiVertex> v;
  engine::AppendUiImage(d, v);
  // Two triangles: a horizontal fill is still one rectangle, only narrower.
  ASSERT_EQ(v.size(), 6u);
  for (const UiVertex& p : v) {
    // x 10..30 shows u 0.25..0.5; the bottom edge shows v1, the top v0.
    EXPECT_NEAR(p.u, 0.25f + (p.x - 10) / 40 * 0.5f, 1e-5f);
    EXPECT_NEAR(p.v, p.y < 30 ? 0.9f : 0.1f, 1e-5f);
    EXPECT_LE(p.x, 30 + 1e-4f);
  }

  // The fill amount is still 0.5, but without a fill method the whole rectangle is drawn.
  d.fill = FillMethod::None;
  d.rotation = 90;
  // AppendUiImage adds to the vector, so the vertices of the first half must go.
  v.clear();
  engine::AppendUiImage(d, v);
  for (const UiVertex& p : v) {
    // A 40 x 20 rectangle turned a quarter about (30, 30) spans 20 x 40.
    EXPECT_NEAR(std::fabs(p.x - 30), 10, 1e-4f);
    EXPECT_NEAR(std::fabs(p.y - 30), 20, 1e-4f);
  }
}

}  // namespace
