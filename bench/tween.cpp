// Costs of tweens and timers per frame, and their heap allocations once warm (target 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;

constexpr float kFrame = 1.0f / 60.0f;

// Runs frames until the allocation count settles, then measures.
template <class Setup>
void StepFrames(benchmark::State& state, Setup setup) {
  // The world comes before setup because the setups create objects and tweens without naming a
  // world.
  engine::World world;
  setup(world);
  // Settling is a fixed 120 frames, or 2 s: long enough for the longest tween below (2 s) to make
  // a pass and for each interval timer (under 0.45 s) to fire several times.
  world.StepFrames(120, kFrame);
  long long allocs = 0;
  long long frames = 0;
  for (auto _ : state) {
    // Covers the step alone, so the benchmark's own bookkeeping is not counted.
    bench::AllocScope scope;
    world.Step(kFrame);
    allocs += scope.count();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
  state.counters["tweens"] = static_cast<double>(world.GetSystem<engine::TweenSystem>().activeCount());
}

// A mix like a busy screen: moves, rotations past 360°, scales, values through a setter,
// all looping, with an OnUpdate on a quarter of them.
void BM_Step500Tweens(benchmark::State& state) {
  // Static, so the getter, setter and OnUpdate lambdas can reach it without capturing anything.
  static float sink = 0;
  StepFrames(state, [](engine::World&) {
    for (int i = 0; i < 500; ++i) {
      engine::Transform& t = GameObject::Create("t")->transform();
      engine::TweenHandle h;
      switch (i % 4) {
        // Durations differ by 4 ms from one move to the next (1.000, 1.004, ...), so the moves do
        // not all turn round in the same frame.
        case 0: h = Tween::Move(t, {1, 2, 3}, 1.0f + i * 0.001f); break;
        case 1: h = Tween::LocalRotate(t, {0, 720, 0}, 2.0f, engine::RotateMode::Beyond360); break;
        case 2: h = Tween::Scale(t, 2.0f, 0.5f); break;
        case 3:
          h = Tween::To([] { return sink; }, [](float v) { sink = v; }, 10.0f, 0.75f).OnUpdate([] { sink += 0; });
          break;
      }
      h.SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    }
  });
}
BENCHMARK(BM_Step500Tweens);

void BM_Step100Sequences(benchmark::State& state) {
  StepFrames(state, [](engine::World&) {
    for (int i = 0; i < 100; ++i) {
      engine::Transform& t = GameObject::Create("s")->transform();
      // Two one-second moves, out to -240 and back to 0, with a half-second scale joined to the
      // second and a callback at 0.5 s.
      engine::Sequence::Create()
          .Append(Tween::LocalMoveX(t, -240.0f, 1.0f))
          .Append(Tween::LocalMoveX(t, 0.0f, 1.0f))
          .Join(Tween::Scale(t, 1.3f, 0.5f))
          .InsertCallback(0.5f, [] {})
          .SetLoops(-1);
    }
  });
}
BENCHMARK(BM_Step100Sequences);

void BM_Step500Timers(benchmark::State& state) {
  static int ticks = 0;
  StepFrames(state, [](engine::World&) {
    for (int i = 0; i < 250; ++i) {
      // 250 interval timers, spread from 0.2 s to 0.449 s so their firings are staggered, and 250
      // that run each frame.
      engine::Timers::Every(0.2f + i * 0.001f, [] { ++ticks; });
      engine::Timers::EveryFrame([](float) { ++ticks; });
    }
  });
}
BENCHMARK(BM_Step500Timers);

// Making, running out and making again shortcut tweens without callbacks on a warm pool.
void BM_ShortcutTweenChurn(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Transform*> objects;
  for (int i = 0; i < 100; ++i) objects.push_back(&GameObject::Create("c")->transform());
  auto round = [&] {
    // With a duration of 0 a tween can run out in the single step below, so the next round can
    // take it from the pool again.
    for (engine::Transform* t : objects) Tween::MoveX(*t, 1.0f, 0.0f).SetEase(Ease::Linear);
    world.Step(kFrame);
  };
  // Unmeasured rounds let the pool and its lists grow to the size that 100 tweens need.
  for (int i = 0; i < 5; ++i) round();
  long long allocs = 0;
  long long rounds = 0;
  for (auto _ : state) {
    // Unlike StepFrames, this counts creating the tweens as well as stepping them.
    bench::AllocScope scope;
    round();
    allocs += scope.count();
    ++rounds;
  }
  state.counters["allocs_per_100_tweens"] = static_cast<double>(allocs) / static_cast<double>(rounds);
}
BENCHMARK(BM_ShortcutTweenChurn);

}  // namespace

BENCHMARK_MAIN();
