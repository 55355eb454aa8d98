#include "engine/render/Mesh.h"

#include <atomic>
#include <cmath>
#include <map>

namespace engine {

namespace {

std::atomic<uint64_t> g_nextMeshId{1};

class Builder {
 public:
  explicit Builder(Mesh& m) : m_mesh(m) {}

  uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
    m_mesh.vertices.push_back({p, n.normalized(), uv});
    return static_cast<uint32_t>(m_mesh.vertices.size() - 1);
  }

  // Drops slivers at poles and turns the triangle so that it faces along its normals.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = m_mesh.vertices;
    Vector3 cross = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (cross.sqrMagnitude() < 1e-14f) return;
    Vector3 n = v[a].normal + v[b].normal + v[c].normal;
    if (Vector3::Dot(cross, n) < 0) std::swap(b, c);
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
  }

  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A flat rectangle centred on `centre`, facing `n`, spanning `size` along `right` and `up`.
  void Face(Vector3 centre, Vector3 n, Vector3 up, Vector2 size) {
    Vector3 right = Vector3::Cross(n, up);
    Vector3 r = right * (size.x * 0.5f), u = up * (size.y * 0.5f);
    uint32_t bl = Vertex(centre - r - u, n, {0, 0});
    uint32_t tl = Vertex(centre - r + u, n, {0, 1});
    uint32_t tr = Vertex(centre + r + u, n, {1, 1});
    uint32_t br = Vertex(centre + r - u, n, {1, 0});
    Quad(bl, tl, tr, br);
  }

  struct Ring {
    float y, radius;
    float normalY, normalRadial;
    float v;
  };

  // A surface of revolution about y through the rings, bottom to top.
  void Lathe(const std::vector<Ring>& rings, int slices) {
    uint32_t first = static_cast<uint32_t>(m_mesh.vertices.size());
    for (const Ring& ring : rings)
      for (int s = 0; s <= slices; ++s) {
        float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(slices);
        float sx = std::sin(phi), cz = std::cos(phi);
        Vertex({ring.radius * sx, ring.y, ring.radius * cz},
               {ring.normalRadial * sx, ring.normalY, ring.normalRadial * cz},
               {static_cast<float>(s) / static_cast<float>(slices), ring.v});
      }
    uint32_t stride = static_cast<uint32_t>(slices + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
      for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
        uint32_t a = first + r * stride + s;
        Quad(a, a + stride, a + stride + 1, a + 1);
      }
  }

  // A flat disc at height y facing up (+1) or down (-1).
  void Disc(float y, float radius, float facing, int slices) {
    Vector3 n{0, facing, 0};
    uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m_mesh.vertices.size());
    for (int s = 0; s <= slices; ++s) {
      float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(slices);
      Vertex({radius * std::sin(phi), y, radius * std::cos(phi)}, n,
             {0.5f + 0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) Triangle(centre, first + s, first + s + 1);
  }

 private:
  Mesh& m_mesh;
};

// Rings of a hemisphere-capped shape: latitudes from the south pole to the north pole, the
// southern half shifted down and the northern half up by `halfGap`.
std::vector<Builder::Ring> SphereRings(int stacks, float radius, float halfGap) {
  std::vector<Builder::Ring> rings;
  float height = 2 * radius + 2 * halfGap;
  auto add = [&](float lat, float shift) {
    float y = radius * std::sin(lat) + shift;
    rings.push_back({y, radius * std::cos(lat), std::sin(lat), std::cos(lat), (y + height * 0.5f) / height});
  };
  for (int i = 0; i <= stacks / 2; ++i)
    add(-Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(i) / static_cast<float>(stacks), -halfGap);
  for (int i = stacks / 2; i <= stacks; ++i)
    add(-Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(i) / static_cast<float>(stacks), halfGap);
  if (halfGap == 0) rings.erase(rings.begin() + stacks / 2);  // the equator once
  return rings;
}

// Segments of the round shapes around their axis and from pole to pole, in full and in low
// detail. The low-detail outline is at most 3.5 % of the radius inside the true one (the full
// one 1.3 %), which a shape drawn a few pixels wide cannot show.
struct Detail {
  int slices, stacks;
};
constexpr Detail kFullDetail{20, 12}, kLowDetail{12, 8};

std::unique_ptr<Mesh> MakePrimitive(std::string_view name, Detail detail = kFullDetail) {
  auto mesh = std::make_unique<Mesh>();
  mesh->name = std::string(name);
  const int slices = detail.slices, stacks = detail.stacks;
  Builder b(*mesh);
  if (name == "cube") {
    const Vector3 normals[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                                Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (Vector3 n : normals) {
      Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, n.y} : Vector3::up();
      b.Face(n * 0.5f, n, up, {1, 1});
    }
  } else if (name == "quad") {
    b.Face({0, 0, 0}, Vector3::back(), Vector3::up(), {1, 1});
  } else if (name == "plane") {
    const int cells = 10;
    uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x) {
        float fx = static_cast<float>(x) / cells, fz = static_cast<float>(z) / cells;
        b.Vertex({fx * 10 - 5, 0, fz * 10 - 5}, Vector3::up(), {fx, fz});
      }
    for (uint32_t z = 0; z < cells; ++z)
      for (uint32_t x = 0; x < cells; ++x) {
        uint32_t a = first + z * (cells + 1) + x;
        b.Quad(a, a + cells + 1, a + cells + 2, a + 1);
      }
  } else if (name == "sphere") {
    b.Lathe(SphereRings(stacks, 0.5f, 0), slices);
  } else if (name == "capsule") {
    b.Lathe(SphereRings(stacks, 0.5f, 0.5f), slices);
  } else if (name == "cylinder") {
    b.Lathe({{-1, 0.5f, 0, 1, 0}, {1, 0.5f, 0, 1, 1}}, slices);
    b.Disc(1, 0.5f, 1, slices);
    b.Disc(-1, 0.5f, -1, slices);
  } else {
    return nullptr;
  }
  mesh->MarkChanged();
  return mesh;
}

}  // namespace

Mesh::Mesh() : m_id(g_nextMeshId++) {}

void Mesh::MarkChanged() {
  ++m_version;
  float r2 = 0;
  for (const MeshVertex& v : vertices) r2 = std::fmax(r2, v.position.sqrMagnitude());
  m_radius = std::sqrt(r2);
}

const Mesh* Mesh::Primitive(std::string_view name) {
  struct Cache {
    std::map<std::string, std::unique_ptr<Mesh>, std::less<>> byName;
    std::vector<std::unique_ptr<Mesh>> lowDetail;  // reached only through their full shapes
  };
  static const Cache cache = [] {
    Cache c;
    for (const char* n : {"cube", "sphere", "cylinder", "capsule", "plane", "quad"}) c.byName[n] = MakePrimitive(n);
    for (const char* n : {"sphere", "cylinder", "capsule"}) {
      auto low = MakePrimitive(n, kLowDetail);
      low->name += " (low detail)";
      c.byName[n]->m_lowDetail = low.get();
      c.lowDetail.push_back(std::move(low));
    }
    return c;
  }();
  auto it = cache.byName.find(name);
  return it == cache.byName.end() ? nullptr : it->second.get();
}

}  // namespace engine
