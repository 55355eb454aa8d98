#include "service/http/PictureFiles.h"

#include <httplib.h>

#include <functional>

#include "service/HippoLayers.h"
#include "service/Pictures.h"
#include "service/Pki.h"
#include "service/Store.h"
#include "service/Validation.h"

namespace fs = std::filesystem;

namespace nftservice {
namespace {

// Pictures by layer code; no picture name reaches it (names have no "/").
constexpr const char* kLayeredFolder = "hippos";

}  // namespace

void DrawFixedPictures(const fs::path& folder) {
  auto put = [&](const std::string& name, const std::function<std::string()>& draw) {
    fs::path p = folder / name;
    if (!fs::exists(p)) WriteFileAtomic(p, draw(), 0644);
  };
  for (int i = 1; i <= kAvatarCount; ++i) put("avatar_" + std::to_string(i) + ".png", [i] { return DrawAvatarPng(i); });
  put("potion_stamina.png", [] { return DrawPotionPng(true); });
  put("potion_health.png", [] { return DrawPotionPng(false); });
  put("icon_vxt.png", [] { return DrawCoinPng(true); });
  put("icon_usdc.png", [] { return DrawCoinPng(false); });
  put("icon_native.png", [] { return DrawNativeCoinPng(); });
  // Hippo pictures of older versions were drawn by id, unlike the game's cards: they go.
  fs::create_directories(folder / kLayeredFolder);
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string f = e.path().filename().string();
    if (f.starts_with("hippo_") && f.ends_with(".png") && e.is_regular_file()) fs::remove(e.path());
  }
}

bool ServePicture(const fs::path& folder, Store& db, const std::string& name, httplib::Response& res) {
  std::string_view stem = name;
  if (!stem.ends_with(".png")) return false;
  stem.remove_suffix(4);
  if (!MadeOf(stem, kLowerChars, 1, 48, "0123456789_")) return false;
  fs::path p = folder / name;
  if (stem.starts_with("hippo_")) {
    // Drawn from the hippo's layer code, once per code: the same layers its card shows.
    auto id = Digits(stem.substr(6), 15);
    if (!id) return false;
    DbResult r = db.Read("SELECT avatar FROM hippos WHERE id = $1", {*id});
    if (r.empty()) return false;
    const std::string code = LayerCode(r[0].Str("avatar")).value_or(LayerCodeOf(*id));
    p = folder / kLayeredFolder / (code + ".png");
    if (!fs::exists(p)) {
      const std::string png = DrawHippoPng(code);
      if (png.empty()) return false;
      WriteFileAtomic(p, png, 0644);
    }
  }
  if (!fs::is_regular_file(p)) return false;
  res.set_content(ReadFile(p), "image/png");
  return true;
}

}  // namespace nftservice
