#pragma once
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace NFT {

// Withdraws USDC out of the spending balance: the amount, capped at what is
// available.
class NFT_Transfer : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_Transfer)
 public:
  engine::Ref<engine::InputField> AmountInput;
  engine::Ref<engine::Text> AvailableText;
  engine::Ref<engine::Button> AllAmountBnt, TranferBtn, DirBtn, CloseBtn;
  engine::Ref<engine::GameObject> AssetDropDown;  // in the template only

  // What a typed amount becomes: places beyond USDC's six are cut, a number above `available`
  // becomes `available`; anything else stays as typed.
  static std::string Capped(const std::string& typed, const std::string& available);
  void OnTranferBtn();

 protected:
  void WireButtons() override;
  void Refresh() override;
};

}  // namespace NFT
