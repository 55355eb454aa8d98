/*
 * Takes a USDC amount and hands it to the confirmation screen; the only request made here is the
 * one for the balance. Refresh writes the balance into AvailableText, and both the cap and the
 * all-amount button read it back from that label, so its text must stay a plain number. Edits in
 * the field pass through Capped, and OnTranferBtn parses the result before it opens
 * NFT_TransferConfirm.
 */
#include "src/nft/screens/NFT_Transfer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/NFT_TransferConfirm.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Transfer, NFTScreenBase) {
  fields.Add("AmountInput", &NFT_Transfer::AmountInput);
  fields.Add("AvailableText", &NFT_Transfer::AvailableText);
  fields.Add("AllAmountBnt", &NFT_Transfer::AllAmountBnt);
  fields.Add("TranferBtn", &NFT_Transfer::TranferBtn);
  fields.Add("DirBtn", &NFT_Transfer::DirBtn);
  fields.Add("CloseBtn", &NFT_Transfer::CloseBtn);
  fields.Add("AssetDropDown", &NFT_Transfer::AssetDropDown);
}

std::string NFT_Transfer::Capped(const std::string& typed, const std::string& available) {
  std::string kept = Format::KeepPlaces(typed, Format::kUsdcDecimals);
  auto amount = Format::Amount(kept, Format::kUsdcDecimals);
  auto most = Format::Amount(available, Format::kUsdcDecimals);
  // Both texts must parse before they are compared, so unfinished input is left alone. With "10"
  // available, "12.5" becomes "10", while "1.2345678" is only cut to "1.234567".
  if (amount && most && Format::CompareAmounts(*amount, *most) > 0) return available;
  return kept;
}

void NFT_Transfer::WireButtons() {
  OnChange(Change::Money, [this](const std::string&) { Refresh(); });
  if (engine::InputField* input = AmountInput.get())
    input->onValueChanged.AddListener([this](const std::string& typed) {
      std::string capped = Capped(typed, parts::TextOf(AvailableText));
      // Written back without a notification, because a normal SetText would call this listener
      // again from inside itself.
      if (capped != typed) AmountInput->SetTextWithoutNotify(capped);
    });
  Wire(AllAmountBnt, [this] {
    if (engine::InputField* input = AmountInput.get()) input->SetText(parts::TextOf(AvailableText));
  });
  Wire(DirBtn, [] { NFT_QuestionMarkTips::ShowTips("TIPS", "coming soon...", false); });
  Wire(TranferBtn, [this] { OnTranferBtn(); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_Transfer::Refresh() {
  // The label is also the cap, so until the reply arrives a positive amount typed here is replaced
  // by "0".
  parts::SetText(AvailableText, "0");
  engine::Ref<NFT_Transfer> self(this);
  API::Withdraw::Instance().Withdraw_AssetsBalance([self](std::optional<API::Withdraw::WithdrawAssetsBalanceResult> r) {
    NFT_Transfer* me = self.get();
    if (!me || !r || !r->success || !r->data) return;
    for (const auto& e : *r->data)
      if (e.assetsType == "USDC") {
        parts::SetText(me->AvailableText, e.balance);
        return;
      }
  });
}

void NFT_Transfer::OnTranferBtn() {
  engine::InputField* input = AmountInput.get();
  auto amount = input ? Format::Amount(input->text(), Format::kUsdcDecimals) : std::nullopt;
  // Text that does not parse as an amount opens no confirmation, so the next screen starts from a
  // parsed one.
  if (!amount) return;
  NFT_TransferConfirm::CurrencyInfo form{"USDC", *amount};
  if (NFT_TransferConfirm* confirm = Open<NFT_TransferConfirm>()) confirm->Set(form);
}

}  // namespace NFT
