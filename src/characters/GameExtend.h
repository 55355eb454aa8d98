#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "src/core/UIRoot.h"

// Shortcuts for game screens kept under the UI root: a screen is found by its type, loaded
// from its template the first time, and shown or hidden through its own Show / Hide (or its
// object's active flag when it has none).
class GameExtend {
 public:
  // The screen, now shown; none without a UI root or a template at `resPath`.
  template <class T>
  static T* ShowUI(UIRoot* uiRoot, const std::string& resPath) {
    if (!uiRoot) return nullptr;
    T* ui = uiRoot->FindUI<T>();
    if (!ui) ui = uiRoot->LoadUI<T>(resPath);
    if (!ui) return nullptr;
    if constexpr (requires { ui->Show(); })
      ui->Show();
    else
      ui->gameObject().SetActive(true);
    return ui;
  }

  template <class T>
  static void HideUI(UIRoot* uiRoot) {
    T* ui = uiRoot ? uiRoot->FindUI<T>() : nullptr;
    if (!ui) return;
    if constexpr (requires { ui->Hide(); })
      ui->Hide();
    else
      ui->gameObject().SetActive(false);
  }
};
