/*
 * Places a small tip over the tapped button and runs a routine that lowers the alpha of its two
 * images by elapsed time until the tip closes itself. ShowAt is the way in for other screens.
 */
#include "src/nft/screens/NFT_CopyTips.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_CopyTips, NFTScreenBase) {
  fields.Add("Self", &NFT_CopyTips::Self);
  fields.Add("Text", &NFT_CopyTips::Text);
}

void NFT_CopyTips::Show() {
  gameObject().SetActive(true);
  StartRoutine(Fade());
}

NFT_CopyTips* NFT_CopyTips::ShowAt(const engine::Ref<engine::Button>& button) {
  NFT_CopyTips* tip = Open<NFT_CopyTips>();
  // Without a live button the tip still shows, at the position it already had; without a tip the
  // result is null.
  if (tip)
    if (engine::Button* b = button.get()) tip->transform().SetPosition(b->transform().position());
  return tip;
}

void NFT_CopyTips::SetAlpha(float a) {
  for (engine::Image* i : {Self.get(), Text.get()})
    if (i) i->color = engine::Color(1, 1, 1, a);
}

// A second copy starts a second fade; the first still closes the tip when it ends.
engine::Routine NFT_CopyTips::Fade() {
  SetAlpha(1);
  float elapsed = 0;
  elapsed += engine::Time::deltaTime;
  co_await engine::NextFrame();
  for (;;) {
    // Alpha follows elapsed time, not a frame count: 0.25 s into the 1 s fade it is 0.75.
    SetAlpha(1 - elapsed / kFadeSeconds);
    if (elapsed > kFadeSeconds) {
      Close();
      co_return;
    }
    elapsed += engine::Time::deltaTime;
    co_await engine::NextFrame();
  }
}

}  // namespace NFT
