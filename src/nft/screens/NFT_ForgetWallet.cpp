/*
 * Runs a two-step question inside one dialog. Ask stores the purpose and the callback, Refresh
 * starts at the first question, and the forget button only moves on to the second, where the sure
 * button closes the dialog and runs the callback. The _sure flag is the whole state, and Fill
 * redraws texts and buttons from it after each change.
 */
#include "src/nft/screens/NFT_ForgetWallet.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFT_Backup.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_ForgetWallet, NFTScreenBase) {
  fields.Add("TitleText", &NFT_ForgetWallet::TitleText);
  fields.Add("BodyText", &NFT_ForgetWallet::BodyText);
  fields.Add("ForgetText", &NFT_ForgetWallet::ForgetText);
  fields.Add("SureText", &NFT_ForgetWallet::SureText);
  fields.Add("ShowPhraseBtn", &NFT_ForgetWallet::ShowPhraseBtn);
  fields.Add("ForgetBtn", &NFT_ForgetWallet::ForgetBtn);
  fields.Add("SureBtn", &NFT_ForgetWallet::SureBtn);
  fields.Add("CloseBtn", &NFT_ForgetWallet::CloseBtn);
}

NFT_ForgetWallet* NFT_ForgetWallet::Ask(Purpose purpose, std::function<void()> confirmed) {
  // The lambda holds the parameters by reference, so it may only run while Ask is still on the
  // stack.
  return Open<NFT_ForgetWallet>([&](NFT_ForgetWallet& s) {
    s._purpose = purpose;
    s.OnConfirmed = std::move(confirmed);
  });
}

void NFT_ForgetWallet::WireButtons() {
  Wire(CloseBtn, [this] { Close(); });
  Wire(ShowPhraseBtn, [] { Open<NFT_Backup>(); });
  Wire(ForgetBtn, [this] {
    _sure = true;
    Fill();
  });
  Wire(SureBtn, [this] {
    if (!_sure) return;
    // Moved into a local first, so the callback no longer depends on the dialog once Close has
    // run, and a repeated tap finds nothing left to call.
    std::function<void()> confirmed = std::move(OnConfirmed);
    OnConfirmed = nullptr;
    Close();
    if (confirmed) confirmed();
  });
}

void NFT_ForgetWallet::Refresh() {
  // Showing the dialog again must never start at the second question.
  _sure = false;
  Fill();
}

NFT_ForgetWallet::Wording NFT_ForgetWallet::Says(Purpose purpose, bool sure) {
  const bool logOut = purpose == Purpose::LogOut;
  Wording w;
  if (!sure) {
    w.title = logOut ? "LOG OUT?" : "REPLACE THIS WALLET?";
    w.body = logOut ? "Your recovery phrase is the only way\nback to this wallet."
                    : "Importing replaces the wallet on this device.\nIts recovery phrase is the only way back to it.";
  } else {
    w.title = "ARE YOU SURE?";
    w.body = logOut ? "This device forgets the wallet now.\nOnly its recovery phrase brings it back."
                    : "This device forgets the wallet it has.\nOnly its recovery phrase brings it back.";
  }
  w.forget = logOut ? "LOG OUT" : "IMPORT";
  w.sure = logOut ? "YES, LOG OUT" : "YES, REPLACE";
  return w;
}

void NFT_ForgetWallet::Fill() {
  const Wording w = Says(_purpose, _sure);
  parts::SetText(TitleText, w.title);
  parts::SetText(BodyText, w.body);
  parts::SetText(ForgetText, w.forget);
  parts::SetText(SureText, w.sure);
  // Exactly one of the two buttons is visible, so the second yes needs its own tap.
  if (engine::Button* b = ForgetBtn.get()) b->gameObject().SetActive(!_sure);
  if (engine::Button* b = SureBtn.get()) b->gameObject().SetActive(_sure);
}

}  // namespace NFT
