// Costs of audio playback: starting and recycling a sound, and a frame with 16 playing
// sources mixed for the device. Heap allocations once warm (target 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace {

std::shared_ptr<const engine::AudioClip> Tone(float seconds) {
  const int rate = 44100;
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.0627f * static_cast<float>(i));
  return engine::AudioClip::Create("tone", std::move(s), 1, rate);
}

// A sound group's pattern: play a one-shot, let it run a frame, stop it for reuse.
void BM_PlayAndRecycle(benchmark::State& state) {
  engine::World world;
  auto clip = Tone(0.5f);
  auto* src = engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
  src->SetClip(clip);
  for (int i = 0; i < 10; ++i) {  // warm up
    src->Play();
    world.Step(1.0f / 60.0f);
    src->Stop();
  }
  bench::AllocScope allocs;
  for (auto _ : state) {
    src->Play();
    world.Step(1.0f / 60.0f);
    src->Stop();
  }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocs.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayAndRecycle);

// One frame with 16 looping sources, plus one device buffer of 1024 frames at 48 kHz.
void BM_FrameWith16Sources(benchmark::State& state) {
  engine::World world;
  auto clip = Tone(2.0f);
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 16; ++i) {
    auto* s = engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
    s->SetClip(clip);
    s->loop = true;
    s->volume = 0.05f;
    s->Play();
    sources.push_back(s);
  }
  std::vector<float> device(2 * 1024);
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
  bench::AllocScope allocs;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    sources[static_cast<size_t>(frame % 16)]->volume = 0.04f + 0.01f * static_cast<float>(frame % 3);
    world.Step(1.0f / 60.0f);
    engine::AudioSystem::MixInto(device.data(), 1024, 48000);
    benchmark::DoNotOptimize(device.data());
  }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocs.count()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameWith16Sources);

// Synthesizing the longer background tune at load.
void BM_SynthesizeTune(benchmark::State& state) {
  std::string text;
  engine::Resources::ReadFile(engine::Resources::DefaultRoot() / "Sound/bgm1.sfx.json", text);
  for (auto _ : state) {
    std::string error;
    auto c = engine::AudioClip::FromRecipe(text, "bgm1", "bgm1.sfx.json", &error);
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_SynthesizeTune)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
