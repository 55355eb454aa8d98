/*
 * Keeps one GL texture per combination of text, size, weight, wrap width and horizontal alignment,
 * so that a repeated text costs a lookup instead of rasterising and uploading. Get finds or builds
 * the entry and stamps it with the frame counter. EndFrame advances that counter, so it belongs
 * once at the end of a frame, and frees entries whose stamp has grown old.
 */
#include "engine/platform/gl/TextCache.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/Utf8.h"
#include "engine/platform/gl/GlApi.h"
#include "engine/platform/gl/TextRasteriser.h"

namespace engine {

struct TextCache::Impl {
  struct Entry {
    std::string text;
    int size, wrap, align;
    bool bold;
    Line line;
    int lastUsed;
  };
  std::unique_ptr<TextRasteriser> rasteriser;
  std::unordered_map<uint64_t, Entry> entries;
  TextRasteriser::Picture picture;
  int frame = 0;

  ~Impl() {
    for (auto& [k, e] : entries) glDeleteTextures(1, &e.line.texture);
  }
};

TextCache::TextCache(std::unique_ptr<TextRasteriser> rasteriser) : m(std::make_unique<Impl>()) {
  m->rasteriser = std::move(rasteriser);
}
TextCache::~TextCache() = default;

size_t TextCache::size() const { return m->entries.size(); }

const TextCache::Line* TextCache::Get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth,
                                      TextAnchor alignment) {
  if (utf8.empty() || !m->rasteriser) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 400);
  wrapWidth = std::max(0, wrapWidth);
  // Upper, middle and lower variants share a texture: 5 % 3 = 2 is right-aligned in whichever row.
  int align = static_cast<int>(alignment) % 3;
  // The key mixes a hash with the settings and can coincide for different texts, so a hit is
  // compared field by field. On a mismatch the old entry gives up its place and its texture.
  uint64_t key = std::hash<std::string>{}(utf8);
  key ^= (static_cast<uint64_t>(pixelSize) << 1) ^ (static_cast<uint64_t>(wrapWidth) << 12) ^
         (static_cast<uint64_t>(align) << 28) ^ (bold ? 1ull << 31 : 0);
  auto it = m->entries.find(key);
  if (it != m->entries.end()) {
    Impl::Entry& e = it->second;
    if (e.text == utf8 && e.size == pixelSize && e.bold == bold && e.wrap == wrapWidth && e.align == align) {
      e.lastUsed = m->frame;
      return &e.line;
    }
    glDeleteTextures(1, &e.line.texture);
    m->entries.erase(it);
  }

  // The font code only ever sees well-formed text.
  TextRasteriser::Picture& p = m->picture;
  if (!m->rasteriser->Render(SanitizeUtf8(utf8), pixelSize, bold, wrapWidth, align, p)) return nullptr;
  Line line;
  line.width = p.width;
  line.height = p.height;
  glGenTextures(1, &line.texture);
  glBindTexture(GL_TEXTURE_2D, line.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Map elements do not move on a rehash, so the returned pointer holds until EndFrame or a
  // clashing Get erases this entry.
  Impl::Entry& e = m->entries[key];
  e = {utf8, pixelSize, wrapWidth, align, bold, line, m->frame};
  return &e.line;
}

void TextCache::EndFrame() {
  ++m->frame;
  if (m->frame % 60 != 0) return;
  for (auto it = m->entries.begin(); it != m->entries.end();) {
    // Sweeping at multiples of 60 frees a text 301 to 360 frames after its last use.
    if (m->frame - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.line.texture);
      it = m->entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
