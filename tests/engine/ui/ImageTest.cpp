/*
 * Checks UI images from two sides: the polygon a partly filled image covers, and the sprites
 * painted from JSON recipes. The fill geometry is tested directly in a unit square by area and
 * sample points, and then through a world, where the image's settings must turn up in the UI part
 * of the draw list after a step. Recipes are turned into sprites whose pixels are read back at
 * chosen places, and broken recipes must give no sprite and a message naming the cause.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;

namespace {
// Crossing-number test: whether a point lies inside a simple polygon.
bool Inside(const Vector2* p, int n, Vector2 q) {
  // Each edge that crosses the horizontal line through q to the right of it flips the answer. For
  // (0.2, 0.3) in the unit square only the right-hand edge does, so one flip leaves it true.
  bool in = false;
  // j trails i by one and starts at the last point, so the closing edge is tested too. The first
  // half of the condition holds only if the ends differ in y, which keeps the division from being
  // by zero.
  for (int i = 0, j = n - 1; i < n; j = i++)
    if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}
}  // namespace

TEST(ImageTest, FillPolygonsCoverTheirShareOfTheRectangle) {
  struct Case {
    const char* what;
    ImageFillMethod method;
    int origin;
    bool clockwise;
    // For radial fills the amount is a share of the full angle, for the others a share of the
    // length. The expected area is therefore its own column.
    float amount, area;
    // One point that must be covered and one that must not. Area alone could not tell a fill that
    // starts on the wrong side or turns the wrong way.
    Vector2 in, out;
  };
  // Radial origins here are 0 for the bottom, 1 for the right and 2 for the top. Clockwise from
  // the bottom goes left first, so a quarter covers the lower-left part. In the 0.9 row the gap is
  // a triangle with legs 0.5 and 0.5 * tan(36), which is about 0.091 of the square and leaves
  // 0.909.
  const Case cases[] = {
      {"radial quarter from the bottom, clockwise",
       ImageFillMethod::Radial360,
       0,
       true,
       0.25f,
       0.25f,
       {0.2f, 0.3f},
       {0.8f, 0.3f}},
      {"radial quarter from the bottom, anticlockwise",
       ImageFillMethod::Radial360,
       0,
       false,
       0.25f,
       0.25f,
       {0.8f, 0.3f},
       {0.2f, 0.3f}},
      {"radial quarter from the top", ImageFillMethod::Radial360, 2, true, 0.25f, 0.25f, {0.8f, 0.7f}, {0.2f, 0.7f}},
      {"radial eighth ends in a corner", ImageFillMethod::Radial360, 0, true, 0.125f, 0.125f, {0.3f, 0.1f}, {0.1f, 0.3f}},
      // A square's area does not grow evenly with the angle: 36 degrees are left open here.
      {"radial most",
       ImageFillMethod::Radial360,
       1,
       true,
       0.9f,
       1 - 0.125f * std::tan(36 * Mathf::Deg2Rad),
       {0.2f, 0.2f},
       {0.95f, 0.52f}},
      {"radial full", ImageFillMethod::Radial360, 0, true, 1.0f, 1.0f, {0.9f, 0.9f}, {2, 2}},
      {"horizontal from the right", ImageFillMethod::Horizontal, 1, true, 0.3f, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {"vertical from the bottom", ImageFillMethod::Vertical, 0, true, 0.6f, 0.6f, {0.5f, 0.5f}, {0.5f, 0.7f}},
      {"beyond one is clamped", ImageFillMethod::Horizontal, 0, true, 3.0f, 1.0f, {0.99f, 0.5f}, {1.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seven points are the most a radial fill needs: the centre, the start, four corners and the
    // end, as in the 0.9 row.
    Vector2 poly[7];
    int n = FillPolygon(c.method, c.origin, c.clockwise, c.amount, poly);
    // Fewer than three points enclose nothing, so the checks below would be meaningless.
    ASSERT_GE(n, 3);
    // The area has to come out positive for both turning directions, as the rows expect.
    EXPECT_NEAR(PolygonArea(poly, n), c.area, 1e-4f);
    EXPECT_TRUE(Inside(poly, n, c.in));
    EXPECT_FALSE(Inside(poly, n, c.out));
  }
  Vector2 poly[7];
  // An empty fill gives no points at all, not a polygon of zero area.
  EXPECT_EQ(FillPolygon(ImageFillMethod::Radial360, 0, true, 0, poly), 0);
}

TEST(ImageTest, FilledImagesHandTheirFillToTheDrawList) {
  World world;
  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* bar = ui_test::MakePanel("Bar", canvas, {0, 0}, {200, 20});
  auto* img = bar->AddComponent<Image>();
  img->type = ImageType::Filled;
  img->fillMethod = ImageFillMethod::Radial360;
  img->fillOrigin = 2;
  img->fillClockwise = false;
  img->SetFillAmount(0.25f);
  img->SetMaterialGrey(true);
  world.Step(1.0f / 60.0f);
  const auto& ui = world.GetSystem<DrawListSystem>().list.ui;
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].fill, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(ui[0].fillAmount, 0.25f);
  EXPECT_EQ(ui[0].fillOrigin, 2);
  EXPECT_FALSE(ui[0].fillClockwise);
  EXPECT_TRUE(ui[0].grey);
  // No sprite was set, and the image is still drawn, just without a texture.
  EXPECT_EQ(ui[0].texture, nullptr);
  // With nothing to show, the image is dropped from the list and not sent with an amount of zero.
  img->SetFillAmount(0);
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(world.GetSystem<DrawListSystem>().list.ui.empty());
}

// A recipe's pixels are painted when its texture is first used: the frame that draws it, or
// whoever asks for the shared texture, sees them all.
TEST(ImageTest, ARecipeIsPaintedBeforeItsTextureIsFirstUsed) {
  World world;
  const char* gradient = R"({"size":[4,8],"shape":"gradient","color":"#FF0000","to":"#0000FF"})";
  std::string error;
  auto drawn = Sprites::FromRecipe(gradient, "drawn", &error);
  ASSERT_TRUE(drawn) << error;
  GameObject* canvas = ui_test::MakeCanvas();
  ui_test::MakePanel("Bar", canvas, {0, 0}, {4, 8})->AddComponent<Image>()->SetSprite(drawn);
  world.Step(1.0f / 60.0f);
  const auto& ui = world.GetSystem<DrawListSystem>().list.ui;
  ASSERT_EQ(ui.size(), 1u);
  ASSERT_NE(ui[0].texture, nullptr);
  // Pixels at opposite corners of the 4 by 8 picture show both ends of the gradient, so a
  // half-painted texture would fail one of them.
  EXPECT_GT(ui[0].texture->GetPixel(0, 0).r, 0.99f);
  EXPECT_GT(ui[0].texture->GetPixel(3, 7).b, 0.99f);

  // A second sprite from the same recipe, which no frame has drawn, so that asking for the shared
  // texture is its first use.
  auto shared = Sprites::FromRecipe(gradient, "shared", &error);
  ASSERT_TRUE(shared) << error;
  std::shared_ptr<const Texture> texture = shared->sharedTexture();
  EXPECT_GT(texture->GetPixel(0, 0).r, 0.99f);
  EXPECT_GT(texture->GetPixel(3, 7).b, 0.99f);
  EXPECT_EQ(texture->pixels(), shared->texture()->pixels()) << "painted once";
}

TEST(ImageTest, SpriteRecipesDrawShapesAndNativeSizeUsesThem) {
  World world;
  std::string error;
  auto ring = Sprites::FromRecipe(R"({"size":[32,32],"shape":"ring","color":"#FF0000","thickness":4})", "ring", &error);
  ASSERT_TRUE(ring) << error;
  EXPECT_LT(ring->texture()->GetPixel(16, 16).a, 0.01f);  // hollow centre
  // One pixel in from the rim, well within the band of thickness 4.
  EXPECT_GT(ring->texture()->GetPixel(16, 1).a, 0.9f);
  EXPECT_LT(ring->texture()->GetPixel(0, 0).a, 0.01f);  // outside the circle

  auto box = Sprites::FromRecipe(
      R"({"size":[40,20],"shape":"roundbox","radius":8,"border":2,"color":"#00FF00","borderColor":"#000000"})", "box",
      &error);
  ASSERT_TRUE(box) << error;
  // Row 0 lies in the two-pixel border, and x = 20 is far from the corners that the radius of 8
  // rounds off.
  Color centre = box->texture()->GetPixel(20, 10), edge = box->texture()->GetPixel(20, 0);
  EXPECT_GT(centre.g, 0.9f);
  EXPECT_LT(edge.g, 0.1f);
  EXPECT_LT(box->texture()->GetPixel(0, 0).a, 0.1f);  // the rounded corner is cut
  // A see-through fill inside an opaque border stays see-through (a frame over what is under it).
  auto frame = Sprites::FromRecipe(
      R"({"size":[40,20],"shape":"roundbox","radius":8,"border":2,"color":"#00FF0020","borderColor":"#FF0000"})",
      "frame", &error);
  ASSERT_TRUE(frame) << error;
  Color inside = frame->texture()->GetPixel(20, 10), rim = frame->texture()->GetPixel(20, 0);
  // The last two hex digits are the alpha: 0x20 is 32, so about 0.125.
  EXPECT_NEAR(inside.a, 0x20 / 255.0f, 0.01f);
  EXPECT_GT(inside.g, 0.9f);
  EXPECT_GT(rim.r, 0.9f);
  EXPECT_GT(rim.a, 0.9f);

  GameObject* canvas = ui_test::MakeCanvas();
  GameObject* go = ui_test::MakePanel("Icon", canvas, {0, 0}, {5, 5});
  auto* img = go->AddComponent<Image>();
  img->SetSprite(box);
  // Replaces the panel's 5 by 5 size with the picture's 40 by 20.
  img->SetNativeSize();
  EXPECT_FLOAT_EQ(ui_test::RT(go)->rect().width, 40);
  EXPECT_FLOAT_EQ(ui_test::RT(go)->rect().height, 20);
}

TEST(ImageTest, MalformedRecipesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    // A fragment the message must contain, so its wording can change as long as it still names the
    // cause.
    const char* reason;
  };
  // Covers a wrong top-level type, bad values, misspelt keys and text that is cut short. A
  // misspelt key is refused and not ignored, so a typing error cannot pass as a default.
  const Case cases[] = {
      {"[1,2]", "object"},
      {"{\"size\":[0,4]}", "size"},
      {"{\"size\":[4]}", "size"},
      {"{\"shape\":\"star\"}", "star"},
      {"{\"color\":\"#GG0000\"}", "colour"},
      {"{\"radius\":\"big\",\"shape\":\"roundbox\"}", "radius"},
      {"{\"colour\":\"#FFFFFF\"}", "unknown key"},
      {"{\"size\":[4,4]", "JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // New for each row, so a message left from the row before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Sprites::FromRecipe(c.json, "bad", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}
