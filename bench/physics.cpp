// Cost of one fixed physics step with 200 bodies, and heap allocations per step once warm:
// `allocs` counts operator new, `bullet_allocs` counts Bullet's own allocator.
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

std::atomic<long long> g_bulletAllocs{0};
void* CountedAlloc(size_t n) {
  g_bulletAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void CountedFree(void* p) { std::free(p); }
// Before any Bullet object exists; both sides use malloc/free, so nothing mixes.
const bool g_hooked = [] {
  btAlignedAllocSetCustom(CountedAlloc, CountedFree);
  return true;
}();

using engine::GameObject;
using engine::Vector3;
constexpr float kStep = 0.02f;  // one fixed step per frame

GameObject* Floor() {
  GameObject* go = GameObject::Create("floor");
  go->transform().SetPosition({0, -0.5f, 0});
  go->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
  return go;
}

// Measures world steps; `move` runs before each step to keep the scene busy.
template <class Move>
void Measure(benchmark::State& state, engine::World& world, Move&& move) {
  long long steps = 0, allocs = 0, bulletAllocs = 0;
  for (auto _ : state) {
    move(steps);
    long long b0 = g_bulletAllocs.load();
    bench::AllocScope scope;
    world.Step(kStep);
    allocs += scope.count();
    bulletAllocs += g_bulletAllocs.load() - b0;
    ++steps;
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(steps));
  state.counters["bullet_allocs"] = benchmark::Counter(static_cast<double>(bulletAllocs) / static_cast<double>(steps));
}

// 200 crates and balls on a floor, kept awake by a kinematic bar sweeping through them.
void BM_PhysicsStep_200DynamicBodies(benchmark::State& state) {
  engine::World world;
  Floor();
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("body" + std::to_string(i));
    go->transform().SetPosition({-4.5f + static_cast<float>(i % 10), 0.5f + static_cast<float>(i / 100),
                                 -4.5f + static_cast<float>((i / 10) % 10)});
    if (i % 2)
      go->AddComponent<engine::BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    else
      go->AddComponent<engine::SphereCollider>()->radius = 0.4f;
    go->AddComponent<engine::Rigidbody>();
  }
  GameObject* bar = GameObject::Create("bar");
  bar->AddComponent<engine::BoxCollider>()->size = {12, 1, 0.5f};
  bar->AddComponent<engine::Rigidbody>()->isKinematic = true;
  auto place = [bar](long long step) {
    float z = -8.0f + static_cast<float>(step % 400) * 0.04f;
    bar->transform().SetPosition({0, 0.5f, z});
  };
  for (long long s = 0; s < 400; ++s) {  // warm: pairs, manifolds and pools reach their size
    place(s);
    world.Step(kStep);
  }
  Measure(state, world, place);
}
BENCHMARK(BM_PhysicsStep_200DynamicBodies)->Unit(benchmark::kMicrosecond);

// The runner's case: a carried controller and 200 kinematic bodies passing static triggers.
void BM_PhysicsStep_200KinematicBodiesThroughTriggers(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 200; ++i) {
    GameObject* t = GameObject::Create("trigger" + std::to_string(i));
    t->transform().SetPosition({static_cast<float>(i % 20) * 2.0f, 0, static_cast<float>(i / 20) * 4.0f});
    t->AddComponent<engine::BoxCollider>()->isTrigger = true;
  }
  std::vector<GameObject*> movers;
  for (int i = 0; i < 200; ++i) {
    GameObject* m = GameObject::Create("mover" + std::to_string(i));
    m->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    m->AddComponent<engine::Rigidbody>()->isKinematic = true;
    movers.push_back(m);
  }
  GameObject* player = GameObject::Create("player");
  player->AddComponent<engine::CharacterController>()->center = {0, 1, 0};
  auto place = [&movers, player](long long step) {
    float phase = static_cast<float>(step % 200) * 0.2f;
    for (size_t i = 0; i < movers.size(); ++i)
      movers[i]->transform().SetPosition(
          {static_cast<float>(i % 20) * 2.0f, 0, phase + static_cast<float>(i / 20) * 4.0f - 20.0f});
    player->transform().SetPosition({0, 0, phase});
  };
  for (long long s = 0; s < 400; ++s) {
    place(s);
    world.Step(kStep);
  }
  Measure(state, world, place);
}
BENCHMARK(BM_PhysicsStep_200KinematicBodiesThroughTriggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
