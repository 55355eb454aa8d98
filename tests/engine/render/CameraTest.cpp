/*
 * Checks which Camera is picked as the main and the rendering one, and how points convert between
 * world, screen and viewport. Screen points are in pixels from the bottom left, with the distance
 * ahead of the camera in z. The projection tests start from points whose place follows from the
 * field of view or orthographic size, then go back the other way. All of them rely on the 540 x
 * 960 screen that the fixture sets, so the expected centre is (270, 480).
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// The tolerance holds for each axis on its own, not for the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraTest : ::testing::Test {
  using Screen = engine::Screen;
  void SetUp() override {
    Screen::width = 540;
    Screen::height = 960;
  }
  // The screen size is static and outlives the fixture, so a test that changes it must not leave
  // its size to tests elsewhere in the same program.
  void TearDown() override {
    Screen::width = 540;
    Screen::height = 960;
  }
  engine::World world;

  // With the default tag, a lone camera is also Camera::main().
  Camera* MakeCamera(const char* name = "Camera", const char* tag = "MainCamera") {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, DefaultsAreTheUsualOnes) {
  Camera* cam = MakeCamera();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 1000);
  EXPECT_FALSE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5);
  EXPECT_EQ(cam->pixelWidth(), 540);
  EXPECT_EQ(cam->pixelHeight(), 960);
  EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 960.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera("Other", "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera("First");
  Camera* second = MakeCamera("Second");
  EXPECT_EQ(Camera::main(), first);
  // Switching the component off and deactivating its object are separate ways to drop out, so the
  // first camera is brought back before the second way is tried.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);
  first->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  // The first camera is still inactive here, so destroying the second leaves no candidate until
  // the untagged one gets the tag.
  engine::DestroyImmediate(&second->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  untagged->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), untagged);
}

// The scene is seen through the main camera until a deeper camera that clears the whole screen
// comes on over it (a slot machine's close-up); a UI camera that clears to nothing does not.
TEST_F(CameraTest, TheSceneIsDrawnThroughTheDeepestCameraThatClearsOverTheMainOne) {
  auto make = [&](const char* name, float depth, float clearAlpha, const char* tag = "Untagged") {
    Camera* c = MakeCamera(name, tag);
    c->depth = depth;
    c->clearColor.a = clearAlpha;
    return c;
  };
  // Made before the main camera: being deep and opaque is not enough to be rendered through while
  // no main camera exists.
  Camera* closeUp = make("CloseUp", 5, 1);
  EXPECT_EQ(Camera::rendering(), nullptr) << "no main camera";
  Camera* main = make("Main", 0, 1, "MainCamera");
  Camera* ui = make("UI", 10, 0);
  Camera* below = make("Below", -1, 1);
  Camera* twin = make("Twin", 5, 1);
  // Both cameras of depth 5 start switched off, so the first step has only the UI camera, which is
  // deeper but clear, and the one below, which is opaque but not deep enough.
  closeUp->gameObject().SetActive(false);
  twin->SetEnabled(false);
  // The steps build on each other and must run in this order. For example, the twin wins in the
  // fourth step only because the third switched it on, and the UI camera's opaque clear still
  // holds in the last, where losing the main camera gives null all the same.
  const struct {
    const char* what;
    std::function<void()> change;
    Camera* expected;
  } steps[] = {
      {"only the main camera and cameras that do not clear over it", [] {}, main},
      {"the close-up comes on", [&] { closeUp->gameObject().SetActive(true); }, closeUp},
      {"a second one of its depth, made later", [&] { twin->SetEnabled(true); }, closeUp},
      {"the close-up goes off", [&] { closeUp->gameObject().SetActive(false); }, twin},
      {"the UI camera clears to an opaque colour", [&] { ui->clearColor.a = 1; }, ui},
      {"the main camera goes off", [&] { main->SetEnabled(false); }, nullptr},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Camera::rendering(), step.expected) << step.what;
  }
  EXPECT_NE(Camera::rendering(), below);
}

TEST_F(CameraTest, PointAheadOfTheCameraLandsInTheScreenCentreAtItsDistance) {
  Camera* cam = MakeCamera();
  cam->transform().SetPosition({1, 2, 3});
  cam->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
  // The point is 10 units along +x, which is straight ahead after the quarter turn, so it lands on
  // the centre with z 10.
  ExpectNear(cam->WorldToScreenPoint({11, 2, 3}), {270, 480, 10}, 1e-3f);
  // Right of the view (world -z here) is right on the screen; up is up.
  Vector3 right = cam->WorldToScreenPoint({11, 2, 2});
  Vector3 up = cam->WorldToScreenPoint({11, 3, 3});
  EXPECT_GT(right.x, 270);
  EXPECT_NEAR(right.y, 480, 1e-3f);
  EXPECT_GT(up.y, 480);
  EXPECT_NEAR(up.x, 270, 1e-3f);
  // Behind the camera: negative distance.
  EXPECT_LT(cam->WorldToScreenPoint({-5, 2, 3}).z, 0);
}

TEST_F(CameraTest, TopEdgeOfTheViewIsHalfTheFieldOfViewUp) {
  Camera* cam = MakeCamera();
  float d = 10;
  // The field of view is vertical: half of the default 60 degrees is 30, so at distance 10 the top
  // edge is about 5.77 up. The half width is that times the aspect 0.5625, about 3.25.
  float halfHeight = d * std::tan(30.0f * engine::Mathf::Deg2Rad);
  ExpectNear(cam->WorldToScreenPoint({0, halfHeight, d}), {270, 960, d}, 1e-2f);
  float halfWidth = halfHeight * cam->aspect();
  ExpectNear(cam->WorldToScreenPoint({-halfWidth, -halfHeight, d}), {0, 0, d}, 1e-2f);
}

TEST_F(CameraTest, WorldToScreenToWorldRoundTripsWithDepth) {
  struct Case {
    bool ortho;
    Vector3 position;
    Vector3 euler;
  };
  const Case cases[] = {
      {false, {0, 0, 0}, {0, 0, 0}}, {false, {0, 6, -8}, {25, 0, 0}}, {false, {3, -2, 40}, {10, 200, 15}},
      {true, {0, 0, 0}, {0, 0, 0}},  {true, {5, 5, 5}, {30, 45, 0}},
  };
  // Given in the camera's own space and all in front of it, so local z is also the expected screen
  // depth.
  const Vector3 points[] = {{0, 0, 10}, {2, -1, 7}, {-3, 4, 25}, {0.5f, 0.5f, 100}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera();
    cam->orthographic = c.ortho;
    cam->transform().SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
    for (Vector3 local : points) {
      // Hides the fixture's world inside this loop; here it is a point.
      Vector3 world = cam->transform().TransformPoint(local);
      Vector3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3f) << "ortho " << c.ortho;
      // The allowed error grows with depth, since a small error in pixels moves a far point
      // further: 0.002 up to depth 10, 0.02 at depth 100.
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f * std::max(1.0f, local.z / 10));
      Vector3 vp = cam->WorldToViewportPoint(world);
      // Viewport coordinates are the screen's divided by its size, with the depth left as it is.
      ExpectNear(vp, {screen.x / 540, screen.y / 960, screen.z}, 1e-4f);
      ExpectNear(cam->ViewportToWorldPoint(vp), world, 2e-3f * std::max(1.0f, local.z / 10));
    }
    engine::DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera* cam = MakeCamera();
  cam->orthographic = true;
  cam->orthographicSize = 4;
  // Depths 50 and 1 both reach the edge at 4 units from the middle: without perspective, distance
  // does not move a point on the screen.
  ExpectNear(cam->WorldToScreenPoint({0, 4, 50}), {270, 960, 50}, 1e-3f);
  ExpectNear(cam->WorldToScreenPoint({0, -4, 1}), {270, 0, 1}, 1e-3f);
  ExpectNear(cam->WorldToScreenPoint({4 * cam->aspect(), 0, 1}), {540, 480, 1}, 1e-3f);
}

TEST_F(CameraTest, RayFromTheScreenPassesThroughThePointAtEveryDepth) {
  Camera* cam = MakeCamera();
  cam->transform().SetPositionAndRotation({0, 5, -10}, Quaternion::Euler(20, 10, 0));
  Vector3 screen{100, 700, 0};
  engine::Ray ray = cam->ScreenPointToRay(screen);
  EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
  // The ray starts on the near plane, not at the camera's position, and the z of 0 in the screen
  // point does not change that.
  ExpectNear(ray.origin, cam->ScreenToWorldPoint({100, 700, cam->nearClipPlane}), 1e-4f);
  for (float depth : {1.0f, 20.0f, 300.0f}) {
    Vector3 p = cam->ScreenToWorldPoint({100, 700, depth});
    Vector3 back = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(back.x, 100, 0.05f);
    EXPECT_NEAR(back.y, 700, 0.05f);
    Vector3 onRay = p - ray.origin;
    // The cross product of two unit vectors has the sine of their angle as its length, so near 0
    // means the point lies along the ray. The smallest depth, 1, is beyond the near plane at 0.3,
    // which keeps onRay from being zero.
    EXPECT_NEAR(Vector3::Cross(onRay.normalized(), ray.direction).magnitude(), 0, 1e-3f);
  }
  cam->orthographic = true;
  // Orthographic rays are parallel, so even a point off the centre gives the camera's forward
  // direction.
  EXPECT_TRUE(cam->ScreenPointToRay(screen).direction == cam->transform().forward());
}

TEST_F(CameraTest, ScreenSizeComesFromTheScreen) {
  // Made before the size changes, which shows that the camera follows the current screen and keeps
  // no copy from its creation.
  Camera* cam = MakeCamera();
  Screen::width = 960;
  Screen::height = 540;
  EXPECT_EQ(cam->pixelWidth(), 960);
  EXPECT_FLOAT_EQ(cam->aspect(), 960.0f / 540.0f);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {480, 270, 5}, 1e-3f);
}

TEST_F(CameraTest, ScaledCameraObjectDoesNotStretchTheView) {
  Camera* cam = MakeCamera();
  cam->transform().SetLocalScale({2, 3, 4});
  // If the scale of 4 along z counted, the distance would come out as 2.5 instead of 10.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-3f);
}

TEST_F(CameraTest, FieldsComeFromATemplate) {
  std::string error;
  // The clip planes, field of view, projection and orthographic size all differ from the defaults
  // checked above, so a field that was not read would show.
  auto t = engine::Template::Parse(
      R"({"name":"Cam","tag":"MainCamera","components":[{"type":"Camera","fieldOfView":40,"nearClipPlane":1,
          "farClipPlane":50,"clearColor":"#102030","depth":2,"orthographic":true,"orthographicSize":7}]})",
      "cam.prefab.json", false, &error);
  ASSERT_TRUE(t) << error;
  GameObject* go = t->Instantiate();
  Camera* cam = go->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 1);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 50);
  // Each pair of hex digits is one channel out of 255; with no fourth pair, alpha is 1.
  EXPECT_EQ(cam->clearColor, engine::Color(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1));
  EXPECT_FLOAT_EQ(cam->depth, 2);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
}

}  // namespace
