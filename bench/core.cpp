// Costs of the engine core: template instantiation, path lookup, the update loop, routines,
// and heap allocations of a steady frame (target 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/common/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

using engine::GameObject;

// Measures separate parts of the engine core, each benchmark in a World of its own. Two small
// components, a system and three endless routines supply the load, and a generated template
// supplies the scene. The benchmarks that step the world run some frames untimed first, so that
// start-up work stays out of the figures. Allocation counts come from a process-wide counter, so
// they cover whatever is allocated while an AllocScope lives.
class BenchSpinner : public engine::Component {
  ENGINE_COMPONENT(BenchSpinner)
 public:
  float speed = 1;
  engine::Ref<GameObject> target;
  void Update() override {
    engine::Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + engine::Vector3{speed * engine::Time::deltaTime, 0, 0});
    t.Rotate({0, speed, 0});
  }
};
// The template's JSON refers to these names, so renaming a field here means changing
// FiftyObjectTemplate too.
ENGINE_REGISTER_COMPONENT(BenchSpinner, engine::Component) {
  fields.Add("speed", &BenchSpinner::speed).Add("target", &BenchSpinner::target);
}

// Its Update is almost free, so a step over many of them measures mainly the loop itself. ticks
// also serves UntilLoop as a clock.
class BenchCounter : public engine::Component {
  ENGINE_COMPONENT(BenchCounter)
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};
ENGINE_REGISTER_COMPONENT(BenchCounter, engine::Component) {}

// A system in every phase, as tweens, timers and renderers are.
class BenchSystem : public engine::System {
 public:
  int calls = 0;
  void EarlyUpdate() override { ++calls; }
  void FixedStep(float) override { ++calls; }
  void LateSystems() override { ++calls; }
  void Render() override { ++calls; }
};

// A root with 7 groups of 7 children: 50 objects, each with a component and a reference.
std::shared_ptr<engine::Template> FiftyObjectTemplate() {
  std::string groups;
  for (int g = 0; g < 7; ++g) {
    std::string kids;
    // Six children plus the group itself make seven objects, so the whole is 1 + 7 * (1 + 6) = 50.
    for (int k = 0; k < 6; ++k) {
      if (k) kids += ",";
      // Each child targets its own group by name, while the root targets a grandchild by path,
      // which makes 43 references per copy.
      kids += R"({"name":"k)" + std::to_string(k) +
              R"(","transform":{"position":[1,2,3]},"components":[{"type":"BenchSpinner","speed":2,"target":"g)" +
              std::to_string(g) + R"("}]})";
    }
    if (g) groups += ",";
    groups +=
        R"({"name":"g)" + std::to_string(g) + R"(","components":[{"type":"BenchCounter"}],"children":[)" + kids + "]}";
  }
  std::string json =
      R"({"name":"Fifty","components":[{"type":"BenchSpinner","target":"g3/k2"}],"children":[)" + groups + "]}";
  std::string error;
  auto t = engine::Template::Parse(json, "bench.prefab.json", false, &error);
  if (!t) std::abort();
  return t;
}

engine::Routine NextFrameForever() {
  for (;;) co_await engine::NextFrame();
}

engine::Routine WaitLoop(float seconds) {
  for (;;) co_await engine::Wait(seconds);
}

// The goal is set anew each round: at 3 ticks it waits for 13. The counter behind the pointer must
// outlive the routine.
engine::Routine UntilLoop(const int* ticks) {
  for (;;) {
    int goal = *ticks + 10;
    co_await engine::WaitUntil([ticks, goal] { return *ticks >= goal; });
  }
}

}  // namespace

static void BM_InstantiateTemplate50(benchmark::State& state) {
  engine::World world;
  auto t = FiftyObjectTemplate();
  std::vector<GameObject*> made;
  // push_back runs inside the counted scope, so the room is reserved here to keep the vector's
  // growth out of the count.
  made.reserve(64);
  long long allocations = 0;
  for (auto _ : state) {
    bench::AllocScope scope;
    made.push_back(t->Instantiate());
    allocations += scope.count();
    // Copies are destroyed in batches of 64 with the clock stopped. The world stays small, and the
    // cost of pausing is spread over 64 iterations.
    if (made.size() == 64) {
      state.PauseTiming();
      for (GameObject* g : made) engine::DestroyImmediate(g);
      made.clear();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = 50;
  state.counters["allocs_per_copy"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_InstantiateTemplate50);

static void BM_FindByFourLevelPath(benchmark::State& state) {
  engine::World world;
  GameObject* root = GameObject::Create("root");
  // Eight children at each level; the path takes the last one every time.
  std::vector<engine::Transform*> level{&root->transform()};
  // Each round hangs eight objects under the last one of the round before, so n0_7 holds n1_0 to
  // n1_7, and so on down.
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<engine::Transform*> next;
    engine::Transform* parent = level.back();
    for (int i = 0; i < 8; ++i)
      next.push_back(&GameObject::Create("n" + std::to_string(depth) + "_" + std::to_string(i), parent)->transform());
    level = next;
  }
  const std::string path = "n0_7/n1_7/n2_7/n3_7";
  for (auto _ : state) benchmark::DoNotOptimize(root->transform().Find(path));
  // A failed lookup would be timed like any other, so the path is checked once more and a miss is
  // reported as an error.
  if (!root->transform().Find(path)) state.SkipWithError("path not found");
}
BENCHMARK(BM_FindByFourLevelPath);

static void BM_StepWith10000Updates(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 10000; ++i) GameObject::Create("c")->AddComponent<BenchCounter>();
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StepWith10000Updates)->Unit(benchmark::kMicrosecond);

static void BM_StepWithOneRoutine(benchmark::State& state) {
  engine::World world;
  GameObject::Create("host")->AddComponent<BenchCounter>()->StartRoutine(NextFrameForever());
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
}
BENCHMARK(BM_StepWithOneRoutine);

static void BM_SteadySceneAllocationsPerFrame(benchmark::State& state) {
  engine::World world;
  world.GetSystem<BenchSystem>();
  auto t = FiftyObjectTemplate();
  for (int i = 0; i < 4; ++i) t->Instantiate();
  GameObject* hosts = GameObject::Create("hosts");
  auto* counter = hosts->AddComponent<BenchCounter>();
  // Eight hosts with three routines each give 24, with waits from 0.1 to 0.8 s, so that they wake
  // in different frames.
  for (int i = 0; i < 8; ++i) {
    auto* c = GameObject::Create("h", &hosts->transform())->AddComponent<BenchCounter>();
    c->StartRoutine(NextFrameForever());
    c->StartRoutine(WaitLoop(0.1f * static_cast<float>(i + 1)));
    c->StartRoutine(UntilLoop(&counter->ticks));
  }
  // 120 frames are 2 s of game time, enough for even the 0.8 s wait to come round twice before
  // counting begins.
  constexpr int kWarmUp = 120, kFrames = 600;
  world.StepFrames(kWarmUp, 1.0f / 60.0f);
  long long allocations = 0;
  for (auto _ : state) {
    bench::AllocScope scope;
    world.StepFrames(kFrames, 1.0f / 60.0f);
    allocations += scope.count();
  }
  // One iteration is 600 frames, so 1200 allocations over 2 iterations would show as 1 per frame.
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kFrames));
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["routines"] = static_cast<double>(world.routineCount());
}
BENCHMARK(BM_SteadySceneAllocationsPerFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
