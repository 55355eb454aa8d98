/*
 * Drives the UI system from outside: queued pointer events, scripted taps and path lookups go in,
 * and click counts, raycast results, positions and the frame's draw list come out. A test builds
 * its UI in a fresh world, and queued input and the draw list take effect through World::Step, so
 * a step comes between queuing an event and checking it. Raycasts and path lookups answer at once
 * from the current state of the hierarchy. Canvases made without a reference resolution use one
 * unit per pixel, with panel positions measured from the screen centre at (270, 480) and y
 * pointing up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "engine/core/Log.h"
#include "engine/platform/InputScript.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ui_test::RT;

namespace {

// Refers to the current world's own list, not a copy, so a call after another step sees the new
// frame. Tests assert the size before they index into it.
const std::vector<UIDraw>& Draws() { return World::Current().GetSystem<DrawListSystem>().list.ui; }

// A component that records the raw pointer events it gets.
class PointerProbe : public Component, public IPointerDownHandler, public IDragHandler {
  ENGINE_COMPONENT(PointerProbe)
 public:
  int downs = 0;
  Vector2 dragged;
  void OnPointerDown(const PointerEventData&) override { ++downs; }
  // Adds up the movement, so a test can compare the whole path of the finger whatever number of
  // events it came in.
  void OnDrag(const PointerEventData& e) override { dragged += e.delta; }
};
ENGINE_REGISTER_COMPONENT(PointerProbe, Component) {}

// Destroys `victim` from its Update, as a screen that closes itself does.
class DestroyInUpdate : public Component {
  ENGINE_COMPONENT(DestroyInUpdate)
 public:
  GameObject* victim = nullptr;
  void Update() override {
    if (victim) Destroy(victim);
    // Cleared after the first request, so that later updates don't touch an object that is gone by
    // then.
    victim = nullptr;
  }
};
ENGINE_REGISTER_COMPONENT(DestroyInUpdate, Component) {}

}  // namespace

// The platform draws the frame's list after the step, when that frame's destroys are done: the
// list must not point into a label destroyed during the frame.
TEST(UISystemTest, ALabelDestroyedDuringTheFrameIsNotInItsDrawList) {
  World world;
  ui_test::ScreenScope screen(540, 960);
  GameObject* canvas = ui_test::MakeCanvas("UIRoot", {1080, 1920});
  GameObject* keep = ui_test::MakePanel("Keep", canvas, {0, 0}, {300, 100});
  keep->AddComponent<Text>()->SetText("stays");
  GameObject* gone = ui_test::MakePanel("Gone", canvas, {0, 200}, {300, 100});
  gone->AddComponent<Text>()->SetText("goes");
  world.Step(1.0f / 60.0f);
  ASSERT_EQ(Draws().size(), 2u);
  // The component sits on the canvas, not on the label, and so outlives what it destroys. Its
  // Update runs within the next step, the same one that must leave the label out of the list.
  canvas->AddComponent<DestroyInUpdate>()->victim = gone;
  world.Step(1.0f / 60.0f);
  ASSERT_EQ(Draws().size(), 1u);
  ASSERT_NE(Draws()[0].text, nullptr);
  EXPECT_EQ(*Draws()[0].text, "stays");
}

TEST(UISystemTest, ClicksGoToTheTopmostEligibleButton) {
  // Two buttons overlap at the screen centre; `Front` is the later sibling.
  struct Case {
    const char* what;
    // Alters the standard scene before the click. Each case gets a new world, so no change carries
    // over to the next one.
    std::function<void(Button& back, Button& front)> change;
    int backClicks, frontClicks;
  };
  const Case cases[] = {
      {"the later sibling is on top", [](Button&, Button&) {}, 0, 1},
      {"moving the first to the end puts it on top", [](Button& back, Button&) { back.transform().SetAsLastSibling(); },
       1, 0},
      {"an inactive parent hides the front one",
       [](Button&, Button& front) { front.transform().parent()->gameObject().SetActive(false); }, 1, 0},
      {"a group that lets raycasts through",
       [](Button&, Button& front) { front.gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 1, 0},
      {"a non-interactable front button swallows the click", [](Button&, Button& front) { front.interactable = false; },
       0, 0},
      {"a non-interactable group above it does too",
       [](Button&, Button& front) { front.gameObject().AddComponent<CanvasGroup>()->interactable = false; }, 0, 0},
      {"a disabled graphic is not a target",
       [](Button&, Button& front) { front.GetComponent<Image>()->SetEnabled(false); }, 1, 0},
      {"a graphic that is not a raycast target",
       [](Button&, Button& front) { front.GetComponent<Image>()->raycastTarget = false; }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    GameObject* canvas = ui_test::MakeCanvas();
    int backClicks = 0, frontClicks = 0;
    Button* back = ui_test::MakeButton("Back", canvas, {0, 0}, {200, 100}, &backClicks);
    // The holder has no graphic, so it takes no hits itself. It gives the front button a parent
    // that one case can switch off without touching the back button, and it is the sibling that
    // the back button is moved past.
    GameObject* holder = ui_test::MakePanel("Holder", canvas, {0, 0}, {540, 960});
    Button* front = ui_test::MakeButton("Front", holder, {20, 0}, {200, 100}, &frontClicks);
    c.change(*back, *front);
    // Back covers x from 170 to 370 and Front from 190 to 390, so x = 270 lies in both and only
    // the stacking and the case's change decide who gets the click.
    ui_test::Click(world, 270, 480);
    EXPECT_EQ(backClicks, c.backClicks);
    EXPECT_EQ(frontClicks, c.frontClicks);
  }
}

TEST(UISystemTest, AClickNeedsTheUpOverTheButtonThatTookTheDown) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  int a = 0, b = 0;
  ui_test::MakeButton("A", canvas, {-150, 0}, {100, 100}, &a);
  ui_test::MakeButton("B", canvas, {150, 0}, {100, 100}, &b);
  // A covers x from 70 to 170 and B from 370 to 470. The finger goes down on A at 120 and up on B
  // at 420, so neither may count a click.
  Input::QueuePointer(PointerPhase::Down, 120, 480);
  world.Step(1.0f / 60.0f);
  Input::QueuePointer(PointerPhase::Up, 420, 480);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(a + b, 0);
  // A child label routes its hit to the button above it.
  GameObject* label = ui_test::MakePanel("Label", GameObject::Find("UIRoot/A"), {0, 0}, {50, 20});
  label->AddComponent<Text>()->SetText("Go");
  // The label lies at the centre of A, right under this point, and has no button of its own.
  ui_test::Click(world, 120, 480);
  EXPECT_EQ(a, 1);
}

TEST(UISystemTest, RawPointerHandlersGetDownsAndDrags) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* area = ui_test::MakePanel("Steer", canvas, {0, 0}, {540, 400});
  area->AddComponent<Image>()->color = Color::clear();  // invisible yet hit
  // The probe shares its object with the image: the image makes the area hittable, the probe
  // receives the events.
  auto* probe = area->AddComponent<PointerProbe>();
  Input::QueuePointer(PointerPhase::Down, 270, 480);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(probe->downs, 1);
  Input::QueuePointer(PointerPhase::Move, 300, 480);
  world.Step(1.0f / 60.0f);
  Input::QueuePointer(PointerPhase::Move, 340, 470);
  world.Step(1.0f / 60.0f);
  Input::QueuePointer(PointerPhase::Up, 340, 470);
  world.Step(1.0f / 60.0f);
  // The moves are 30 and 40 to the right, then 10 down in the second one. The sum of 70 shows that
  // the first move after the down counts in full.
  EXPECT_NEAR(probe->dragged.x, 70, 1e-3f);
  EXPECT_NEAR(probe->dragged.y, -10, 1e-3f);
  EXPECT_TRUE(Draws().empty());  // fully transparent: hit, not drawn
}

TEST(UISystemTest, ScalerMatchingHeightKeepsAFullHeightPanelFullHeight) {
  struct Case {
    int width, height;
    float scale;
  };
  // The scale is the screen height over 1920, whatever the width: 2400 / 1920 is 1.25 although the
  // width of 1080 already equals the reference.
  for (const Case& c : {Case{540, 960, 0.5f}, Case{1080, 1920, 1.0f}, Case{1080, 2400, 1.25f}}) {
    SCOPED_TRACE(c.height);
    World world;
    ui_test::ScreenScope screen(c.width, c.height);
    GameObject* canvas = ui_test::MakeCanvas("UIRoot", {1080, 1920});
    GameObject* panel = GameObject::CreateUI("Panel", &canvas->transform());
    // Anchors in opposite corners with a zero size delta make the panel exactly as large as its
    // parent.
    RT(panel)->SetAnchors({0, 0}, {1, 1});
    RT(panel)->SetSizeDelta({0, 0});
    panel->AddComponent<Image>();
    GameObject* icon = ui_test::MakePanel("Icon", canvas, {0, 0}, {100, 100});
    icon->AddComponent<Image>();
    world.Step(1.0f / 60.0f);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_NEAR(Draws()[0].height, static_cast<float>(c.height), 1e-2f);
    EXPECT_NEAR(Draws()[0].y, 0, 1e-2f);
    EXPECT_NEAR(Draws()[1].width, 100 * c.scale, 1e-2f);
    // Draw positions give the left edge, so half the width is added to get the centre. The icon
    // must stay in the middle of the screen at each scale.
    EXPECT_NEAR(Draws()[1].x + Draws()[1].width / 2, c.width / 2.0f, 1e-2f);
  }
}

TEST(UISystemTest, DrawsInHierarchyOrderWithSortedCanvasesOnTop) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* popup = ui_test::MakePanel("Popup", canvas, {0, 0}, {300, 300});
  popup->AddComponent<Image>()->color = Color::red();
  auto* sorted = popup->AddComponent<Canvas>();
  // Popup is the first sibling and would be drawn below A and B. Its own canvas with order 5 lifts
  // it above them.
  sorted->overrideSorting = true;
  sorted->sortingOrder = 5;
  GameObject* a = ui_test::MakePanel("A", canvas, {0, 0}, {100, 100});
  a->AddComponent<Image>()->color = Color::green();
  GameObject* b = ui_test::MakePanel("B", canvas, {0, 0}, {100, 100});
  b->AddComponent<Text>()->SetText("hello");
  world.Step(1.0f / 60.0f);
  ASSERT_EQ(Draws().size(), 3u);
  EXPECT_EQ(Draws()[0].color, Color::green());
  EXPECT_EQ(Draws()[1].kind, UIDraw::Kind::Text);
  ASSERT_NE(Draws()[1].text, nullptr);
  EXPECT_EQ(*Draws()[1].text, "hello");
  EXPECT_EQ(Draws()[2].color, Color::red());
  // Hits follow the drawing: the sorted popup is on top.
  EXPECT_EQ(world.GetSystem<UISystem>().Raycast({270, 480}), popup);
  sorted->overrideSorting = false;
  // Without the override the hierarchy decides again, and B is the last sibling. No step is needed
  // in between, since the raycast reads the canvas setting as it is now.
  EXPECT_EQ(world.GetSystem<UISystem>().Raycast({270, 480}), b);
}

TEST(UISystemTest, GroupsFadeAndMasksClip) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* view = ui_test::MakePanel("View", canvas, {0, 0}, {100, 100});
  // The mask still clips with its graphic hidden, but the view's own image isn't drawn.
  view->AddComponent<Mask>()->showMaskGraphic = false;
  view->AddComponent<Image>();
  view->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ui_test::MakePanel("Inside", view, {0, 0}, {20, 20})->AddComponent<Image>();
  ui_test::MakePanel("Outside", view, {300, 0}, {20, 20})->AddComponent<Image>();
  world.Step(1.0f / 60.0f);
  // Of the three images only Inside is left: the view's is hidden, and Outside lies 300 to the
  // right of a view that is 100 wide.
  ASSERT_EQ(Draws().size(), 1u);
  // The group sits on the view, yet its alpha reaches the child's colour: 1 * 0.5.
  EXPECT_NEAR(Draws()[0].color.a, 0.5f, 1e-5f);
  // 570 is the centre of Outside, 270 + 300: what the mask clips can't be hit either.
  EXPECT_EQ(world.GetSystem<UISystem>().Raycast({570, 480}), nullptr);
}

TEST(UISystemTest, ScriptTapByPathClicksLikeAFinger) {
  World world;
  GameObject* root = ui_test::MakeCanvas("UIRoot");
  GameObject* main = ui_test::MakePanel("MainUI", root, {0, 0}, {540, 960});
  GameObject* down = ui_test::MakePanel("Down", main, {0, -300}, {540, 200});
  int clicks = 0;
  ui_test::MakeButton("StartGo", down, {100, 0}, {120, 80}, &clicks);
  world.Step(1.0f / 60.0f);

  InputScript script;
  std::string error;
  // The paths leave out UIRoot, since lookup starts below it. Both taps are due at time 0, so one
  // Feed handles them, and the one that fails must not stop the other.
  ASSERT_TRUE(script.Parse(R"([{"at":0,"tap":"MainUI/Down/StartGo"},{"at":0,"tap":"MainUI/Down/Nothing"}])", &error))
      << error;
  // Has to exist before Feed runs, or the message would not be captured.
  LogCapture log;
  script.Feed(0);
  EXPECT_TRUE(log.Contains("script: cannot tap MainUI/Down/Nothing"));
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(clicks, 1);
  // The tap lands on the button's centre: x is 270 + 100, and y is 480 - 300, the offset of its
  // parent Down.
  EXPECT_NEAR(Input::mousePosition().x, 370, 1e-3f);
  EXPECT_NEAR(Input::mousePosition().y, 180, 1e-3f);

  down->SetActive(false);
  // An inactive parent makes the button untappable, and Tap reports that by its result.
  EXPECT_FALSE(UISystem::Tap("MainUI/Down/StartGo"));
}

TEST(UISystemTest, ScrollRectDragsItsContentWithinBounds) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* view = ui_test::MakePanel("View", canvas, {0, 0}, {200, 200});
  view->AddComponent<Image>();
  auto* scroll = view->AddComponent<ScrollRect>();
  // Without inertia the content stays where the finger leaves it, so exact positions can be
  // checked.
  scroll->inertia = false;
  GameObject* content = GameObject::CreateUI("Content", &view->transform());
  // The content hangs from the view's top edge: anchored along that edge with its pivot at its own
  // top, a y of 0 means scrolled to the top, and y grows as it moves up. It is 600 high in a view
  // of 200, which leaves 400 to scroll.
  RT(content)->SetAnchors({0, 1}, {1, 1});
  RT(content)->SetPivot({0.5f, 1});
  RT(content)->SetSizeDelta({0, 600});
  scroll->content = RT(content);
  world.Step(1.0f / 60.0f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);

  float x = 270, y = 480;
  Input::QueuePointer(PointerPhase::Down, x, y);
  world.Step(1.0f / 60.0f);
  for (int i = 1; i <= 10; ++i) {
    Input::QueuePointer(PointerPhase::Move, x, y + 20 * i);
    world.Step(1.0f / 60.0f);
  }
  // Ten moves of 20 shift the content by the same 200 as the finger, well within the range of 400.
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 200, 1e-3f);
  // The finger goes on to 800 above its start, twice as far as the content can follow.
  for (int i = 11; i <= 40; ++i) {
    Input::QueuePointer(PointerPhase::Move, x, y + 20 * i);
    world.Step(1.0f / 60.0f);
  }
  Input::QueuePointer(PointerPhase::Up, x, y + 800);
  world.Step(1.0f / 60.0f);
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 400, 1e-3f);  // the bottom edge stops it
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0.5f);
  // The normalized position runs from 1 at the top to 0 at the bottom, so 0.5 is half of 400.
  EXPECT_NEAR(RT(content)->anchoredPosition().y, 200, 1e-3f);
}

// A path is looked up in the current world's UI: worlds one after another at one address, the
// last one looked up in before it has any UI.
TEST(UISystemTest, PathsAreLookedUpInTheCurrentWorldsUI) {
  auto button = [] {
    ui_test::MakeCanvas("UIRoot");  // searched first, holds nothing
    GameObject* canvas = ui_test::MakeCanvas("Popup");
    return ui_test::MakePanel("Btn", ui_test::MakePanel("Screen", canvas, {0, 0}, {10, 10}), {0, 0}, {10, 10});
  };
  // Reusing the same storage gives each world the same address, so a lookup that remembered its
  // result by the world's address alone would return an object of the previous world.
  alignas(World) unsigned char place[sizeof(World)];
  for (int i = 0; i < 3; ++i) {
    World* world = new (place) World;
    if (i == 2) {
      EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), nullptr) << "no UI yet";
    }
    GameObject* btn = button();
    EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), btn) << "world " << i;
    // Placement new needs an explicit destructor call, and it must run before the next world is
    // built in the same place. The checks above are EXPECTs, so a failed one doesn't return early
    // and skip it.
    world->~World();
  }
}

// Paths are looked up below the UI root, then below the first root in root order that holds a
// canvas (enabled or not), then as a path from a root.
TEST(UISystemTest, PathsAreFoundBelowCanvasRootsInRootOrder) {
  World world;
  GameObject* ui = ui_test::MakeCanvas("UIRoot");
  GameObject* underUi = ui_test::MakePanel("Own", ui, {0, 0}, {10, 10});
  // The creation order sets the root order used below: UIRoot, Later, Plain, Popup.
  GameObject* later = GameObject::CreateUI("Later");  // its canvas wakes after Plain's and Popup's
  GameObject* plain = GameObject::CreateUI("Plain");  // no canvas
  GameObject* popup = ui_test::MakeCanvas("Popup");
  auto leaf = [](GameObject* root) {
    GameObject* screen = ui_test::MakePanel("Screen", root, {0, 0}, {10, 10});
    return ui_test::MakePanel("Btn", screen, {0, 0}, {10, 10});
  };
  GameObject* laterBtn = leaf(later);
  GameObject* plainBtn = leaf(plain);
  GameObject* popupBtn = leaf(popup);
  ui_test::MakePanel("Own", popup, {0, 0}, {10, 10});

  EXPECT_EQ(UISystem::FindByPath("Own"), underUi) << "the UI root comes first";
  // Plain comes before Popup and holds the same path, but is passed over for want of a canvas.
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), popupBtn) << "only roots with a canvas";
  EXPECT_EQ(UISystem::FindByPath("Plain/Screen/Btn"), plainBtn) << "a path from a root";
  EXPECT_EQ(UISystem::FindByPath("Screen/None"), nullptr);

  Canvas* added = later->AddComponent<Canvas>();
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), laterBtn) << "root order, not the order canvases woke";
  added->SetEnabled(false);
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), laterBtn) << "a disabled canvas still counts";
  Destroy(added);
  // Destroy takes effect during the step, so the lookup is repeated only after it.
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), popupBtn) << "a destroyed canvas does not";

  popup->SetActive(false);
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), nullptr) << "an inactive root";
  popup->SetActive(true);
  popup->transform().SetParent(&plain->transform(), false);
  // Popup is active again, but now a child of Plain. Neither Plain nor Later has a canvas and
  // UIRoot has no Screen, so nothing matches.
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), nullptr) << "a canvas that is no longer a root";

  GameObject* disabledFromTheStart = GameObject::CreateUI("Off");
  // The order matters: the canvas is added while its object is inactive and is disabled before the
  // object is switched on, so at no time is it both active and enabled.
  disabledFromTheStart->SetActive(false);
  disabledFromTheStart->AddComponent<Canvas>()->SetEnabled(false);
  GameObject* offBtn = leaf(disabledFromTheStart);
  disabledFromTheStart->SetActive(true);
  EXPECT_EQ(UISystem::FindByPath("Screen/Btn"), offBtn) << "a canvas never enabled counts too";
}
