/*
 * Checks UI layout by building a canvas with panels, changing anchors, pivots, offsets, parents or
 * world positions, and comparing the resulting places with values worked out by hand. Most of them
 * assume a 540 by 960 screen whose centre, (270, 480), is the origin for centred panels, with y
 * pointing up. Reads follow writes at once, mostly without stepping a frame. The screen size and
 * safe area are process-wide, so tests that change them restore them through scope objects. A last
 * test covers how a camera widens its vertical angle on a tall screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ui_test::RT;

namespace {

// Layout goes through several float additions and scalings, so places are compared within a
// tolerance and not for equality.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(RectTransformTest, AnchorsPivotAndOffsetsGiveTheRectangle) {
  struct Case {
    const char* what;
    // The size is the anchors' span plus sizeDelta, and the pivot sits at the anchor point plus
    // the anchored position. For "stretched with margins" that is 400 - 20 by 200 - 40, or 380 by
    // 160, centred on (270, 480), so the lower-left corner is (80, 400).
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vector2 size;       // expected
    Vector2 lowerLeft;  // expected, in screen pixels
  };
  // The parent is 400 x 200 with its lower-left corner at (70, 380) on a 540 x 960 screen.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {100, 50}, {220, 455}},
      {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {100, 50}, {230, 435}},
      {"pivot in its corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {100, 50}, {270, 480}},
      {"top-left anchor", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {40, 30}, {40, 30}, {75, 545}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200}, {70, 380}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {380, 160}, {80, 400}},
      {"stretched across only", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {400, 60}, {70, 520}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row, so no canvas is left over from the one before.
    World world;
    GameObject* canvas = ui_test::MakeCanvas();
    GameObject* parent = ui_test::MakePanel("Parent", canvas, {0, 0}, {400, 200});
    GameObject* child = GameObject::CreateUI("Child", &parent->transform());
    RectTransform* rt = RT(child);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchored);
    EXPECT_NEAR(rt->rect().width, c.size.x, 1e-3f);
    EXPECT_NEAR(rt->rect().height, c.size.y, 1e-3f);
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // The corner array starts at the lower left, and on this canvas world units are screen pixels,
    // so the two can be compared directly.
    ExpectNear(corners[0], {c.lowerLeft.x, c.lowerLeft.y, 0});
  }
}

TEST(RectTransformTest, WorldPositionFollowsTheLayoutAndWritesComeBackAsAnchoredPosition) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* panel = ui_test::MakePanel("Panel", canvas, {0, 0}, {200, 200});
  GameObject* item = ui_test::MakePanel("Item", panel, {30, 40}, {10, 10});
  // The panel's centre (270, 480) plus the anchored (30, 40).
  ExpectNear(item->transform().position(), {300, 520, 0});

  // A move in world space (a fly-to-target tween, say) shows in the anchored position.
  item->transform().SetPosition({100, 100, 0});
  // The written place less the anchor at the panel's centre: 100 - 270 and 100 - 480.
  EXPECT_NEAR(RT(item)->anchoredPosition().x, -170, 1e-3f);
  EXPECT_NEAR(RT(item)->anchoredPosition().y, -380, 1e-3f);

  // Stretched children follow their parent's new size at once.
  GameObject* fill = GameObject::CreateUI("Fill", &panel->transform());
  // Spans the panel's bottom edge. With the pivot in its own lower-left corner, the child's
  // position is that corner of the panel: (270 - 100, 480 - 100).
  RT(fill)->SetAnchors({0, 0}, {1, 0});
  RT(fill)->SetPivot({0, 0});
  RT(fill)->SetSizeDelta({0, 10});
  ExpectNear(fill->transform().position(), {170, 380, 0});
  // The panel grows about its centred pivot, so its left edge moves from 170 to 270 - 150 = 120
  // and the child has to go with it, with no frame stepped between.
  RT(panel)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_NEAR(RT(fill)->rect().width, 300, 1e-3f);
  ExpectNear(fill->transform().position(), {120, 380, 0});
}

TEST(RectTransformTest, ReparentingKeepsEitherTheWorldPlaceOrTheAnchoredPosition) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* a = ui_test::MakePanel("A", canvas, {-100, 0}, {100, 100});
  GameObject* b = ui_test::MakePanel("B", canvas, {100, 200}, {100, 100});
  GameObject* item = ui_test::MakePanel("Item", a, {10, 10}, {10, 10});
  Vector3 before = item->transform().position();
  // Keeping the world place means the anchored position has to be rewritten: the item is at (180,
  // 490) and B's centre at (370, 680), so both components become -190.
  item->transform().SetParent(&b->transform(), true);
  ExpectNear(item->transform().position(), before);
  EXPECT_NEAR(RT(item)->anchoredPosition().x, -190, 1e-3f);

  // The other choice keeps those -190 values and lets the item jump, to A's centre (170, 480) less
  // 190 on each axis.
  item->transform().SetParent(&a->transform(), false);
  EXPECT_NEAR(RT(item)->anchoredPosition().x, -190, 1e-3f);
  ExpectNear(item->transform().position(), {170 - 190, 480 - 190, 0});
}

TEST(RectTransformTest, ReorderingOrRemovingChildrenMovesNobody) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* panel = ui_test::MakePanel("Panel", canvas, {0, 0}, {200, 200});
  GameObject* a = ui_test::MakePanel("A", panel, {30, 40}, {10, 10});
  GameObject* b = ui_test::MakePanel("B", panel, {-30, 0}, {10, 10});
  GameObject* c = ui_test::MakePanel("C", panel, {0, -50}, {10, 10});
  a->transform().SetPosition({100, 100, 0});  // a write in world space, not yet read back
  // Taken after A was moved and before the reordering, as the place B must still have at the end.
  Vector3 bBefore = b->transform().position();
  // The three changes below alter the child lists while A's write is still pending. A layout pass
  // that ran from the old anchored position would throw the write away.
  a->transform().SetAsLastSibling();
  panel->transform().SetAsFirstSibling();
  DestroyImmediate(c);
  ExpectNear(a->transform().position(), {100, 100, 0});
  // The pending write also has to come through as an anchored position, measured from the panel's
  // centre.
  EXPECT_NEAR(RT(a)->anchoredPosition().x, -170, 1e-3f);
  EXPECT_NEAR(RT(a)->anchoredPosition().y, -380, 1e-3f);
  ExpectNear(b->transform().position(), bBefore);

  // Moved to another parent and back, it is laid out in each.
  GameObject* other = ui_test::MakePanel("Other", canvas, {100, 200}, {100, 100});
  // B keeps its anchored (-30, 0), so under a parent centred on (370, 680) it lands on (340, 680),
  // and going back restores the old place.
  b->transform().SetParent(&other->transform(), false);
  ExpectNear(b->transform().position(), {340, 680, 0});
  b->transform().SetParent(&panel->transform(), false);
  ExpectNear(b->transform().position(), bBefore);
}

TEST(RectTransformTest, ScreenPointsRoundTripThroughCanvasLocalPoints) {
  struct Case {
    const char* what;
    bool camera;
  };
  // An overlay canvas is asked with a null camera, one drawn through a camera with that camera;
  // both must give the same local points.
  for (const Case& c : {Case{"overlay", false}, Case{"camera", true}}) {
    SCOPED_TRACE(c.what);
    World world;
    // Restores the screen size at the end of each pass, even if an ASSERT leaves the test early.
    ui_test::ScreenScope screen(1080, 1920);
    // The scaler matches height, so 1920 over 960 makes the canvas scale 2.
    GameObject* root = ui_test::MakeCanvas("UIRoot", {540, 960});
    Camera* cam = nullptr;
    if (c.camera) {
      cam = GameObject::Create("UICamera")->AddComponent<Camera>();
      Canvas* canvas = root->GetComponent<Canvas>();
      canvas->renderMode = RenderMode::ScreenSpaceCamera;
      // The mode and its camera are set together and before the step, so the canvas is placed for
      // that camera when the points are converted.
      canvas->worldCamera = cam;
    }
    world.Step(1.0f / 60.0f);
    RectTransform* rt = RT(root);
    Vector2 local;
    // The screen centre is (540, 960), so the point becomes (810 - 540) / 2 = 135 and (480 - 960)
    // / 2 = -240.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {810, 480}, cam, local));
    // Two screen pixels per reference pixel, measured from the centre.
    EXPECT_NEAR(local.x, 135, 1e-2f);
    EXPECT_NEAR(local.y, -240, 1e-2f);
    // Goes through world space, which for the camera canvas is not measured in pixels, so this
    // also tests the canvas transform and the camera's projection.
    Vector2 back = RectTransformUtility::WorldToScreenPoint(cam, rt->TransformPoint({local.x, local.y, 0}));
    EXPECT_NEAR(back.x, 810, 1e-2f);
    EXPECT_NEAR(back.y, 480, 1e-2f);
    // A point near the screen's corner, to show that the canvas covers the whole screen in both
    // modes.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {5, 5}, cam));
  }
}

TEST(RectTransformTest, OffsetsMoveOneCornerOnly) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* p = ui_test::MakePanel("P", canvas, {0, 0}, {100, 100});
  RectTransform* rt = RT(p);
  // The panel's corners start at -50 and 50. Moving the lower one to -60 widens it to 110, and the
  // size and anchored position must change together or the upper corner would shift.
  rt->SetOffsetMin({-60, -50});
  EXPECT_NEAR(rt->sizeDelta().x, 110, 1e-4f);
  EXPECT_NEAR(rt->offsetMax().x, 50, 1e-4f);
  EXPECT_NEAR(rt->offsetMax().y, 50, 1e-4f);
  rt->SetOffsetMax({70, 50});
  EXPECT_NEAR(rt->offsetMin().x, -60, 1e-4f);
  // From -60 to 70 is 130.
  EXPECT_NEAR(rt->sizeDelta().x, 130, 1e-4f);
}

// A root canvas lays its UI out inside the screen's safe area: an object anchored to the top
// sits below the notch, one anchored to the bottom above the home bar.
TEST(RectTransformTest, ARootCanvasKeepsItsUiInsideTheSafeArea) {
  World world;
  // Clears the margins on every way out of the test, since they would shift the layout of tests
  // that run later.
  struct Restore {
    ~Restore() { Screen::safeTop = Screen::safeBottom = 0; }
  } restore;
  // Set before the canvas is made, so its first layout already takes them into account.
  Screen::safeTop = 60;
  Screen::safeBottom = 40;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* top = GameObject::CreateUI("Top", &canvas->transform());
  // Pinned to the canvas's top edge with the pivot there too, so the object's top shows where that
  // edge is; the other one does the same for the bottom.
  RT(top)->SetAnchors({0, 1}, {1, 1});
  RT(top)->SetPivot({0.5f, 1});
  RT(top)->SetSizeDelta({0, 50});
  GameObject* bottom = GameObject::CreateUI("Bottom", &canvas->transform());
  RT(bottom)->SetAnchors({0, 0}, {1, 0});
  RT(bottom)->SetPivot({0.5f, 0});
  RT(bottom)->SetSizeDelta({0, 50});
  Vector3 c[4];
  RT(top)->GetWorldCorners(c);
  // Corner 1 is the upper left. On a 960 high screen it lies at 900.
  EXPECT_NEAR(c[1].y, static_cast<float>(Screen::height - 60), 1e-3f);
  RT(bottom)->GetWorldCorners(c);
  EXPECT_NEAR(c[0].y, 40, 1e-3f);
  // The canvas itself loses both margins, 60 + 40, and so is smaller than the screen.
  EXPECT_NEAR(RT(canvas)->rect().height, static_cast<float>(Screen::height - 100), 1e-3f);
}

// A camera that keeps its width below 9:16 opens up and down on a taller screen, so that it
// shows as much across and more along the road; at 9:16 and wider it is left as it is.
TEST(CameraTest, KeepsItsWidthOnATallerScreen) {
  World world;
  // Other tests count on a height of 960.
  struct Restore {
    ~Restore() { Screen::height = 960; }
  } restore;
  auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  cam->fieldOfView = 60;
  cam->keepWidthBelowAspect = 9.0f / 16.0f;
  // Half the horizontal angle, in radians: the tangent of half the vertical angle times the
  // aspect. This is the quantity that must not change.
  auto across = [&] { return std::atan(std::tan(cam->verticalFieldOfView() * 0.5f * Mathf::Deg2Rad) * cam->aspect()); };
  // Measured before the screen grows. At 540 by 960 the aspect equals the limit, so the 60 degrees
  // still apply unchanged.
  const float wide = across();
  EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 60);
  Screen::height = 1170;
  EXPECT_NEAR(across(), wide, 1e-5f);
  // The aspect falls from 0.5625 to about 0.4615, so the tangent of the half angle rises from
  // 0.577 to about 0.704, which makes the full angle about 70.3 degrees.
  EXPECT_GT(cam->verticalFieldOfView(), 70);
  // Zero turns the rule off: the set angle applies again, although the screen is still tall.
  cam->keepWidthBelowAspect = 0;
  EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 60);
}
