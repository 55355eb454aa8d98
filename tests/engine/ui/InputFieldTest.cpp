/*
 * Drives an InputField as a user would, through queued text, keys and clicks, and checks its text,
 * its label and its events. MakeField builds a field with its label and placeholder; Type queues
 * input and runs one frame, which is when the field receives it. Typing counts only once the field
 * has focus, gained by a click or by ActivateInputField.
 */
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;

namespace {

struct Field {
  InputField* input;
  Text* label;
  Text* placeholder;
};

Field MakeField(GameObject* canvas, Vector2 pos) {
  GameObject* go = ui_test::MakePanel("Input", canvas, pos, {300, 60});
  go->AddComponent<Image>();
  auto* input = go->AddComponent<InputField>();
  auto* label = ui_test::MakePanel("Text", go, {0, 0}, {280, 50})->AddComponent<Text>();
  auto* hint = ui_test::MakePanel("Placeholder", go, {0, 0}, {280, 50})->AddComponent<Text>();
  hint->SetText("Enter the phrase");
  input->textComponent = label;
  input->placeholder = hint;
  // The label and placeholder were attached after the component was added, so the display is
  // brought up to date by hand.
  input->RefreshVisual();
  return {input, label, hint};
}

void Type(World& world, const std::string& text, bool backspace = false, bool enter = false) {
  if (!text.empty()) Input::QueueText(text);
  if (backspace) Input::QueueKey(Key::Backspace, true);
  if (enter) Input::QueueKey(Key::Return, true);
  world.Step(1.0f / 60.0f);
  // The release is queued after the Step, so press and release fall in different frames and a
  // later Type can press the key again.
  if (backspace) Input::QueueKey(Key::Backspace, false);
  if (enter) Input::QueueKey(Key::Return, false);
}

}  // namespace

TEST(InputFieldTest, AFocusedFieldTakesTypedTextUntilReturn) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  Field f = MakeField(canvas, {0, 100});
  std::vector<std::string> changes, ends;
  f.input->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  f.input->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  Type(world, "ignored");  // not focused yet
  EXPECT_EQ(f.input->text(), "");
  EXPECT_TRUE(f.placeholder->enabled());

  // The field is centred 100 above the middle of the 540 x 960 screen: (270, 480 + 100).
  ui_test::Click(world, 270, 580);
  ASSERT_TRUE(f.input->isFocused());
  Type(world, "word 词");
  Type(world, "", true);  // one code point, not one byte
  Type(world, "s");
  EXPECT_EQ(f.input->text(), "word s");
  EXPECT_EQ(f.label->text, "word s");
  EXPECT_FALSE(f.placeholder->enabled());
  // One notification per Step that changed the text, carrying the whole text. The input typed
  // before focus left none.
  EXPECT_EQ(changes, (std::vector<std::string>{"word 词", "word ", "word s"}));

  Type(world, "", false, true);
  EXPECT_FALSE(f.input->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"word s"}));
}

TEST(InputFieldTest, ContentTypesAndLimitsFilterWhatIsTyped) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char *text, *shown;
  };
  // A limit of 0 means no limit. A minus is kept only at the front and a second decimal point is
  // dropped, so "20.5.1x" gives "20.51". A password keeps its real text and shows one star per
  // code point: three for "pw中", though it is five bytes in UTF-8.
  const Case cases[] = {
      {ContentType::Standard, 5, "abcdefg", "abcde", "abcde"},
      {ContentType::IntegerNumber, 0, "-12a3-4", "-1234", "-1234"},
      {ContentType::DecimalNumber, 0, "20.5.1x", "20.51", "20.51"},
      {ContentType::EmailAddress, 0, "a b@c.d 中", "ab@c.d", "ab@c.d"},
      {ContentType::Password, 0, "pw中", "pw中", "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    World world;
    GameObject* canvas = ui_test::MakeCanvas();
    Field f = MakeField(canvas, {0, 0});
    f.input->contentType = c.type;
    f.input->characterLimit = c.limit;
    f.input->ActivateInputField();
    Type(world, c.typed);
    EXPECT_EQ(f.input->text(), c.text);
    EXPECT_EQ(f.label->text, c.shown);
  }
}

TEST(InputFieldTest, PressingElsewhereEndsTheEditAndListenersMayRewriteTheText) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  Field f = MakeField(canvas, {0, 0});
  // A listener that caps the amount, as a transfer screen does.
  f.input->onValueChanged.AddListener([&](const std::string& s) {
    // std::stof throws on an empty string, hence the first test. The replacement 20.5 is not above
    // the cap, so a further notification from SetText would not rewrite the text again.
    if (!s.empty() && std::stof(s) > 20.5f) f.input->SetText("20.5");
  });
  f.input->contentType = ContentType::DecimalNumber;
  ui_test::Click(world, 270, 480);
  Type(world, "50");
  EXPECT_EQ(f.input->text(), "20.5");
  int ends = 0;
  f.input->onEndEdit.AddListener([&](const std::string&) { ++ends; });
  // The field spans x 120 to 420 and y 450 to 510, so this press lands outside it.
  ui_test::Click(world, 20, 20);
  EXPECT_FALSE(f.input->isFocused());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(world.GetSystem<UISystem>().focused(), nullptr);
}
