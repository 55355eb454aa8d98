// The architecture notes' recipe for a game screen, followed once for a screen that exists only
// here: its class (below), its template (tests/fixtures/newscreen/UI/RecipeNoticeUI) and the
// one line that opens it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/characters/GameExtend.h"
#include "src/core/UIRoot.h"
#include "src/game/tools/ContentCheck.h"
#include "tests/common/TestWorld.h"

namespace {

class RecipeNoticeUI : public engine::Component {
  ENGINE_COMPONENT(RecipeNoticeUI)
 public:
  engine::Ref<engine::Text> Message;
  engine::Ref<engine::Button> CloseBtn;

  void Start() override {
    if (engine::Button* b = CloseBtn.get()) b->onClick.AddListener([this] { Hide(); });
  }
  void Show() {
    gameObject().SetActive(true);
    if (engine::Text* t = Message.get()) t->SetText("hello");
  }
  void Hide() { gameObject().SetActive(false); }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(RecipeNoticeUI, engine::Component) {
  fields.Add("Message", &RecipeNoticeUI::Message);
  fields.Add("CloseBtn", &RecipeNoticeUI::CloseBtn);
}

namespace {

const std::filesystem::path kFixture = testing_support::ProjectRoot() / "tests/fixtures/newscreen";

TEST(NewScreenRecipe, TheTemplatePassesContentCheckAndOneLineOpensTheWiredScreen) {
  ContentCheck check(kFixture);
  check.Run();
  for (const ContentProblem& p : check.problems()) EXPECT_NE(p.file, "UI/RecipeNoticeUI.prefab.json") << p.Line();

  engine::Resources::SetRoots({kFixture, engine::Resources::DefaultRoot()});
  {
    testing_support::TestWorld w;
    RecipeNoticeUI* ui = GameExtend::ShowUI<RecipeNoticeUI>(UIRoot::Instance(), "UI/RecipeNoticeUI");
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->gameObject().activeSelf());
    ASSERT_TRUE(ui->Message && ui->CloseBtn);
    EXPECT_EQ(ui->Message->gameObject().name(), "Message");
    EXPECT_EQ(ui->Message->text, "hello");
    w.Frames(1);
    ui->CloseBtn->onClick.Invoke();
    EXPECT_FALSE(ui->gameObject().activeSelf());
    // Opened again, the same screen is shown rather than a second copy.
    EXPECT_EQ(GameExtend::ShowUI<RecipeNoticeUI>(UIRoot::Instance(), "UI/RecipeNoticeUI"), ui);
  }
  engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
}

}  // namespace
