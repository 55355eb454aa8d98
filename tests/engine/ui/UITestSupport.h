#pragma once
// Small builders shared by the UI tests: a screen-covering canvas, buttons, clicks.
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ui_test {

// Restores the screen size a test changed.
struct ScreenScope {
  int w = engine::Screen::width, h = engine::Screen::height;
  ScreenScope(int width, int height) {
    engine::Screen::width = width;
    engine::Screen::height = height;
  }
  ~ScreenScope() {
    engine::Screen::width = w;
    engine::Screen::height = h;
  }
};

inline engine::RectTransform* RT(engine::GameObject* go) {
  return dynamic_cast<engine::RectTransform*>(&go->transform());
}

// A root canvas; with a reference resolution it scales to match the screen's height.
inline engine::GameObject* MakeCanvas(const char* name = "UIRoot", engine::Vector2 reference = {0, 0}) {
  engine::GameObject* go = engine::GameObject::CreateUI(name);
  go->AddComponent<engine::Canvas>();
  if (reference.x > 0) {
    auto* s = go->AddComponent<engine::CanvasScaler>();
    s->referenceResolution = reference;
    s->matchWidthOrHeight = 1;
  }
  return go;
}

inline engine::GameObject* MakePanel(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                     engine::Vector2 size) {
  engine::GameObject* go = engine::GameObject::CreateUI(name, &parent->transform());
  RT(go)->SetSizeDelta(size);
  RT(go)->SetAnchoredPosition(pos);
  return go;
}

// An image with a button that counts its clicks.
inline engine::Button* MakeButton(const char* name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                                  int* clicks) {
  engine::GameObject* go = MakePanel(name, parent, pos, size);
  go->AddComponent<engine::Image>();
  auto* b = go->AddComponent<engine::Button>();
  b->onClick.AddListener([clicks] { ++*clicks; });
  return b;
}

// A finger down and up at a screen point, a frame each.
inline void Click(engine::World& world, float x, float y) {
  engine::Input::QueuePointer(engine::PointerPhase::Down, x, y);
  world.Step(1.0f / 60.0f);
  engine::Input::QueuePointer(engine::PointerPhase::Up, x, y);
  world.Step(1.0f / 60.0f);
}

}  // namespace ui_test
