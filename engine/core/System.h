#pragma once

namespace engine {

// An engine service stepped by the world at fixed points of the frame. Systems are made on
// first use (World::GetSystem) and live as long as the world.
class System {
 public:
  virtual ~System() = default;
  // Right after input: replies of other threads are drained here.
  virtual void EarlyUpdate() {}
  // Once per fixed step of 0.02 s, after the components' FixedUpdate.
  virtual void FixedStep(float) {}
  // After routines: tweens and timers.
  virtual void LateSystems() {}
  // After LateUpdate.
  virtual void Render() {}
  // Before an object's components are deleted.
  virtual void OnObjectDestroyed(class GameObject&) {}
  // Systems run in ascending order within each phase.
  virtual int order() const { return 0; }
};

}  // namespace engine
