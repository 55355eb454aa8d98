/*
 * Builds sprites, which are rectangles of a texture, from image files or from small JSON recipes
 * whose pixels are computed here. Loading resolves a path to a file, looks that file up in a
 * shared cache and only then reads it. A recipe is parsed and checked at once, but its painter is
 * stored in the sprite and runs when the texture is first asked for. Bad input travels as an
 * exception inside the recipe reader and leaves it as a null sprite with an error text.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

using json = nlohmann::json;

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, std::string name) {
  if (!texture) return nullptr;
  // The size is read before the call because the order in which arguments are evaluated is
  // unspecified: the move could empty `texture` first.
  int w = texture->width(), h = texture->height();
  return Create(std::move(texture), 0, 0, w, h, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, int x, int y, int width, int height,
                                       std::string name) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  // The origin is clamped first because the size limits depend on it. On a 64 pixel wide texture,
  // x = 60 with width = 10 leaves a width of 4, and x = 100 gives an empty sprite at 64.
  s->m_x = std::clamp(x, 0, texture->width());
  s->m_y = std::clamp(y, 0, texture->height());
  s->m_width = std::clamp(width, 0, texture->width() - s->m_x);
  s->m_height = std::clamp(height, 0, texture->height() - s->m_y);
  s->m_texture = std::move(texture);
  s->m_name = std::move(name);
  return s;
}

void Sprite::Paint() const {
  // Painted on first use: a run without a window never looks at the pixels of its screens.
  auto paint = std::move(m_paint);
  // A moved-from std::function may still test as set, so it is emptied explicitly; otherwise
  // texture() could call Paint again.
  m_paint = nullptr;
  paint(const_cast<Texture&>(*m_texture));  // made by the recipe, never a const object
}

// Reads m_texture directly, so asking for coordinates does not trigger painting. In a 64 pixel
// wide texture, x = 16 and width = 32 give u from 0.25 to 0.75.
void Sprite::UV(float& u0, float& v0, float& u1, float& v1) const {
  float tw = m_texture ? static_cast<float>(m_texture->width()) : 1.0f;
  float th = m_texture ? static_cast<float>(m_texture->height()) : 1.0f;
  u0 = static_cast<float>(m_x) / tw;
  v0 = static_cast<float>(m_y) / th;
  u1 = static_cast<float>(m_x + m_width) / tw;
  v1 = static_cast<float>(m_y + m_height) / th;
}

namespace {

std::string LastPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Thrown by the recipe readers below and caught in FromRecipe, which turns it into the caller's
// error text.
struct RecipeError {
  std::string message;
};

// Only an absent key yields the fallback; a present key with a bad value is an error, so typing
// mistakes do not pass as defaults.
Color ColorOf(const json& j, const char* key, Color fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_string()) throw RecipeError{std::string("'") + key + "' expects a colour text"};
  auto c = Color::Parse(it->get<std::string>());
  if (!c) throw RecipeError{std::string("'") + key + "' is not a colour: " + it->get<std::string>()};
  return *c;
}

float NumberOf(const json& j, const char* key, float fallback, float lo, float hi) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw RecipeError{std::string("'") + key + "' expects a number"};
  float v = it->get<float>();
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(v >= lo && v <= hi)) throw RecipeError{std::string("'") + key + "' is out of range"};
  return v;
}

// Signed distance to a rounded box centred at 0 with half size (hx, hy): negative inside.
float RoundBoxDistance(float px, float py, float hx, float hy, float r) {
  // With hx = hy = 32 and r = 8, the point (32, 0) gives qx = 8 and qy = -24, so the distance is 8
  // + 0 - 8 = 0, on the edge. The corner (32, 32) gives about 11.3 - 8 = 3.3, outside the
  // rounding.
  float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

Color WithCoverage(Color c, float coverage) { return {c.r, c.g, c.b, c.a * Mathf::Clamp01(coverage)}; }

// `a` over the share `t` of a pixel and `b` over the rest, side by side rather than stacked.
Color BorderMix(Color a, Color b, float t) {
  // Colours are weighted by their alpha, so a fully transparent side lends no tint: an opaque
  // border over half a pixel beside a clear fill keeps its colour at alpha 0.5. The zero check
  // avoids dividing by zero.
  float alpha = a.a * t + b.a * (1 - t);
  if (alpha <= 0) return Color::clear();
  auto mix = [&](float x, float y) { return (x * a.a * t + y * b.a * (1 - t)) / alpha; };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), alpha};
}

// A recipe read and checked: its texture at its size, and what paints it. Every error is
// found here, before any pixel is painted.
struct Recipe {
  std::shared_ptr<Texture> texture;
  std::function<void(Texture&)> paint;
};

Recipe Read(const json& j) {
  if (!j.is_object()) throw RecipeError{"a sprite recipe is an object"};
  int w = 64, h = 64;
  if (auto s = j.find("size"); s != j.end()) {
    if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number_integer() || !(*s)[1].is_number_integer())
      throw RecipeError{"'size' expects [width, height] in whole pixels"};
    w = (*s)[0].get<int>();
    h = (*s)[1].get<int>();
    if (w < 1 || h < 1 || w > 2048 || h > 2048) throw RecipeError{"'size' must lie within 1..2048"};
  }
  std::string shape = "box";
  if (auto s = j.find("shape"); s != j.end()) {
    if (!s->is_string()) throw RecipeError{"'shape' expects a name"};
    shape = s->get<std::string>();
  }
  for (auto& [k, v] : j.items())
    if (k != "size" && k != "shape" && k != "color" && k != "radius" && k != "border" && k != "borderColor" &&
        k != "thickness" && k != "to" && k != "vertical")
      throw RecipeError{"unknown key '" + k + "'"};
  Color fill = ColorOf(j, "color", Color::white());
  Color borderColor = ColorOf(j, "borderColor", Color::black());
  // Half the shorter side bounds border, radius and thickness: a 64 by 32 recipe allows at most
  // 16.
  float half = std::min(w, h) * 0.5f;
  float border = NumberOf(j, "border", 0, 0, half);
  auto tex = std::make_shared<Texture>(w, h);
  float cx = w * 0.5f, cy = h * 0.5f;

  if (shape == "gradient") {
    Color to = ColorOf(j, "to", Color::black());
    bool vertical = true;
    if (auto v = j.find("vertical"); v != j.end()) {
      if (!v->is_boolean()) throw RecipeError{"'vertical' expects a bool"};
      vertical = v->get<bool>();
    }
    // Captures by value, since the painter runs long after this function's locals are gone.
    return {tex, [w, h, fill, to, vertical](Texture& t) {
              for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                  // Dividing by h - 1 makes the last row exactly `to`: three rows get 0, 0.5 and
                  // 1. A single row stays at `color`.
                  float f = vertical ? (h > 1 ? static_cast<float>(y) / (h - 1) : 0)
                                     : (w > 1 ? static_cast<float>(x) / (w - 1) : 0);
                  t.SetPixel(x, y, Color::Lerp(fill, to, f));  // `color` at the top (or left)
                }
            }};
  }

  float radius = 0;
  if (shape == "box") {
    radius = 0;
  } else if (shape == "roundbox") {
    radius = NumberOf(j, "radius", half * 0.25f, 0, half);
  } else if (shape == "circle" || shape == "ring") {
    radius = half;
  } else {
    throw RecipeError{"unknown shape '" + shape + "'"};
  }
  const bool ring = shape == "ring";
  float thickness = ring ? NumberOf(j, "thickness", half * 0.2f, 0.5f, half) : 0;
  // With both half sizes equal to the radius, the rounded box becomes a circle, centred and as
  // wide as the shorter side.
  float hx = shape == "circle" || ring ? half : cx;
  float hy = shape == "circle" || ring ? half : cy;
  return {tex, [=](Texture& t) {
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) {
                // Adding 0.5 samples the pixel's centre.
                float d = RoundBoxDistance(x + 0.5f - cx, y + 0.5f - cy, hx, hy, radius);
                Color c = Color::clear();
                if (ring) {
                  // Folds the distance around the middle of the band, which lies inside the outer
                  // edge. With thickness 6, d = 0 and d = -6 both give 0, the band's two edges,
                  // and d = -3 gives -3.
                  float dr = std::fabs(d + thickness * 0.5f) - thickness * 0.5f;
                  c = WithCoverage(fill, 0.5f - dr);
                } else {
                  // Edges fade over one pixel: d = 0.5 gives 0, d = 0 gives half and d = -0.5
                  // gives full coverage.
                  float inside = 0.5f - d;            // coverage of the whole shape
                  float inner = 0.5f - (d + border);  // coverage of the part inside the border
                  // Inside the border the fill takes the border's place (a see-through fill
                  // stays see-through), and the shape's edge cuts both.
                  c = border > 0 ? WithCoverage(BorderMix(fill, borderColor, Mathf::Clamp01(inner)), inside)
                                 : WithCoverage(fill, inside);
                }
                t.SetPixel(x, y, c);
              }
          }};
}

std::map<std::string, std::shared_ptr<const Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<Sprite> Sprites::FromRecipe(std::string_view text, std::string_view name, std::string* error) {
  // Nesting depth is checked on the raw text, before the parser works through it.
  if (auto deep = JsonTooDeep(text)) {
    if (error) *error = *deep;
    return nullptr;
  }
  // Exceptions are turned off for parsing, so malformed text comes back as a discarded value.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not valid JSON";
    return nullptr;
  }
  try {
    Recipe recipe = Read(j);
    recipe.texture->SetName(std::string(name));
    auto sprite = Sprite::Create(recipe.texture, std::string(name));
    sprite->m_paint = std::move(recipe.paint);
    return sprite;
  } catch (const RecipeError& e) {
    if (error) *error = e.message;
  } catch (const json::exception& e) {
    if (error) *error = e.what();
  }
  return nullptr;
}

std::shared_ptr<const Sprite> Sprites::Load(std::string_view path, Resources::Who who) {
  auto file = Resources::Resolve(path, std::vector<std::string>{".sprite.json", ".png"});
  if (!file) {
    // Logged once per path: a missing sprite is asked for by every frame that draws it.
    if (Cache().emplace("missing:" + std::string(path), nullptr).second) Resources::LogMissing(path, "sprite", who);
    return nullptr;
  }
  // Keyed by the file found, so that other content roots never see a stale sprite.
  std::string key = file->string();
  // A stored null is a hit as well: a file that failed to load is neither read nor logged again
  // until ClearCache.
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Sprite> sprite;
  std::string name = LastPart(path);
  // The length test keeps the subtraction from wrapping on keys shorter than the 12 character
  // suffix.
  if (key.size() >= 12 && key.compare(key.size() - 12, 12, ".sprite.json") == 0) {
    std::string text, error;
    if (!Resources::ReadFile(*file, text, &error)) {
      Log::Error("the sprite recipe " + key + ": " + error);
    } else if (!(sprite = FromRecipe(text, name, &error))) {
      Log::Error(key + ": " + error);
    }
  } else if (auto tex = Resources::Load<Texture>(path, who)) {
    sprite = Sprite::Create(tex, name);
  }
  // Set once, before caching: if another path resolves to the same file, it gets this sprite with
  // the first path and name.
  if (sprite) sprite->m_path = std::string(path);
  cache.emplace(std::move(key), sprite);
  return sprite;
}

// Sprites still held elsewhere stay alive through their shared pointers. The marks for missing
// paths go too, so those are logged afresh.
void Sprites::ClearCache() { Cache().clear(); }

}  // namespace engine
