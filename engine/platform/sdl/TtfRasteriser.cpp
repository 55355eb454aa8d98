/*
 * Draws a string into an RGBA picture with SDL_ttf. Render has Choose pick one font for the whole
 * string, and Choose gets its candidates from Font, which opens each size and face on first use
 * and keeps the result in a map. The CJK font's path is searched for once, when the rasteriser is
 * built.
 */
#include "engine/platform/sdl/TtfRasteriser.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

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
  // The rank is an index into the list, lower being better: 7 means nothing found yet, and 6 a
  // file that merely has CJK in its name.
  size_t bestRank = preferred.size() + 1;
  // With the error code, a missing font folder ends the loop and gives an empty path instead of an
  // exception.
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    for (size_t i = 0; i < preferred.size(); ++i)
      if (name == preferred[i] && i < bestRank) {
        bestRank = i;
        best = it->path().string();
      }
    // Only the first such file is taken, since the rank is then 6; a listed name found later still
    // replaces it.
    if (bestRank > preferred.size() && name.find("CJK") != std::string::npos) {
      bestRank = preferred.size();
      best = it->path().string();
    }
  }
  return best;
}

struct FontKey {
  int size;
  int face;  // 0 regular, 1 bold, 2 CJK
  bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : face < o.face; }
};

class TtfRasteriser final : public TextRasteriser {
 public:
  ~TtfRasteriser() override {
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
  }

  // The picture is written only once both surfaces exist, so a false return leaves it as it was.
  bool Render(const std::string& text, int pixelSize, bool bold, int wrap, int align, Picture& out) override {
    TTF_Font* font = Choose(text, pixelSize, bold);
    if (!font) return false;
    TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Color white{255, 255, 255, 255};
    // A wrap width of 0 breaks lines only at line feeds.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrap));
    if (!s) return false;
    // RGBA32 fixes the byte order as R, G, B, A on any machine, which the plain copy below relies
    // on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    size_t row = static_cast<size_t>(rgba->w) * 4;
    out.rgba.resize(row * static_cast<size_t>(rgba->h));
    // Copied row by row because a surface's pitch may be longer than its pixels, while the
    // picture's rows are packed: 5 pixels take exactly 20 bytes.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&out.rgba[row * static_cast<size_t>(y)], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                  row);
    SDL_FreeSurface(rgba);
    return true;
  }

 private:
  std::string cjkPath = FindCjkFont();
  std::map<FontKey, TTF_Font*> fonts;
  bool regularMissing = false, warnedGlyphs = false;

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
    // A null is stored too, so a face that failed to open is not tried again at this size.
    fonts[{size, face}] = f;
    return f;
  }

  // The face that has every glyph of the text: the asked one, else the CJK font when it helps.
  TTF_Font* Choose(const std::string& text, int size, bool bold) {
    TTF_Font* primary = Font(size, bold ? 1 : 0);
    if (!primary) return nullptr;
    bool missing = false;
    for (size_t i = 0; i < text.size() && !missing;) {
      // DecodeUtf8 moves the index on, which is why the loop has no step of its own.
      int32_t cp = DecodeUtf8(text, i);
      if (cp > 0x7F && !TTF_GlyphIsProvided32(primary, static_cast<Uint32>(cp))) missing = true;
    }
    if (!missing) return primary;
    // The switch covers the whole string: a bold label with one missing glyph is drawn entirely in
    // the CJK face.
    if (TTF_Font* cjk = Font(size, 2)) return cjk;
    // Warns once per rasteriser, so only the first such text is named in the log.
    if (!warnedGlyphs) {
      warnedGlyphs = true;
      Log::Warning("no installed font has every glyph of \"" + text + "\"; missing ones show as boxes");
    }
    return primary;
  }
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeTtfRasteriser() { return std::make_unique<TtfRasteriser>(); }

}  // namespace engine
