#include "src/nft/screens/NFT_SignIn.h"

#include "engine/core/Log.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_SignIn, NFTScreenBase) {}

void NFT_SignIn::TryShow(std::function<void(bool)> callback) {
  engine::Log::Info("NFT sign-in not built yet: the daily check is skipped");
  if (callback) callback(false);
}

}  // namespace NFT
