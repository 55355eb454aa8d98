// Cost of transforms that move every frame: objects turning themselves in their own update, and
// the world matrices the renderer then reads; with and without a parent above them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Turns about the vertical axis, as pickups, coins and fans in a level do.
class BenchSelfRotate : public engine::Component {
  ENGINE_COMPONENT(BenchSelfRotate)
 public:
  float degreesPerSecond = 90;
  void Update() override { transform().Rotate({0, degreesPerSecond * engine::Time::deltaTime, 0}); }
};
ENGINE_REGISTER_COMPONENT(BenchSelfRotate, engine::Component) {}

// One frame: every object's update, then every world matrix, as the render phase reads them.
// Not inlined, so that callgrind can count one frame's instructions (bench/frame-instructions).
[[gnu::noinline]] float RotatingFrame(engine::World& world, const std::vector<Transform*>& all) {
  world.Step(1.0f / 60.0f);
  float sum = 0;
  for (const Transform* t : all) sum += t->localToWorldMatrix().m[0];
  return sum;
}

void RotatingFrames(benchmark::State& state, bool parented, int objects = 10000) {
  engine::World world;
  std::vector<Transform*> all;
  all.reserve(objects);
  GameObject* group = parented ? GameObject::Create("group") : nullptr;
  if (group) {
    group->transform().SetPosition({1, 2, 3});
    group->transform().SetEulerAngles({0, 30, 0});
  }
  for (int i = 0; i < objects; ++i) {
    GameObject* go = GameObject::Create("spinner", group ? &group->transform() : nullptr);
    go->transform().SetLocalPosition({static_cast<float>(i % 100), 0.5f, static_cast<float>(i / 100)});
    go->AddComponent<BenchSelfRotate>()->degreesPerSecond = 45.0f + static_cast<float>(i % 7) * 10.0f;
    all.push_back(&go->transform());
  }
  float sink = 0;
  auto frame = [&] { sink += RotatingFrame(world, all); };
  for (int i = 0; i < 10; ++i) frame();
  long long allocations = 0;
  for (auto _ : state) {
    bench::AllocScope allocs;
    frame();
    allocations += allocs.count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["objects"] = objects;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * objects);
}

void BM_10000SelfRotating(benchmark::State& state) { RotatingFrames(state, false); }
BENCHMARK(BM_10000SelfRotating)->Unit(benchmark::kMicrosecond);

// The same with all of it in the core's own caches: the difference to the 10,000 is memory.
void BM_1000SelfRotating(benchmark::State& state) { RotatingFrames(state, false, 1000); }
BENCHMARK(BM_1000SelfRotating)->Unit(benchmark::kMicrosecond);

void BM_10000SelfRotatingUnderAParent(benchmark::State& state) { RotatingFrames(state, true); }
BENCHMARK(BM_10000SelfRotatingUnderAParent)->Unit(benchmark::kMicrosecond);

// The maths alone, without the update loop around it.
void BM_RotateAndWorldMatrix(benchmark::State& state) {
  engine::World world;
  Transform& t = GameObject::Create("one")->transform();
  for (auto _ : state) {
    t.Rotate({0, 1.5f, 0});
    benchmark::DoNotOptimize(t.localToWorldMatrix().m[0]);
  }
}
BENCHMARK(BM_RotateAndWorldMatrix);

}  // namespace

BENCHMARK_MAIN();
