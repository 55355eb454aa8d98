// Frame cost of the desktop renderer: 300 mesh renderers and 100 UI elements at 540 x 960, in a
// hidden window (tests, screenshots) and in a shown one.
// Without a display it runs itself again under xvfb-run (software OpenGL); it skips with a
// message when no display can be had. Also measures the headless draw-list fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/AllocCounter.h"
#include "bench/common/Smoke.h"
#include "bench/common/Xvfb.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

// A level-like scene: a road of renderers ahead of the camera, a few looks, fog and sky.
void BuildScene() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 6, -8});
  cam->transform().SetEulerAngles({20, 0, 0});
  cam->AddComponent<Camera>();
  const char* meshes[] = {"cube", "sphere", "cylinder", "capsule", "cube"};
  const Color colours[] = {Color::red(), Color::green(), Color::blue(), Color::yellow(), Color::white(), Color::grey()};
  for (int i = 0; i < 300; ++i) {
    GameObject* go = GameObject::Create("Part");
    go->transform().SetPosition({static_cast<float>(i % 5) * 2.0f - 4.0f, 0.5f, static_cast<float>(i / 5) * 2.5f});
    go->transform().SetEulerAngles({0, static_cast<float>(i * 17 % 360), 0});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = meshes[i % 5];
    r->color = colours[i % 6];
    if (i % 10 == 0) r->SetPropertyColor("_EmissionColor", {0.3f, 0.3f, 0.3f, 0});
  }
  RenderSettings& s = RenderSettings::current();
  s.fog = true;
  s.fogMode = FogMode::Linear;
  s.fogStartDistance = -53.9f;
  s.fogEndDistance = 436.8f;
  s.skybox->SetColor("_Tint", {0.4f, 0.6f, 0.9f, 1});
}

struct UiScene {
  std::shared_ptr<Texture> icons[3] = {Texture::Solid(64, 64, Color::white()), Texture::Solid(32, 32, Color::red()),
                                       Texture::Solid(128, 32, Color::blue())};
  std::vector<std::string> texts;
  UiScene() {
    for (int i = 0; i < 10; ++i) texts.push_back("Score " + std::to_string(i * 1234));
  }
  // 90 images and 10 texts, as a HUD and a screen over it would give.
  void Fill(DrawList& list) const {
    for (int i = 0; i < 90; ++i) {
      UIDraw& d = list.ui.emplace_back();
      d.x = static_cast<float>(i % 9) * 60.0f;
      d.y = static_cast<float>(i / 9) * 90.0f;
      d.width = 56;
      d.height = 56;
      d.texture = i % 4 == 3 ? nullptr : icons[i % 3].get();
      if (i % 15 == 0) {
        d.fill = FillMethod::Radial360;
        d.fillAmount = 0.6f;
      }
    }
    for (int i = 0; i < 10; ++i) {
      UIDraw& d = list.ui.emplace_back();
      d.kind = UIDraw::Kind::Text;
      d.x = 20;
      d.y = 100.0f + static_cast<float>(i) * 80.0f;
      d.width = 500;
      d.height = 60;
      d.text = &texts[i];
      d.fontSize = 32;
    }
  }
};

void BM_GlFrame300Renderers100Ui(benchmark::State& state) {
  std::string error;
  // A shown window is what a player gets: the frame is also copied to the window and swapped.
  auto platform = CreateSdlPlatform(540, 960, state.range(0) == 0, &error);
  if (!platform) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  auto& sdl = static_cast<SdlPlatform&>(*platform);
  {
    World world;
    BuildScene();
    UiScene ui;
    auto frame = [&] {
      platform->PumpEvents();
      world.Step(1.0f / 60.0f);
      ui.Fill(world.GetSystem<DrawListSystem>().list);
      platform->Present();
    };
    for (int i = 0; i < 30; ++i) frame();  // warm caches: buffers, textures, text lines
    std::vector<double> ms;
    ms.reserve(4096);
    long long allocations = 0;
    for (auto _ : state) {
      bench::AllocScope allocs;
      auto t0 = std::chrono::steady_clock::now();
      frame();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      allocations += allocs.count();
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
      return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
    };
    SdlPlatform::FrameStats s = sdl.lastFrame();
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p95_ms"] = pct(0.95);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["mesh_draws"] = s.meshDraws;
    state.counters["ui_elements"] = s.uiElements;
    state.counters["triangles"] = s.triangles;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / std::max<size_t>(1, ms.size());
  }
}
BENCHMARK(BM_GlFrame300Renderers100Ui)
    ->ArgName("shown")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(600));

// The headless part alone: the render phase filling the draw list.
void BM_DrawListFill300Renderers(benchmark::State& state) {
  World world;
  BuildScene();
  for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    bench::AllocScope allocs;
    world.Step(1.0f / 60.0f);
    allocations += allocs.count();
    ++frames;
  }
  state.counters["renderers"] = static_cast<double>(world.GetSystem<DrawListSystem>().list.meshes.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max(1ll, frames));
}
BENCHMARK(BM_DrawListFill300Renderers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetStderr(false);
  bench::RunUnderXvfbWithoutDisplay(argc, argv);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
