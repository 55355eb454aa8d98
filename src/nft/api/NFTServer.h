#pragma once
#include <functional>

#include "src/core/MonoSingleton.h"

namespace NFT {

// The NFT service client. The start-up check is the only call the game makes so far.
class NFTServer : public MonoSingleton<NFTServer> {
  ENGINE_COMPONENT(NFTServer)
 public:
  // Shows the opening screen, asks the service's status and logs the wallet in; calls back once.
  void Check(std::function<void(bool)> callback);
};

}  // namespace NFT
