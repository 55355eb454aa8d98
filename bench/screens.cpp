// The game screens in the real game, headless (no drawing): frame cost with the HUD and the
// win screen up, and heap allocations per frame while the HUD moves its progress markers and
// its energy bar during a run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "bench/common/Smoke.h"
#include "bench/common/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "src/game/GameBoot.h"
#include "src/game/GameMain.h"
#include "src/services/AdNetwork.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"
#include "src/ui/MainUI.h"
#include "src/ui/SucceedUI.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Game : BenchGame {
  Game() : BenchGame("chaserun_bench_screens") {
    boot->LoadStartScene();
    for (int i = 0; i < 600 && !(GameMain::HasInstance() && GameMain::Instance()->mainUI()); ++i) world->Step(kDt);
    world->StepFrames(60, kDt);
  }
  MainUI* hud() const { return GameMain::Instance()->mainUI(); }
};

void Percentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_FrameWithHudAndWinScreen(benchmark::State& state) {
  Game g;
  MainUI* hud = g.hud();
  if (!hud || !hud->succeedUI) {
    state.SkipWithError("no HUD");
    return;
  }
  hud->succeedUI->Show(80, 0);  // arrow swinging, icons flying, the cancel timer running
  g.world->StepFrames(30, kDt);
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    g.world->Step(kDt);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  Percentiles(state, ms);
}
BENCHMARK(BM_FrameWithHudAndWinScreen)->Iterations(bench::Iterations(3000));

// A run in progress: the carrier moves, the HUD moves both markers and the bar's fill every
// frame, and an energy change pulses the bar every tenth frame.
void BM_RunningHudAllocations(benchmark::State& state) {
  Game g;
  MainUI* hud = g.hud();
  if (!hud) {
    state.SkipWithError("no HUD");
    return;
  }
  engine::UISystem::Tap("MainUI/Game/Down/Guide_img/StartGo");
  g.world->StepFrames(60 * 7, kDt);  // intro over, the run under way
  for (int i = 0; i < 40; ++i) {     // warm the tween pool
    hud->SetEnergy(i % 2 == 0, i, 50);
    g.world->Step(kDt);
  }
  long long frames = 0, hudAllocs = 0, frameAllocs = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    bench::AllocScope frame;
    {
      bench::AllocScope own;
      if (frames % 10 == 0) hud->SetEnergy(frames % 20 == 0, static_cast<int>(frames % 50), 50);
      hud->Update();  // the same per-frame work the world runs once more below
      hudAllocs += own.count();
    }
    auto t0 = std::chrono::steady_clock::now();
    g.world->Step(kDt);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    frameAllocs += frame.count();
    ++frames;
  }
  state.counters["hud_allocs_per_frame"] = frames ? static_cast<double>(hudAllocs) / static_cast<double>(frames) : 0;
  state.counters["frame_allocs_per_frame"] = frames ? static_cast<double>(frameAllocs) / static_cast<double>(frames) : 0;
  Percentiles(state, ms);
}
BENCHMARK(BM_RunningHudAllocations)->Iterations(bench::Iterations(600));

}  // namespace

BENCHMARK_MAIN();
