// Every template of these screens makes its component with every reference found.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/core/UIRoot.h"
#include "tests/nft/screens/ScreensFixture.h"

namespace nft_screens_test {
namespace {

// Every label of a fixed-size box keeps its text, at the size drawn, within the box.
void ExpectTextsInsideTheirBoxes(engine::Transform& t) {
  if (auto* text = t.gameObject().GetComponent<engine::Text>()) {
    auto* rt = dynamic_cast<engine::RectTransform*>(&t);
    // With equal minimum and maximum anchors the box's own size is sizeDelta, so the text can be
    // measured against it. A box stretched between two anchors keeps only a difference from its
    // parent there, so it is left out, as are empty labels.
    if (rt && rt->anchorMin() == rt->anchorMax() && !text->text.empty()) {
      float size = static_cast<float>(text->drawnFontSize());
      float w = engine::TextMetrics::Width(text->text, size, text->bold);
      float h = engine::TextMetrics::LineCount(text->text) * engine::TextMetrics::LineHeight(size);
      // Half a unit of slack keeps float rounding in the measured sizes from failing a text that
      // fits exactly.
      EXPECT_LE(w, rt->sizeDelta().x + 0.5f) << t.gameObject().name() << ": " << text->text;
      EXPECT_LE(h, rt->sizeDelta().y + 0.5f) << t.gameObject().name() << ": " << text->text;
    }
  }
  for (engine::Transform* c : t.children()) ExpectTextsInsideTheirBoxes(*c);
}

TEST_F(NftScreens, EveryTemplateMakesItsComponentWithEveryReferenceFound) {
  const char* names[] = {"NFT_HipposImage", "NFT_HipposCard", "NFT_HipposPreviewItem",
                         "NFT_HipposItem",  "NFT_HipposList", "NFT_HipposDetails",
                         "NFT_Result",      "NFT_BuyStamina", "NFT_Renew",
                         "NFT_Trade",       "NFT_Gift",       "NFT_BuyTips"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The capture opens before the template loads, so lines logged while loading and instantiating
    // are both in it; further down each captured line becomes a failure of its own.
    engine::LogCapture capture;
    auto t = engine::Resources::LoadTemplate(std::string("UI/") + name);
    ASSERT_TRUE(t);
    engine::GameObject* go = t->Instantiate(&UIRoot::Instance()->transform());
    ASSERT_TRUE(go);
    // The component type is looked up by the template's name, so a new screen needs just its name
    // in the list, provided template and component are called the same.
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    ASSERT_TRUE(type);
    EXPECT_TRUE(go->GetComponent(*type)) << "the root carries its screen's component";
    for (const auto& line : capture.lines()) ADD_FAILURE() << line.text;
    ExpectTextsInsideTheirBoxes(go->transform());
    // Removed at once, so the next template is instantiated under a root without this one.
    engine::DestroyImmediate(go);
  }
}

}  // namespace
}  // namespace nft_screens_test
