#pragma once
#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Image;
}

namespace NFT {

// The small "copied" tip; fades out over 1 s and closes itself.
class NFT_CopyTips : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_CopyTips)
 public:
  static constexpr float kFadeSeconds = 1.0f;
  engine::Ref<engine::Image> Self;
  engine::Ref<engine::Image> Text;

  void Show() override;
  // Finds or loads the tip, shows it and puts it where the tapped button is.
  static NFT_CopyTips* ShowAt(const engine::Ref<engine::Button>& button);

 private:
  engine::Routine Fade();
  void SetAlpha(float a);
};

}  // namespace NFT
