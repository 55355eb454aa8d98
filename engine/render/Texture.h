#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Resources.h"

namespace engine {

// An RGBA8 picture in memory, rows from the top. Loaded from `.png` or made by code.
class Texture {
 public:
  // The longest side a picture file may have.
  static constexpr int kMaxSide = 8192;
  static constexpr ResourceKind kKind = ResourceKind::Picture;
  static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file, std::string_view resourcePath);
  static std::shared_ptr<Texture> Solid(int width, int height, Color c);

  Texture(int width, int height);
  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  std::vector<uint8_t>& pixels() { return m_pixels; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  const std::string& name() const { return m_name; }
  void SetName(std::string n) { m_name = std::move(n); }
  // Bumped whenever the pixels change, so that a GPU copy knows to refresh.
  uint64_t version() const { return m_version; }
  // Unique for the texture's lifetime, so that a GPU copy is never taken for a newer picture.
  uint64_t id() const { return m_id; }
  void MarkChanged() { ++m_version; }
  bool WritePng(const std::filesystem::path& file) const;

 private:
  int m_width, m_height;
  std::vector<uint8_t> m_pixels;
  std::string m_name;
  uint64_t m_version = 1;
  uint64_t m_id;
};

}  // namespace engine
