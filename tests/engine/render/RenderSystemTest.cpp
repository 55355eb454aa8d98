/*
 * Builds small scenes, steps the world by one frame and checks the draw list that comes out: which
 * renderers are in it, with which mesh, colour, texture and material, and what camera, fog, sky
 * and light go with them. The fixture owns the world and a main camera; tests add objects through
 * a helper, then call another that steps the world and hands back the list by reference. That list
 * lives in the world's draw list system, so a later frame is read through the same object. Screen
 * size and resource roots are process-wide, so tests set them and, for the roots, put them back.
 */
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/DepthFog.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace engine;

// The world is a member, so it exists before SetUp creates the first object in it, and each test
// gets a new one.
struct RenderSystemTest : ::testing::Test {
  World world;
  Camera* camera = nullptr;

  void SetUp() override {
    // Fixes a 9:16 portrait screen so that what the camera sees does not depend on a test that ran
    // earlier.
    Screen::width = 540;
    Screen::height = 960;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    // The camera looks along +z from ten units back, so an object at the origin is in front of it
    // and one at z = -30 is behind it.
    cam->transform().SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
  }

  // The mesh name doubles as the object's name. The position is set after the parent is given, and
  // the defaults put a cube at the origin, in view of the fixture's camera.
  MeshRenderer* Renderer(const char* mesh = "cube", Vector3 at = {0, 0, 0}, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(mesh, parent);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    return r;
  }

  // Returns a reference, not a copy: a caller that steps again and still holds the old reference
  // must not expect the earlier frame's contents in it.
  const DrawList& Frame() {
    world.Step(1.0f / 60.0f);
    return world.GetSystem<DrawListSystem>().list;
  }
};

// Destroyed renderers leave the list at once, the rest keep their creation order (the draw order
// of equal batches), and new ones come after them.
TEST_F(RenderSystemTest, TheRendererListKeepsCreationOrderThroughDestruction) {
  std::vector<MeshRenderer*> made;
  for (int i = 0; i < 5; ++i) made.push_back(Renderer("cube", {float(i), 0, 0}));
  // Removes the first and a middle entry with no frame stepped before the check, so the list
  // itself has to drop them at once and close the gaps: 0 1 2 3 4 becomes 1 2 4.
  DestroyImmediate(&made[0]->gameObject());
  DestroyImmediate(&made[3]->gameObject());
  EXPECT_EQ(MeshRenderer::All(), (std::vector<MeshRenderer*>{made[1], made[2], made[4]}));
  // Created after two removals, so a list that reused freed places would put it in front; it has
  // to come last, giving 1 4 late once made[2] is gone.
  MeshRenderer* late = Renderer("cube");
  DestroyImmediate(&made[2]->gameObject());
  EXPECT_EQ(MeshRenderer::All(), (std::vector<MeshRenderer*>{made[1], made[4], late}));
  DestroyImmediate(&late->gameObject());
  EXPECT_EQ(MeshRenderer::All(), (std::vector<MeshRenderer*>{made[1], made[4]}));
  // The draw list agrees with the renderer list: made[1] and made[4] are the two draws left.
  EXPECT_EQ(Frame().meshes.size(), 2u);
}

TEST_F(RenderSystemTest, ListsOneDrawPerVisibleRendererWithItsTriangles) {
  Renderer("cube", {-1, 0, 0});
  Renderer("cube", {1, 0, 0});
  Renderer("sphere", {0, 1, 0});
  // No mesh is named here, and the expectations below show that such a skinned renderer draws as
  // the capsule. Its draw comes last, at index 3.
  GameObject::Create("Body")->AddComponent<SkinnedMeshRenderer>();
  const DrawList& list = Frame();
  ASSERT_EQ(list.meshes.size(), 4u);
  // The total is the sum over all four draws, with 12 triangles for each of the two cubes, so a
  // mesh used twice counts twice.
  EXPECT_EQ(list.triangles,
            2 * 12 + Mesh::Primitive("sphere")->triangleCount() + Mesh::Primitive("capsule")->triangleCount());
  EXPECT_TRUE(list.camera.valid);
  EXPECT_EQ(list.meshes[0].mesh, Mesh::Primitive("cube"));
  EXPECT_EQ(list.meshes[3].mesh, Mesh::Primitive("capsule"));
  // The model matrix places the mesh where its object is.
  EXPECT_EQ(list.meshes[0].model.MultiplyPoint3x4({0, 0, 0}), (Vector3{-1, 0, 0}));
}

