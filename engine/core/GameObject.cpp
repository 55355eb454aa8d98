/*
 * Builds game objects, finds them by path or tag, attaches components and carries activation down
 * the hierarchy. CreateIn hands each new object to the current world, which owns it, then links it
 * to its parent or to the root list. Attach and RefreshActive share a component's life-cycle
 * flags: Awake comes first, then OnEnable, then a queued Start, and both recheck the state because
 * a callback may change it. Destruction is left to the world.
 */
#include "engine/core/GameObject.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  // Unnamed slots are skipped, so an empty name gives -1; of two layers with the same name, the
  // lower number wins.
  for (int i = 0; i < 32; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? LayerNames()[layer] : std::string(); }

void Layers::Define(int layer, std::string name) {
  if (layer >= 0 && layer < 32) LayerNames()[layer] = std::move(name);
}

// The transform goes into slot 0 directly, without Attach, and is marked as awoken; RefreshActive
// relies on this and starts its callbacks at slot 1. A rect object falls back to a plain Transform
// when no RectTransform type is registered. The cast below requires the registered type to derive
// from Transform.
GameObject::GameObject(std::string name, bool rect) : m_name(std::move(name)) {
  const TypeInfo* rt = rect ? TypeRegistry::Find("RectTransform") : nullptr;
  std::unique_ptr<Component> t(rt && rt->create ? rt->create() : new Transform());
  m_transform = static_cast<Transform*>(t.get());
  t->m_gameObject = this;
  t->m_transform = m_transform;
  t->m_awoken = true;
  m_components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::CreateIn(std::string name, Transform* parent, bool rect) {
  World& w = World::Current();
  GameObject* go = w.Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name), rect)));
  if (parent) {
    go->transform().SetParent(parent, false);
  } else {
    w.AddRoot(go);
    // m_activeInHierarchy starts false, so this call is what makes a new root active.
    go->RefreshActive();
  }
  return go;
}

GameObject* GameObject::Create(std::string name, Transform* parent) { return CreateIn(std::move(name), parent, false); }
GameObject* GameObject::CreateUI(std::string name, Transform* parent) { return CreateIn(std::move(name), parent, true); }

size_t GameObject::childCount() const { return m_transform->children().size(); }
GameObject& GameObject::child(size_t i) const { return m_transform->children()[i]->gameObject(); }
GameObject* GameObject::parentObject() const {
  Transform* p = m_transform->parent();
  return p ? &p->gameObject() : nullptr;
}

// "a/b/c" picks an active root named "a" and asks its transform for "b/c". If that finds nothing
// active, the search goes on with the next root of the same name.
GameObject* GameObject::Find(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* root : World::Current().roots()) {
    if (!root->activeInHierarchy() || root->name() != first) continue;
    if (slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

static GameObject* FindTagIn(GameObject& go, std::string_view tag) {
  // An inactive object hides its whole branch; otherwise a parent is tested before its children,
  // depth first.
  if (!go.activeInHierarchy()) return nullptr;
  if (go.CompareTag(tag)) return &go;
  for (Transform* c : go.transform().children())
    if (GameObject* f = FindTagIn(c->gameObject(), tag)) return f;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* root : World::Current().roots())
    if (GameObject* f = FindTagIn(*root, tag)) return f;
  return nullptr;
}

void GameObject::SetActive(bool on) {
  if (m_activeSelf == on) return;
  m_activeSelf = on;
  RefreshActive();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error("cannot add component of abstract type " + type.name);
    return nullptr;
  }
  return Attach(std::unique_ptr<Component>(type.create()));
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : m_components)
    if (!c->m_destroying && type.isInstance(c.get())) return c.get();
  return nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> owned) {
  Component* c = owned.get();
  c->m_gameObject = this;
  c->m_transform = m_transform;
  m_components.push_back(std::move(owned));
  World& w = World::Current();
  w.RegisterComponent(c);
  if (m_activeInHierarchy) {
    c->m_awoken = true;
    c->Awake();
    // Awake may have disabled or destroyed the component or deactivated the object, and a
    // SetEnabled call in it may already have run OnEnable, so all of this is tested again.
    if (c->m_enabled && !c->m_destroying && m_activeInHierarchy && !c->m_enabledCalled) {
      c->m_enabledCalled = true;
      c->OnEnable();
      w.QueueStart(c);
    }
  }
  return c;
}

void GameObject::RefreshActive() {
  Transform* p = m_transform->parent();
  // An object with m_activeSelf true under an inactive parent gets false here, and a destroyed one
  // gets false whatever its parent.
  bool now = m_activeSelf && (p ? p->gameObject().m_activeInHierarchy : true) && !m_destroyed;
  // The children depend on this value, so when it is unchanged they need no visit.
  if (now == m_activeInHierarchy) return;
  m_activeInHierarchy = now;
  // Done for all components before the first callback, so none still counts as runnable on an
  // object that was just deactivated.
  for (auto& c : m_components) c->SyncRunnable();
  World& w = World::Current();
  // Index loops: a callback may add components or children.
  for (size_t i = 1; i < m_components.size(); ++i) {
    Component* c = m_components[i].get();
    if (c->m_destroying) continue;
    if (now) {
      if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
        if (!m_activeInHierarchy) return;
      }
      if (c->m_enabled && !c->m_enabledCalled) {
        c->m_enabledCalled = true;
        c->OnEnable();
        if (!c->m_started) w.QueueStart(c);
      }
    } else {
      if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
      }
      // Outside the test above because a disabled component on an active object can also have
      // routines running.
      w.StopAllRoutines(*c);
    }
    if (m_activeInHierarchy != now) return;  // a callback flipped us again; that call finished the job
  }
  for (size_t i = 0; i < m_transform->m_children.size(); ++i) m_transform->m_children[i]->gameObject().RefreshActive();
}

void Destroy(GameObject* go, float delay) {
  if (go) World::Current().QueueDestroy(go, delay);
}
void Destroy(Component* c) {
  if (c) World::Current().QueueDestroy(c);
}
void DestroyImmediate(GameObject* go) {
  if (go) World::Current().DestroyNow(go);
}
void DestroyImmediate(Component* c) {
  if (c) World::Current().DestroyNow(c);
}

void DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the topmost object of the tree, not on the one passed in.
  Transform* root = go->transform().root();
  root->gameObject().m_keep = true;
}

}  // namespace engine
