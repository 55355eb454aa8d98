#pragma once
#include <functional>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class InputField;
}

namespace NFT {

// Import a wallet by typing its recovery phrase.
class NFT_WalletLogin : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_WalletLogin)
 public:
  engine::Ref<engine::InputField> WordsInput;
  engine::Ref<engine::Button> ImportBtn;
  engine::Ref<engine::Button> SkipBtn;
  std::function<void(bool)> Complete;

  void OnImportBtn();
  void OnSkipBtn();
  bool locked() const { return _lock; }

 protected:
  void WireButtons() override;

 private:
  bool _lock = false;  // a login is outstanding
};

}  // namespace NFT
