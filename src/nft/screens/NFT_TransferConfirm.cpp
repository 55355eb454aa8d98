/*
 * Shows a withdrawal with its fee and sends it when the player confirms. The opener must call Set,
 * which stores the form, fills the labels and asks for the fee while holding _lock. OnConfirmBtn
 * takes the same lock for the withdrawal, so a tap on confirm does nothing while either request is
 * out. Success closes the screen, shows a receipt and announces Change::Money.
 */
#include "src/nft/screens/NFT_TransferConfirm.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Withdraw.h"
#include "src/nft/screens/NFT_QuestionMarkTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_TransferConfirm, NFTScreenBase) {
  fields.Add("TransferText", &NFT_TransferConfirm::TransferText);
  fields.Add("FeeText", &NFT_TransferConfirm::FeeText);
  fields.Add("ConfirmBtn", &NFT_TransferConfirm::ConfirmBtn);
  fields.Add("CancelBtn", &NFT_TransferConfirm::CancelBtn);
}

void NFT_TransferConfirm::WireButtons() {
  Wire(ConfirmBtn, [this] { OnConfirmBtn(); });
  Wire(CancelBtn, [this] { Close(); });
}

void NFT_TransferConfirm::Set(const CurrencyInfo& form) {
  _form = form;
  const std::string& amount = form.amount;
  parts::SetText(TransferText, amount + " " + form.name);
  parts::SetText(FeeText, "");
  // Emptied along with the label, so a fee quoted for an earlier form cannot turn up beside the
  // new amount.
  _fee.clear();
  _lock = true;
  engine::Ref<NFT_TransferConfirm> self(this);
  API::Withdraw::Instance().Withdraw_QueryFee(form.name, amount,
                                              [self](std::optional<API::Withdraw::WithdrawQueryFeeResult> r) {
                                                NFT_TransferConfirm* me = self.get();
                                                if (!me) return;
                                                me->_lock = false;
                                                if (r && r->success && r->data) {
                                                  // The quote is shown in the asset being withdrawn:
                                                  // an amount of "0.5" for "USDC" reads "0.5 USDC".
                                                  // The receipt uses the same text.
                                                  me->_fee = r->data->amount + " " + me->_form.name;
                                                  parts::SetText(me->FeeText, me->_fee);
                                                }
                                              });
}

void NFT_TransferConfirm::OnConfirmBtn() {
  if (_lock) return;
  // Taken before the request goes out; otherwise a second tap before the reply would send a second
  // withdrawal.
  _lock = true;
  engine::Ref<NFT_TransferConfirm> self(this);
  API::Withdraw::Instance().Withdraw_Apply(
      _form.name, _form.amount, [self](std::optional<API::Withdraw::WithdrawApplyResult> r) {
        NFT_TransferConfirm* me = self.get();
        if (!me) return;
        if (r && r->success) {
          // Stays locked while it goes: a tap in this frame must not withdraw again.
          me->Close();
          NFT_QuestionMarkTips::ShowTips("Sent", me->_form.amount + " " + me->_form.name + ", fee " + me->_fee, false);
          Changes::Tell(Change::Money);
          return;
        }
        // A refusal and a missing reply both free the button again, but only a refusal brings a
        // message to show.
        me->_lock = false;
        if (r) NFT_QuestionMarkTips::ShowTips("", r->msg, true);
      });
}

}  // namespace NFT
