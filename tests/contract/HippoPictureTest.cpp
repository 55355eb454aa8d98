// One hippo, one picture: the picture the real service draws for a hippo (what the details
// screen and the preview tiles download) against the collection card the game composes from
// the same hippo's layer code. The card is a stack of layer images drawn by the GL renderer,
// so the comparison is made one step before the screen: the same layer files in the same
// order, the same bytes, and the service's picture equal, pixel by pixel, to the card's layer
// pixels (as the game loaded them) put over each other.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "service/HippoLayers.h"
#include "src/core/UIRoot.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "tests/common/TestWorld.h"
#include "tests/service/ServiceHarness.h"

namespace {

using NFT::NFT_HipposImage;

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Straight-alpha "over" of each layer on the ones before it, as a stack of images shows them.
std::vector<double> Composite(const std::vector<const engine::Texture*>& layers) {
  std::vector<double> px(layers.at(0)->pixels().size(), 0.0);
  for (const engine::Texture* t : layers) {
    const std::vector<uint8_t>& src = t->pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
      const double sa = src[i + 3] / 255.0, da = px[i + 3], oa = sa + da * (1 - sa);
      if (oa <= 0) continue;
      for (size_t c = 0; c < 3; ++c) px[i + c] = (src[i + c] / 255.0 * sa + px[i + c] * da * (1 - sa)) / oa;
      px[i + 3] = oa;
    }
  }
  return px;
}

// Channels of `picture` more than one step away from `expected` (0 to 1 per channel).
int ChannelsOff(const engine::Texture& picture, const std::vector<double>& expected) {
  int off = 0;
  for (size_t i = 0; i < picture.pixels().size(); ++i)
    if (std::abs(picture.pixels()[i] - expected[i] * 255) > 1) ++off;
  return off;
}

struct HippoPictures : ::testing::Test {
  service_test::Harness h;
  engine::World world;
  testing_support::TempDir dir;
  NFT_HipposImage* card = nullptr;

  void SetUp() override {
    auto t = engine::Resources::LoadTemplate("UI/NFT_HipposImage");
    ASSERT_TRUE(t);
    card = t->Instantiate(&UIRoot::Instance()->transform())->GetComponent<NFT_HipposImage>();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->Images.size(), nftservice::HippoLayers().size());
  }
  // The picture the service answers for `hippo`, as the game reads a picture file.
  std::shared_ptr<engine::Texture> Downloaded(long long hippo) {
    auto r = h.Raw("/pictures/hippo_" + std::to_string(hippo) + ".png");
    EXPECT_TRUE(r && r->status == 200);
    if (!r || r->status != 200) return nullptr;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
    const std::filesystem::path file = dir / ("hippo_" + std::to_string(hippo) + ".png");
    std::ofstream(file, std::ios::binary) << r->body;
    return engine::Texture::LoadFile(file, "downloaded");
  }
};

TEST_F(HippoPictures, TheServicesPictureIsTheCardsLayersPutTogether) {
  // The card stacks its layers as one picture: one rectangle each, layer 1 at the back.
  for (size_t i = 0; i < card->Images.size(); ++i) {
    auto* rt = dynamic_cast<engine::RectTransform*>(&card->Images[i]->gameObject().transform());
    auto* first = dynamic_cast<engine::RectTransform*>(&card->Images[0]->gameObject().transform());
    ASSERT_TRUE(rt && first);
    EXPECT_EQ(rt->parent(), first->parent());
    EXPECT_EQ(rt->GetSiblingIndex(), first->GetSiblingIndex() + static_cast<int>(i)) << "layer " << i + 1;
    EXPECT_EQ(rt->rect().width, first->rect().width);
    EXPECT_EQ(rt->rect().height, first->rect().height);
    EXPECT_EQ(rt->position().x, first->position().x);
    EXPECT_EQ(rt->position().y, first->position().y);
  }

  std::string token = h.NewPlayer();
  const long long hippo = h.Get("nfts:myHippos", {}, token).data()[0]["id"];
  const char* codes[] = {
      "01010100010101000000000000",  // the first value of every layer, the optional ones empty
      "08060805040806040504070403",  // the last value of every layer
      "03060705040806040504070403",
      "0206030104050203040102010a",  // the frame at 10, which has no picture: left clear
      "0A0B0C0D0E0F01020304050607",  // capitals, and several values without pictures
  };
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    h.service().store().Exec("UPDATE hippos SET avatar = $1 WHERE id = $2", {std::string(code), hippo});
    card->SetAvatar(code);

    std::vector<std::string> cardFiles;
    std::vector<const engine::Texture*> cardLayers;
    for (const auto& image : card->Images) {
      auto sprite = image->sprite();
      if (!sprite || image->color.a == 0) continue;
      cardFiles.push_back(sprite->path() + ".png");
      ASSERT_TRUE(sprite->texture());
      EXPECT_EQ(sprite->width(), sprite->texture()->width()) << "a whole picture, not part of an atlas";
      cardLayers.push_back(sprite->texture());
    }
    ASSERT_FALSE(cardLayers.empty());
    // The same layer files, from the same bytes.
    EXPECT_EQ(nftservice::HippoLayerFiles(code), cardFiles);
    for (const std::string& f : cardFiles) {
      const nftservice::EmbeddedFile* art = nftservice::FindHippoArt(f);
      ASSERT_TRUE(art) << f;
      EXPECT_EQ(std::string(art->body), FileBytes(engine::Resources::DefaultRoot() / f)) << f;
    }

    auto picture = Downloaded(hippo);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), cardLayers[0]->width());
    ASSERT_EQ(picture->height(), cardLayers[0]->height());
    EXPECT_EQ(ChannelsOff(*picture, Composite(cardLayers)), 0) << "channels of the service's picture off the card's";
  }
}

// A hippo whose record has no layer code of its own (one granted by an operator, or one of an
// older store) is drawn from a code its id chooses, the same on every request.
TEST_F(HippoPictures, AHippoWithoutACodeIsDrawnFromTheLayersOfTheCodeItsIdChooses) {
  std::string token = h.NewPlayer();
  const long long hippo = h.Get("nfts:myHippos", {}, token).data()[0]["id"];
  h.service().store().Exec("UPDATE hippos SET avatar = '' WHERE id = $1", {hippo});
  const std::string code = nftservice::LayerCodeOf(hippo);
  ASSERT_EQ(code.size(), 2 * nftservice::HippoLayers().size());
  EXPECT_EQ(nftservice::LayerCodeOf(hippo), code);
  EXPECT_NE(nftservice::LayerCodeOf(hippo + 1), code);
  card->SetAvatar(code);
  std::vector<const engine::Texture*> layers;
  for (const auto& image : card->Images)
    if (image->sprite() && image->color.a > 0) layers.push_back(image->sprite()->texture());
  ASSERT_EQ(layers.size(), nftservice::HippoLayerFiles(code).size());
  for (int request = 0; request < 2; ++request) {
    auto picture = Downloaded(hippo);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixels().size(), layers[0]->pixels().size());
    EXPECT_EQ(ChannelsOff(*picture, Composite(layers)), 0);
  }
}

}  // namespace
