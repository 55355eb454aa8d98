/*
 * Plays a frame animation and delays closing until kMinSeconds after Show. Close finishes at once
 * or starts a routine that waits for the rest; both ways end in Finish.
 */
#include "src/nft/screens/NFT_OpenScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_OpenScreen, NFTScreenBase) {
  fields.Add("loadImages", &NFT_OpenScreen::loadImages);
  fields.Add("loadingImage", &NFT_OpenScreen::loadingImage);
}

void NFT_OpenScreen::OnEnable() {
  _timing = 0;
  DrawFrame(0);
}

void NFT_OpenScreen::Show() {
  gameObject().SetActive(true);
  _showTime = engine::Time::time;
}

void NFT_OpenScreen::Update() {
  _timing += engine::Time::deltaTime;
  DrawFrame(static_cast<size_t>(_timing / kFrameSeconds));
}

// Screens opened while it is up still go below it.
void NFT_OpenScreen::LateUpdate() { MoveToTop(); }

void NFT_OpenScreen::DrawFrame(size_t index) {
  engine::Image* image = loadingImage.get();
  if (!image || loadImages.empty()) return;
  // The last frame stays once the animation has run out: with 30 frames, 2 s gives index 60, drawn
  // as 29.
  if (index >= loadImages.size()) index = loadImages.size() - 1;
  image->SetSprite(loadImages[index]);
}

void NFT_OpenScreen::Close() {
  if (_closing || _closed) return;
  // Shown at 10 s and closed at 11.5 s, 2.5 s remain; closed at 15 s, the result is -1 and nothing
  // waits.
  float remaining = _showTime + kMinSeconds - engine::Time::time;
  if (remaining > 0) {
    StartRoutine(CloseLater(remaining));
    return;
  }
  Finish();
}

engine::Routine NFT_OpenScreen::CloseLater(float wait) {
  _closing = true;
  co_await engine::Wait(wait);
  _closing = false;
  Finish();
}

void NFT_OpenScreen::Finish() {
  _closed = true;
  NFTScreenBase::Close();
  if (auto done = std::move(OnComplete)) done();
}

}  // namespace NFT
