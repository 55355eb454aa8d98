/*
 * Lets the player flip the sound and vibration settings. A click flips the flag in the shared
 * GameData, saves it and swaps the pictures, and Show rereads the same flags so the panel matches
 * the saved state.
 */
#include "src/ui/SettingUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "src/core/User.h"
#include "src/services/SoundMgr.h"

ENGINE_REGISTER_COMPONENT(SettingUI, engine::Component) {
  fields.Add("m_SoundBtn", &SettingUI::m_SoundBtn);
  fields.Add("m_SoundOn", &SettingUI::m_SoundOn);
  fields.Add("m_SoundOff", &SettingUI::m_SoundOff);
  fields.Add("m_ShakeBtn", &SettingUI::m_ShakeBtn);
  fields.Add("m_ShakeOn", &SettingUI::m_ShakeOn);
  fields.Add("m_ShakeOff", &SettingUI::m_ShakeOff);
}

void SettingUI::Start() {
  // Guards against hooking twice, since two listeners on one button would flip the setting and
  // flip it straight back.
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Button* b = m_SoundBtn.get()) b->onClick.AddListener([this] { OnSound(); });
  if (engine::Button* b = m_ShakeBtn.get()) b->onClick.AddListener([this] { OnShake(); });
}

// Exactly one of the two pictures is active after the call when both are set; a null one is
// skipped.
void SettingUI::ShowSwitch(engine::GameObject* onPicture, engine::GameObject* offPicture, bool on) {
  if (onPicture) onPicture->SetActive(on);
  if (offPicture) offPicture->SetActive(!on);
}

void SettingUI::OnSound() {
  GameData& d = User::Instance()->Data();
  d.OpenSound = !d.OpenSound;
  User::Instance()->save();
  // The sound group takes a mute flag, the opposite of OpenSound, so the value is inverted.
  SoundExtension::Mute_SoundGroup(SoundMgr::Instance(), !d.OpenSound);
  ShowSwitch(m_SoundOn.get(), m_SoundOff.get(), d.OpenSound);
}

void SettingUI::OnShake() {
  GameData& d = User::Instance()->Data();
  d.OpenShake = !d.OpenShake;
  User::Instance()->save();
  ShowSwitch(m_ShakeOn.get(), m_ShakeOff.get(), d.OpenShake);
}

// The switches show the saved state whenever the panel opens.
void SettingUI::Show() {
  const GameData& d = User::Instance()->Data();
  ShowSwitch(m_SoundOn.get(), m_SoundOff.get(), d.OpenSound);
  ShowSwitch(m_ShakeOn.get(), m_ShakeOff.get(), d.OpenShake);
  // Activated last, so the panel appears with the right pictures.
  gameObject().SetActive(true);
}

void SettingUI::Hide() { gameObject().SetActive(false); }

bool SettingUI::shown() const { return gameObject().activeSelf(); }
