// A running level: the frame with the player, the girl and the camera, a whole level played
// by the bot headless, the heap allocations of a frame of the run, and all 30 levels played
// by the program on one core.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "bench/common/Smoke.h"
#include "bench/common/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/game/Bot.h"
#include "src/game/GameBoot.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/services/Ads.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

// The game booted headless on the real resources with fresh data, the bot playing.
struct Game : BenchGame {
  Bot* bot = nullptr;

  Game() : BenchGame("chaserun-bench-run", Seeded(11)) {
    bot = Bot::Create();
    boot->LoadStartScene();
  }
  static GameConfig Seeded(uint64_t seed) {
    GameConfig c;
    c.nft = false;
    c.seed = seed;
    return c;
  }

  Player* player() const {
    if (!GameLevelMgr::HasInstance()) return nullptr;
    Player* p = GameLevelMgr::Instance()->Own.get();
    return p && p->Data ? p : nullptr;
  }
  bool running() const {
    Player* p = player();
    return p && p->Data->State == PlayerState::Move;
  }
  // Steps until `pred` holds; false after `maxSeconds` of game time.
  template <class Pred>
  bool Until(Pred pred, float maxSeconds) {
    for (int i = 0, n = static_cast<int>(maxSeconds / kDt); i < n; ++i) {
      if (pred()) return true;
      world->Step(kDt);
    }
    return pred();
  }
  // Steps until the bot has the next run going.
  bool ToRun() {
    return Until([&] { return running(); }, 120);
  }
};

// One game for all three benchmarks. It ends in main, before the statics go: a function-local
// static would be torn down after registries first used during the run (the renderers' list),
// and its world would then write into freed memory.
std::unique_ptr<Game>& GameSlot() {
  static std::unique_ptr<Game> g;
  return g;
}

Game& TheGame() {
  if (!GameSlot()) GameSlot() = std::make_unique<Game>();
  return *GameSlot();
}

void BM_RunningLevelFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ToRun()) {
    state.SkipWithError("no run started");
    return;
  }
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    if (!g.running()) {
      state.PauseTiming();
      bool ok = g.ToRun();
      state.ResumeTiming();
      if (!ok) {
        state.SkipWithError("no run started");
        break;
      }
    }
    auto t0 = Clock::now();
    g.world->Step(kDt);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_RunningLevelFrame)->Iterations(bench::Iterations(3000));

// One level from the start tap to its result, as game seconds per wall second.
void BM_WholeLevelHeadless(benchmark::State& state) {
  Game& g = TheGame();
  double game = 0, wall = 0;
  for (auto _ : state) {
    size_t before = g.bot->results().size();
    if (!g.Until(
            [&] {
              return !g.running() && g.player() && g.player()->Data->State == PlayerState::None &&
                     !g.player()->Data->IsEnd;
            },
            120)) {
      state.SkipWithError("no level ready");
      break;
    }
    double t0 = engine::Time::timeAsDouble;
    auto w0 = Clock::now();
    if (!g.Until([&] { return g.bot->results().size() > before; }, 300)) {
      state.SkipWithError("no result");
      break;
    }
    wall += std::chrono::duration<double>(Clock::now() - w0).count();
    game += engine::Time::timeAsDouble - t0;
  }
  if (wall > 0) state.counters["x_realtime"] = game / wall;
  state.counters["game_s_per_level"] = game / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_WholeLevelHeadless)->Iterations(bench::Iterations(5))->Unit(benchmark::kMillisecond);

// Heap allocations of the frames of a run, once the level is warm (the first run of a level
// fills pools and caches).
void BM_AllocationsPerRunFrame(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.ToRun()) {
    state.SkipWithError("no run started");
    return;
  }
  g.Until([&] { return false; }, 1.0f);  // past the first second of the run
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    if (!g.running()) {
      state.PauseTiming();
      bool ok = g.ToRun();
      if (ok) g.Until([&] { return false; }, 1.0f);
      state.ResumeTiming();
      if (!ok) break;
    }
    bench::AllocScope scope;
    g.world->Step(kDt);
    allocs += scope.count();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_AllocationsPerRunFrame)->Iterations(bench::Iterations(600));

// The program itself, as `--play-levels 1-30` runs it, pinned to the one core this benchmark
// runs on: wall seconds for all 30 levels and the game seconds they took (the target: 1000x
// real time, under 2 s). Start-up is included, as a player of the command line sees it.
void BM_PlayLevels1To30OneCore(benchmark::State& state) {
  fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "chaserun";
  if (!fs::exists(game)) {
    state.SkipWithError("no chaserun beside the benchmark");
    return;
  }
  int cpu = sched_getcpu();
  // The sanitizer smoke run only checks that it works: one level.
  const bool smoke = std::getenv("CHASERUN_BENCH_SMOKE") != nullptr;
  const int want = smoke ? 1 : 30;
  fs::path data = fs::temp_directory_path() / ("chaserun-bench-levels-" + std::to_string(getpid()));
  double wall = 0, game_s = 0;
  int levels = 0, won = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    std::string cmd = "taskset -c " + std::to_string(cpu < 0 ? 0 : cpu) + " '" + game.string() +
                      "' --headless --no-nft --bot --seed 1 --play-levels 1-" + std::to_string(want) + " --data-dir '" + data.string() +
                      "' 2>/dev/null";
    auto w0 = Clock::now();
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) {
      state.SkipWithError("cannot start chaserun");
      break;
    }
    levels = won = 0;
    game_s = 0;
    char line[512];
    while (fgets(line, sizeof line, out)) {
      if (const char* sec = std::strstr(line, "\"seconds\":")) game_s += std::atof(sec + 10);
      ++levels;
      if (std::strstr(line, "\"win\":true")) ++won;
    }
    int rc = pclose(out);
    wall += std::chrono::duration<double>(Clock::now() - w0).count();
    if (rc != 0 || levels != want) {
      state.SkipWithError("chaserun did not play every level");
      break;
    }
  }
  fs::remove_all(data);
  double per = wall / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["wall_s"] = per;
  state.counters["game_s"] = game_s;
  state.counters["x_realtime"] = per > 0 ? game_s / per : 0;
  state.counters["won"] = won;
}
BENCHMARK(BM_PlayLevels1To30OneCore)->Iterations(bench::Iterations(3) > 2 ? 3 : 1)->Unit(benchmark::kSecond);

}  // namespace
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  GameSlot().reset();
  benchmark::Shutdown();
  return 0;
}
