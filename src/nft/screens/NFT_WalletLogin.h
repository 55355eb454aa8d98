#pragma once
#include <functional>
#include <string>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class InputField;
}

namespace NFT {

// Import a wallet by typing its recovery phrase. Over a wallet kept on this device it asks
// first; a refused import shows the service's message and keeps the screen.
class NFT_WalletLogin : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_WalletLogin)
 public:
  engine::Ref<engine::InputField> WordsInput;
  engine::Ref<engine::Button> ImportBtn;
  engine::Ref<engine::Button> SkipBtn;
  std::function<void(bool)> Complete;

  void OnImportBtn();
  void SendImport();  // without the question
  // The same words in the same order, whatever the blanks between them.
  static bool SamePhrase(const std::string& a, const std::string& b);
  void OnSkipBtn();
  bool locked() const { return _lock; }

 protected:
  void WireButtons() override;

 private:
  bool _lock = false;  // a login is outstanding
};

}  // namespace NFT
