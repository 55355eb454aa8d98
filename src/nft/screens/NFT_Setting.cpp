/*
 * Maps the template's three buttons to fields by name, then wires them: two open the phrase backup
 * and the private-key export without closing this screen, and the third closes it. The two
 * openings need nothing from this object.
 */
#include "src/nft/screens/NFT_Setting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "src/nft/screens/NFT_Backup.h"
#include "src/nft/screens/NFT_ExportPrivateKey.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_Setting, NFTScreenBase) {
  fields.Add("BackupBtn", &NFT_Setting::BackupBtn);
  fields.Add("ExportBtn", &NFT_Setting::ExportBtn);
  fields.Add("CloseBtn", &NFT_Setting::CloseBtn);
}

void NFT_Setting::WireButtons() {
  Wire(BackupBtn, [] { Open<NFT_Backup>(); });
  Wire(ExportBtn, [] { Open<NFT_ExportPrivateKey>(); });
  Wire(CloseBtn, [this] { Close(); });
}

}  // namespace NFT
