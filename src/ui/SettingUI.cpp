#include "src/ui/SettingUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "src/core/User.h"
#include "src/services/SoundMgr.h"

ENGINE_REGISTER_COMPONENT(SettingUI, engine::Component) {}

void SettingUI::Start() {
  if (m_hooked) return;
  m_hooked = true;
  if (engine::Transform* t = transform().Find("TopLeft/Sound"))
    if (auto* b = t->gameObject().GetComponent<engine::Button>()) b->onClick.AddListener([this] { OnSound(); });
  if (engine::Transform* t = transform().Find("TopLeft/Shake"))
    if (auto* b = t->gameObject().GetComponent<engine::Button>()) b->onClick.AddListener([this] { OnShake(); });
}

void SettingUI::ShowSwitch(const char* path, bool on) {
  engine::Transform* t = transform().Find(path);
  if (!t) return;
  if (engine::Transform* a = t->Find("img_1")) a->gameObject().SetActive(on);
  if (engine::Transform* b = t->Find("img_2")) b->gameObject().SetActive(!on);
}

void SettingUI::OnSound() {
  GameData& d = User::Instance()->Data();
  d.OpenSound = !d.OpenSound;
  User::Instance()->save();
  SoundExtension::Mute_SoundGroup(SoundMgr::Instance(), !d.OpenSound);
  ShowSwitch("TopLeft/Sound", d.OpenSound);
}

void SettingUI::OnShake() {
  GameData& d = User::Instance()->Data();
  d.OpenShake = !d.OpenShake;
  User::Instance()->save();
  ShowSwitch("TopLeft/Shake", d.OpenShake);
}

// The switches show the saved state whenever the panel opens.
void SettingUI::Show() {
  const GameData& d = User::Instance()->Data();
  ShowSwitch("TopLeft/Sound", d.OpenSound);
  ShowSwitch("TopLeft/Shake", d.OpenShake);
  gameObject().SetActive(true);
}

void SettingUI::Hide() { gameObject().SetActive(false); }

bool SettingUI::shown() const { return gameObject().activeSelf(); }
