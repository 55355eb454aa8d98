/*
 * Holds pictures as four bytes per pixel, row after row, and moves them to and from PNG files
 * through stb_image. LoadFile checks file size and claimed dimensions before decoding, and returns
 * null after logging any failure. Pixel access goes through floats in 0 to 1 and is
 * bounds-checked.
 */
#include "engine/render/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

// Sides below 1 become 1, so the buffer is never empty. It starts as transparent black.
Texture::Texture(int width, int height)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * m_height * 4, 0),
      m_id(g_nextTextureId++) {}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, std::string_view resourcePath) {
  int w = 0, h = 0, n = 0;
  // A small file can claim a huge picture: refuse sizes no screen of the game could use.
  std::error_code ec;
  auto bytes = std::filesystem::file_size(file, ec);
  if (ec || bytes > Resources::kMaxFileBytes) {
    Log::Error("cannot read the picture " + file.string() + ": larger than the " +
               std::to_string(Resources::kMaxFileBytes >> 20) + " MiB a file may be");
    return nullptr;
  }
  // Reads only the header. If that fails, the full load below runs and reports the reason.
  if (stbi_info(file.string().c_str(), &w, &h, &n) && (w > kMaxSide || h > kMaxSide)) {
    Log::Error("cannot read the picture " + file.string() + ": " + std::to_string(w) + "x" + std::to_string(h) +
               " is past the " + std::to_string(kMaxSide) + " pixels a side may be");
    return nullptr;
  }
  // The final 4 forces RGBA output whatever the file stores, which the copy below depends on.
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("cannot read the picture " + file.string() + ": " + stbi_failure_reason());
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h);
  std::copy(data, data + static_cast<size_t>(w) * h * 4, t->m_pixels.begin());
  stbi_image_free(data);
  std::string name(resourcePath);
  // The name is the part after the last slash: "ui/heart" becomes "heart".
  size_t slash = name.rfind('/');
  t->m_name = slash == std::string::npos ? name : name.substr(slash + 1);
  return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color c) {
  auto t = std::make_shared<Texture>(width, height);
  for (int y = 0; y < t->m_height; ++y)
    for (int x = 0; x < t->m_width; ++x) t->SetPixel(x, y, c);
  return t;
}

// Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, which GetPixel reads back as about
// 0.502.
static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Writes outside the picture are ignored. The version stays as it is; MarkChanged() is what bumps
// it.
void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
  const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::WritePng(const std::filesystem::path& file) const {
  // The last argument is the row stride in bytes; rows are packed without padding.
  if (!stbi_write_png(file.string().c_str(), m_width, m_height, 4, m_pixels.data(), m_width * 4)) {
    Log::Error("cannot write the picture " + file.string());
    return false;
  }
  return true;
}

}  // namespace engine
