#pragma once

namespace engine {

// Where each system runs within a phase of the frame, lowest first; systems of one order run
// in the order they were made. The one list of them, so that the frame's order reads here.
enum class SystemOrder : int {
  DrawList = -1000,   // render: clears the frame's draw list before anything fills it
  Http = -100,        // early update: replies of the network thread
  Physics = -100,     // fixed steps
  Animation = -100,   // late systems: animators, before tweens and timers
  Credentials = -90,  // early update: replies of the keyring thread
  Default = 0,        // a system that names no place
  Render = 0,         // render: renderers fill the draw list
  UI = 100,           // early update: pointer events; render: the UI draws over the scene
  Tween = 100,        // late systems
  Timer = 110,        // late systems: after tweens
  Audio = 900,        // early update and render: last
};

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
  virtual SystemOrder order() const { return SystemOrder::Default; }
};

}  // namespace engine
