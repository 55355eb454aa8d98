#include "src/nft/screens/NFT_Result.h"

#include "engine/core/Log.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Result, NFTScreenBase) {}

void NFT_Result::Show() {
  NFTScreenBase::Show();
  engine::Log::Info("NFT level earnings not built yet: the screen closes at once");
  Close();
}

void NFT_Result::Close() {
  NFTScreenBase::Close();
  if (auto done = std::move(OnComplete)) done();
}

}  // namespace NFT
