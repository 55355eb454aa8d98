#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using engine::Mesh;
using engine::Vector3;

struct PrimitiveCase {
  const char* name;
  Vector3 size;  // extent of the bounding box
};
// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveShapes : public ::testing::TestWithParam<PrimitiveCase> {};

// Each shape and its low-detail copy, where it has one.
TEST_P(PrimitiveShapes, HaveTheirSizeOutwardFacesAndUnitNormals) {
  const PrimitiveCase& c = GetParam();
  const Mesh* full = Mesh::Primitive(c.name);
  ASSERT_NE(full, nullptr);
  for (const Mesh* mesh = full; mesh; mesh = mesh == full ? full->lowDetail() : nullptr) {
    SCOPED_TRACE(mesh->name);
    ASSERT_GT(mesh->triangleCount(), 0);
    ASSERT_EQ(mesh->indices.size() % 3, 0u);

    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& v : mesh->vertices) {
      lo = Vector3::Min(lo, v.position);
      hi = Vector3::Max(hi, v.position);
      EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f);
      EXPECT_GE(v.uv.x, -1e-5f);
      EXPECT_LE(v.uv.x, 1 + 1e-5f);
      EXPECT_GE(v.uv.y, -1e-5f);
      EXPECT_LE(v.uv.y, 1 + 1e-5f);
    }
    Vector3 size = hi - lo;
    EXPECT_NEAR(size.x, c.size.x, 1e-3f);
    EXPECT_NEAR(size.y, c.size.y, 1e-3f);
    EXPECT_NEAR(size.z, c.size.z, 1e-3f);
    EXPECT_NEAR(mesh->boundingRadius(), (c.size * 0.5f).magnitude(), 0.5f * c.size.magnitude());

    // Front faces wind so that the cross product of their edges points out of the surface,
    // which is the side their normals give; a flipped triangle would vanish under culling.
    int flipped = 0;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      const auto& a = mesh->vertices[mesh->indices[i]];
      const auto& b = mesh->vertices[mesh->indices[i + 1]];
      const auto& d = mesh->vertices[mesh->indices[i + 2]];
      Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
      if (Vector3::Dot(face, a.normal + b.normal + d.normal) <= 0) ++flipped;
    }
    EXPECT_EQ(flipped, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveShapes,
                         ::testing::Values(PrimitiveCase{"cube", {1, 1, 1}}, PrimitiveCase{"sphere", {1, 1, 1}},
                                           PrimitiveCase{"cylinder", {1, 2, 1}}, PrimitiveCase{"capsule", {1, 2, 1}},
                                           PrimitiveCase{"plane", {10, 0, 10}}, PrimitiveCase{"quad", {1, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Primitive, NormalsOfRoundShapesPointAwayFromTheirAxis) {
  for (const char* name : {"sphere", "capsule", "cylinder"}) {
    const Mesh* mesh = Mesh::Primitive(name);
    for (const auto& v : mesh->vertices) {
      Vector3 radial{v.position.x, 0, v.position.z};
      if (radial.magnitude() > 0.05f) {
        EXPECT_GE(Vector3::Dot(v.normal, radial), -1e-4f) << name;
      }
      if (std::fabs(v.position.y) > 0.9f && radial.magnitude() < 0.05f) {
        EXPECT_GT(v.normal.y * v.position.y, 0) << name;
      }
    }
  }
}

// The low-detail sphere stands in for the full one where it spans a few pixels: the same
// bounds (culling and the choice of detail use them), far fewer triangles, and a surface that
// lies close to the true one everywhere (the middle of each triangle is its farthest point).
TEST(Primitive, LowDetailSphereKeepsItsSizeWithFarFewerTriangles) {
  const Mesh* full = Mesh::Primitive("sphere");
  const Mesh* low = full->lowDetail();
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->lowDetail(), nullptr);
  EXPECT_NEAR(low->boundingRadius(), full->boundingRadius(), 1e-5f);
  EXPECT_LT(low->triangleCount() * 2, full->triangleCount());
  float nearest = 1;
  for (size_t i = 0; i < low->indices.size(); i += 3) {
    Vector3 centre = (low->vertices[low->indices[i]].position + low->vertices[low->indices[i + 1]].position +
                      low->vertices[low->indices[i + 2]].position) *
                     (1.0f / 3.0f);
    nearest = std::fmin(nearest, centre.magnitude());
  }
  EXPECT_GT(nearest, 0.5f * 0.94f);
  EXPECT_EQ(Mesh::Primitive("cube")->lowDetail(), nullptr);
  EXPECT_EQ(Mesh::Primitive("sphere (low detail)"), nullptr);
}

TEST(Primitive, IsMadeOnceAndUnknownNamesHaveNone) {
  EXPECT_EQ(Mesh::Primitive("cube"), Mesh::Primitive("cube"));
  EXPECT_NE(Mesh::Primitive("cube")->id(), Mesh::Primitive("sphere")->id());
  EXPECT_EQ(Mesh::Primitive("Cube"), nullptr);
  EXPECT_EQ(Mesh::Primitive(""), nullptr);
  EXPECT_EQ(Mesh::Primitive("cube")->triangleCount(), 12);
  EXPECT_EQ(Mesh::Primitive("quad")->triangleCount(), 2);
  EXPECT_EQ(Mesh::Primitive("plane")->triangleCount(), 200);
}

}  // namespace
