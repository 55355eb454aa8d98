#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// Sound and vibration switches, each a button with an "on" and an "off" picture.
class SettingUI : public engine::Component {
  ENGINE_COMPONENT(SettingUI)
 public:
  engine::Ref<engine::Button> m_SoundBtn, m_ShakeBtn;
  engine::Ref<engine::GameObject> m_SoundOn, m_SoundOff, m_ShakeOn, m_ShakeOff;

  void Start() override;
  void Show();
  void Hide();
  void Close() {}
  bool shown() const;

 private:
  void OnSound();
  void OnShake();
  static void ShowSwitch(engine::GameObject* onPicture, engine::GameObject* offPicture, bool on);
  bool m_hooked = false;
};
