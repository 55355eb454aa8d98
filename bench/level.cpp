// Level build and a running level: LoadLevel of the largest level, the share of it a
// first-time parse of the level file would take, and the frame cost of a level in its run.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/AllocCounter.h"
#include "bench/common/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "src/characters/Player.h"
#include "src/core/TableDataMgr.h"
#include "src/game/GameBoot.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/LevelConfig.h"
#include "src/services/Ads.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"

namespace {

struct Game : BenchGame {
  Game() : BenchGame("chaserun-bench-level") {
    boot->LoadStartScene();
    world->StepFrames(90, 1 / 60.f);
  }
};

// The level with the most parts when every slot picks its largest group.
int LargestLevel() {
  const LevelGroupConfigList* groups = GameLevelMgr::Instance()->groupLst();
  int best = 1;
  size_t bestParts = 0;
  for (const LevelTable* row : TableDataMgr::Instance()->GetValues<LevelTable>()) {
    size_t parts = 0;
    for (int i = 1; i <= GameLevelMgr::kGroupSlots; ++i) {
      size_t slot = 0;
      for (const std::string& name : row->Group(i))
        if (const LevelGroupConfig* g = groups ? groups->GetConfig(name) : nullptr) {
          size_t n = 0;
          g->ForEachPart([&](const PartConfigBase&, const PartKindInfo&) { ++n; });
          slot = std::max(slot, n);
        }
      parts += slot;
    }
    if (parts > bestParts) bestParts = parts, best = row->ID;
  }
  return best;
}

void BM_LoadLevelLargest(benchmark::State& state) {
  Game g;
  int id = LargestLevel();
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  for (auto _ : state) {
    engine::Random::InitState(7);
    mgr->LoadLevel(id);
    state.PauseTiming();
    g.world->StepFrames(1, 1 / 60.f);  // parts set up, the old level goes
    state.ResumeTiming();
  }
  state.counters["level"] = id;
  state.counters["parts"] = static_cast<double>(mgr->allPart().size());
}
BENCHMARK(BM_LoadLevelLargest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What LoadLevel pays once per run to read the level file.
void BM_ParseLevelFile(benchmark::State& state) {
  auto text = engine::Resources::LoadText("LevelConfig/LevelGroup");
  for (auto _ : state) {
    std::string error;
    auto lst = LevelGroupConfigList::Parse(text->text, text->path, &error);
    benchmark::DoNotOptimize(lst);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->text.size()));
}
BENCHMARK(BM_ParseLevelFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame of the largest level while the player runs and every part is live.
void BM_RunningLevelFrame(benchmark::State& state) {
  Game g;
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  engine::Random::InitState(7);
  mgr->LoadLevel(LargestLevel());
  g.world->StepFrames(2, 1 / 60.f);
  mgr->GameStart();
  g.world->StepFrames(60 * 5, 1 / 60.f);  // past the intro, running
  Player* p = mgr->Own.get();
  long long allocs = 0;
  int frames = 0;
  for (auto _ : state) {
    if (p && p->Data) p->Data->Speed = 0.5f;  // keep it on the road for any number of frames
    bench::AllocScope scope;
    g.world->Step(1 / 60.f);
    allocs += scope.count();
    ++frames;
  }
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / frames : 0;
  state.counters["parts"] = static_cast<double>(mgr->allPart().size());
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
