#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;  // v from the bottom of the picture
};

// Triangles with per-vertex normals and uv. Front faces wind clockwise seen from outside:
// Cross(b - a, c - a) points out of the surface.
class Mesh {
 public:
  Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Built-in shapes, made once: "cube" (1 unit), "sphere" (diameter 1), "cylinder" and
  // "capsule" (height 2, diameter 1, along y), "plane" (10 x 10 on xz, facing up), "quad"
  // (1 x 1 on xy, facing -z, toward a camera looking along +z). None for other names.
  static const Mesh* Primitive(std::string_view name);

  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Distance from the local origin to the farthest vertex, for culling.
  float boundingRadius() const { return m_radius; }
  // Unique for the mesh's lifetime, so that a GPU copy is never confused with a newer mesh.
  uint64_t id() const { return m_id; }
  // The same shape with fewer triangles, for where it covers only a few pixels (the built-in
  // round shapes have one); none otherwise.
  const Mesh* lowDetail() const { return m_lowDetail; }
  // Call after editing vertices or indices.
  void MarkChanged();
  uint64_t version() const { return m_version; }

 private:
  uint64_t m_id;
  uint64_t m_version = 1;
  float m_radius = 0;
  const Mesh* m_lowDetail = nullptr;
};

}  // namespace engine
