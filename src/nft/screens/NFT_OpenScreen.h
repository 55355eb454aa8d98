#pragma once
#include <functional>
#include <string>
#include <vector>

#include "src/nft/screens/NFTScreenBase.h"

namespace engine {
class Image;
}

namespace NFT {

// The animated opening screen that covers the start-up check for at least 4 s.
class NFT_OpenScreen : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_OpenScreen)
 public:
  static constexpr float kMinSeconds = 4.0f;
  static constexpr float kFrameSeconds = 0.0333f;

  std::vector<std::string> loadImages;  // sprite paths of the frames, in order
  engine::Ref<engine::Image> loadingImage;
  std::function<void()> OnComplete;

  void Show() override;
  // Not before the minimum time: a waiting close ignores further calls; OnComplete runs once,
  // after the screen is gone.
  void Close() override;
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Routine CloseLater(float wait);
  void Finish();
  void DrawFrame(size_t index);
  float _showTime = 0;
  bool _closing = false;
  float _timing = 0;
  bool _closed = false;
};

}  // namespace NFT
