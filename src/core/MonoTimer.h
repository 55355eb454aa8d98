#pragma once
#include <functional>

#include "engine/core/Component.h"

// Frame-driven timers living on a scene object: a one-shot countdown with progress, a
// repeating interval and a per-frame loop. Disabling or destroying the object ends them.
class MonoTimer : public engine::Component {
  ENGINE_COMPONENT(MonoTimer)
 public:
  // One-shot countdown; `update` gets the remaining fraction (falling to exactly 0), then
  // `complate` runs on the next frame. `time` must be positive.
  static MonoTimer* Start(float time, std::function<void(float)> update, std::function<void()> complate,
                          engine::GameObject* Scope = nullptr);
  // Calls `update` every `time` seconds until the timer ends.
  static MonoTimer* Loop(float time, std::function<void()> update, std::function<void()> complate,
                         engine::GameObject* Scope = nullptr);
  // Calls `update` once per frame until the timer ends.
  static MonoTimer* FrameLoop(std::function<void()> update, std::function<void()> complate,
                              engine::GameObject* Scope = nullptr);

  float Left() const { return _left; }
  bool isGlobalScope = false;

  // Ends the timer: its own object when global, else just this component.
  void Destroy();
  void OnDisable() override;

 private:
  static MonoTimer* Attach(engine::GameObject* scope);
  engine::Routine RunStart(float time);
  engine::Routine RunLoop(float time);
  engine::Routine RunFrameLoop();
  bool Call(const std::function<void()>& f);
  bool CallProgress(float v);

  float _left = 0;
  bool m_ended = false;
  std::function<void(float)> m_progress;
  std::function<void()> m_update;
  std::function<void()> m_complate;
};
