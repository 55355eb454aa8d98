/*
 * Wires three buttons to the community links and a fourth to Close. Each link is read from
 * NFTConfig at the tap, not at wiring time, so a configuration filled in or changed in between is
 * followed.
 */
#include "src/nft/screens/NFT_Community.h"

#include "engine/platform/Device.h"
#include "src/nft/api/NFTConfig.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Community, NFTScreenBase) {
  fields.Add("DiscardBtn", &NFT_Community::DiscardBtn);
  fields.Add("TelegramBtn", &NFT_Community::TelegramBtn);
  fields.Add("TweitterBtn", &NFT_Community::TweitterBtn);
  fields.Add("CloseBtn", &NFT_Community::CloseBtn);
}

void NFT_Community::WireButtons() {
  Wire(DiscardBtn, [] { engine::Device::OpenURL(NFTConfig::Instance().discord); });
  Wire(TelegramBtn, [] { engine::Device::OpenURL(NFTConfig::Instance().telegram); });
  Wire(TweitterBtn, [] { engine::Device::OpenURL(NFTConfig::Instance().twitter); });
  Wire(CloseBtn, [this] { Close(); });
}

}  // namespace NFT
