/*
 * Shows a short prompt whose title comes from the tips table and whose buttons either lead on to
 * the e-mail binding screen or simply dismiss it.
 */
#include "src/nft/screens/NFT_EmailTips.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_BindEmail.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_EmailTips, NFTScreenBase) {
  fields.Add("TitelText", &NFT_EmailTips::TitelText);
  fields.Add("LoginBtn", &NFT_EmailTips::LoginBtn);
  fields.Add("CloseBtn", &NFT_EmailTips::CloseBtn);
}

void NFT_EmailTips::WireButtons() {
  Wire(LoginBtn, [this] {
    Open<NFT_BindEmail>();
    Close();
  });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_EmailTips::Refresh() {
  // With no tip under this id the title is blanked, so no older text stays visible.
  const NFTTips::Tips* tip = NFTTips::Instance().Find(1002);
  parts::SetText(TitelText, tip ? tip->context : "");
}

}  // namespace NFT
