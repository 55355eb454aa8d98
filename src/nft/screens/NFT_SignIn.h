#pragma once
#include <functional>

#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The seven-day sign-in calendar. Only its daily check is called so far.
class NFT_SignIn : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_SignIn)
 public:
  // Opens the calendar when a day can be claimed; the callback says whether it opened.
  static void TryShow(std::function<void(bool)> callback);
};

}  // namespace NFT
