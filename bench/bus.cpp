// The event bus and the sound groups: the frequent paths of a run.
#include <benchmark/benchmark.h>

#include "bench/common/AllocCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "src/core/EventCore.h"
#include "src/core/EventMsg.h"
#include "src/services/SoundMgr.h"

namespace {

struct Listener {
  int sum = 0;
  void OnEnergy(EventMsgArgs* a) { sum += static_cast<EventMsgArgs_Energy*>(a)->Value; }
  void OnEnergyToo(EventMsgArgs* a) { sum -= static_cast<EventMsgArgs_Energy*>(a)->Max; }
};

// Acquire, fill, fire to two handlers, release: what every sender does.
void BM_FirePooledRecordToTwoHandlers(benchmark::State& state) {
  EventCore<EventMsgArgs> bus;
  Listener l;
  using H = EventCore<EventMsgArgs>::Handler;
  bus.Register(static_cast<int>(EventMsgID::Energy), H::Bind<Listener, &Listener::OnEnergy>(&l));
  bus.Register(static_cast<int>(EventMsgID::Energy), H::Bind<Listener, &Listener::OnEnergyToo>(&l));
  bus.Fire(ReferencePool::Acquire<EventMsgArgs_Energy>()->Fill(true, 1, 50));  // warm the pool
  bench::AllocScope allocs;
  for (auto _ : state) {
    bus.Fire(ReferencePool::Acquire<EventMsgArgs_Energy>()->Fill(true, 3, 50));
    benchmark::DoNotOptimize(l.sum);
  }
  state.counters["allocs_per_fire"] =
      benchmark::Counter(static_cast<double>(allocs.count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirePooledRecordToTwoHandlers);

// A short effect played, run to its end and recycled by its group, once warm.
void BM_SoundPlayedAndRecycled(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::World world;
  SoundMgr* mgr = SoundMgr::Instance();
  SoundExtension::BatchCreateGroup(mgr);
  SoundGroup* group = mgr->GetSoundGroup(SoundExtension::GROUP_NAME_SOUND);
  std::shared_ptr<const engine::AudioClip> clip =
      engine::AudioClip::Create("blip", std::vector<float>(400, 0.2f), 1, 8000);
  for (int i = 0; i < 10; ++i) {
    mgr->Play(group, clip, false, 0);
    world.StepFrames(4, 1 / 60.f);
  }
  bench::AllocScope allocs;
  for (auto _ : state) {
    mgr->Play(group, clip, false, 0);
    world.StepFrames(4, 1 / 60.f);  // 0.05 s clip: over and recycled within these frames
  }
  state.counters["allocs_per_sound"] =
      benchmark::Counter(static_cast<double>(allocs.count()) / static_cast<double>(state.iterations()));
  state.counters["players"] = static_cast<double>(group->freeCount());
}
BENCHMARK(BM_SoundPlayedAndRecycled);

}  // namespace

BENCHMARK_MAIN();
