/*
 * Runs layout groups and a size fitter for one frame and checks where the children end up. Each
 * case adds a group component to a panel, gives it children, and calls World::Step before
 * measuring. PlacedIn turns world corners into offsets from the group's top-left corner, so
 * expected values don't depend on where the group sits on the screen.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ui_test::RT;

namespace {

// Lower-left corner and size of a child in its group's space, the group's top-left at (0, 0).
struct Placed {
  float x, y, w, h;
};

Placed PlacedIn(GameObject* group, GameObject* child) {
  Vector3 corners[4];
  RT(child)->GetWorldCorners(corners);
  Vector3 g[4];
  RT(group)->GetWorldCorners(g);
  // Corner 0 is lower left, 1 upper left and 2 upper right. Both offsets run from upper-left
  // corner to upper-left corner, with y flipped to grow downwards.
  return {corners[0].x - g[1].x, g[1].y - corners[1].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void ExpectPlaced(Placed got, Placed want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.w, want.w, 1e-3f);
  EXPECT_NEAR(got.h, want.h, 1e-3f);
}

}  // namespace

TEST(LayoutTest, GroupsPlaceTheirChildren) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> setUp;
    Placed first, third;  // top-left offsets (y down) and sizes
  };
  const Case cases[] = {
      {"vertical, padded and spaced",
       [](GameObject& g) {
         // Padding is left, right, top, bottom. The second placed row starts at 5 + 20 + 4 = 29.
         auto* v = g.AddComponent<VerticalLayoutGroup>();
         v->padding = {10, 0, 5, 0};
         v->spacing = 4;
         v->childForceExpandWidth = v->childForceExpandHeight = false;
       },
       {10, 5, 50, 20},
       {10, 29, 50, 20}},
      {"vertical, centred",
       [](GameObject& g) {
         // Two rows of 20 leave 160 of the 200 free, so the first starts at 80; across, (200 - 50)
         // / 2 = 75.
         auto* v = g.AddComponent<VerticalLayoutGroup>();
         v->childAlignment = TextAnchor::MiddleCenter;
         v->childForceExpandWidth = v->childForceExpandHeight = false;
       },
       {75, 80, 50, 20},
       {75, 100, 50, 20}},
      {"horizontal, widths controlled and expanded",
       [](GameObject& g) {
         // The two placed children share what the gap leaves: (200 - 10) / 2 = 95 each, the second
         // starting at 105.
         auto* h = g.AddComponent<HorizontalLayoutGroup>();
         h->childControlWidth = h->childControlHeight = true;
         h->spacing = 10;
       },
       {0, 0, 95, 200},
       {105, 0, 95, 200}},
      {"grid of two columns",
       [](GameObject& g) {
         // Cells override the children's own 50 x 20; the second column starts at 40 + 5 = 45.
         auto* grid = g.AddComponent<GridLayoutGroup>();
         grid->cellSize = {40, 30};
         grid->spacing = {5, 6};
         grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
         grid->constraintCount = 2;
       },
       {0, 0, 40, 30},
       {45, 0, 40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    GameObject* canvas = ui_test::MakeCanvas();
    GameObject* group = ui_test::MakePanel("Group", canvas, {0, 0}, {200, 200});
    c.setUp(*group);
    GameObject* kids[4];
    for (int i = 0; i < 4; ++i) kids[i] = ui_test::MakePanel("Item", group, {0, 0}, {50, 20});
    kids[1]->SetActive(false);  // inactive children take no place
    // With kids 1 and 3 left out, kids[2] takes the second place. Counting either would shift the
    // results: three centred rows would start at 70, not 80.
    kids[3]->AddComponent<LayoutElement>()->ignoreLayout = true;
    world.Step(1.0f / 60.0f);
    ExpectPlaced(PlacedIn(group, kids[0]), c.first);
    ExpectPlaced(PlacedIn(group, kids[2]), c.third);
  }
}

TEST(LayoutTest, ContentSizeFitterGrowsWithTheRowsOfItsGroup) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* content = ui_test::MakePanel("Content", canvas, {0, 0}, {300, 10});
  auto* v = content->AddComponent<VerticalLayoutGroup>();
  v->spacing = 10;
  v->padding = {0, 0, 5, 5};
  v->childForceExpandHeight = false;
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  // Lets the group set heights from the preferred ones; the rows are created only 1 high.
  v->childControlHeight = true;
  for (int i = 0; i < 3; ++i)
    ui_test::MakePanel("Row", content, {0, 0}, {300, 1})->AddComponent<LayoutElement>()->preferredHeight = 40;
  auto* label = ui_test::MakePanel("Label", content, {0, 0}, {300, 1})->AddComponent<Text>();
  label->fontSize = 20;
  label->SetText("two\nlines");
  world.Step(1.0f / 60.0f);
  // Two lines of text at size 20. The content then adds three rows of 40, three gaps of 10 between
  // its four children, and 5 of padding at top and bottom.
  float labelHeight = 2 * 20 * TextMetrics::kLineHeight;
  EXPECT_NEAR(RT(content)->rect().height, 5 + 3 * 40 + labelHeight + 3 * 10 + 5, 1e-3f);
  EXPECT_NEAR(RT(&label->gameObject())->rect().height, labelHeight, 1e-3f);
}
