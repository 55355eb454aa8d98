/*
 * Runs the SDL platform against a virtual X display and judges it by the pixels, input state and
 * frame counts it produces. A drawing test builds a scene, pumps events, steps the world, appends
 * UI elements to the world's draw list if it needs them, and presents; it then saves a screenshot,
 * loads it back and probes single pixels. That order matters, since Present draws what the list
 * holds by then and Screenshot saves the frame presented last. The shown-window tests read the
 * window's own buffer or resize it instead, and the input test feeds events through SDL's queue.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/platform/XvfbDisplay.h"

namespace {

using namespace engine;

// Gives each test a platform and a world of its own. Input is static and outlives both, so it is
// reset on the way in and on the way out, or a key held in one test would still be down in the
// next.
struct SdlPlatformTest : ::testing::Test {
  std::unique_ptr<Platform> platform;
  std::unique_ptr<World> world;

  void SetUp() override {
    auto& x = testing_support::XvfbDisplay::Shared();
    // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is, with both
    // pointers null; resetting a null unique_ptr does nothing.
    if (!x.ok()) GTEST_SKIP() << "no virtual display: " << x.error();
    std::string error;
    platform = CreateSdlPlatform(540, 960, true, &error);
    ASSERT_NE(platform, nullptr) << error;
    world = std::make_unique<World>();
    Input::Reset();
  }
  // The world goes first, while the platform it was drawn with still exists. Keep this order,
  // which is also the reverse of the members' declaration.
  void TearDown() override {
    world.reset();
    platform.reset();
    Input::Reset();
  }
  // The cast is unchecked: it holds because SetUp made the platform with CreateSdlPlatform, and it
  // needs a test that was not skipped.
  SdlPlatform& sdl() { return static_cast<SdlPlatform&>(*platform); }
  // The main camera, at `at` looking along +z.
  static Camera* MainCameraAt(Vector3 at) {
    GameObject* o = GameObject::Create("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(at);
    return o->AddComponent<Camera>();
  }
  // Looks the list up in the current world on each call. The tests append to it after World::Step
  // and before Present.
  DrawList& list() { return World::Current().GetSystem<DrawListSystem>().list; }
};

// Channels run from 0 to 255 but are kept as int, so differences can go negative in Near and
// expected values can be computed without wrapping.
struct Rgb {
  int r, g, b;
};

// Texture rows count from the top, while UI rectangles and WorldToScreenPoint count y from the
// bottom. In a shot 960 high, yFromBottom 940 is row 960 - 1 - 940 = 19. Rounding, not truncation,
// gives back the byte that was stored.
Rgb At(const Texture& t, int x, int yFromBottom) {
  Color c = t.GetPixel(x, t.height() - 1 - yFromBottom);
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

// The tolerance holds for each channel by itself, not for the sum of the differences.
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& o, Rgb c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

TEST_F(SdlPlatformTest, DrawsTheSceneFogSkyAndUiIntoTheScreenshot) {
  EXPECT_EQ(Screen::width, 540);
  EXPECT_EQ(Screen::height, 960);
  GameObject* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform().SetPosition({0, 0, -5});
  Camera* cam = camObject->AddComponent<Camera>();

  // The cube stays at the origin with unit size, so its front face is at z -0.5, 4.5 in front of
  // the camera. That is the point probed below.
  MeshRenderer* cube = GameObject::Create("Cube")->AddComponent<MeshRenderer>();
  cube->color = Color::red();
  GameObject* far = GameObject::Create("Far");
  // With a depth of 60 the front face is at z 600 - 30 = 570, which is 575 from the camera and
  // well beyond the fog's end at 400.
  far->transform().SetPosition({100, 0, 600});
  far->transform().SetLocalScale({60, 60, 60});
  far->AddComponent<MeshRenderer>()->color = Color::blue();

  RenderSettings& settings = RenderSettings::current();
  // Linear fog from 0 to 400 covers the near cube by about 4.5 / 400, or 1 percent, and the far
  // one fully. The fog colour in bytes is 0.2 * 255 = 51, 0.8 * 255 = 204 and 0.3 * 255 = 76.5,
  // taken as 77.
  settings.fog = true;
  settings.fogMode = FogMode::Linear;
  settings.fogColor = {0.2f, 0.8f, 0.3f, 1};
  settings.fogStartDistance = 0;
  settings.fogEndDistance = 400;
  settings.skybox->SetColor("_Tint", {0.1f, 0.2f, 0.9f, 1});

  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);

  // The UI module fills these in a running game.
  auto picture = Texture::Solid(4, 4, Color::white());
  // Row 0 is the top one: blue fills the upper half, white the lower left quarter, black the lower
  // right. A picture drawn flipped or mirrored would put a wrong colour under one of the probes.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      picture->SetPixel(x, y, y < 2 ? Color::blue() : (x < 2 ? Color::white() : Color::black()));
  // UIDraw keeps a pointer to its string, so both must stay alive until Present has drawn them.
  // The second one mixes scripts in a single line.
  const std::string hello = "HELLO", chinese = "你好 world";
  // The returned pointer is meant for use at once, as the next append may move the elements.
  auto image = [&](float x, float y, float w, float h, Color c) {
    UIDraw& d = list().ui.emplace_back();
    d.x = x, d.y = y, d.width = w, d.height = h, d.color = c;
    return &d;
  };
  image(20, 20, 100, 50, Color::yellow());
  image(300, 20, 80, 80, Color::white())->texture = picture.get();
  UIDraw* radial = image(400, 20, 100, 100, Color::green());
  radial->fill = FillMethod::Radial360;
  radial->fillAmount = 0.5f;  // from the bottom, clockwise: the left half
  image(20, 120, 60, 60, Color::red())->grey = true;
  // Black under the white text, so that brightness alone tells glyphs from background. It covers
  // rows 400 to 479 and so ends just below row 480, the middle of the screen, where the cube is
  // probed.
  image(100, 400, 340, 80, Color::black());
  UIDraw& text = list().ui.emplace_back();
  text.kind = UIDraw::Kind::Text;
  text.x = 100, text.y = 400, text.width = 340, text.height = 80;
  text.text = &hello;
  text.fontSize = 48;
  text.color = Color::white();
  // Starts as a copy of the first text element, so only the differences are set. From here on the
  // code uses only the new reference, because this append may have moved the older element.
  UIDraw& other = list().ui.emplace_back(text);
  other.y = 300;
  other.text = &chinese;
  other.bold = true;

  platform->Present();
  testing_support::TempDir dir;
  ASSERT_TRUE(platform->Screenshot((dir / "frame.png").string()));
  auto shot = Texture::LoadFile(dir / "frame.png", "frame");
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->width(), 540);
  ASSERT_EQ(shot->height(), 960);

  // The cube faces the camera and the light: red, barely touched by the fog this close.
  Vector3 p = cam->WorldToScreenPoint({0, 0, -0.5f});
  Rgb cubeColour = At(*shot, static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(cubeColour.r, 150) << cubeColour;
  EXPECT_LT(cubeColour.g, 60) << cubeColour;
  EXPECT_LT(cubeColour.b, 60) << cubeColour;
  // Past the fog's end only the fog colour is left.
  Vector3 f = cam->WorldToScreenPoint({100, 0, 570});
  EXPECT_TRUE(Near(At(*shot, static_cast<int>(f.x), static_cast<int>(f.y)), {51, 204, 77}, 6))
      << At(*shot, static_cast<int>(f.x), static_cast<int>(f.y));
  // The sky above is shaded from its tint.
  Rgb sky = At(*shot, 270, 940);
  EXPECT_GT(sky.b, sky.r + 60) << sky;

  struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
  };
  // The picture is 80 pixels wide for 4 texels, 20 each, so x 310 falls in its first column and x
  // 370 in its last. The radial image is centred on x 450: 430 is in the filled half, 470 in the
  // empty one. Red turned grey gives 0.299 * 255 = 76.
  const Probe probes[] = {
      {"plain image", 70, 45, {255, 235, 4}},
      {"picture's top half", 340, 90, {0, 0, 255}},
      {"picture's bottom left", 310, 30, {255, 255, 255}},
      {"picture's bottom right", 370, 30, {0, 0, 0}},
      {"filled half of the radial image", 430, 70, {0, 255, 0}},
      {"grey image", 50, 150, {76, 76, 76}},
      {"text background left of the text", 110, 440, {0, 0, 0}},
      {"text background right of the text", 430, 440, {0, 0, 0}},
  };
  for (const Probe& pr : probes) {
    SCOPED_TRACE(pr.what);
    EXPECT_TRUE(Near(At(*shot, pr.x, pr.y), pr.expected, 4)) << At(*shot, pr.x, pr.y);
  }
  EXPECT_FALSE(Near(At(*shot, 470, 70), {0, 255, 0}, 60)) << "empty half of the radial image";

  // The text is drawn white, centred in its rectangle.
  int bright = 0, minX = 540, maxX = 0;
  // Finds the leftmost and rightmost bright columns inside the text's rectangle. If nothing is
  // bright, minX and maxX keep 540 and 0, whose middle is 270 as well, so it is the count of
  // bright pixels that catches missing text.
  for (int y = 400; y < 480; ++y)
    for (int x = 100; x < 440; ++x)
      if (At(*shot, x, y).r > 200) {
        ++bright;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_GT(bright, 300);
  // The middle of the rectangle is 100 + 340 / 2 = 270. The slack allows for the uneven space that
  // glyphs leave at their sides.
  EXPECT_NEAR((minX + maxX) / 2.0, 270, 8);

  SdlPlatform::FrameStats stats = sdl().lastFrame();
  // The two cubes count as mesh draws and the sky does not. The UI count is five images plus two
  // texts.
  EXPECT_EQ(stats.meshDraws, 2);
  EXPECT_EQ(stats.uiElements, 7);
}

// Flat-shaded meshes are lit per vertex, smooth ones per pixel: where a face looks straight at
// the camera both must give the one light the scene defines, whatever the object's scale.
TEST_F(SdlPlatformTest, FlatAndSmoothMeshesGetTheSameLight) {
  Camera* cam = MainCameraAt({0, 0, -8});
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  GameObject* box = GameObject::Create("Box");
  box->transform().SetPosition({-1.2f, 0, 0});
  box->transform().SetLocalScale({1.5f, 0.5f, 3});  // a scale that bends normals if handled wrongly
  box->AddComponent<MeshRenderer>()->color = grey;
  GameObject* ball = GameObject::Create("Ball");
  ball->transform().SetPosition({1.2f, 0, 0});
  MeshRenderer* ballRenderer = ball->AddComponent<MeshRenderer>();
  ballRenderer->mesh = "sphere";
  ballRenderer->color = grey;
  RenderSettings::current().fog = false;

  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);
  platform->Present();
  testing_support::TempDir dir;
  ASSERT_TRUE(platform->Screenshot((dir / "lit.png").string()));
  auto shot = Texture::LoadFile(dir / "lit.png", "lit");
  ASSERT_NE(shot, nullptr);

  // Both faces seen here point at the camera, along -z.
  const LightSettings& light = list().light;
  // The light's direction is the way it travels, so the diffuse term is the dot product of its
  // reverse with the normal (0, 0, -1), which comes down to direction.z. A light shining towards
  // the camera gives a negative value, held at 0.
  float nl = std::max(0.0f, -light.direction.normalized().z * -1.0f);
  // Works out one channel by hand: 0.5 is the grey of both objects, and the sum is capped at 1
  // before scaling. Ambient 0.4, colour 1, intensity 1 and nl 0.5 would give 0.5 * 0.9 * 255 =
  // 114.75, so 115.
  auto channel = [&](float ambient, float colour) {
    return static_cast<int>(std::lround(std::min(1.0f, 0.5f * (ambient + colour * light.intensity * nl)) * 255));
  };
  Rgb expected{channel(light.ambient.r, light.color.r), channel(light.ambient.g, light.color.g),
               channel(light.ambient.b, light.color.b)};
  // The nearest points of both shapes: the box is 3 deep, so its face is at z -1.5, and the ball
  // has radius 0.5. There the ball's normal also points straight along -z, so one expected colour
  // serves both.
  for (Vector3 at : {Vector3{-1.2f, 0, -1.5f}, Vector3{1.2f, 0, -0.5f}}) {
    Vector3 p = cam->WorldToScreenPoint(at);
    Rgb got = At(*shot, static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(Near(got, expected, 2)) << "at x " << at.x << ": " << got << ", expected " << expected;
  }
}

// A round shape that spans a few pixels is drawn with its low-detail mesh, and is still drawn
// where and as it is; near or large ones keep their full mesh, as do shapes without one.
TEST_F(SdlPlatformTest, SmallFarRoundShapesAreDrawnInLowDetail) {
  Camera* cam = MainCameraAt({0, 0, -5});
  auto place = [](const char* mesh, Vector3 at, float scale, Color colour) {
    GameObject* o = GameObject::Create(mesh);
    o->transform().SetPosition(at);
    o->transform().SetLocalScale({scale, scale, scale});
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->color = colour;
  };
  // The second and third spheres are equally far away and differ only in size, which shows that
  // the size on screen decides and not the distance alone.
  place("sphere", {0, -2, 0}, 1, Color::red());     // near: full detail
  place("sphere", {-8, 0, 60}, 1, Color::green());  // a few pixels across: low detail
  place("sphere", {12, 0, 60}, 10, Color::blue());  // as far, but large: full detail
  place("cube", {0, 6, 60}, 1, Color::white());     // no low-detail mesh
  RenderSettings::current().fog = false;

  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);
  platform->Present();
  const Mesh* sphere = Mesh::Primitive("sphere");
  // The total tells which meshes were chosen: two spheres in full, one in low detail, and the
  // cube. It also needs all four shapes to be in view, as a culled one would lower the sum.
  EXPECT_EQ(sdl().lastFrame().triangles, 2 * sphere->triangleCount() + sphere->lowDetail()->triangleCount() +
                                             Mesh::Primitive("cube")->triangleCount());

  testing_support::TempDir dir;
  ASSERT_TRUE(platform->Screenshot((dir / "detail.png").string()));
  auto shot = Texture::LoadFile(dir / "detail.png", "detail");
  ASSERT_NE(shot, nullptr);
  // The sphere's front is at z 60 - 0.5 = 59.5, so this point lies just behind it and projects to
  // the middle of the small shape.
  Vector3 p = cam->WorldToScreenPoint({-8, 0, 59.6f});
  Rgb small = At(*shot, static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(small.g, 100) << small;
  EXPECT_LT(small.r + small.b, 60) << small;
}

// Opaque plain UI elements keep the scene from being drawn under them; nothing of that may
// show: the element's own pixels are its colour, and the scene stays everywhere else (around
// a turned element, under a see-through one, under a picture).
TEST_F(SdlPlatformTest, OpaqueUiCoversTheSceneExactlyWhereItLies) {
  MainCameraAt({0, 0, -5});
  GameObject* wall = GameObject::Create("Wall");
  // Large enough to fill the view behind all the UI, so a hole wrongly left in the scene would
  // show up as something other than red.
  wall->transform().SetLocalScale({40, 40, 1});
  wall->AddComponent<MeshRenderer>()->color = Color::red();
  RenderSettings::current().fog = false;

  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);
  auto image = [&](float x, float y, float w, float h, Color c) {
    UIDraw& d = list().ui.emplace_back();
    d.x = x, d.y = y, d.width = w, d.height = h, d.color = c;
    return &d;
  };
  // These two overlap in x 140 to 240 and y 700 to 750. The later element is on top, so (200, 740)
  // must be green while (80, 780) stays yellow.
  image(40, 700, 200, 100, Color::yellow());                // partly under the next one
  image(140, 650, 200, 100, Color::green());                // opaque
  // Turned about its centre (400, 400), the square reaches 100 * sqrt(2) = 141 up, to y 541, so a
  // probe at 535 is still inside. The corner (310, 310) of the unturned box lies outside the
  // diamond, where the wall must have been drawn.
  image(300, 300, 200, 200, Color::blue())->rotation = 45;  // opaque, turned: a diamond
  image(40, 100, 200, 100, {0, 0, 1, 0.5f});                // see-through
  // An opaque element colour does not make the element opaque when its picture has alpha 0; the
  // wall has to be there behind it.
  auto picture = Texture::Solid(2, 2, {1, 1, 1, 0});        // opaque colour, clear picture
  image(300, 100, 200, 100, Color::white())->texture = picture.get();
  platform->Present();
  testing_support::TempDir dir;
  ASSERT_TRUE(platform->Screenshot((dir / "ui.png").string()));
  auto shot = Texture::LoadFile(dir / "ui.png", "ui");
  ASSERT_NE(shot, nullptr);

  // No UI element covers this pixel, so it gives the lit wall colour the later probes compare
  // with. The see-through element expects half of it, plus 0.5 * 255 = 128 of blue, with the
  // wall's own blue taken as close to 0.
  Rgb wallColour = At(*shot, 270, 580);
  EXPECT_GT(wallColour.r, 150) << wallColour;
  EXPECT_LT(wallColour.g, 40) << wallColour;
  struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
    int tolerance;
  };
  const Probe probes[] = {
      {"the opaque element", 240, 700, {0, 255, 0}, 1},
      {"the element under it, where it is hidden", 200, 740, {0, 255, 0}, 1},
      {"the element under it, where it shows", 80, 780, {255, 235, 4}, 2},
      {"the turned element's centre", 400, 400, {0, 0, 255}, 1},
      {"the turned element's tip", 400, 535, {0, 0, 255}, 1},
      {"the corner of the turned element's box", 310, 310, wallColour, 3},
      {"the see-through element", 140, 150, {wallColour.r / 2, wallColour.g / 2, 128}, 3},
      {"the clear picture", 400, 150, wallColour, 3},
  };
  for (const Probe& pr : probes) {
    SCOPED_TRACE(pr.what);
    EXPECT_TRUE(Near(At(*shot, pr.x, pr.y), pr.expected, pr.tolerance)) << At(*shot, pr.x, pr.y);
  }
}

// See-through full-screen layers (a dimmer behind a dialog) are not blended over the whole
// screen but applied to what lies under them: the picture must be the one blending gives.
TEST_F(SdlPlatformTest, FullScreenLayersDimOnlyWhatLiesUnderThem) {
  MainCameraAt({0, 0, -5});
  GameObject* cube = GameObject::Create("Cube");
  cube->transform().SetLocalScale({2, 2, 2});
  cube->AddComponent<MeshRenderer>()->color = {0.9f, 0.5f, 0.1f, 1};
  GameObject* glass = GameObject::Create("Glass");  // a see-through mesh, blended over the cube
  glass->transform().SetPosition({0, 0, -2});
  MeshRenderer* glassRenderer = glass->AddComponent<MeshRenderer>();
  glassRenderer->mesh = "quad";
  glassRenderer->color = {0.2f, 0.2f, 1, 0.5f};
  RenderSettings& settings = RenderSettings::current();  // some fog: it mixes the scene with a colour
  settings.fog = true;
  settings.fogMode = FogMode::Linear;
  settings.fogColor = {0.2f, 0.8f, 0.3f, 1};
  settings.fogStartDistance = 0;
  settings.fogEndDistance = 20;
  auto picture = Texture::Solid(2, 2, {1, 1, 1, 1});
  picture->SetPixel(0, 0, {0.3f, 0.9f, 0.6f, 0.7f});
  picture->SetPixel(1, 0, {0.3f, 0.9f, 0.6f, 0.7f});
  auto image = [&](float x, float y, float w, float h, Color c) {
    UIDraw& d = list().ui.emplace_back();
    d.x = x, d.y = y, d.width = w, d.height = h, d.color = c;
    return &d;
  };
  // The arrays pair up by index. The point (480, 60) also lies in the red element added over the
  // layers, which is why it gets one more blend below.
  const int xs[] = {270, 270, 60, 60, 480, 480};
  const int ys[] = {480, 470, 60, 120, 60, 900};  // cube and glass, glass edge, the picture, sky
  // Renders the same scene with or without the layers. ASSERT_TRUE returns from this lambda only,
  // which is why it has no return value, and the test itself goes on after such a failure.
  auto frame = [&](bool layers) {
    ASSERT_TRUE(platform->PumpEvents());
    world->Step(1.0f / 60.0f);
    image(20, 20, 100, 100, Color::white())->texture = picture.get();  // half see-through
    if (layers) {
      // Reaches 10 pixels past each screen edge, while the next layer fits the screen exactly;
      // both have to count as full-screen.
      image(-10, -10, 560, 980, {0.4f, 0, 0.2f, 0.6f});
      image(0, 0, 540, 960, {1, 1, 1, 0.25f});
      image(440, 20, 80, 80, {1, 0, 0, 0.5f});  // over the layers: not dimmed
    }
    platform->Present();
  };
  testing_support::TempDir dir;
  frame(false);
  ASSERT_TRUE(platform->Screenshot((dir / "plain.png").string()));
  frame(true);
  ASSERT_TRUE(platform->Screenshot((dir / "dimmed.png").string()));
  auto plain = Texture::LoadFile(dir / "plain.png", "plain"), dimmed = Texture::LoadFile(dir / "dimmed.png", "dimmed");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(dimmed, nullptr);

  // Ordinary alpha blending with the old value in bytes and the new colour from 0 to 1, rounded
  // after each layer as an 8-bit target would store it.
  auto blend = [](int under, float over, float a) {
    return static_cast<int>(std::lround(over * 255 * a + under * (1 - a)));
  };
  // Applies both layers in drawing order. A green of 100 becomes 100 * 0.4 = 40 under the first,
  // then 0.25 * 255 + 40 * 0.75 = 93.75, so 94.
  auto layers = [&](Rgb c) {
    Rgb once{blend(c.r, 0.4f, 0.6f), blend(c.g, 0, 0.6f), blend(c.b, 0.2f, 0.6f)};
    return Rgb{blend(once.r, 1, 0.25f), blend(once.g, 1, 0.25f), blend(once.b, 1, 0.25f)};
  };
  for (size_t i = 0; i < std::size(xs); ++i) {
    SCOPED_TRACE(testing::Message() << "at " << xs[i] << ", " << ys[i]);
    Rgb was = At(*plain, xs[i], ys[i]), now = At(*dimmed, xs[i], ys[i]);
    Rgb expected = layers(was);
    // The red element comes after the layers in the list, so its blend is worked on their result.
    // A green of 94 there ends at 47.
    if (xs[i] == 480 && ys[i] == 60)
      expected = {blend(expected.r, 1, 0.5f), blend(expected.g, 0, 0.5f), blend(expected.b, 0, 0.5f)};
    EXPECT_TRUE(Near(now, expected, 2)) << "was " << was << ", now " << now << ", expected " << expected;
  }
}

// Events are pushed into SDL's queue as a real device would cause them. PumpEvents takes them in
// and the world's Step follows before Input is read.
TEST_F(SdlPlatformTest, PointerKeysTextAndClosingArriveThroughTheEvents) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 200;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The character is two bytes in UTF-8, so this also checks that text arrives as a whole string
  // and not byte by byte.
  SDL_strlcpy(t.text.text, "é", sizeof t.text.text);
  SDL_PushEvent(&t);
  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // SDL counts y down from the top of the window, Input up from the bottom: 960 - 200 = 760.
  EXPECT_EQ(Input::mousePosition(), (Vector3{100, 760, 0}));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_EQ(Input::inputString(), "é");

  // Motion and release arrive in the same pump, so the position must be that of the later event: x
  // 310 and y 960 - 910 = 50.
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 300;
  m.motion.y = 900;
  SDL_PushEvent(&m);
  SDL_Event up{};
  up.type = SDL_MOUSEBUTTONUP;
  up.button.button = SDL_BUTTON_LEFT;
  up.button.x = 310;
  up.button.y = 910;
  SDL_PushEvent(&up);
  ASSERT_TRUE(platform->PumpEvents());
  world->Step(1.0f / 60.0f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{310, 50, 0}));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // A false result is how the platform tells its caller to stop running.
  EXPECT_FALSE(platform->PumpEvents());
}

TEST_F(SdlPlatformTest, ScreenshotsFailCleanlyWithoutAFrameOrAPlaceToWrite) {
  LogCapture log;
  testing_support::TempDir dir;
  // Has to come before the first Present, while there is no frame to save.
  EXPECT_FALSE(platform->Screenshot((dir / "early.png").string()));
  platform->Present();
  EXPECT_FALSE(platform->Screenshot((dir / "no" / "such" / "dir.png").string()));
  EXPECT_TRUE(platform->Screenshot((dir / "ok.png").string()));
  // One line for each of the two failures, and none for the screenshot that worked.
  EXPECT_EQ(log.lines().size(), 2u);
}

// Screenshots read the off-screen picture; this reads what the window got from it.
// A shown 540 x 960 window in the virtual display.
struct SdlPlatformWindow : ::testing::Test {
  std::unique_ptr<Platform> platform;
  void SetUp() override {
    auto& x = testing_support::XvfbDisplay::Shared();
    if (!x.ok()) GTEST_SKIP() << "no virtual display: " << x.error();
    std::string error;
    // Differs from the other fixture in the third argument, which is false here for a window that
    // is shown. The tests keep their World as a local, so it is gone before the fixture destroys
    // the platform.
    platform = CreateSdlPlatform(540, 960, false, &error);
    ASSERT_NE(platform, nullptr) << error;
  }
};

TEST_F(SdlPlatformWindow, AShownWindowGetsThePictureUpright) {
  World world;
  world.Step(1.0f / 60.0f);
  // Red over the top half, blue over the bottom-left quarter.
  DrawList& list = world.GetSystem<DrawListSystem>().list;
  UIDraw& top = list.ui.emplace_back();
  top.x = 0, top.y = 480, top.width = 540, top.height = 480, top.color = Color::red();
  UIDraw& corner = list.ui.emplace_back();
  corner.x = 0, corner.y = 0, corner.width = 270, corner.height = 480, corner.color = Color::blue();
  platform->Present();

  // The window's back buffer still holds the frame just swapped with this software driver.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // GL counts window pixels from the bottom left, like the UI, so no flip is needed. The bytes
  // start at zero, so a read that fails gives black and misses both expected colours.
  auto read = [](int px, int py) {
    uint8_t c[4] = {0, 0, 0, 0};
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
    return Rgb{c[0], c[1], c[2]};
  };
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // An upside-down picture would put red at (100, 100), and a mirrored one blue at (450, 100).
  // Column 270 is the first one right of the blue corner.
  EXPECT_TRUE(Near(read(270, 900), {255, 0, 0}, 2)) << read(270, 900);
  EXPECT_TRUE(Near(read(100, 100), {0, 0, 255}, 2)) << read(100, 100);
  EXPECT_FALSE(Near(read(450, 100), {0, 0, 255}, 60)) << read(450, 100);
  EXPECT_FALSE(Near(read(270, 100), {255, 0, 0}, 60)) << read(270, 100);
}

// The window opens at 9:16 and keeps it; made taller, the picture takes its shape up to 9:21.
TEST_F(SdlPlatformWindow, AWindowMadeTallerGetsATallerPicture) {
  World world;
  platform->PumpEvents();
  EXPECT_EQ(Screen::height, 960);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  // 1170 lies within the allowed range and is taken as it is, 1400 is held at 540 * 21 / 9 = 1260,
  // and 960 goes back to the start. Neighbouring heights must differ, or the wait below would end
  // before the resize had arrived.
  for (const auto& [h, want] : {std::pair{1170, 1170}, std::pair{1400, 1260}, std::pair{960, 960}}) {
    SDL_SetWindowSize(window, 540, h);
    // The X server reports a new size some time after the request, so this polls for up to 50 * 10
    // ms, half a second, and lets the expectations report a size that never came.
    for (int i = 0; i < 50 && Screen::height != want; ++i) {
      SDL_Delay(10);
      platform->PumpEvents();
    }
    EXPECT_EQ(Screen::width, 540);
    EXPECT_EQ(Screen::height, want) << "a window 540 x " << h;
  }
}

TEST(SdlPlatform, ReportsWhyWithoutADisplay) {
  const char* saved = std::getenv("DISPLAY");
  // Copied before unsetenv, which may leave the pointer from getenv dangling.
  std::string display = saved ? saved : "";
  unsetenv("DISPLAY");
  // Naming the driver keeps SDL from falling back to another one that could start without an X
  // display.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto p = CreateSdlPlatform(540, 960, true, &error);
  // Put back before the expectations, so that tests run later in this process find the display
  // again whatever the outcome.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
