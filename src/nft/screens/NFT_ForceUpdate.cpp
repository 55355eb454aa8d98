/*
 * Activates the notice and lifts it to the top at once; Update repeats the lift, so screens opened
 * later end up beneath it.
 */
#include "src/nft/screens/NFT_ForceUpdate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_ForceUpdate, NFTScreenBase) { fields.Add("UpdateBtn", &NFT_ForceUpdate::UpdateBtn); }

void NFT_ForceUpdate::Show() {
  gameObject().SetActive(true);
  MoveToTop();
}

void NFT_ForceUpdate::WireButtons() {
  Wire(UpdateBtn, [this] { Close(); });
}

}  // namespace NFT
