/*
 * Draws a hippo in one of two ways: SetData downloads a single picture into the first image, and
 * SetAvatar decodes a code into one sprite per layer and stacks them over the images. The download
 * needs a base address, which is asked of the service once it is missing and then shared by the
 * widgets. TestStep limits how many layers are drawn, and changing it while an avatar is set
 * redraws them.
 */
#include "src/nft/screens/NFT_HipposImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "src/nft/api/Config.h"
#include "src/nft/api/Utility.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_HipposImage, engine::Component) {
  fields.Add("Images", &NFT_HipposImage::Images);
  fields.Add("TestStep", &NFT_HipposImage::TestStep);
}

// The personalized avatar wins over the plain image name; with neither the name is empty.
std::string HippoPictureName(API::NFTS::NFTSData& hippo) {
  if (const auto& p = hippo.HipposPersonalized()) return p->avatar;
  return hippo.image.value_or("");
}

void PutSprite(engine::Image* image, std::shared_ptr<const engine::Sprite> sprite) {
  if (!image) return;
  // A missing sprite makes the image transparent, so no blank rectangle shows. This has to read
  // the pointer before the next line moves it away.
  image->color.a = sprite ? 1.0f : 0.0f;
  image->SetSprite(std::move(sprite));
}

void NFT_HipposImage::Awake() { _lastTestStep = TestStep; }

void NFT_HipposImage::Update() {
  // Redraws only on a changed step, and only once an avatar code has been set.
  if (_avatar.empty() || TestStep == _lastTestStep) return;
  _lastTestStep = TestStep;
  DrawLayers();
}

void NFT_HipposImage::SetData(API::NFTS::NFTSData& hippo) {
  // All layers are hidden first, so an earlier hippo does not show through; the first one comes
  // back when its picture arrives.
  for (auto& image : Images)
    if (engine::Image* i = image.get()) i->gameObject().SetActive(false);
  std::string name = HippoPictureName(hippo);
  if (!_sysResUrl.empty()) {
    Download(name);
    return;
  }
  // The address request outlives this widget on the service client; the download does not.
  engine::Ref<NFT_HipposImage> self(this);
  API::Config::Instance().Config_SysResources([self, name](std::optional<API::Config::ConfigSysResourcesResult> r) {
    if (!r || !r->success || !r->data) return;
    // Stored before the widget is checked, so the address serves later widgets even if this one is
    // gone.
    _sysResUrl = r->data->images.hippo;
    if (NFT_HipposImage* me = self.get()) me->Download(name);
  });
}

void NFT_HipposImage::Download(const std::string& name) {
  engine::Ref<NFT_HipposImage> self(this);
  Utility::loadImage(*this, _sysResUrl + "/" + name, [self](std::shared_ptr<const engine::Sprite> picture) {
    NFT_HipposImage* me = self.get();
    // A failed download leaves the images hidden.
    if (!me || !picture || me->Images.empty()) return;
    if (engine::Image* first = me->Images[0].get()) {
      PutSprite(first, std::move(picture));
      first->gameObject().SetActive(true);
    }
  });
}

// Reads two hexadecimal digits for each layer, in either case: a code starting "0a1F" gives 10 for
// the first layer and 31 for the second. A short code or a bad digit rejects the whole code;
// characters past the last pair are ignored.
std::optional<std::array<int, NFT_HipposImage::kLayers>> NFT_HipposImage::DecodeAvatar(const std::string& code) {
  if (code.size() < 2 * kLayers) return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::array<int, kLayers> values{};
  for (int i = 0; i < kLayers; ++i) {
    int hi = hex(code[2 * i]), lo = hex(code[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    values[i] = hi * 16 + lo;
  }
  return values;
}

// Folders count from 1 while layers count from 0, so layer 0 with value 10 is "HIPPO/1/10".
std::string NFT_HipposImage::LayerPath(int layerIndex, int value) {
  return "HIPPO/" + std::to_string(layerIndex + 1) + "/" + std::to_string(value);
}

void NFT_HipposImage::SetAvatar(const std::string& code) {
  _avatar = code;
  DrawLayers();
}

void NFT_HipposImage::DrawLayers() {
  // Noted here as well, so the next Update does not draw the same step again.
  _lastTestStep = TestStep;
  auto values = DecodeAvatar(_avatar);
  if (!values) {
    engine::Log::Error("hippo avatar code is not 26 hexadecimal characters: " + _avatar);
    return;
  }
  // TestStep is the index of the last layer drawn, so 2 draws three layers, cut to the images
  // there are. A negative step or an empty image list draws none, and layers past the limit keep
  // what they had.
  int last = std::min<int>(TestStep, static_cast<int>(Images.size()) - 1);
  for (int i = 0; i <= last && i < kLayers; ++i) {
    engine::Image* image = Images[static_cast<size_t>(i)].get();
    if (!image) continue;
    std::string path = LayerPath(i, (*values)[static_cast<size_t>(i)]);
    auto sprite = engine::Sprites::Load(path);
    // A layer without a sprite is logged and made transparent, and the remaining layers are still
    // drawn.
    if (!sprite) engine::Log::Error("no hippo layer sprite at " + path);
    PutSprite(image, std::move(sprite));
  }
}

}  // namespace NFT
