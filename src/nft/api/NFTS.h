#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// The player's hippos (NFT cards).
class NFTS : public Singleton<NFTS> {
 public:
  struct HipposProperties {
    std::vector<int64_t> efficiency;  // the first two: lower and upper earning bounds
    int64_t health = 0;               // life in days
    int64_t stamina = 0;
    int64_t healthStart = -1;  // ms since 1970-01-01 UTC; -1: not given
    static void Map(engine::JsonMapper<HipposProperties>& m);
  };
  struct HipposPersonalized {
    std::string avatar;
    int64_t tokenId = 0;
    static void Map(engine::JsonMapper<HipposPersonalized>& m);
  };
  struct NFTSData {
    int64_t id = 0;
    std::optional<std::string> name;
    int64_t level = 0;
    int64_t quality = -1;
    int64_t category = 0;
    int64_t type = -1;
    std::optional<std::string> image;
    std::optional<std::string> description;
    int64_t balance = 0;
    int nftId = 0;
    std::optional<std::string> tokenAddress;
    int64_t mintTime = 0;
    std::optional<std::string> personalized;  // JSON text of a HipposPersonalized
    std::optional<std::string> properties;    // JSON text of a HipposProperties
    int64_t createTime = -1;
    std::optional<std::string> avatar;
    // Parsed on first read, not part of the reply.
    std::optional<NFTS::HipposProperties> _hipposProperties;
    std::optional<NFTS::HipposPersonalized> _hipposPersonalized;

    static void Map(engine::JsonMapper<NFTSData>& m);
    std::string ID() const;
    std::string IDName();
    std::string QualityName() const;
    // None when the text is missing or not the record's JSON (tried again on the next read).
    const std::optional<NFTS::HipposProperties>& HipposProperties();
    const std::optional<NFTS::HipposPersonalized>& HipposPersonalized();
    void SetHipposPersonalized(const NFTS::HipposPersonalized& value);
  };
  using NFTSMyHipposResult = ServiceResult<std::vector<NFTSData>>;

  static std::string NFTS_MyHippos_URL();
  void NFTS_MyHippos(ResultCallback<NFTSMyHipposResult> callback, engine::Component* host = nullptr);

 private:
  friend class Singleton<NFTS>;
  NFTS() = default;
};

}  // namespace NFT::API
