/*
 * Draws the service's images in memory and returns them as PNG bytes in a string. Avatars, potions
 * and coins are painted on a Canvas at fixed pixel coordinates, where a later shape replaces what
 * lies under it, so the order of calls is the stacking order. The layered hippo goes another way:
 * its embedded PNG layers are decoded, blended in doubles and encoded once. The stb code is
 * compiled into this unit as static functions, without file access and with PNG as the only format
 * decoded.
 */
#include "service/Pictures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "service/HippoLayers.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace nftservice {
namespace {

// Four bytes in the channel order stb uses for RGBA, so Png can pass the pixel array on without
// converting it.
struct Rgba {
  uint8_t r, g, b, a;
};

class Canvas {
 public:
  explicit Canvas(int size) : m_size(size), m_px(static_cast<size_t>(size * size), Rgba{0, 0, 0, 0}) {}
  void Ellipse(double cx, double cy, double rx, double ry, Rgba c) {
    for (int y = 0; y < m_size; ++y)
      for (int x = 0; x < m_size; ++x) {
        // The test is made at the pixel's centre. With cx 64 and rx 60, column 4 gives (4.5 - 64)
        // / 60 = -0.99 and is painted on the middle row, while column 3 gives -1.008 and is not.
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) m_px[static_cast<size_t>(y * m_size + x)] = c;
      }
  }
  // x1 and y1 are exclusive; whatever falls outside the canvas is clipped.
  void Rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (x >= 0 && y >= 0 && x < m_size && y < m_size) m_px[static_cast<size_t>(y * m_size + x)] = c;
  }
  std::string Png() const {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, m_size, m_size, 4, m_px.data(), m_size * 4);
    return out;
  }

 private:
  int m_size;
  std::vector<Rgba> m_px;
};

Rgba Hue(double h, double s, double v) {
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60)
    r = c, g = x;
  else if (h < 120)
    r = x, g = c;
  else if (h < 180)
    g = c, b = x;
  else if (h < 240)
    g = x, b = c;
  else if (h < 300)
    r = x, b = c;
  else
    r = c, b = x;
  auto u = [&](double t) { return static_cast<uint8_t>(std::lround((t + m) * 255)); };
  return {u(r), u(g), u(b), 255};
}

// The coordinates assume a 256-pixel canvas.
void Hippo(Canvas& c, Rgba body, Rgba belly) {
  const Rgba dark{40, 30, 40, 255}, white{250, 250, 250, 255};
  c.Ellipse(128, 160, 90, 70, body);   // body
  c.Ellipse(128, 175, 55, 40, belly);  // belly
  c.Ellipse(128, 92, 62, 52, body);    // head
  c.Ellipse(128, 112, 44, 26, belly);  // snout
  c.Ellipse(84, 48, 14, 16, body);     // ears
  c.Ellipse(172, 48, 14, 16, body);
  c.Ellipse(104, 80, 10, 11, white);  // eyes
  c.Ellipse(152, 80, 10, 11, white);
  c.Ellipse(106, 82, 5, 6, dark);
  c.Ellipse(150, 82, 5, 6, dark);
  c.Ellipse(114, 112, 5, 4, dark);  // nostrils
  c.Ellipse(142, 112, 5, 4, dark);
  c.Rect(70, 212, 98, 240, body);  // legs
  c.Rect(158, 212, 186, 240, body);
}

}  // namespace

std::string DrawHippoPng(std::string_view code) {
  const std::vector<std::string> files = HippoLayerFiles(code);
  if (files.empty()) return {};
  // Straight-alpha "over", back to front, worked out in doubles and rounded once at the end.
  int size = 0;
  std::vector<double> px;
  for (const std::string& file : files) {
    const EmbeddedFile* art = FindHippoArt(file);
    int w = 0, h = 0, n = 0;
    // The 4 forces RGBA output whatever channels the file holds, so n is not needed afterwards.
    std::unique_ptr<stbi_uc, void (*)(void*)> layer(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(art->body.data()), static_cast<int>(art->body.size()), &w,
                              &h, &n, 4),
        stbi_image_free);
    // The first layer sets the size; a later one must match it, because the blend walks both
    // arrays with one index.
    if (!layer || w != h || (size && w != size)) return {};
    if (!size) {
      size = w;
      px.assign(static_cast<size_t>(size) * size * 4, 0.0);
    }
    for (size_t i = 0; i < px.size(); i += 4) {
      // With sa and da both 0.5, oa is 0.75 and the layer's colour weighs 0.5 / 0.75, two thirds.
      const double sa = layer.get()[i + 3] / 255.0, da = px[i + 3], oa = sa + da * (1 - sa);
      // Both are transparent here; going on would divide by zero.
      if (oa <= 0) continue;
      for (size_t c = 0; c < 3; ++c) px[i + c] = (layer.get()[i + c] / 255.0 * sa + px[i + c] * da * (1 - sa)) / oa;
      px[i + 3] = oa;
    }
  }
  std::vector<uint8_t> out(px.size());
  for (size_t i = 0; i < px.size(); ++i) out[i] = static_cast<uint8_t>(std::lround(px[i] * 255));
  std::string png;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); }, &png,
      size, size, 4, out.data(), size * 4);
  return png;
}

// Hues step by 45 degrees, so number 8 looks like 0 again. The hippo sits 150 degrees further
// round, wrapped to stay in Hue's range.
std::string DrawAvatarPng(int number) {
  Canvas c(256);
  double hue = std::fmod(number * 45.0, 360.0);
  c.Ellipse(128, 128, 128, 128, Hue(hue, 0.5, 0.9));
  Hippo(c, Hue(std::fmod(hue + 150, 360), 0.4, 0.7), Hue(std::fmod(hue + 150, 360), 0.2, 0.95));
  return c.Png();
}

std::string DrawPotionPng(bool stamina) {
  Canvas c(128);
  Rgba glass{220, 235, 245, 255}, liquid = stamina ? Rgba{250, 190, 40, 255} : Rgba{220, 50, 70, 255};
  c.Rect(54, 14, 74, 40, glass);
  c.Rect(50, 8, 78, 16, Rgba{140, 90, 50, 255});
  c.Ellipse(64, 80, 40, 40, glass);
  c.Ellipse(64, 86, 32, 30, liquid);
  return c.Png();
}

std::string DrawCoinPng(bool vxt) {
  Canvas c(128);
  Rgba rim = vxt ? Rgba{200, 150, 30, 255} : Rgba{30, 100, 200, 255};
  Rgba face = vxt ? Rgba{250, 210, 70, 255} : Rgba{90, 160, 240, 255};
  c.Ellipse(64, 64, 60, 60, rim);
  c.Ellipse(64, 64, 48, 48, face);
  c.Rect(58, 34, 70, 94, rim);
  return c.Png();
}

std::string DrawNativeCoinPng() {
  Canvas c(128);
  c.Ellipse(64, 64, 60, 60, Rgba{60, 66, 110, 255});
  c.Ellipse(64, 64, 48, 48, Rgba{98, 126, 234, 255});
  // The diamond, row by row: widest at its middle.
  for (int y = 26; y < 102; ++y) {
    // Multiplying before the integer division keeps the slope: row 45 gives 26 - 19 * 26 / 38 =
    // 13, row 64 the full 26, and row 26 gives 0 and paints nothing.
    const int half = 26 - std::abs(y - 64) * 26 / 38;
    c.Rect(64 - half, y, 64 + half, y + 1, y < 64 ? Rgba{240, 242, 255, 255} : Rgba{200, 206, 245, 255});
  }
  return c.Png();
}

}  // namespace nftservice
