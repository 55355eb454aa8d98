#include "src/nft/api/NFTServer.h"

#include "engine/core/Log.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFTServer, engine::Component) {}

// The NFT layer is not built yet: say so and let the game start without it.
void NFTServer::Check(std::function<void(bool)> callback) {
  engine::Log::Error("NFT layer not built: the service check is skipped");
  if (callback) callback(false);
}

}  // namespace NFT
