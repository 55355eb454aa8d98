#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// A part of a texture, drawn by UI images. `rect` is in texture pixels from the top-left.
class Sprite {
 public:
  static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, std::string name);
  static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, int x, int y, int width, int height,
                                        std::string name);

  const std::string& name() const { return m_name; }
  const std::string& path() const { return m_path; }  // resource path when loaded, else ""
  // A recipe's pixels are painted when its texture is first asked for.
  const Texture* texture() const {
    if (m_paint) Paint();
    return m_texture.get();
  }
  const std::shared_ptr<const Texture>& sharedTexture() const {
    if (m_paint) Paint();
    return m_texture;
  }
  int x() const { return m_x; }
  int y() const { return m_y; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  Vector2 size() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
  // Texture coordinates of the part (v from the top, as in UIDraw).
  void UV(float& u0, float& v0, float& u1, float& v1) const;

 private:
  friend class Sprites;
  void Paint() const;
  std::shared_ptr<const Texture> m_texture;
  mutable std::function<void(Texture&)> m_paint;  // a recipe's painter until it has run
  std::string m_name, m_path;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

// Sprites by resource path: a recipe `<path>.sprite.json` is drawn here, else `<path>.png`
// is loaded. Recipes make the screens' pictures without any outside artwork:
//   {"size":[w,h], "shape":"box"|"roundbox"|"circle"|"ring"|"gradient", "color":"#RRGGBB[AA]",
//    "radius":r, "border":b, "borderColor":"#...", "thickness":t, "to":"#...", "vertical":true}
// The name of a sprite is the last part of its path.
class Sprites {
 public:
  static std::shared_ptr<const Sprite> Load(std::string_view resourcePath,
                                            Resources::Who who = Resources::Who::current());
  // Draws a recipe; none (with `error` set) when it is malformed.
  static std::shared_ptr<Sprite> FromRecipe(std::string_view json, std::string_view name, std::string* error);
  static void ClearCache();
};

}  // namespace engine
