// The hippo list, its items, the details screen and the picture widget.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFT_HipposCard.h"
#include "src/nft/screens/NFT_HipposDetails.h"
#include "src/nft/screens/NFT_HipposImage.h"
#include "src/nft/screens/NFT_HipposItem.h"
#include "src/nft/screens/NFT_HipposList.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

using NFT::NFT_HipposDetails;
using NFT::NFT_HipposImage;
using NFT::NFT_HipposItem;
using NFT::NFT_HipposList;

// Taken from the details screen, so the times built here use the same length of day as the health
// bars.
constexpr int64_t kDay = NFT_HipposDetails::kDayMs;

// Collects the visible items in child order, so index 0 is the first hippo of the list. Inactive
// children and children without the item component are left out. A change of the hippo in use
// rebuilds the list, so call this again afterwards and do not keep the old pointers.
std::vector<NFT_HipposItem*> Items(NFT_HipposList& list) {
  std::vector<NFT_HipposItem*> out;
  for (engine::Transform* c : list.AbilityListRoot->children())
    if (c->gameObject().activeSelf())
      if (auto* item = c->gameObject().GetComponent<NFT_HipposItem>()) out.push_back(item);
  return out;
}
// One entry per item in list order, where false marks the hippo in use: {true, false, true} means
// the second one.
std::vector<bool> UseButtons(NFT_HipposList& list) {
  std::vector<bool> out;
  for (NFT_HipposItem* item : Items(list)) out.push_back(Shown(item->UseBtn.get()));
  return out;
}

// Three hippos with ids 1 to 3 and types 0 to 2, with hippo 2 in use. The ids are one above the
// indexes, which the checks on "#" texts build on.
struct HippoListScreen : NftScreens {
  std::vector<Hippo> hippos{{.id = 1}, {.id = 2, .type = 1}, {.id = 3, .type = 2}};
  void SetUp() override {
    NftScreens::SetUp();
    service.Reply("game:getUsingHippo", FakeService::Ok(R"("2")"));
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList(hippos)));
    service.Reply("game:setUsingHippo", FakeService::Ok(R"("ok")"));
    service.Reply("game:stamina", FakeService::Ok("50"));
  }
  // Waits until there are as many items as entries in hippos, so that member must match what the
  // service was told to reply. The checks are EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  NFT_HipposList* OpenList() {
    NFT_HipposList* list = Open<NFT_HipposList>();
    EXPECT_TRUE(list);
    EXPECT_TRUE(StepUntil([&] { return Items(*list).size() == hippos.size(); }));
    return list;
  }
  // The list of these hippos, then the details of the first one.
  NFT_HipposDetails* OpenFirstDetails() {
    // SetUp has already stored a reply made from the default hippos, so a test that changed them
    // needs the reply built again before the list opens.
    service.Reply("nfts:myHippos", FakeService::Ok(HippoList(hippos)));
    NFT_HipposList* list = OpenList();
    if (!list) return nullptr;
    Items(*list)[0]->DetailsBtn->Press();
    return Find<NFT_HipposDetails>();
  }
};

