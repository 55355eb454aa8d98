#include "engine/platform/sdl/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace {

const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A font with Chinese glyphs, if the machine has one; the names of common free CJK fonts, best first.
std::string FindCjkFont() {
  static const std::array<const char*, 6> preferred = {"wqy-microhei.ttc",          "wqy-zenhei.ttc",
                                                       "NotoSansCJK-Regular.ttc",   "NotoSansCJKsc-Regular.otf",
                                                       "DroidSansFallbackFull.ttf", "DroidSansFallback.ttf"};
  std::error_code ec;
  std::string best;
  size_t bestRank = preferred.size() + 1;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    for (size_t i = 0; i < preferred.size(); ++i)
      if (name == preferred[i] && i < bestRank) {
        bestRank = i;
        best = it->path().string();
      }
    if (bestRank > preferred.size() && name.find("CJK") != std::string::npos) {
      bestRank = preferred.size();
      best = it->path().string();
    }
  }
  return best;
}

// Next code point of well-formed UTF-8 at `i`, or -1 (and one byte consumed) for a bad sequence.
int32_t Decode(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return -1;
  }
  int32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 0x2) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  static const int32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += len;
  return cp;
}

struct FontKey {
  int size;
  int face;  // 0 regular, 1 bold, 2 CJK
  bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : face < o.face; }
};

}  // namespace

struct TextCache::Impl {
  struct Entry {
    std::string text;
    int size, wrap, align;
    bool bold;
    Line line;
    int lastUsed;
  };
  std::string cjkPath = FindCjkFont();
  std::map<FontKey, TTF_Font*> fonts;
  std::unordered_map<uint64_t, Entry> entries;
  int frame = 0;
  bool regularMissing = false, warnedGlyphs = false;

  ~Impl() {
    for (auto& [k, e] : entries) glDeleteTextures(1, &e.line.texture);
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
  }

  TTF_Font* Font(int size, int face) {
    auto it = fonts.find({size, face});
    if (it != fonts.end()) return it->second;
    const char* path = face == 0 ? kRegularFont : face == 1 ? kBoldFont : cjkPath.c_str();
    TTF_Font* f = (face == 2 && cjkPath.empty()) ? nullptr : TTF_OpenFont(path, size);
    if (!f && face == 1) f = Font(size, 0);  // regular stands in for a missing bold face
    if (!f && face == 0 && !regularMissing) {
      regularMissing = true;
      Log::Error(std::string("cannot open the font ") + path + ": " + TTF_GetError());
    }
    fonts[{size, face}] = f;
    return f;
  }

  // The face that has every glyph of the text: the asked one, else the CJK font when it helps.
  TTF_Font* Choose(const std::string& text, int size, bool bold) {
    TTF_Font* primary = Font(size, bold ? 1 : 0);
    if (!primary) return nullptr;
    bool missing = false;
    for (size_t i = 0; i < text.size() && !missing;) {
      int32_t cp = Decode(text, i);
      if (cp > 0x7F && !TTF_GlyphIsProvided32(primary, static_cast<Uint32>(cp))) missing = true;
    }
    if (!missing) return primary;
    if (TTF_Font* cjk = Font(size, 2)) return cjk;
    if (!warnedGlyphs) {
      warnedGlyphs = true;
      Log::Warning("no installed font has every glyph of \"" + text + "\"; missing ones show as boxes");
    }
    return primary;
  }
};

TextCache::TextCache() : m(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

bool TextCache::hasFont() const { return m->Font(16, 0) != nullptr; }
bool TextCache::hasCjkFont() const { return !m->cjkPath.empty(); }
size_t TextCache::size() const { return m->entries.size(); }

std::string TextCache::Sanitize(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t from = i;
    if (Decode(utf8, i) < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(utf8, from, i - from);
  }
  return out;
}

const TextCache::Line* TextCache::Get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth,
                                      TextAnchor alignment) {
  if (utf8.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 400);
  wrapWidth = std::max(0, wrapWidth);
  int align = static_cast<int>(alignment) % 3;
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

  std::string text = Sanitize(utf8);
  TTF_Font* font = m->Choose(text, pixelSize, bold);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
  SDL_Color white{255, 255, 255, 255};
  // A wrap width of 0 breaks lines only at line feeds.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;

  Line line;
  line.width = rgba->w;
  line.height = rgba->h;
  glGenTextures(1, &line.texture);
  glBindTexture(GL_TEXTURE_2D, line.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  SDL_FreeSurface(rgba);

  Impl::Entry& e = m->entries[key];
  e = {utf8, pixelSize, wrapWidth, align, bold, line, m->frame};
  return &e.line;
}

void TextCache::EndFrame() {
  ++m->frame;
  if (m->frame % 60 != 0) return;
  for (auto it = m->entries.begin(); it != m->entries.end();) {
    if (m->frame - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.line.texture);
      it = m->entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
