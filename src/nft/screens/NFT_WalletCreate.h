#pragma once
#include <functional>

#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The first onboarding screen: create a wallet, go to the import, or play without a wallet. A
// refused registration shows the service's message and keeps the screen for another try.
class NFT_WalletCreate : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_WalletCreate)
 public:
  engine::Ref<engine::Button> RegisterBtn;
  engine::Ref<engine::Button> LoginBtn;
  engine::Ref<engine::Button> LaterBtn;
  std::function<void(bool)> Complete;  // handed on; runs once per onboarding

  void OnRegisterBtn();
  void OnLoginBtn();
  void OnLaterBtn();
  bool locked() const { return _lock; }

 protected:
  void WireButtons() override;

 private:
  bool _lock = false;  // a registration is outstanding: every button waits for it
};

}  // namespace NFT
