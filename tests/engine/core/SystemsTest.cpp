// The world's systems: each phase walks them once, in their order, even when one of them makes
// another system on the spot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/System.h"
#include "engine/core/World.h"

namespace {

std::vector<std::string> g_calls;

struct EarlySystem : engine::System {
  void EarlyUpdate() override { g_calls.push_back("early"); }
  void OnObjectDestroyed(engine::GameObject&) override { g_calls.push_back("early destroyed"); }
  engine::SystemOrder order() const override { return engine::SystemOrder::Http; }
};

// Makes the early system from inside each phase the first time it runs, as a tap handler that
// sends the first request does.
struct LateMaker : engine::System {
  std::string phase;
  void Make(const char* where) {
    g_calls.push_back(where);
    if (phase == where) engine::World::Current().GetSystem<EarlySystem>();
  }
  void EarlyUpdate() override { Make("update"); }
  void Render() override { Make("render"); }
  void OnObjectDestroyed(engine::GameObject&) override { Make("destroyed"); }
  engine::SystemOrder order() const override { return engine::SystemOrder::UI; }
};

TEST(WorldSystems, ASystemMadeDuringAPassRunsNothingTwiceAndTakesItsPlaceFromTheNextFrame) {
  for (const char* phase : {"update", "render"}) {
    SCOPED_TRACE(phase);
    engine::World world;
    world.GetSystem<LateMaker>().phase = phase;
    g_calls.clear();
    world.Step(1 / 60.f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"update", "render"}));
    ASSERT_TRUE(world.FindSystem<EarlySystem>());
    g_calls.clear();
    world.Step(1 / 60.f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "update", "render"}));
  }
}

TEST(WorldSystems, ASystemMadeWhileAnObjectIsDestroyedIsToldOfTheNextOne) {
  engine::World world;
  world.GetSystem<LateMaker>().phase = "destroyed";
  engine::GameObject* a = engine::GameObject::Create("a");
  engine::GameObject* b = engine::GameObject::Create("b");
  auto destroyedCalls = [] {
    std::vector<std::string> out;
    for (const auto& c : g_calls)
      if (c.ends_with("destroyed")) out.push_back(c);
    return out;
  };
  g_calls.clear();
  engine::Destroy(a);
  world.Step(1 / 60.f);
  EXPECT_EQ(destroyedCalls(), (std::vector<std::string>{"destroyed"}));
  g_calls.clear();
  engine::Destroy(b);
  world.Step(1 / 60.f);
  EXPECT_EQ(destroyedCalls(), (std::vector<std::string>{"early destroyed", "destroyed"}));
}

}  // namespace
