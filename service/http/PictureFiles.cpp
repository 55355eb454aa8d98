#include "service/http/PictureFiles.h"

#include <httplib.h>

#include <functional>

#include "service/Pictures.h"
#include "service/Pki.h"
#include "service/Store.h"
#include "service/Validation.h"

namespace fs = std::filesystem;

namespace nftservice {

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
}

bool ServePicture(const fs::path& folder, Store& db, const std::string& name, httplib::Response& res) {
  std::string_view stem = name;
  if (!stem.ends_with(".png")) return false;
  stem.remove_suffix(4);
  if (!MadeOf(stem, kLowerChars, 1, 48, "0123456789_")) return false;
  fs::path p = folder / name;
  auto hippo = stem.starts_with("hippo_") ? Digits(stem.substr(6), 15) : std::nullopt;
  if (!fs::exists(p) && hippo) {
    long long id = *hippo;
    if (db.Read("SELECT 1 FROM hippos WHERE id = $1", {id}).empty()) return false;
    WriteFileAtomic(p, DrawHippoPng(id), 0644);
  }
  if (!fs::is_regular_file(p)) return false;
  res.set_content(ReadFile(p), "image/png");
  return true;
}

}  // namespace nftservice
