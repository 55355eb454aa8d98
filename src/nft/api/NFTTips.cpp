/*
 * Serves two fixed lists, the tips and the guide entries, from JSON text resources. Each Instance
 * function reads its resource on the first call through ReadOnce and hands out the same constant
 * object afterwards.
 */
#include "src/nft/api/NFTTips.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace NFT {

namespace {
// One read per run; a missing or unreadable resource leaves the lists empty.
template <class T>
T ReadOnce(const char* resource) {
  auto text = engine::Resources::LoadText(resource);
  std::optional<T> read = text ? engine::JsonMap::Read<T>(text->text) : std::nullopt;
  // A missing resource and one that does not parse end here alike. The empty object is then kept
  // by the caller's static, so there is no second try in this run.
  if (!read) engine::Log::Error(std::string(resource) + " cannot be read: its list stays empty");
  return read ? std::move(*read) : T{};
}
}  // namespace

void NFTTips::Tips::Map(engine::JsonMapper<Tips>& m) {
  m("id", &Tips::id)("titel", &Tips::titel)("context", &Tips::context);
}
void NFTTips::Map(engine::JsonMapper<NFTTips>& m) { m("TipsList", &NFTTips::TipsList); }

const NFTTips& NFTTips::Instance() {
  static const NFTTips tips = ReadOnce<NFTTips>(kResource);
  return tips;
}

// Searches in list order, so the first of two equal ids wins. The pointer refers into TipsList;
// null means no such id.
const NFTTips::Tips* NFTTips::Find(int id) const {
  for (const Tips& t : TipsList)
    if (t.id == id) return &t;
  return nullptr;
}

void GuideFlowConfig::GFData::Map(engine::JsonMapper<GFData>& m) {
  m("name", &GFData::name)("icon", &GFData::icon)("url", &GFData::url);
}
void GuideFlowConfig::Map(engine::JsonMapper<GuideFlowConfig>& m) { m("GameList", &GuideFlowConfig::GameList); }

const GuideFlowConfig& GuideFlowConfig::Instance() {
  static const GuideFlowConfig config = ReadOnce<GuideFlowConfig>(kResource);
  return config;
}

}  // namespace NFT