TEST_F(RenderSystemTest, LeavesOutRenderersThatShouldNotDraw) {
  // Each row arranges one reason for not drawing. The lambdas capture nothing and get the fixture
  // as an argument, which lets the table be built before any scene exists.
  struct Case {
    const char* what;
    std::function<void(RenderSystemTest&)> arrange;
  };
  // The last row destroys just the component and leaves its object in place, while the loop below
  // destroys whole objects; both ways have to end the drawing.
  const Case cases[] = {
      {"a disabled renderer", [](RenderSystemTest& t) { t.Renderer()->SetEnabled(false); }},
      {"an inactive object", [](RenderSystemTest& t) { t.Renderer()->gameObject().SetActive(false); }},
      {"an object below an inactive parent",
       [](RenderSystemTest&) {
         // The child stays active itself, so this fails if the renderer looks at its own object's
         // flag and not at its ancestors'.
         GameObject* parent = GameObject::Create("Parent");
         GameObject* child = GameObject::Create("Child", &parent->transform());
         child->AddComponent<MeshRenderer>();
         parent->SetActive(false);
       }},
      {"an unknown mesh name", [](RenderSystemTest& t) { t.Renderer("teapot"); }},
      {"a renderer behind the camera",
       [](RenderSystemTest& t) {
         // Twenty units behind the camera, which sits at z = -10.
         t.Renderer("cube", {0, 0, -30});
       }},
      {"a renderer past the far plane",
       [](RenderSystemTest& t) {
         // This is 2010 units in front of the camera, so distance alone rules it out.
         t.Renderer("cube", {0, 0, 2000});
       }},
      {"a destroyed renderer", [](RenderSystemTest& t) { DestroyImmediate(t.Renderer()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the last case's objects. The roots are copied first because destroying one changes
    // the world's own list during the loop. The camera must stay: without it the list is empty
    // whatever the case does, and each check would pass for the wrong reason.
    for (GameObject* root : std::vector<GameObject*>(world.roots()))
      if (root != &camera->gameObject()) DestroyImmediate(root);
    c.arrange(*this);
    const DrawList& list = Frame();
    EXPECT_EQ(list.meshes.size(), 0u);
    // Checked apart from the size, so that a skipped renderer cannot leave its triangles in the
    // total.
    EXPECT_EQ(list.triangles, 0);
  }
}

TEST_F(RenderSystemTest, DrawsNothingWithoutAMainCamera) {
  Renderer();
  // The Camera component stays on; losing the tag is enough to leave the scene without a view,
  // even with a visible cube in it.
  camera->gameObject().SetTag("Untagged");
  const DrawList& list = Frame();
  EXPECT_FALSE(list.camera.valid);
  EXPECT_TRUE(list.meshes.empty());
}

// A deeper camera that clears the screen (a slot machine's close-up) takes the scene's view with
// its clear colour while it is on; then the main camera has it again.
TEST_F(RenderSystemTest, ADeeperCameraThatClearsTheScreenTakesTheViewWhileItIsOn) {
  Renderer();
  GameObject* go = GameObject::Create("CloseUp");
  go->transform().SetPosition({0, 2, -4});
  // This camera has no MainCamera tag, so it takes the view by its depth and not by its tag.
  auto* closeUp = go->AddComponent<Camera>();
  closeUp->depth = 5;
  closeUp->clearColor = Color{0.2f, 0.1f, 0.3f, 1};
  // The view is worked out anew in each frame, so position and colour are read from two separate
  // steps and must both come from the close-up.
  EXPECT_EQ(Frame().camera.position, (Vector3{0, 2, -4}));
  EXPECT_EQ(Frame().camera.clearColor.b, 0.3f);
  // Switching the object off, with the component untouched, is enough to hand the view back.
  go->SetActive(false);
  EXPECT_EQ(Frame().camera.position, (Vector3{0, 0, -10}));
  EXPECT_EQ(Frame().camera.clearColor.b, camera->clearColor.b);
}

TEST_F(RenderSystemTest, PropertyBlockValuesWinOverTheMaterial) {
  MeshRenderer* r = Renderer();
  r->color = {0.2f, 0.4f, 0.6f, 1};
  r->emission = {0.1f, 0.1f, 0.1f, 0};
  // A second renderer with the same serialised look, so both use one material; it shows below that
  // overrides on the first do not leak into it.
  MeshRenderer* plain = Renderer("cube", {1, 0, 0});
  plain->color = r->color;
  plain->emission = r->emission;

  // Before there is any override, the emission comes straight from the component's field.
  EXPECT_EQ(Frame().meshes[0].emission, (Color{0.1f, 0.1f, 0.1f, 0}));

  r->SetPropertyColor("_EmissionColor", {1, 1, 1, 0});
  // The tint multiplies the base colour per channel: 0.2, 0.4 and 0.6 times 0.5 give the 0.1, 0.2
  // and 0.3 expected below. The emission override replaces its value instead.
  r->SetPropertyColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
  r->SetPropertyFloat("_scale", 0.25f);
  const DrawList& list = Frame();
  ASSERT_EQ(list.meshes.size(), 2u);
  EXPECT_EQ(list.meshes[0].emission, (Color{1, 1, 1, 0}));
  EXPECT_EQ(list.meshes[0].color, (Color{0.1f, 0.2f, 0.3f, 1}));
  // A float with no counterpart in the draw checks still has to be stored and read back, and a
  // name that was not set must report as absent.
  EXPECT_FLOAT_EQ(r->GetPropertyFloat("_scale"), 0.25f);
  EXPECT_TRUE(r->HasProperty("_scale"));
  EXPECT_FALSE(r->HasProperty("_Progress"));
  // The other renderer shares the material but not the block.
  EXPECT_EQ(list.meshes[1].color, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(list.meshes[1].emission, (Color{0.1f, 0.1f, 0.1f, 0}));
  // Overrides leave the material key alone, so the two draws still count as the same material
  // although their colours differ.
  EXPECT_EQ(list.meshes[0].materialKey, list.meshes[1].materialKey);

  // Green (0, 1, 0, 0.5) times the tint (0.5, 0.5, 0.5, 1) gives (0, 0.5, 0, 0.5). The override
  // carries its own alpha of 0.5, and the draw has to be marked as blended.
  r->SetPropertyColor("_Color", {0, 1, 0, 0.5f});
  const DrawList& again = Frame();
  EXPECT_EQ(again.meshes[0].color, (Color{0, 0.5f, 0, 0.5f}));  // "_Color" replaces, "_Tint" still multiplies
  EXPECT_TRUE(again.meshes[0].blend);
}

TEST_F(RenderSystemTest, RenderersWithTheSameLookShareAMaterialUntilOneTakesItsOwn) {
  MeshRenderer* a = Renderer();
  MeshRenderer* b = Renderer("sphere");
  MeshRenderer* red = Renderer();
  // The mesh plays no part in sharing, as the cube and the sphere below have one material; a
  // different colour is what splits this one off.
  red->color = Color::red();
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_NE(a->sharedMaterial(), red->sharedMaterial());

  // Asking for the renderer's own material detaches it from the shared one. The result is kept by
  // reference because later calls have to return the same object, with the edits made to it.
  Material& own = a->material();
  own.SetColor("_EmissionColor", {1, 1, 1, 0});
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(&a->material(), &own);  // made once
  const DrawList& list = Frame();
  // The edit reaches the owner's draw and not the sphere's, and the keys now differ so the two are
  // not treated as one material.
  EXPECT_EQ(list.meshes[0].emission, (Color{1, 1, 1, 0}));
  EXPECT_EQ(list.meshes[1].emission, (Color{0, 0, 0, 0}));
  EXPECT_NE(list.meshes[0].materialKey, list.meshes[1].materialKey);

  // Changing the serialised look later moves the renderer to the material of its new look.
  b->color = Color::red();
  // The shared material is compared after a frame, so the move to the new look is promised by then
  // and not at the moment the field is written.
  Frame();
  EXPECT_EQ(b->sharedMaterial(), red->sharedMaterial());
}

TEST_F(RenderSystemTest, SceneFogSkyAndDepthFogReachTheList) {
  // The settings belong to the current world, so the fixture's next world starts from defaults and
  // nothing has to be put back here.
  RenderSettings& settings = RenderSettings::current();
  settings.fog = true;
  settings.fogMode = FogMode::Linear;
  settings.fogColor = *Color::Parse("#3A6EA5");
  // A negative start is valid and must arrive as it is, not clamped to zero: the fog is then
  // already partly thick at the camera.
  settings.fogStartDistance = -53.9f;
  settings.fogEndDistance = 436.8f;
  settings.skybox->SetColor("_Tint", *Color::Parse("#80C0FF"));
  // The effect sits on a child of the camera, so the search has to go below the camera's own
  // object. Detaching that child at the end keeps the effect active and changes only where it
  // hangs.
  GameObject* fogObject = GameObject::Create("Fog", &camera->transform());
  auto* depthFog = fogObject->AddComponent<DepthFog>();
  depthFog->fogColor = *Color::Parse("#FFEEDD");
  depthFog->density = 0.3f;

  const DrawList& list = Frame();
  EXPECT_TRUE(list.fog.enabled);
  EXPECT_EQ(list.fog.mode, FogMode::Linear);
  EXPECT_EQ(list.fog.color, *Color::Parse("#3A6EA5"));
  EXPECT_FLOAT_EQ(list.fog.start, -53.9f);
  EXPECT_FLOAT_EQ(list.fog.end, 436.8f);
  EXPECT_TRUE(list.hasSky);
  EXPECT_EQ(list.skyTint, *Color::Parse("#80C0FF"));
  EXPECT_TRUE(list.fog.depthFog);
  EXPECT_EQ(list.fog.depthFogColor, *Color::Parse("#FFEEDD"));
  EXPECT_FLOAT_EQ(list.fog.depthFogDensity, 0.3f);

  // An effect on some other object is not the camera's.
  fogObject->transform().SetParent(nullptr);
  // Needs a new frame, since the reference above shows the state from before the object was
  // detached.
  EXPECT_FALSE(Frame().fog.depthFog);
}

TEST_F(RenderSystemTest, WithoutASkyTheCameraClearColourShows) {
  // Dropping the material is what turns the sky off; there is no separate switch to set.
  RenderSettings::current().skybox.reset();
  camera->clearColor = Color::blue();
  const DrawList& list = Frame();
  EXPECT_FALSE(list.hasSky);
  EXPECT_EQ(list.camera.clearColor, Color::blue());
}

// Written without the fixture, whose own world would already be there and blur which world the
// settings belong to.
TEST(RenderSettings, EachWorldStartsFromTheDefaults) {
  {
    // The inner block ends this world before the second one starts.
    World first;
    RenderSettings::current().fog = true;
    // Changes the sky material in place and not the pointer to it, so the second world passes only
    // if it gets a fresh material and not the same one again.
    RenderSettings::current().skybox->SetColor("_Tint", Color::red());
  }
  World second;
  EXPECT_FALSE(RenderSettings::current().fog);
  ASSERT_NE(RenderSettings::current().skybox, nullptr);
  EXPECT_EQ(RenderSettings::current().skybox->GetColor("_Tint"), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(RenderSystemTest, TheFirstActiveLightLightsTheScene) {
  GameObject* off = GameObject::Create("Off");
  // Added before the sun, so it would win by order if inactive lights were counted.
  off->AddComponent<Light>();
  off->SetActive(false);
  GameObject* sun = GameObject::Create("Sun");
  // A pitch of 90 degrees turns the light's forward axis from +z to straight down, hence the
  // direction (0, -1, 0).
  sun->transform().SetEulerAngles({90, 0, 0});
  auto* light = sun->AddComponent<Light>();
  light->color = Color::red();
  light->intensity = 2;
  const DrawList& list = Frame();
  EXPECT_EQ(list.light.direction, (Vector3{0, -1, 0}));
  EXPECT_EQ(list.light.color, Color::red());
  EXPECT_FLOAT_EQ(list.light.intensity, 2);
}

TEST_F(RenderSystemTest, TemplateFieldsAndTexturesDescribeTheMaterial) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Textrues");
  Texture::Solid(4, 4, Color::green())->WritePng(dir.path() / "Textrues" / "road_1.png");
  // The roots are shared by all tests in the process, so they are kept for restoring below.
  auto roots = Resources::roots();
  Resources::SetRoots({dir.path()});
  // Without this, a lookup cached under the old roots could answer in place of the new directory.
  Resources::ClearCache();

  std::string error;
  auto t = Template::Parse(R"({"name":"Road","components":[{"type":"MeshRenderer","mesh":"plane","color":"#FF0000",
      "texture":"Textrues/road_1","textureScale":[1,4],"unlit":true}]})",
                           "road.prefab.json", false, &error);
  ASSERT_NE(t, nullptr) << error;
  t->Instantiate();
  // Opened before the missing name is set and the frame is stepped, so the error is caught
  // whichever of the two reports it.
  LogCapture log;
  MeshRenderer* missing = Renderer("cube", {0, 0, 5});
  missing->texture = "Textrues/none";
  const DrawList& list = Frame();
  // Restored before the first ASSERT that follows, which would leave the test early on failure and
  // leave later tests with a deleted directory as root. It comes after the frame, which still
  // needs the textures.
  Resources::SetRoots(roots);
  Resources::ClearCache();

  ASSERT_EQ(list.meshes.size(), 2u);
  const MeshDraw& road = list.meshes[0];
  EXPECT_EQ(road.mesh, Mesh::Primitive("plane"));
  EXPECT_EQ(road.color, Color::red());
  // The texture is used after the cache was cleared, so it has to be kept alive by something other
  // than the cache.
  ASSERT_NE(road.texture, nullptr);
  EXPECT_EQ(road.texture->GetPixel(1, 1), Color::green());
  EXPECT_EQ(road.textureScale, (Vector2{1, 4}));
  EXPECT_TRUE(road.unlit);
  // A texture that cannot be found costs the draw its picture, not its place in the list.
  EXPECT_EQ(list.meshes[1].texture, nullptr);
  EXPECT_TRUE(log.Contains("cannot find the texture Textrues/none", LogLevel::Error));
}

TEST_F(RenderSystemTest, SpritesDrawAsQuadsSizedByTheirPicture) {
  auto picture = std::shared_ptr<const Texture>(Texture::Solid(200, 100, Color::white()));
  GameObject* go = GameObject::Create("Sprite");
  auto* sprite = go->AddComponent<SpriteRenderer>();
  sprite->SetTexture(picture);
  sprite->color = {1, 1, 1, 0.5f};
  sprite->flipX = true;
  const DrawList& list = Frame();
  ASSERT_EQ(list.meshes.size(), 1u);
  const MeshDraw& d = list.meshes[0];
  EXPECT_EQ(d.mesh, Mesh::Primitive("quad"));
  EXPECT_EQ(d.texture, picture.get());
  // The quad's corner at (0.5, 0.5) lands on (1, 0.5), so 200 by 100 pixels become 2 by 1 units:
  // 100 pixels to a unit.
  EXPECT_EQ(d.model.MultiplyPoint3x4({0.5f, 0.5f, 0}), (Vector3{1, 0.5f, 0}));
  // Flipping is done by a negative texture scale. The model matrix above stays unmirrored, so the
  // quad's winding does not change.
  EXPECT_EQ(d.textureScale, (Vector2{-1, 1}));
  EXPECT_TRUE(d.blend);
  EXPECT_TRUE(d.unlit);
}

}  // namespace
