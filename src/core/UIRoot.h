#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "src/core/ClassCast.h"
#include "src/core/MonoSingleton.h"

namespace engine {
class Camera;
class Image;
}  // namespace engine

// The root of every screen: loads screens from templates and finds them by type.
class UIRoot : public MonoSingleton<UIRoot> {
  ENGINE_COMPONENT(UIRoot)
 public:
  engine::Ref<engine::Camera> UICamera;
  engine::Ref<engine::Image> Splash;

  // A new screen made from the template at `name`, as a child of the root; none without a template.
  template <class T>
  T* LoadUI(const std::string& name, engine::Resources::Who who = engine::Resources::Who::current()) {
    auto t = engine::Resources::LoadTemplate(name, who);
    if (!t) return nullptr;
    engine::GameObject* go = t->Instantiate(&transform());
    return go->GetComponent<T>();
  }
  // The first direct child's T, in child order.
  template <class T>
  T* FindUI() const {
    for (engine::Transform* c : transform().children())
      if (HoldsA<T>(c->gameObject()))
        if (T* t = c->gameObject().template GetComponent<T>()) return t;
    return nullptr;
  }
  void ShowLoadingUI();
  void HideLoadingUI();
  void SetMatchHeight(float match);
  engine::GameObject* SplashObject() const;

 private:
  // Whether one of the object's components is a T. Screens are looked up every frame (the bot
  // does so for several), so each class is cast once.
  // Components on their way out may answer yes here; FindUI's GetComponent passes over them.
  template <class T>
  static bool HoldsA(const engine::GameObject& go) {
    for (const auto& c : go.components())
      if (CastByClass<T>(c.get())) return true;
    return false;
  }
};