// The use button is missing on exactly one item. After the press on hippo 1 the gap moves from the
// second item to the first, and hippo 2 gets its button back.
TEST_F(HippoListScreen, OnlyHipposNotInUseHaveAUseButtonAndAChangeMovesItToThePreviousOne) {
  NFT_HipposList* list = OpenList();
  ASSERT_TRUE(list);
  EXPECT_EQ(UseButtons(*list), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(TextOf(Items(*list)[2]->Hippo->TokenText.get()), "#3");
  EXPECT_EQ(TextOf(Items(*list)[0]->Hippo->EfficiencyText.get()), "3~7");

  Items(*list)[0]->UseBtn->Press();
  ASSERT_TRUE(StepUntil([&] { return UseButtons(*list) == std::vector<bool>{false, true, true}; }));
  auto sent = service.requests("game:setUsingHippo");
  ASSERT_EQ(sent.size(), 1u);
  // The request carries only the id of the chosen hippo, as a form field.
  EXPECT_EQ(sent[0].body, "hippo=1");
  // The rebuild needed no new list from the service.
  EXPECT_EQ(service.count("nfts:myHippos"), 1);
}

// A refused change must leave the list as it was and unlock the item, or the player could not try
// again.
TEST_F(HippoListScreen, AFailedChangeKeepsTheHippoInUseAndFreesTheItem) {
  service.Reply("game:setUsingHippo", FakeService::Failed("busy"));
  NFT_HipposList* list = OpenList();
  ASSERT_TRUE(list);
  NFT_HipposItem* first = Items(*list)[0];
  first->UseBtn->Press();
  first->UseBtn->Press();  // ignored while the first change is out
  ASSERT_TRUE(StepUntil([&] { return !first->locked(); }));
  // Gives a second request time to reach the service, so that the count below would show it.
  Settle();
  EXPECT_EQ(service.count("game:setUsingHippo"), 1);
  EXPECT_EQ(UseButtons(*list), (std::vector<bool>{true, false, true}));
}

TEST_F(HippoListScreen, DetailsShowTheHippoOfTheItemAndTheArrowsStopAtTheEnds) {
  NFT_HipposList* list = OpenList();
  ASSERT_TRUE(list);
  Items(*list)[1]->DetailsBtn->Press();
  NFT_HipposDetails* d = Find<NFT_HipposDetails>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->curIndex(), 1);
  EXPECT_FALSE(Shown(d->UseBtn.get())) << "hippo 2 is in use";
  EXPECT_TRUE(Shown(d->AdvTag.get()));
  for (auto& t : d->TokenTexts) EXPECT_EQ(TextOf(t.get()), "#2");

  // The first two cases press against an end, where the index stays put and does not wrap round.
  // The others move by one.
  struct Case {
    int start;
    bool right;
    int expected;
  } cases[] = {{0, false, 0}, {2, true, 2}, {1, false, 0}, {1, true, 2}, {0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.right ? " right" : " left"));
    // Puts the open screen back to the start index with the list's own data and hippo 2 in use, so
    // no case depends on the one before.
    d->SetDatas(c.start, list->datas(), "2");
    (c.right ? d->RightBtn : d->LeftBtn)->Press();
    EXPECT_EQ(d->curIndex(), c.expected);
    EXPECT_EQ(TextOf(d->TokenTexts[0].get()), "#" + std::to_string(c.expected + 1));
    // Index 1 is hippo 2, the one in use, and the only one without a use button.
    EXPECT_EQ(Shown(d->UseBtn.get()), c.expected != 1);
  }
}

// The details lie above the open list, and a change made there has to reach the list too.
TEST_F(HippoListScreen, TheUseButtonOnTheDetailsMovesTheUseButtonOfTheOpenList) {
  NFT_HipposList* list = OpenList();
  ASSERT_TRUE(list);
  Items(*list)[2]->DetailsBtn->Press();
  NFT_HipposDetails* d = Find<NFT_HipposDetails>();
  ASSERT_TRUE(d && Shown(d->UseBtn.get()));
  d->UseBtn->Press();
  ASSERT_TRUE(StepUntil([&] { return d->usedid() == "3"; }));
  EXPECT_FALSE(Shown(d->UseBtn.get()));
  // A wait of its own, because the list may follow some frames after the details.
  ASSERT_TRUE(StepUntil([&] { return UseButtons(*list) == std::vector<bool>{true, true, false}; }));
}

// The service reports a current stamina of 50 for both hippos. Against a full stamina of 100 that
// fills 0.5 of the bar, against 200 only 0.25, so a fixed maximum would fail on one of them.
TEST_F(HippoListScreen, StaminaBarsShowTheCurrentStaminaAgainstEachHipposOwnFullStamina) {
  hippos = {{.id = 1, .stamina = 100}, {.id = 2, .stamina = 200}};
  NFT_HipposDetails* d = OpenFirstDetails();
  ASSERT_TRUE(d);
  EXPECT_EQ(FillOf(d->StaminaBars[0].get()), 0) << "empty until the stamina arrives";
  ASSERT_TRUE(StepUntil([&] { return FillOf(d->StaminaBars[0].get()) > 0; }));
  EXPECT_FLOAT_EQ(FillOf(d->StaminaBars[0].get()), 0.5f);
  // The text shows the hippo's full stamina, not the current 50.
  EXPECT_EQ(TextOf(d->StaminaTexts[0].get()), "100");
  d->RightBtn->Press();
  // The arrow empties the bar at once, so the fill of the last hippo is not taken for that of the
  // new one while its stamina is on the way.
  EXPECT_EQ(FillOf(d->StaminaBars[0].get()), 0);
  ASSERT_TRUE(StepUntil([&] { return FillOf(d->StaminaBars[0].get()) > 0; }));
  EXPECT_FLOAT_EQ(FillOf(d->StaminaBars[0].get()), 0.25f);
  EXPECT_EQ(service.count("game:stamina"), 2);
}

