/*
 * Declares the node of the scene tree: a name, tag, layer and transform, a list of owned
 * components, and typed lookups over the object, its descendants and its ancestors. The lookups
 * use dynamic_cast, so T may be a base class, and they skip components that are being destroyed.
 * Component.h and Transform.h are included after the class because the templates need the full
 * types, while Component.h itself includes this header at its end.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Tags.h"

namespace engine {

class Component;
class Transform;
struct TypeInfo;

// Layers by number (0..31) and name; the game may name more.
class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed
  // Replaces an earlier name of that number; numbers outside 0..31 are ignored.
  static void Define(int layer, std::string name);
};

class GameObject final : public Object {
 public:
  // Created active at the scene root (or under `parent`); owned by the world.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // The same with a rect transform, for UI objects.
  static GameObject* CreateUI(std::string name, Transform* parent = nullptr);
  // First active object whose path from a root is `path` ("a/b/c"), or none.
  static GameObject* Find(std::string_view path);
  static GameObject* FindWithTag(std::string_view tag);

  ~GameObject() override;

  const std::string& name() const { return m_name; }
  void SetName(std::string n) { m_name = std::move(n); }
  const std::string& tag() const { return m_tag; }
  void SetTag(std::string t) { m_tag = std::move(t); }
  bool CompareTag(std::string_view t) const { return m_tag == t; }
  int layer() const { return m_layer; }
  void SetLayer(int l) { m_layer = l; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  // Changes the object's own switch; under an inactive parent no callback runs until the parent
  // becomes active.
  void SetActive(bool on);

  Transform& transform() const { return *m_transform; }
  // DontDestroyOnLoad sets this on the root of the object it is given, so a child may still report
  // false.
  bool keptAcrossLoads() const { return m_keep; }
  bool destroyed() const { return m_destroyed; }

  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const;
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // The hierarchy without the transform's header, for the templates below.
  size_t childCount() const;
  // i must be below childCount().
  GameObject& child(size_t i) const;
  GameObject* parentObject() const;

  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  // Unfiltered, unlike GetComponent: it can still hold components that are marked as being
  // destroyed.
  const ComponentList& components() const { return m_components; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Template;
  friend void DontDestroyOnLoad(GameObject*);
  GameObject(std::string name, bool rect);
  static GameObject* CreateIn(std::string name, Transform* parent, bool rect);

  Component* Attach(std::unique_ptr<Component> c);
  void RefreshActive();  // recomputes active-in-hierarchy below here and runs enable/disable

  std::string m_name;
  std::string m_tag = Tags::Untagged;
  int m_layer = 0;
  bool m_activeSelf = true;
  // False until the first RefreshActive, which then sees a change and runs the enable callbacks.
  bool m_activeInHierarchy = false;
  bool m_keep = false;
  // Makes RefreshActive treat the object as inactive, whatever m_activeSelf says.
  bool m_destroyed = false;
  bool m_destroyQueued = false;
  int m_worldIndex = -1;
  Transform* m_transform = nullptr;  // also m_components[0]
  ComponentList m_components;
};

// Destroys at the end of the frame (or after `delay` seconds of game time).
void Destroy(GameObject* go, float delay = 0.0f);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);
void DontDestroyOnLoad(GameObject* go);

}  // namespace engine

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

// The frame-call mask is set before Attach, which registers the component with the world and, on
// an active object, runs Awake and OnEnable before this returns. The object owns the component;
// the caller gets a plain pointer.
template <class T>
T* GameObject::AddComponent() {
  std::unique_ptr<Component> c(MarkFrameCalls(new T(), FrameCallsOf<T>()));
  return static_cast<T*>(Attach(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : m_components)
    if (!c->m_destroying)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

// Appends to out without clearing it, and takes disabled components too.
template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : m_components)
    if (!c->m_destroying)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

// Tests this object first and then goes depth first: with children B and C, and D under B, the
// order is this, B, D, C. Without includeInactive, an inactive object ends the search of its
// branch.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (size_t i = 0; i < childCount(); ++i)
    if (T* t = child(i).template GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return;
  GetComponents<T>(out);
  for (size_t i = 0; i < childCount(); ++i) child(i).template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* g = this; g; g = g->parentObject()) {
    const GameObject& go = *g;
    // Moves on to the parent instead of giving up, since an inactive object can have an active
    // parent.
    if (!includeInactive && !go.m_activeInHierarchy) continue;
    if (T* c = go.GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace engine
