/*
 * Stores a surface's look and gives each material a number of its own. Colour access by name is
 * routed: "_Color" and "_EmissionColor" go to the plain fields, other names to the property block,
 * which keeps floats and colours in two separate lists. Constructors and Clone() draw ids from one
 * shared atomic counter.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
std::atomic<uint32_t> g_nextMaterialId{1};

// Linear search by name. The pointer goes into the vector's storage, so it holds only until a new
// name is added or the list is cleared.
template <class V>
V* Find(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
template <class V>
const V* Find(const std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (const auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
}  // namespace

void PropertyBlock::SetFloat(std::string_view name, float v) {
  if (float* f = Find(m_floats, name))
    *f = v;
  else
    m_floats.emplace_back(std::string(name), v);
}

void PropertyBlock::SetColor(std::string_view name, Color c) {
  if (Color* p = Find(m_colors, name))
    *p = c;
  else
    m_colors.emplace_back(std::string(name), c);
}

const float* PropertyBlock::FindFloat(std::string_view name) const { return Find(m_floats, name); }
const Color* PropertyBlock::FindColor(std::string_view name) const { return Find(m_colors, name); }

// The fallback covers only a missing name: a stored 0 is returned as 0.
float PropertyBlock::GetFloat(std::string_view name, float fallback) const {
  const float* f = FindFloat(name);
  return f ? *f : fallback;
}

Color PropertyBlock::GetColor(std::string_view name, Color fallback) const {
  const Color* c = FindColor(name);
  return c ? *c : fallback;
}

void PropertyBlock::Clear() {
  m_floats.clear();
  m_colors.clear();
}

Material::Material() : m_id(g_nextMaterialId++) {}
Material::Material(std::string n) : name(std::move(n)), m_id(g_nextMaterialId++) {}

std::shared_ptr<Material> Material::Clone() const {
  // The member-wise copy duplicates the property values but shares the texture, and it also copies
  // the id, so a fresh one must follow or both materials would group as one.
  auto m = std::make_shared<Material>(*this);
  m->m_id = g_nextMaterialId++;
  m->name += " (Instance)";
  return m;
}

bool Material::SetTexture(std::string_view resourcePath) {
  if (resourcePath.empty()) {
    m_texture.reset();
    return true;
  }
  // Loaded into a local first, so that a failed load leaves m_texture as it was.
  auto t = Resources::Load<Texture>(resourcePath);
  if (!t) {
    Log::Error("cannot find the texture " + std::string(resourcePath));
    return false;
  }
  m_texture = std::move(t);
  return true;
}

void Material::SetColor(std::string_view property, Color c) {
  if (property == "_Color")
    color = c;
  else if (property == "_EmissionColor")
    emission = c;
  else
    m_properties.SetColor(property, c);
}

Color Material::GetColor(std::string_view property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emission;
  return m_properties.GetColor(property);
}

void Material::SetFloat(std::string_view property, float v) { m_properties.SetFloat(property, v); }
float Material::GetFloat(std::string_view property) const { return m_properties.GetFloat(property); }

bool Material::HasProperty(std::string_view property) const {
  return property == "_Color" || property == "_EmissionColor" || m_properties.HasColor(property) ||
         m_properties.HasFloat(property);
}

}  // namespace engine
