#pragma once
#include <functional>
#include <string>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// Shows the new wallet's address and phrase once, then logs in with it.
class NFT_WalletRegister : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_WalletRegister)
 public:
  engine::Ref<engine::Text> AdressText;
  engine::Ref<engine::Text> SecretText;
  engine::Ref<engine::Button> AdressCopyBtn;
  engine::Ref<engine::Button> SecretCopyBtn;
  engine::Ref<engine::Button> CompleteBtn;
  engine::Ref<engine::Button> LoginBtn;
  std::function<void(bool)> Complete;

  void OnAdressCopyBtn();
  void OnSecretCopyBtn();
  void OnCompleteBtn();
  void OnLoginBtn();
  bool locked() const { return _lock; }
  // The phrase as the label shows it: a line break in place of every fourth space.
  static std::string PhraseLines(const std::string& words);
  static constexpr int kWordsPerLine = 4;

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  bool _lock = false;  // the login is outstanding
};

}  // namespace NFT
