#include "engine/render/BlobShadow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace engine;

struct BlobShadowTest : ::testing::Test {
  World world;

  void SetUp() override {
    Screen::width = 540;
    Screen::height = 960;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 6, -8});
    cam->transform().SetEulerAngles({35, 0, 0});
    cam->AddComponent<Camera>();
  }

  // A caster with a shadow child as a template writes it: a little over the caster's ground.
  GameObject* Caster(const std::string& shadowFields, Vector3 at = {}) {
    std::string json = R"({"name":"caster","children":[{"name":"Body","transform":{"position":[0,0,0]}},
      {"name":"Shadow","transform":{"position":[0,0.02,0]},"components":[{"type":"BlobShadow")" +
                       shadowFields + "}]}]}";
    std::string error;
    auto t = Template::Parse(json, "Test/caster", false, &error);
    EXPECT_TRUE(t) << error;
    if (!t) return nullptr;
    GameObject* go = t->Instantiate(nullptr);
    go->transform().SetPosition(at);
    return go;
  }

  const DrawList& Frame() {
    world.Step(1.0f / 60.0f);
    return world.GetSystem<DrawListSystem>().list;
  }
};

// However many shadows there are, they draw one mesh with one texture and one material,
// blended and unlit: the renderer sends them in one batch.
TEST_F(BlobShadowTest, EveryShadowSharesOneMeshTextureAndMaterial) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Caster(R"(,"radius":)" + std::to_string(0.3 + 0.2 * i), {i - 2.0f, 0, 0}));
  const DrawList& list = Frame();
  ASSERT_EQ(list.meshes.size(), 5u);
  std::set<const void*> meshes, textures;
  std::set<uint32_t> materials;
  for (const MeshDraw& d : list.meshes) {
    meshes.insert(d.mesh);
    textures.insert(d.texture);
    materials.insert(d.materialKey);
    EXPECT_TRUE(d.blend);
    EXPECT_TRUE(d.unlit);
    EXPECT_LT(d.color.r + d.color.g + d.color.b, 1e-6f) << "shadows are black";
    // Flat on the ground: the square's corners stay at the shadow's height.
    EXPECT_NEAR(d.model.MultiplyPoint3x4({0.5f, 0, 0.5f}).y, 0.02f, 1e-5f);
  }
  EXPECT_EQ(meshes.size(), 1u);
  EXPECT_EQ(textures.size(), 1u);
  EXPECT_EQ(materials.size(), 1u);
  EXPECT_EQ(list.meshes[0].mesh->triangleCount(), 2);
  // The radius sets the size on the ground.
  EXPECT_NEAR(list.meshes[4].model.MultiplyPoint3x4({0.5f, 0, 0}).x - list.meshes[4].model.MultiplyPoint3x4({}).x, 1.1f,
              1e-4f);
}

// Dark in the middle, fading outward to nothing at the rim and beyond.
TEST_F(BlobShadowTest, TheTextureFadesFromTheMiddleToAClearRim) {
  auto t = BlobShadow::SharedTexture();
  const int n = t->width(), mid = n / 2;
  EXPECT_GT(t->GetPixel(mid, mid).a, 0.95f);
  float last = 2;
  for (int x = mid; x < n; ++x) {
    float a = t->GetPixel(x, mid).a;
    EXPECT_LE(a, last) << "at x " << x;
    last = a;
  }
  EXPECT_LT(t->GetPixel(n - 1, mid).a, 0.01f);
  EXPECT_LT(t->GetPixel(0, 0).a, 0.01f) << "the corners of the square stay clear";
  EXPECT_NEAR(t->GetPixel(mid - 10, mid).a, t->GetPixel(mid, mid - 10).a, 0.02f) << "round";
}

// Following a body that jumps, the shadow stays on the ground under it and grows smaller and
// fainter; back down it is whole again. A pickup's shadow lies on the level's ground.
TEST_F(BlobShadowTest, AFollowingShadowStaysOnTheGroundUnderItsCaster) {
  GameObject* jumper = Caster(R"(,"radius":0.5,"follow":"Body")", {3, 1, 7});
  ASSERT_TRUE(jumper);
  Transform* body = jumper->transform().Find("Body");
  Transform* shadow = jumper->transform().Find("Shadow");
  auto alpha = [](Transform* s) { return s->gameObject().GetComponent<MeshRenderer>()->GetPropertyColor("_Color").a; };
  Frame();
  const float restAlpha = alpha(shadow);
  const float restSize = shadow->lossyScale().x;
  EXPECT_NEAR(restSize, 1.0f, 1e-4f);
  body->SetLocalPosition({0.4f, 2, -0.3f});
  Frame();
  EXPECT_NEAR(shadow->position().y, 1.02f, 1e-4f) << "on the parent's ground, not in the air";
  EXPECT_NEAR(shadow->position().x, 3.4f, 1e-4f);
  EXPECT_NEAR(shadow->position().z, 6.7f, 1e-4f);
  EXPECT_LT(shadow->lossyScale().x, restSize * 0.6f);
  EXPECT_LT(alpha(shadow), restAlpha * 0.6f);
  body->SetLocalPosition({0, 0, 0});
  Frame();
  EXPECT_NEAR(shadow->lossyScale().x, restSize, 1e-4f);
  EXPECT_NEAR(alpha(shadow), restAlpha, 1e-4f);

  // A pickup floating over the road: its shadow lies on the level's ground and stays there
  // while the pickup bobs.
  GameObject* coin = Caster(R"(,"follow":".","fixedGround":true)", {0, 0.5f, 5});
  ASSERT_TRUE(coin);
  Transform* coinShadow = coin->transform().Find("Shadow");
  Frame();
  EXPECT_NEAR(coinShadow->position().y, 0.02f, 1e-4f);
  EXPECT_NEAR(coinShadow->lossyScale().x, 1.0f, 1e-4f) << "whole at the height it first had";
  coin->transform().SetPosition({0, 0.7f, 5});  // bobbing up
  Frame();
  EXPECT_NEAR(coinShadow->position().y, 0.02f, 1e-4f);
  EXPECT_LT(coinShadow->lossyScale().x, 1.0f);
}

// Headless runs draw nothing, so shadows do no work there (and cannot change a played result).
TEST_F(BlobShadowTest, AHeadlessRunLeavesShadowsAlone) {
  world.GetSystem<DrawListSystem>().collect = false;
  GameObject* jumper = Caster(R"(,"follow":"Body")");
  ASSERT_TRUE(jumper);
  Transform* shadow = jumper->transform().Find("Shadow");
  jumper->transform().Find("Body")->SetLocalPosition({1, 2, 0});
  Frame();
  EXPECT_EQ(shadow->localPosition(), (Vector3{0, 0.02f, 0}));
}

}  // namespace