// HealthFill takes the present time as an argument, so this needs neither a screen nor a service.
// The fill is 1 minus the days gone by divided by the days of health, never below 0.
TEST(HippoHealth, BarsFillWithTheLifeLeft) {
  const int64_t now = 1'700'000'000'000;
  struct Case {
    const char* name;
    // The health is in days and the times in milliseconds; -1 stands for a time that is not given.
    // With 4 days of health and 1 gone the fill is 0.75, although the creation time 4 days ago
    // would give 0: the start comes first. Without either time the bar is full, and with a health
    // of 0 it is empty.
    int64_t health, healthStart, createTime;
    float expected;
  } cases[] = {
      {"no start given", 10, -1, -1, 1.0f},
      {"started now", 10, now, -1, 1.0f},
      {"half after 5 of 10 days", 10, now - 5 * kDay, -1, 0.5f},
      {"empty after 10 days", 10, now - 10 * kDay, -1, 0.0f},
      {"empty, not negative, after 12 days", 10, now - 12 * kDay, -1, 0.0f},
      {"the creation time when the start is missing", 10, -1, now - 5 * kDay, 0.5f},
      {"the start wins over the creation time", 4, now - kDay, now - 4 * kDay, 0.75f},
      {"no life at all", 0, now - kDay, -1, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(NFT_HipposDetails::HealthFill(c.health, c.healthStart, c.createTime, now), c.expected, 1e-6) << c.name;
}

TEST_F(HippoListScreen, HealthBarsOfTheDetailsScreenFollowTheHealthStart) {
  const int64_t now = NFT::Utility::MillisecondNow();
  hippos = {{.id = 1, .healthStart = now - 5 * kDay}, {.id = 2}};
  NFT_HipposDetails* d = OpenFirstDetails();
  ASSERT_TRUE(d);
  // The screen reads the clock itself, a little later than the test did. The margin of 0.01 is
  // worth 2.4 hours of a 10-day life.
  EXPECT_NEAR(FillOf(d->HealthBars[0].get()), 0.5f, 0.01f);
  d->RightBtn->Press();
  EXPECT_EQ(FillOf(d->HealthBars[0].get()), 1.0f);
}

TEST_F(HippoListScreen, GainMoreOpensTheCommunityLinkOnlyForHipposOfAType) {
  NFT_HipposList* list = OpenList();
  ASSERT_TRUE(list);
  struct Case {
    int index;
    size_t links;
  } cases[] = {{2, 1}, {0, 0}};  // type 2, type 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The list of links keeps growing otherwise, and each case counts only its own.
    opened.clear();
    Items(*list)[static_cast<size_t>(c.index)]->DetailsBtn->Press();
    NFT_HipposDetails* d = Find<NFT_HipposDetails>();
    ASSERT_TRUE(d);
    d->GainMoreBtn->Press();
    ASSERT_EQ(opened.size(), c.links);
    if (c.links) {
      EXPECT_EQ(opened[0], "https://discord.chaserun.invalid/");
    }
  }
}

// ---- the picture -------------------------------------------------------------------------

struct HippoPicture : NftScreens {
  // Made anew for each test in SetUp and placed under the UI root. A failed ASSERT there skips the
  // test body, so the tests use the pointer without checking it.
  NFT_HipposImage* image = nullptr;
  void SetUp() override {
    NftScreens::SetUp();
    auto t = engine::Resources::LoadTemplate("UI/NFT_HipposImage");
    ASSERT_TRUE(t);
    image = t->Instantiate(&UIRoot::Instance()->transform())->GetComponent<NFT_HipposImage>();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Images.size(), 13u);
  }
  // Gives the sprite name of each layer from the first to the last, with "-" for a layer without a
  // sprite.
  std::vector<std::string> Layers() const {
    std::vector<std::string> out;
    for (auto& i : image->Images) out.push_back(i->sprite() ? i->sprite()->name() : "-");
    return out;
  }
};

// Every layer at a value that exists; layer 1 at 10 would be "0a".
constexpr const char* kCode = "03060705040806040504070403";

