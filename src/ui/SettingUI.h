#pragma once
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

// Sound and vibration switches: "TopLeft/Sound" and "TopLeft/Shake", each with the pictures
// "img_1" (on) and "img_2" (off).
class SettingUI : public engine::Component {
  ENGINE_COMPONENT(SettingUI)
 public:
  void Start() override;
  void Show();
  void Hide();
  void Close() {}
  bool shown() const;

 private:
  void OnSound();
  void OnShake();
  void ShowSwitch(const char* path, bool on);
  bool m_hooked = false;
};
