#pragma once
#include <functional>

#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The level-earnings screen after a won level. Its content is not built yet: shown, it says
// so and closes, so the game goes on.
class NFT_Result : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Result)
 public:
  std::function<void()> OnComplete;

  void Show() override;
  // Destroys the screen, then runs OnComplete once.
  void Close() override;
};

}  // namespace NFT
