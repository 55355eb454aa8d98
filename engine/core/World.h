#pragma once
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/System.h"

namespace engine {

class Template;

// Owns every scene object and steps the frame. There is one current world; tests make
// their own and drop it at the end.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static bool HasCurrent();

  // One frame of `dt` seconds of real time (scaled by Time::timeScale for game time).
  void Step(float dt);
  void StepFrames(int frames, float dt);

  template <class S>
  S& GetSystem();
  template <class S>
  S* FindSystem() const;

  const std::vector<GameObject*>& roots() const { return m_roots; }
  GameObject* FindRoot(std::string_view name, bool includeInactive = true) const;
  size_t objectCount() const { return m_liveObjects; }

  // Scenes: loading destroys every object not kept across loads, then builds the scene's roots.
  bool LoadScene(const std::string& resourcePath,
                 Resources::Who who = Resources::Who::current());  // at the end of this frame
  bool LoadSceneNow(const std::string& resourcePath, Resources::Who who = Resources::Who::current());
  void LoadSceneNow(const Template& scene);

  // Routines.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines(const Component& owner);
  size_t routineCount() const { return m_routines.size(); }

  // Counts the frame's render passes. A frame draws again when its deferred destroys (or a
  // scene load) removed objects, since the platform reads the frame's draw list after the step.
  uint64_t renderPass() const { return m_renderPass; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class Template;
  friend void Destroy(GameObject*, float);
  friend void Destroy(Component*);
  friend void DestroyImmediate(GameObject*);
  friend void DestroyImmediate(Component*);

  GameObject* Adopt(std::unique_ptr<GameObject> go);
  void AddRoot(GameObject* go, int index = -1);
  void RemoveRoot(GameObject* go);
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  template <void (Component::*Call)()>
  void RunFrameList(size_t list);
  void QueueStart(Component* c);
  void QueueDestroy(GameObject* go, float delay);
  void QueueDestroy(Component* c);
  void DestroyNow(GameObject* go);
  void DestroyNow(Component* c);
  void DeleteTree(GameObject* go);
  void FlushDestroys();
  void RenderPass();
  void Compact();
  void RunStarts();
  void TickRoutines();
  // A system made while the systems are walked (a tap handler that sends the first request)
  // joins at the end and takes its place in the order once the walk is over: each phase
  // calls every system once.
  System& AddSystem(std::type_index type, std::unique_ptr<System> s);
  System* LookupSystem(std::type_index type) const;

  struct RoutineEntry {
    Ref<Component> owner;
    Routine routine;
    uint64_t id = 0;
    bool stopped = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> target;
    double at = 0;
  };
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<System> system;
  };

  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<GameObject*> m_roots;
  // The components each frame loop calls (FixedUpdate, Update, LateUpdate): creation order,
  // null where destroyed.
  std::vector<Component*> m_frameLists[3];
  std::vector<Ref<Component>> m_pendingStart;
  std::vector<Ref<Component>> m_startBatch;
  std::vector<Ref<GameObject>> m_destroyQueue;
  std::vector<Ref<Component>> m_componentDestroyQueue;
  std::vector<DelayedDestroy> m_delayed;
  std::vector<RoutineEntry> m_routines;
  std::vector<SystemEntry> m_systems;
  std::string m_pendingScene;
  uint64_t m_renderPass = 0;
  uint64_t m_destroyedCount = 0;
  // The objects of a tree being destroyed, kept between destroys; one list per nesting level,
  // since an OnDestroy may destroy other objects at once (a deque keeps outer lists in place).
  std::deque<std::vector<GameObject*>> m_destroyTrees;
  size_t m_destroyDepth = 0;
  size_t m_liveObjects = 0;
  uint64_t m_nextRoutineId = 1;
  double m_fixedAccumulator = 0;
  // Calls `f` on each system there was when the walk began, in order.
  template <class F>
  void ForEachSystem(F&& f);
  void SortSystems();
  int m_systemWalks = 0;  // walks under way (a walk may start another: a destroy while rendering)
  bool m_systemsUnsorted = false;
  bool m_needsCompact = false;
  bool m_tearingDown = false;
};

template <class S>
S& World::GetSystem() {
  if (System* s = LookupSystem(typeid(S))) return static_cast<S&>(*s);
  return static_cast<S&>(AddSystem(typeid(S), std::make_unique<S>()));
}

template <class S>
S* World::FindSystem() const {
  return static_cast<S*>(LookupSystem(typeid(S)));
}

}  // namespace engine
