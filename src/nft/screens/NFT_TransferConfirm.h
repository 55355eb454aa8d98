#pragma once
#include <string>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Text;
}

namespace NFT {

// Confirms a withdrawal after the service quoted its fee; one withdrawal at a
// time.
class NFT_TransferConfirm : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_TransferConfirm)
 public:
  struct CurrencyInfo {
    std::string name;
    std::string amount;  // decimal text, sent and shown as it is
  };
  engine::Ref<engine::Text> TransferText, FeeText;
  engine::Ref<engine::Button> ConfirmBtn, CancelBtn;

  void Set(const CurrencyInfo& form);
  void OnConfirmBtn();
  bool locked() const { return _lock; }

 protected:
  void WireButtons() override;

 private:
  CurrencyInfo _form;
  std::string _fee;  // as quoted, with the asset
  bool _lock = false;
};

}  // namespace NFT
