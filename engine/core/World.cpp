/*
 * Drives the frame for everything in a scene and owns its objects, systems and routines. Step
 * advances the clock and input, runs fixed steps, starts, updates, routines and rendering in that
 * order, then carries out the destroys and the scene change asked for along the way. Objects and
 * components store their own index into the world's lists; a removal leaves a null there, so
 * indices hold while a list is being walked, and Compact closes the gaps at the end of the frame.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace engine {

static World* g_current = nullptr;

World::World() {
  g_current = this;
  Time::Reset();
  Input::Reset();
  m_objects.reserve(1024);
  m_roots.reserve(256);
  for (auto& list : m_frameLists) list.reserve(1024);
  m_pendingStart.reserve(256);
  m_startBatch.reserve(256);
  m_destroyQueue.reserve(64);
  m_componentDestroyQueue.reserve(16);
  m_routines.reserve(128);
}

World::~World() {
  m_tearingDown = true;
  m_routines.clear();
  // Destroy roots from the last to the first, each with its callbacks.
  while (!m_roots.empty()) DestroyNow(m_roots.back());
  // Last, since each DestroyNow above still calls OnObjectDestroyed on the systems.
  m_systems.clear();
  if (g_current == this) g_current = nullptr;
}

World& World::Current() {
  assert(g_current && "no world");
  return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

GameObject* World::Adopt(std::unique_ptr<GameObject> go) {
  go->m_worldIndex = static_cast<int>(m_objects.size());
  GameObject* raw = go.get();
  m_objects.push_back(std::move(go));
  ++m_liveObjects;
  return raw;
}

void World::AddRoot(GameObject* go, int index) {
  // Out of range means at the end, so the huge index of SetAsLastSibling appends.
  if (index < 0 || index >= static_cast<int>(m_roots.size()))
    m_roots.push_back(go);
  else
    m_roots.insert(m_roots.begin() + index, go);
}

// From the back: the world is torn down, and a scene mostly emptied, from the last root on.
void World::RemoveRoot(GameObject* go) {
  auto it = std::find(m_roots.rbegin(), m_roots.rend(), go);
  // A reverse iterator's base is one past its element, hence the extra step: for B in A, B, C,
  // it.base() is at C and std::next(it).base() at B.
  if (it != m_roots.rend()) m_roots.erase(std::next(it).base());
}

GameObject* World::FindRoot(std::string_view name, bool includeInactive) const {
  for (GameObject* r : m_roots)
    if (r->name() == name && (includeInactive || r->activeInHierarchy())) return r;
  return nullptr;
}

void World::RegisterComponent(Component* c) {
  // Bit k of m_frameCalls stands for list k, in FrameCall's order: a type that overrides Update
  // and LateUpdate has 2 | 4 = 6 and goes into lists 1 and 2.
  for (size_t k = 0; k < 3; ++k)
    if (c->m_frameCalls & (1u << k)) {
      c->m_frameIndex[k] = static_cast<int>(m_frameLists[k].size());
      m_frameLists[k].push_back(c);
    }
}

void World::UnregisterComponent(Component* c) {
  for (size_t k = 0; k < 3; ++k)
    if (c->m_frameIndex[k] >= 0) {
      // Nulled, not erased: RunFrameList may be walking this list by index, and erasing would
      // shift later components and spoil their m_frameIndex.
      m_frameLists[k][static_cast<size_t>(c->m_frameIndex[k])] = nullptr;
      m_needsCompact = true;
    }
}

// Components added meanwhile wait for the next frame (they have not started yet anyway).
template <void (Component::*Call)()>
void World::RunFrameList(size_t list) {
  const size_t n = m_frameLists[list].size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = m_frameLists[list][i];
    if (!c || !c->m_runnable) continue;
    assert(c->m_started && c->isActiveAndEnabled());
    (c->*Call)();
  }
}

void World::QueueStart(Component* c) { m_pendingStart.emplace_back(c); }

System& World::AddSystem(std::type_index type, std::unique_ptr<System> s) {
  System& ref = *s;
  m_systems.push_back({type, std::move(s)});
  // A sort under a running ForEachSystem would shift its indices, so that it could skip a system
  // or call one twice; the outermost walk sorts when it ends.
  if (m_systemWalks > 0)
    m_systemsUnsorted = true;
  else
    SortSystems();
  return ref;
}

void World::SortSystems() {
  std::stable_sort(m_systems.begin(), m_systems.end(),
                   [](const SystemEntry& a, const SystemEntry& b) { return a.system->order() < b.system->order(); });
  m_systemsUnsorted = false;
}

template <class F>
void World::ForEachSystem(F&& f) {
  struct Walk {
    World& w;
    explicit Walk(World& world) : w(world) { ++w.m_systemWalks; }
    ~Walk() {
      if (--w.m_systemWalks == 0 && w.m_systemsUnsorted) w.SortSystems();
    }
  } walk(*this);
  // Indices stay put during the walk (new systems go to the end); the vector may still grow.
  const size_t n = m_systems.size();
  for (size_t i = 0; i < n; ++i) f(*m_systems[i].system);
}

System* World::LookupSystem(std::type_index type) const {
  // The same type mostly has the same name pointer: those compare first, without a string
  // comparison for each system passed on the way.
  const char* name = type.name();
  for (const auto& e : m_systems)
    if (e.type.name() == name) return e.system.get();
  for (const auto& e : m_systems)
    if (e.type == type) return e.system.get();
  return nullptr;
}

// ---- frame ---------------------------------------------------------------------------

void World::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

void World::Step(float dt) {
  Time::frameCount += 1;
  Time::unscaledDeltaTime = dt;
  Time::deltaTime = dt * Time::timeScale;
  Time::unscaledTimeAsDouble += dt;
  Time::timeAsDouble += static_cast<double>(dt) * Time::timeScale;
  Time::realtimeAsDouble += dt;
  Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
  Time::time = static_cast<float>(Time::timeAsDouble);
  Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);

  Input::BeginFrame();
  ForEachSystem([](System& s) { s.EarlyUpdate(); });

  // Fixed steps of game time.
  m_fixedAccumulator += Time::deltaTime;
  const double step = Time::fixedDeltaTime;
  // With a step of 0.02 and nothing carried over, a delta of 0.05 runs two steps and leaves about
  // 0.01 for the next frame. The 1e-9 lets a sum that falls just short through rounding still
  // count as a full step.
  while (m_fixedAccumulator >= step - 1e-9) {
    m_fixedAccumulator -= step;
    Time::inFixedTimeStep = true;
    Time::fixedTime += Time::fixedDeltaTime;
    float savedDelta = Time::deltaTime;
    // Code that reads deltaTime inside a fixed step gets the step's length; the frame's own value
    // comes back before Update.
    Time::deltaTime = Time::fixedDeltaTime;
    RunFrameList<&Component::FixedUpdate>(0);
    ForEachSystem([](System& s) { s.FixedStep(Time::fixedDeltaTime); });
    Time::deltaTime = savedDelta;
    Time::inFixedTimeStep = false;
  }

  // Ahead of Update, so that a component has had Start by its first Update; one queued during
  // Update waits for the next frame.
  RunStarts();

  RunFrameList<&Component::Update>(1);

  TickRoutines();
  ForEachSystem([](System& s) { s.LateSystems(); });

  RunFrameList<&Component::LateUpdate>(2);

  RenderPass();

  uint64_t destroyed = m_destroyedCount;
  FlushDestroys();
  if (!m_pendingScene.empty()) {
    // Emptied before the load, so that a LoadScene call made by a callback of the load is kept for
    // the next frame instead of being wiped.
    std::string path = std::move(m_pendingScene);
    m_pendingScene.clear();
    LoadSceneNow(path);  // checked when it was asked for
  }
  // The draw list may point into what just went (texts, materials): draw the frame again.
  if (m_destroyedCount != destroyed) RenderPass();
  Compact();
}

void World::RunStarts() {
  // Components enabled during a Start are started in the same pass.
  while (!m_pendingStart.empty()) {
    // Start may queue more components, which go to the now empty m_pendingStart while this batch
    // is walked.
    m_startBatch.swap(m_pendingStart);
    for (Ref<Component>& r : m_startBatch) {
      Component* c = r.get();
      if (c && !c->m_started && c->isActiveAndEnabled()) {
        c->m_started = true;
        c->SyncRunnable();
        c->Start();
      }
    }
    m_startBatch.clear();
  }
}

// ---- routines ------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  uint64_t id = m_nextRoutineId++;
  Routine::Handle h = routine.handle();
  // Listed before the first resume, so that a routine can already be stopped from its own first
  // stretch; the handle was copied because the routine is moved away here.
  m_routines.push_back({Ref<Component>(&owner), std::move(routine), id, false});
  h.resume();  // runs at once up to its first wait
  return {id};
}

void World::StopRoutine(RoutineHandle h) {
  // Only marked: the caller may be one of these routines, and erasing its entry would drop a
  // routine that is still running. TickRoutines erases it later.
  for (auto& e : m_routines)
    if (e.id == h.id) e.stopped = true;
}

void World::StopAllRoutines(const Component& owner) {
  for (auto& e : m_routines)
    if (e.owner.get() == &owner) e.stopped = true;
}

void World::TickRoutines() {
  size_t n = m_routines.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = m_routines[i];
    if (e.stopped || e.routine.done()) continue;
    Component* owner = e.owner.get();
    // An inactive object ends its routines for good; they do not resume on reactivation. Whether
    // the component itself is enabled plays no part in this test.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      e.stopped = true;
      continue;
    }
    // The entry may move if the routine starts another one: resume through a copy of the handle.
    Routine::ResumeIfReady(e.routine.handle());
  }
  m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                  [](const RoutineEntry& e) { return e.stopped || e.routine.done(); }),
                   m_routines.end());
}

// ---- destruction ---------------------------------------------------------------------

void World::QueueDestroy(GameObject* go, float delay) {
  if (go->m_destroyed) return;
  if (delay > 0) {
    // Game time, so the wait stretches with timeScale and stands still at 0: a delay of 0.5 asked
    // for at 10 is due at 10.5.
    m_delayed.push_back({Ref<GameObject>(go), Time::timeAsDouble + delay});
    return;
  }
  if (go->m_destroyQueued) return;
  go->m_destroyQueued = true;
  m_destroyQueue.emplace_back(go);
}

void World::QueueDestroy(Component* c) {
  if (c == &c->gameObject().transform()) {
    Log::Error("a transform cannot be destroyed on its own");
    return;
  }
  m_componentDestroyQueue.emplace_back(c);
}

void World::RenderPass() {
  ++m_renderPass;
  ForEachSystem([](System& s) { s.Render(); });
}

void World::FlushDestroys() {
  if (!m_delayed.empty()) {
    for (auto& d : m_delayed)
      if (d.target && Time::timeAsDouble >= d.at - 1e-9) QueueDestroy(d.target.get(), 0);
    m_delayed.erase(std::remove_if(m_delayed.begin(), m_delayed.end(),
                                   [](const DelayedDestroy& d) {
                                     return !d.target || d.target->m_destroyQueued || d.target->m_destroyed;
                                   }),
                    m_delayed.end());
  }
  // Destroys requested by OnDestroy callbacks run in this same pass.
  for (size_t i = 0; i < m_componentDestroyQueue.size(); ++i)
    if (Component* c = m_componentDestroyQueue[i].get()) DestroyNow(c);
  m_componentDestroyQueue.clear();
  for (size_t i = 0; i < m_destroyQueue.size(); ++i)
    if (GameObject* go = m_destroyQueue[i].get()) DestroyNow(go);
  m_destroyQueue.clear();
}

static void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* c : go.transform().children()) CollectTree(c->gameObject(), out);
}

void World::DestroyNow(GameObject* go) {
  ++m_destroyedCount;
  if (go->m_destroyed) return;
  // OnDestroy may destroy another tree from inside this call, so each depth has a list of its own;
  // Level empties it but keeps its storage for the next use.
  if (m_destroyTrees.size() <= m_destroyDepth) m_destroyTrees.emplace_back();
  std::vector<GameObject*>& tree = m_destroyTrees[m_destroyDepth];
  ++m_destroyDepth;
  struct Level {
    size_t& depth;
    std::vector<GameObject*>& list;
    ~Level() {
      list.clear();
      --depth;
    }
  } level{m_destroyDepth, tree};
  CollectTree(*go, tree);
  // The whole tree is flagged before its OnDestroy calls, so a nested destroy of one of its
  // objects returns early and nothing is deleted twice.
  for (GameObject* g : tree) g->m_destroyed = true;
  go->RefreshActive();  // OnDisable below, routines stopped
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->m_components.size(); ++i) {
      Component* c = g->m_components[i].get();
      if (c->m_awoken && !c->m_destroying) {
        // Set before the callback, so that a DestroyNow on this component from its own OnDestroy
        // does nothing.
        c->m_destroying = true;
        c->m_runnable = false;
        c->OnDestroy();
      }
      c->m_destroying = true;
      c->m_runnable = false;
    }
  // After the tree's OnDestroy calls and before its deletion, so systems can still read the
  // objects they let go of.
  ForEachSystem([&tree](System& s) {
    for (GameObject* g : tree) s.OnObjectDestroyed(*g);
  });
  Transform& t = go->transform();
  if (t.m_parent) {
    auto& sib = t.m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
    t.m_parent->OnHierarchyChanged();
    t.m_parent = nullptr;
  } else {
    RemoveRoot(go);
  }
  DeleteTree(go);
}

void World::DeleteTree(GameObject* go) {
  // Children first so that no transform outlives its parent's list.
  auto& kids = go->transform().m_children;
  while (!kids.empty()) {
    GameObject* c = &kids.back()->gameObject();
    kids.pop_back();
    c->transform().m_parent = nullptr;
    DeleteTree(c);
  }
  for (auto& c : go->m_components) UnregisterComponent(c.get());
  int idx = go->m_worldIndex;
  m_needsCompact = true;
  --m_liveObjects;
  // Deletes the object and leaves its slot null, as erasing would make the m_worldIndex of later
  // objects wrong.
  m_objects[static_cast<size_t>(idx)].reset();
}

void World::DestroyNow(Component* c) {
  ++m_destroyedCount;
  if (c->m_destroying) return;
  GameObject& go = c->gameObject();
  if (c == &go.transform()) return;
  if (c->m_enabledCalled) {
    c->m_enabledCalled = false;
    c->OnDisable();
  }
  StopAllRoutines(*c);
  if (c->m_awoken) {
    c->m_destroying = true;
    c->m_runnable = false;
    c->OnDestroy();
  }
  c->m_destroying = true;
  c->m_runnable = false;
  UnregisterComponent(c);
  m_needsCompact = true;
  auto& comps = go.m_components;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      comps.erase(it);
      break;
    }
}

void World::Compact() {
  if (!m_needsCompact) return;
  m_needsCompact = false;
  size_t w = 0;
  for (size_t r = 0; r < m_objects.size(); ++r)
    if (m_objects[r]) {
      m_objects[r]->m_worldIndex = static_cast<int>(w);
      if (w != r) m_objects[w] = std::move(m_objects[r]);
      ++w;
    }
  m_objects.resize(w);
  for (size_t k = 0; k < 3; ++k) {
    std::vector<Component*>& list = m_frameLists[k];
    w = 0;
    // Entries only move down and keep their order, so components go on running in the order they
    // were registered: A, null, C becomes A, C, with C's index going from 2 to 1.
    for (size_t r = 0; r < list.size(); ++r)
      if (Component* c = list[r]) {
        c->m_frameIndex[k] = static_cast<int>(w);
        list[w++] = c;
      }
    list.resize(w);
  }
}

// ---- scenes --------------------------------------------------------------------------

bool World::LoadScene(const std::string& path, Resources::Who who) {
  if (!Resources::Exists(path, ResourceKind::Scene)) {
    Resources::LogMissing(path, "scene", who);
    return false;
  }
  // Only noted: Step loads it at the end of the frame, when no component loop is running, and a
  // second request in the same frame replaces this one.
  m_pendingScene = path;
  return true;
}

bool World::LoadSceneNow(const std::string& path, Resources::Who who) {
  auto scene = Resources::LoadScene(path, who);
  // The template is loaded before anything is destroyed, so a failure leaves the current scene as
  // it was.
  if (!scene) return false;
  LoadSceneNow(*scene);
  return true;
}

void World::LoadSceneNow(const Template& scene) {
  // Collected first, since DestroyNow takes roots out of m_roots while it runs. Roots with m_keep
  // set stay on into the next scene.
  std::vector<GameObject*> doomed;
  for (GameObject* r : m_roots)
    if (!r->m_keep) doomed.push_back(r);
  for (GameObject* r : doomed) DestroyNow(r);
  scene.InstantiateScene();
}

}  // namespace engine