// TestStep is the last layer index that is drawn, counted from zero, so 5 means six layers and 12
// all thirteen. Each pair of digits in the code gives the sprite of one layer: "03" is sprite 3 of
// layer 1, at HIPPO/1/3.
TEST_F(HippoPicture, TestStepFiveDrawsLayersOneToSixAndARaisedStepDrawsTheRest) {
  image->TestStep = 5;
  image->SetAvatar(kCode);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"3", "6", "7", "5", "4", "8", "-", "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(image->Images[0]->sprite()->path(), "HIPPO/1/3");
  image->TestStep = 12;
  // Nothing is called after the step is raised; the picture has to notice it by itself in the next
  // frames.
  Seconds(2 / 60.f);
  EXPECT_EQ(Layers(), (std::vector<std::string>{"3", "6", "7", "5", "4", "8", "6", "4", "5", "4", "7", "4", "3"}));
}

// Each pair is read as a hex number, in capitals or small letters: 0a is 10, 0B is 11, 10 is 16
// and ff is 255. The sprite paths use the decimal number, and the layer index 0 becomes folder 1.
TEST_F(HippoPicture, CodesDecodeByHexPairsAndAMissingSpriteLeavesItsLayerClear) {
  auto v = NFT_HipposImage::DecodeAvatar("0a0B10ff000000000000000000");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[0], 10);
  EXPECT_EQ((*v)[1], 11);
  EXPECT_EQ((*v)[2], 16);
  EXPECT_EQ((*v)[3], 255);
  EXPECT_EQ(NFT_HipposImage::LayerPath(0, 10), "HIPPO/1/10");
  for (const char* bad : {"", "0a0b", "zz0000000000000000000000000"})
    EXPECT_FALSE(NFT_HipposImage::DecodeAvatar(bad)) << bad;

  // Skipping two characters of kCode drops its first pair, and "ff" takes that place, so only the
  // first layer changes.
  image->SetAvatar(std::string("ff") + (kCode + 2));  // layer 1 has no value 255
  EXPECT_EQ(image->Images[0]->sprite(), nullptr);
  EXPECT_EQ(image->Images[0]->color.a, 0.0f) << "an empty layer draws nothing";
  EXPECT_EQ(image->Images[1]->color.a, 1.0f);
}

// A value without a sprite would leave a clear layer in a player's picture and raise no error, so
// each value in the table's ranges is loaded here.
TEST_F(HippoPicture, EveryCodeTheServiceMayHandOutHasASpriteForEveryLayer) {
  // The layer ranges the service draws from: the table the generator writes beside the art.
  auto text = engine::Resources::LoadText("HIPPO/Layers");
  ASSERT_TRUE(text);
  const nlohmann::json table = nlohmann::json::parse(text->text);
  const nlohmann::json& layers = table.at("layers");
  ASSERT_EQ(layers.size(), static_cast<size_t>(NFT_HipposImage::kLayers));
  for (int layer = 0; layer < NFT_HipposImage::kLayers; ++layer) {
    const nlohmann::json& l = layers.at(static_cast<size_t>(layer));
    // The table numbers its layers from 1, the code from 0.
    EXPECT_EQ(l.at("layer"), layer + 1);
    // Both ends of the range belong to it.
    for (int v = l.at("first"); v <= l.at("last").get<int>(); ++v)
      EXPECT_TRUE(engine::Sprites::Load(NFT_HipposImage::LayerPath(layer, v))) << layer + 1 << "/" << v;
  }
}

TEST_F(HippoPicture, TheDownloadedPictureShowsInTheFirstLayerFromTheSharedAddress) {
  service.Reply("pictures/hippo.png", Response{200, std::string(), "image/png"});
  NFT::API::NFTS::NFTSData h;
  h.image = "hippo.png";
  image->SetData(h);
  Settle();
  // The address is fetched once for all pictures; an unreadable picture shows nothing.
  EXPECT_EQ(NFT_HipposImage::SysResUrl(), service.BaseUrl() + "pictures");
  for (auto& i : image->Images) EXPECT_FALSE(i->gameObject().activeSelf());
  image->SetData(h);
  Settle();
  // Setting the data twice asks for the picture twice, but the shared address is remembered after
  // the first time.
  EXPECT_EQ(service.count("sys:resourcesUrls"), 1);
  EXPECT_EQ(service.count("pictures/hippo.png"), 2);
}

}  // namespace
}  // namespace nft_screens_test
