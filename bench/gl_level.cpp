// The game as a player sees it: a shown 540 x 960 window, the bot playing a whole level from the
// start screen to the result, every frame drawn and swapped. Prints the frame times (p50, p95,
// p99, worst), the process CPU time per frame over all its threads (the software rasteriser's
// included; it moves much less than wall time with what else runs on the machine) and the draw
// calls of the busiest frame and the mesh triangles drawn a frame, also as one plain line per
// level; then the start-up to the first frame.
// Meant to be run pinned, as a small machine would be: taskset -c 0,1 build/bench_gl_level
// Without a display it runs itself under xvfb-run (software OpenGL); the X server then shares
// the pinned cores, as a real one would.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchGame.h"
#include "bench/common/Smoke.h"
#include "bench/common/Xvfb.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/DrawList.h"
#include "src/game/Bot.h"
#include "src/game/GameBoot.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// CPU time of every thread of this process so far, user and system.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::unique_ptr<engine::Platform> OpenWindow(benchmark::State& state) {
  std::string error;
  auto platform = engine::CreateSdlPlatform(540, 960, false, &error);
  if (!platform) state.SkipWithError(("no display: " + error).c_str());
  return platform;
}

GameConfig Seeded() {
  GameConfig c = BenchGame::RunnerOnly();
  c.seed = 1;
  return c;
}

// One whole level per iteration, in a fresh game, as `--play-levels` plays it but in a window.
void BM_ShownWindowWholeLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  // The sanitizer smoke run only checks that a windowed level runs: a couple of seconds.
  const int maxFrames = std::getenv("CHASERUN_BENCH_SMOKE") ? 120 : 60 * 600;
  std::vector<double> ms;
  int maxDrawCalls = 0, maxMeshDraws = 0, maxUi = 0;
  double triangles = 0;  // drawn over the level
  double gameSeconds = 0, cpuMs = 0;
  bool won = false;
  for (auto _ : state) {
    auto platform = OpenWindow(state);
    if (!platform) return;
    auto& sdl = static_cast<engine::SdlPlatform&>(*platform);
    BenchGame game("chaserun-bench-gl-level", Seeded());
    Bot* bot = Bot::Create();
    if (!game.boot->LoadStartScene()) {
      state.SkipWithError("the start scene does not load");
      return;
    }
    bot->PlayLevels(level, level);
    ms.reserve(static_cast<size_t>(maxFrames));
    double t0 = engine::Time::timeAsDouble;
    double cpu0 = ProcessCpuMs();
    for (int frame = 0; frame < maxFrames && !bot->finished(); ++frame) {
      auto a = Clock::now();
      if (!platform->PumpEvents()) break;
      game.world->Step(kDt);
      platform->Present();
      ms.push_back(Ms(a, Clock::now()));
      engine::SdlPlatform::FrameStats s = sdl.lastFrame();
      maxDrawCalls = std::max(maxDrawCalls, s.drawCalls);
      maxMeshDraws = std::max(maxMeshDraws, s.meshDraws);
      maxUi = std::max(maxUi, s.uiElements);
      triangles += s.triangles;
    }
    gameSeconds = engine::Time::timeAsDouble - t0;
    cpuMs = ProcessCpuMs() - cpu0;
    won = !bot->results().empty() && bot->results().front().win;
  }
  const double cpuPerFrame = ms.empty() ? 0 : cpuMs / static_cast<double>(ms.size());
  const double trianglesPerFrame = ms.empty() ? 0 : triangles / static_cast<double>(ms.size());
  std::printf(
      "level %d: %zu frames, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, CPU %.1f ms a frame (all threads), "
      "%.0f mesh triangles a frame; "
      "busiest frame: %d draw calls, %d mesh draws, %d UI elements\n",
      level, ms.size(), Percentile(ms, 0.50), Percentile(ms, 0.95), Percentile(ms, 0.99), cpuPerFrame, trianglesPerFrame,
      maxDrawCalls, maxMeshDraws, maxUi);
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  state.counters["cpu_ms_per_frame"] = cpuPerFrame;
  state.counters["triangles_per_frame"] = trianglesPerFrame;
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["game_s"] = gameSeconds;
  state.counters["max_draw_calls"] = maxDrawCalls;
  state.counters["max_mesh_draws"] = maxMeshDraws;
  state.counters["max_ui_elements"] = maxUi;
  state.counters["won"] = won ? 1 : 0;
}
BENCHMARK(BM_ShownWindowWholeLevel)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// From opening the window to the first frame of the start scene on screen: the program's own
// work before a player sees anything (the game's timed waits come after it).
void BM_StartUpToFirstFrame(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    auto a = Clock::now();
    auto platform = OpenWindow(state);
    if (!platform) return;
    BenchGame game("chaserun-bench-gl-start", Seeded());
    if (!game.boot->LoadStartScene()) {
      state.SkipWithError("the start scene does not load");
      return;
    }
    platform->PumpEvents();
    game.world->Step(kDt);
    platform->Present();
    ms.push_back(Ms(a, Clock::now()));
  }
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["min_ms"] = ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end());
}
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(bench::Iterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetStderr(false);
  bench::RunUnderXvfbWithoutDisplay(argc, argv);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
