/*
 * Offers two ways out: close the screen, or open the backup screen and then close this one.
 */
#include "src/nft/screens/NFT_BackupConfirm.h"

#include "src/nft/screens/NFT_Backup.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_BackupConfirm, NFTScreenBase) {
  fields.Add("ViewBtn", &NFT_BackupConfirm::ViewBtn);
  fields.Add("CloseBtn", &NFT_BackupConfirm::CloseBtn);
}

void NFT_BackupConfirm::WireButtons() {
  Wire(CloseBtn, [this] { Close(); });
  Wire(ViewBtn, [this] {
    Open<NFT_Backup>();
    Close();
  });
}

}  // namespace NFT
