// Frame cost of a screen of 100 UI elements (layout groups, images, labels) and the heap
// allocations per frame while a label's text and a bar's fill change every frame.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/common/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Gives null for an object without a RectTransform, and callers use the result unchecked, so pass
// only objects made with CreateUI.
RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(&go->transform()); }

// The constructor builds the whole screen in the current world, so a World must be declared before
// it. The two pointers do not own their components.
struct Screen100 {
  Text* counter = nullptr;
  Image* bar = nullptr;

  Screen100() {
    GameObject* root = GameObject::CreateUI("UIRoot");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 1;
    GameObject* list = GameObject::CreateUI("List", &root->transform());
    RT(list)->SetAnchors({0, 0}, {1, 1});
    RT(list)->SetSizeDelta({0, 0});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->spacing = 4;
    v->childControlHeight = true;
    // Without forced expansion the rows keep their preferred height: 24 * 70 plus 23 gaps of 4 is
    // 1772, which fits the reference height of 1920.
    v->childForceExpandHeight = false;
    // 24 rows of a button image with a label, a filled bar and a second image: 96 elements.
    for (int i = 0; i < 24; ++i) {
      GameObject* row = GameObject::CreateUI("Row", &list->transform());
      row->AddComponent<LayoutElement>()->preferredHeight = 70;
      row->AddComponent<Image>();
      row->AddComponent<Button>();
      auto* h = row->AddComponent<HorizontalLayoutGroup>();
      h->childControlWidth = h->childControlHeight = true;
      GameObject* label = GameObject::CreateUI("Label", &row->transform());
      auto* t = label->AddComponent<Text>();
      t->SetText("Row label");
      GameObject* fill = GameObject::CreateUI("Fill", &row->transform());
      auto* img = fill->AddComponent<Image>();
      img->type = ImageType::Filled;
      img->fillMethod = ImageFillMethod::Horizontal;
      GameObject* icon = GameObject::CreateUI("Icon", &row->transform());
      icon->AddComponent<Image>()->color = Color::yellow();
      // Only the first row's label and bar are changed during the measurement; the other 23 rows
      // stay as built.
      if (i == 0) {
        counter = t;
        bar = img;
      }
    }
    // Brings the 96 up to 100. These hang under the root, outside the list's layout group.
    for (int i = 0; i < 4; ++i) GameObject::CreateUI("Extra", &root->transform())->AddComponent<Image>();
  }
};

void BM_UIFrame100Elements(benchmark::State& state) {
  World world;
  Screen100 screen;
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);  // warm: capacities reached
  long long allocations = 0, frames = 0;
  // A stack buffer, so formatting the text adds no heap allocation of the benchmark's own. The
  // longest possible number still fits.
  char buf[32];
  for (auto _ : state) {
    bench::AllocScope scope;
    // Starting at 1000000 keeps the number at seven digits for the first 9,000,000 frames, so the
    // text length does not vary.
    std::snprintf(buf, sizeof buf, "Score %lld", 1000000 + frames);
    screen.counter->SetText(buf);
    // Climbs from 0 to 0.99 in steps of 0.01 and drops back to 0 at frame 100, so the value
    // differs from the previous frame's each time.
    screen.bar->SetFillAmount(static_cast<float>(frames % 100) / 100.0f);
    world.Step(1.0f / 60.0f);
    allocations += scope.count();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  // Read after the loop, so it is the size of the UI draw list as the last step left it.
  state.counters["ui_draws"] = static_cast<double>(world.GetSystem<DrawListSystem>().list.ui.size());
}
BENCHMARK(BM_UIFrame100Elements);

// Layout and hit list alone, as pointer input rebuilds it.
void BM_UIRaycast100Elements(benchmark::State& state) {
  World world;
  Screen100 screen;
  // One full step first, so the new screen has been through a frame before rays are cast at it.
  world.Step(1.0f / 60.0f);
  UISystem& ui = world.GetSystem<UISystem>();
  for (auto _ : state) benchmark::DoNotOptimize(ui.Raycast({270, 900}));
}
BENCHMARK(BM_UIRaycast100Elements);

}  // namespace

BENCHMARK_MAIN();
