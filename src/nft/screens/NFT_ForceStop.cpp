/*
 * Lifts the notice to the top as soon as it is shown; Update then repeats the lift, and the button
 * just closes it.
 */
#include "src/nft/screens/NFT_ForceStop.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_ForceStop, NFTScreenBase) { fields.Add("DetailsBtn", &NFT_ForceStop::DetailsBtn); }

void NFT_ForceStop::Show() {
  gameObject().SetActive(true);
  MoveToTop();
}

void NFT_ForceStop::WireButtons() {
  Wire(DetailsBtn, [this] { Close(); });
}

}  // namespace NFT
