#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/RecordPool.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"
#include "engine/timer/Timer.h"

namespace engine {

enum class TimerKind : uint8_t { Once, Repeat, EveryFrame };

struct TimerRecord {
  uint32_t serial = 0;
  bool inUse = false;
  bool cancelled = false;
  int createdFrame = 0;

  // Definition.
  TimerKind kind = TimerKind::Once;
  double duration = 0;  // one-shot length or repeat period
  TimerRepeat repeat = TimerRepeat::FixedRate;
  bool unscaled = false;
  bool hasOwner = false;
  bool cancelWhenInactive = false;
  Ref<GameObject> ownerObject;
  Ref<Component> ownerComponent;
  std::function<void()> onFire;
  std::function<void(float)> onFrame;
  std::function<void(float)> onUpdate;

  // Progress.
  double elapsed = 0;
  double sinceTick = 0;
};

// Steps every timer once per frame, after the tweens. Records are pooled, so timers that keep
// running allocate nothing per frame.
class TimerSystem : public System {
 public:
  TimerSystem();

  void LateSystems() override;
  SystemOrder order() const override { return SystemOrder::Timer; }

  static TimerSystem& Get();
  static TimerSystem* Find();
  // For creators: the current world's system, or none (with an error) when there is no world.
  static TimerSystem* ForNewTimer();

  TimerId Create(TimerKind kind);
  TimerRecord* Lookup(TimerId id);
  void Cancel(TimerId id);
  int CancelOwner(const Object* owner);

  size_t activeCount() const;
  size_t poolSize() const { return m_pool.size(); }

 private:
  TimerRecord& At(uint32_t index) { return m_pool.At(index); }
  bool OwnerLost(const TimerRecord& r) const;
  void Step(TimerRecord& r, double dt);
  bool Call(TimerRecord& r, const std::function<void()>& fn);
  bool Call(TimerRecord& r, const std::function<void(float)>& fn, float arg);
  void Release(uint32_t index);

  RecordPool<TimerRecord> m_pool;
  std::vector<uint32_t> m_active;  // creation order
  double m_lastTime = 0;
  double m_lastUnscaledTime = 0;
};

}  // namespace engine
