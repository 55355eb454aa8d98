/*
 * Shows the wallet address as text and as a code picture, both rebuilt from the current address on
 * each refresh.
 */
#include "src/nft/screens/NFT_Receive.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Sprite.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/QrPicture.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Receive, NFTScreenBase) {
  fields.Add("AddressText", &NFT_Receive::AddressText);
  fields.Add("ReceivePic", &NFT_Receive::ReceivePic);
  fields.Add("CopyAddressBtn", &NFT_Receive::CopyAddressBtn);
  fields.Add("CloseBtn", &NFT_Receive::CloseBtn);
}

void NFT_Receive::WireButtons() {
  // The address is read at the press and copied as it is, without the grouping used for the text
  // on the screen.
  Wire(CopyAddressBtn, [] { Utility::Copy(parts::WalletAddress()); });
  Wire(CloseBtn, [this] { Close(); });
}

void NFT_Receive::Refresh() {
  const std::string address = parts::WalletAddress();
  parts::SetText(AddressText, qr::Grouped(address));
  engine::Image* pic = ReceivePic.get();
  // The text is set before this check, so a screen without a picture field still shows the
  // address.
  if (!pic) return;
  // The wallet's own code; no code without an address (the picture stays empty).
  if (auto code = qr::Picture(address))
    pic->SetSprite(engine::Sprite::Create(std::move(code), "receive-" + address));
  else
    pic->SetSprite(std::shared_ptr<const engine::Sprite>());
}

}  // namespace NFT
