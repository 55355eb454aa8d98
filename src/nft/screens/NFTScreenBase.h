#pragma once
// The base of every NFT screen: a component on an object made from the template "UI/" + the
// class name. Adding a screen is one class on this base and one template; nothing else.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "src/nft/api/Changes.h"
#include "src/core/UIRoot.h"

namespace NFT {

class NFTScreenBase : public engine::Component {
  ENGINE_COMPONENT(NFTScreenBase)
 public:
  // Virtual in this slot order: Show, Hide, Close.
  // Activates the screen, then refreshes it (from the service where the screen does).
  virtual void Show();
  virtual void Hide();
  // Destroys the screen (at the end of the frame); its requests die with it.
  virtual void Close();

  // Screens that override Awake call this base first.
  void Awake() override;
  void OnDeserialized() override;

  template <class T>
  static std::string PathOf() {
    return "UI/" + T::StaticType().name;
  }
  // The screen among the UI root's, or none.
  template <class T>
  static T* Find() {
    return UIRoot::Instance()->FindUI<T>();
  }
  // A fresh copy from its template (not shown), or none without a template.
  template <class T>
  static T* Load() {
    return UIRoot::Instance()->LoadUI<T>(PathOf<T>());
  }
  // Find, else load; `before` runs ahead of Show (to hand over callbacks).
  template <class T>
  static T* Open(const std::function<void(T&)>& before = {}) {
    T* s = Find<T>();
    if (!s) s = Load<T>();
    return ShowWith(s, before);
  }
  // Always a fresh copy (the onboarding screens).
  template <class T>
  static T* OpenFresh(const std::function<void(T&)>& before = {}) {
    return ShowWith(Load<T>(), before);
  }

 protected:
  // Runs once, when the object is made: wire the buttons here.
  virtual void WireButtons() {}
  // The screen's own refresh, run by Show after activation.
  virtual void Refresh() {}
  static void Wire(const engine::Ref<engine::Button>& button, std::function<void()> onClick);
  // Runs `hear` for this screen's life whenever `what` changed (call it from WireButtons).
  void OnChange(Change what, std::function<void(const std::string& id)> hear);
  // Draws the screen above its siblings.
  void MoveToTop();

 private:
  template <class T>
  static T* ShowWith(T* s, const std::function<void(T&)>& before) {
    if (!s) return nullptr;
    if (before) before(*s);
    s->Show();
    return s;
  }
  void EnsureWired();
  bool m_wired = false;
};

}  // namespace NFT
