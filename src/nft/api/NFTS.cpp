/*
 * Builds the request for the player's hippos and turns each record of the reply into display
 * values. NFTS_MyHippos sends an authorized GET, and its reply is mapped through the Map functions
 * here. Two fields of a record arrive as JSON text inside the JSON, so they are kept as strings
 * and parsed later by accessors that cache the result in the record itself.
 */
#include "src/nft/api/NFTS.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

void NFTS::HipposProperties::Map(engine::JsonMapper<HipposProperties>& m) {
  m("efficiency", &HipposProperties::efficiency)("health", &HipposProperties::health)(
      "stamina", &HipposProperties::stamina)("healthStart", &HipposProperties::healthStart);
}
void NFTS::HipposPersonalized::Map(engine::JsonMapper<HipposPersonalized>& m) {
  m("avatar", &HipposPersonalized::avatar)("tokenId", &HipposPersonalized::tokenId);
}
// "personalized" and "properties" are read as plain strings; the two underscore caches are left
// out because they are derived from them.
void NFTS::NFTSData::Map(engine::JsonMapper<NFTSData>& m) {
  m("id", &NFTSData::id)("name", &NFTSData::name)("level", &NFTSData::level)("quality", &NFTSData::quality)(
      "category", &NFTSData::category)("type", &NFTSData::type)("image", &NFTSData::image)(
      "description", &NFTSData::description)("balance", &NFTSData::balance)("nftId", &NFTSData::nftId)(
      "tokenAddress", &NFTSData::tokenAddress)("mintTime", &NFTSData::mintTime)("personalized", &NFTSData::personalized)(
      "properties", &NFTSData::properties)("createTime", &NFTSData::createTime)("avatar", &NFTSData::avatar);
}

std::string NFTS::NFTSData::ID() const { return tokenAddress ? *tokenAddress : std::to_string(id); }

// The first nonzero number wins: tokenId, then nftId, then id. With tokenId 0, nftId 12 and id 5
// the result is "#12". Not const, because reading the personalized record may fill its cache.
std::string NFTS::NFTSData::IDName() {
  const auto& p = HipposPersonalized();
  if (p && p->tokenId != 0) return "#" + std::to_string(p->tokenId);
  if (nftId == 0) return "#" + std::to_string(id);
  return "#" + std::to_string(nftId);
}

std::string NFTS::NFTSData::QualityName() const {
  static const char* const kNames[] = {"free", "common", "uncommon", "rare", "epic", "legend", "mythology"};
  // The default quality of -1 gives "?", as does 7, one past the last name; 3 gives "rare".
  if (quality < 0 || quality >= static_cast<int64_t>(std::size(kNames))) return "?";
  return kNames[quality];
}

namespace {
// Parses `text` into `cache` once; a failed parse leaves the cache empty for the next try.
template <class T>
const std::optional<T>& ParseCached(const std::optional<std::string>& text, std::optional<T>& cache) {
  // A filled cache hides later changes to the text, so code that replaces the text must replace
  // the cache too.
  if (!cache && text) cache = engine::JsonMap::Read<T>(*text);
  return cache;
}
}  // namespace

const std::optional<NFTS::HipposProperties>& NFTS::NFTSData::HipposProperties() {
  return ParseCached(properties, _hipposProperties);
}

const std::optional<NFTS::HipposPersonalized>& NFTS::NFTSData::HipposPersonalized() {
  return ParseCached(personalized, _hipposPersonalized);
}

// Sets the cache and the text together, so the accessor and the JSON string describe the same
// value.
void NFTS::NFTSData::SetHipposPersonalized(const NFTS::HipposPersonalized& value) {
  _hipposPersonalized = value;
  personalized = engine::JsonMap::Write(value);
}

std::string NFTS::NFTS_MyHippos_URL() { return NFTConfig::RootUrl() + "nfts:myHippos"; }

void NFTS::NFTS_MyHippos(ResultCallback<NFTSMyHipposResult> callback, engine::Component* host) {
  Get<NFTSMyHipposResult>(NFTS_MyHippos_URL(), {}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
