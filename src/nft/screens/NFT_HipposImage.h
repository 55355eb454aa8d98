#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "src/nft/api/NFTS.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace NFT {

// A hippo's picture: either the picture downloaded from the service's picture address, or the
// 13 layers a 26-hex avatar code selects (HIPPO/<layer>/<value>), drawn up to TestStep.
class NFT_HipposImage : public engine::Component {
  ENGINE_COMPONENT(NFT_HipposImage)
 public:
  static constexpr int kLayers = 13;
  std::vector<engine::Ref<engine::Image>> Images;  // layer 1 to 13; the first also shows a download
  int TestStep = 12;                               // highest layer index (0-based) drawn

  void Awake() override;
  void Update() override;
  // The downloaded picture of `hippo`.
  void SetData(API::NFTS::NFTSData& hippo);
  // The layered picture of an avatar code.
  void SetAvatar(const std::string& code);

  // The 13 layer values of a code: pair i is characters 2i and 2i+1 in hexadecimal; none for a
  // code shorter than 26 characters or with a pair that is not hexadecimal.
  static std::optional<std::array<int, kLayers>> DecodeAvatar(const std::string& code);
  static std::string LayerPath(int layerIndex, int value);
  // The picture base address, shared by every picture once known; tests and a log-out reset it.
  static const std::string& SysResUrl() { return _sysResUrl; }
  static void ResetSysResUrl() { _sysResUrl.clear(); }

 private:
  void DrawLayers();
  void Download(const std::string& name);

  int _lastTestStep = 12;
  std::string _avatar;
  static inline std::string _sysResUrl;
};

// The picture name of a hippo: its personalised avatar when it has one, else its image.
std::string HippoPictureName(API::NFTS::NFTSData& hippo);
// Puts a sprite into an image; an image without a sprite draws nothing.
void PutSprite(engine::Image* image, std::shared_ptr<const engine::Sprite> sprite);

}  // namespace NFT
