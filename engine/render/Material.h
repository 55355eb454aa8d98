#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;

// Named float and colour values ("_scale", "_EmissionColor"), set by name and read back.
// Setting a name that is already there does not allocate.
class PropertyBlock {
 public:
  void SetFloat(std::string_view name, float v);
  void SetColor(std::string_view name, Color c);
  bool HasFloat(std::string_view name) const { return FindFloat(name) != nullptr; }
  bool HasColor(std::string_view name) const { return FindColor(name) != nullptr; }
  float GetFloat(std::string_view name, float fallback = 0) const;
  Color GetColor(std::string_view name, Color fallback = Color::clear()) const;
  const float* FindFloat(std::string_view name) const;
  const Color* FindColor(std::string_view name) const;
  void Clear();
  bool empty() const { return m_floats.empty() && m_colors.empty(); }

 private:
  std::vector<std::pair<std::string, float>> m_floats;
  std::vector<std::pair<std::string, Color>> m_colors;
};

// How a surface looks: colour, main texture (with scale and offset), emission, lit or unlit,
// plus further named values for effects. Renderers hold materials by shared pointer, so
// renderers with the same material draw in one batch. "_Color" is the colour and
// "_EmissionColor" the emission; other names are kept as named values.
class Material {
 public:
  Material();
  explicit Material(std::string name);
  // A copy with its own identity (a renderer's private instance).
  std::shared_ptr<Material> Clone() const;

  std::string name;
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 0};
  bool unlit = false;
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};

  const std::shared_ptr<const Texture>& mainTexture() const { return m_texture; }
  void SetMainTexture(std::shared_ptr<const Texture> t) { m_texture = std::move(t); }
  // Loads a picture by resource path ("Textrues/road_1"); logs an error and keeps the
  // current texture when there is none. An empty path removes the texture.
  bool SetTexture(std::string_view resourcePath);

  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property) const;
  bool HasProperty(std::string_view property) const;
  const PropertyBlock& properties() const { return m_properties; }

  // Unique per material, so that draws can be grouped by it.
  uint32_t id() const { return m_id; }

 private:
  std::shared_ptr<const Texture> m_texture;
  PropertyBlock m_properties;
  uint32_t m_id;
};

}  // namespace engine
