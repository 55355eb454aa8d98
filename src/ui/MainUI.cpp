#include "src/ui/MainUI.h"

#include <charconv>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/services/AdPacing.h"
#include "src/services/Utility.h"
#include "src/ui/FailUI.h"
#include "src/ui/LookVideoUI.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/NoNetWarningUI.h"
#include "src/ui/ScreenLinks.h"
#include "src/ui/SettingUI.h"
#include "src/ui/ShopUI.h"
#include "src/ui/SpriteArray.h"
#include "src/ui/SucceedUI.h"
#include "src/ui/UITweens.h"

ENGINE_REGISTER_COMPONENT(MainUI, engine::Component) {
  fields.Add("succeedUI", &MainUI::succeedUI);
  fields.Add("failUI", &MainUI::failUI);
  fields.Add("lotteryUI", &MainUI::lotteryUI);
  fields.Add("settingUI", &MainUI::settingUI);
  fields.Add("lookVideoUI", &MainUI::lookVideoUI);
  fields.Add("NFT_Main", &MainUI::NFT_Main);
}

namespace {

engine::GameObject* ObjectAt(const engine::Transform& root, std::string_view path) {
  engine::Transform* t = root.Find(path);
  return t ? &t->gameObject() : nullptr;
}

template <class T>
T* ComponentAt(const engine::Transform& root, std::string_view path) {
  engine::GameObject* go = ObjectAt(root, path);
  return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// Labels change every few frames; writing digits into a stack buffer keeps that allocation-free.
void SetNumber(engine::Text* t, int value, std::string_view suffix = {}) {
  if (!t) return;
  char buf[32];
  auto r = std::to_chars(buf, buf + 20, value);
  size_t n = static_cast<size_t>(r.ptr - buf);
  for (char c : suffix)
    if (n < sizeof buf) buf[n++] = c;
  t->SetText(std::string_view(buf, n));
}

void SetMarkerX(engine::RectTransform* marker, float ratio) {
  if (!marker) return;
  engine::Vector2 p = marker->anchoredPosition();
  p.x = ratio * 320 - 160;
  marker->SetAnchoredPosition(p);
}

float Ratio(float z, float startZ, float endZ) {
  float span = endZ - startZ;
  if (span == 0) return 0;
  return engine::Mathf::Clamp01((z - startZ) / span);
}

}  // namespace

void MainUI::Awake() {
  if (m_created) return;
  m_created = true;
  const engine::Transform& t = transform();
  m_Progress = ObjectAt(t, "Game/Top/Progress");
  m_rectPlayerTF = ComponentAt<engine::RectTransform>(t, "Game/Top/Progress/Player");
  m_rectMonsterTF = ComponentAt<engine::RectTransform>(t, "Game/Top/Progress/Monster");
  m_ProgressImg = ComponentAt<engine::Image>(t, "Game/Top/Progress/ProgressImg");
  m_LevelProgress = ObjectAt(t, "Game/Top/LevelProgress");
  m_LevelTxt = ComponentAt<engine::Text>(t, "Game/Top/LevelProgress/LevelTxt");
  m_Guide_img = ObjectAt(t, "Game/Down/Guide_img");
  if (engine::GameObject* f = ObjectAt(t, "Game/Down/Guide_img/Finger")) m_Finger = &f->transform();
  m_DiamondTxt = ComponentAt<engine::Text>(t, "Game/Top/Diamond/Txt");
  if (engine::GameObject* icon = ObjectAt(t, "Game/Top/Diamond/Icon")) m_DiamondPos = icon->transform().position();
  m_Energy = ObjectAt(t, "Game/LeftCenter/Energy");
  m_EnergyAmount = ComponentAt<engine::Image>(t, "Game/LeftCenter/Energy/EnergyAmount");
  m_EnergyIcon = ComponentAt<SpriteArray>(t, "Game/LeftCenter/Energy/EnergyIcon");
  m_SettingBtn = ObjectAt(t, "Game/Top/SettingBtn");
  m_Buff = ObjectAt(t, "Game/Top/Buff");
  m_BuffImg = ComponentAt<engine::Image>(t, "Game/Top/Buff/BuffImg");
  m_skinBtn = ObjectAt(t, "Game/RightCenter/SkinBtn");
  FindUpgrade("Game/Down/AddSpeedBtn", m_AddSpeedBtn);
  FindUpgrade("Game/Down/AddRewardBtn", m_AddRewardBtn);

  if (auto* b = ComponentAt<engine::Button>(t, "Game/Down/Guide_img/StartGo"))
    b->onPointerDown.AddListener([this] { OnStartGoDown(); });
  if (auto* b = ComponentAt<engine::Button>(t, "Game/Top/SettingBtn")) b->onClick.AddListener([this] { OnSetting(); });
  if (auto* b = ComponentAt<engine::Button>(t, "Game/RightCenter/SkinBtn")) b->onClick.AddListener([this] { OnSkin(); });
  if (auto* b = ComponentAt<engine::Button>(t, "Game/Down/AddSpeedBtn"))
    b->onClick.AddListener([this] { OnUpgrade(Upgrade::Speed); });
  if (auto* b = ComponentAt<engine::Button>(t, "Game/Down/AddRewardBtn"))
    b->onClick.AddListener([this] { OnUpgrade(Upgrade::Reward); });

  if (UIRoot::HasInstance()) {
    m_ShopUI = UIRoot::Instance()->LoadUI<ShopUI>("UI/ShopUI");
    if (ShopUI* shop = m_ShopUI.get()) shop->Hide();
  }
  SetActive(m_Buff, false);
  ShowNFTPanel();
}

void MainUI::FindUpgrade(const char* path, UpgradeBtn& btn) {
  const engine::Transform* root = transform().Find(path);
  if (!root) return;
  btn.root = &root->gameObject();
  btn.gold = ObjectAt(*root, "Gold");
  btn.video = ObjectAt(*root, "Video");
  btn.max = ObjectAt(*root, "Max");
  btn.goldText = ComponentAt<engine::Text>(*root, "Gold/Text");
  btn.progressText = ComponentAt<engine::Text>(*root, "Progress");
}

void MainUI::Start() {
  if (engine::Transform* finger = m_Finger.get())
    engine::Sequence::Create()
        .Append(engine::Tween::LocalMoveX(*finger, -240, 1.0f))
        .Append(engine::Tween::LocalMoveX(*finger, 0, 1.0f))
        .SetLoops(-1);
}

void MainUI::ShowNFTPanel() { SetActive(NFT_Main, screen_link::HasLoginData(NFT::NFTServer::Instance())); }

void MainUI::Init(int maxLevel) {
  m_maxLevel = maxLevel;
  const GameData& d = User::Instance()->Data();
  SetDiamond(d.money);
  m_curLevel = d.level;
  SetActive(m_Guide_img, true);
  SetActive(m_Progress, false);
  SetActive(m_LevelProgress, true);
  SetActive(m_skinBtn, true);
  SetActive(m_SettingBtn, true);
  if (engine::Image* e = m_EnergyAmount.get()) {
    engine::Tweens::Kill(e);
    e->SetFillAmount(0);
  }
  if (SpriteArray* icon = m_EnergyIcon.get()) icon->SetIndex(0);
  SetActive(m_Energy, false);
  SetActive(m_AddSpeedBtn.root, true);
  SetActive(m_AddRewardBtn.root, true);
  SetNumber(m_LevelTxt.get(), m_curLevel);
  UpdateAddStateBtn();
  ShowNFTPanel();
}

void MainUI::OnStartGoDown() {
  if (engine::Time::realtimeSinceStartup - m_startGameGap <= 0.5f) return;
  GameStart();
}

void MainUI::GameStart() {
  if (!Utility::CheckIsNetWork()) {
    if (UIRoot::HasInstance())
      if (auto* w = UIRoot::Instance()->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI")) w->Show();
    return;
  }
  SetActive(m_Guide_img, false);
  SetActive(m_skinBtn, false);
  m_startGameGap = engine::Time::realtimeSinceStartup;
  SetActive(m_AddSpeedBtn.root, false);
  SetActive(m_AddRewardBtn.root, false);
  GameMain::Instance()->SendMessage(EventMsgID::GameStart);
  SetActive(NFT_Main, false);
  SetActive(m_SettingBtn, false);
}

void MainUI::SetDiamond(int value) { SetNumber(m_DiamondTxt.get(), value); }

void MainUI::SetEnergy(bool isAdd, int value, int max) {
  if (engine::Image* bar = m_EnergyAmount.get()) {
    engine::Tweens::Kill(bar);
    ui_tweens::Fill(*bar, max != 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f, 0.1f);
  }
  if (engine::GameObject* group = m_Energy.get()) {
    engine::Transform& t = group->transform();
    engine::Tweens::Kill(&t);
    t.SetLocalScale({0.7f, 0.7f, 0.7f});
    engine::Tween::Scale(t, isAdd ? 0.75f : 0.65f, 0.1f);
    engine::Tween::Scale(t, 0.7f, 0.1f).SetDelay(0.1f);
  }
  if (SpriteArray* icon = m_EnergyIcon.get()) icon->SetIndex(value >= max ? 1 : 0);
}

void MainUI::ShowProgress() {
  if (engine::Image* img = m_ProgressImg.get()) img->SetFillAmount(0);
  SetMarkerX(m_rectPlayerTF.get(), 0);
  SetMarkerX(m_rectMonsterTF.get(), 0);
  SetActive(m_Progress, true);
}

void MainUI::HideProgress() { SetActive(m_Progress, false); }

void MainUI::SetBuff(bool add) {
  if (engine::Image* img = m_BuffImg.get()) {
    engine::Tweens::Kill(img);
    if (add) {
      img->SetFillAmount(1);
      ui_tweens::Fill(*img, 0, PlayerDefine::BuffTime).SetEase(engine::Ease::Linear);
    }
  }
  SetActive(m_Buff, add);
}

void MainUI::Update() {
  engine::Image* bar = m_ProgressImg.get();
  if (!bar || !bar->gameObject().activeInHierarchy()) return;
  GameLevelMgr* mgr = GameLevelMgr::Instance();
  Player* player = mgr->Own.get();
  if (!player || !player->Data) return;
  engine::GameObject* carrier = mgr->stanceGO.get();
  if (!carrier) return;
  const float startZ = mgr->MoveStartZ, endZ = mgr->MoveEndZ;
  float p = Ratio(carrier->transform().position().z, startZ, endZ);
  bar->SetFillAmount(p);
  SetMarkerX(m_rectPlayerTF.get(), p);
  if (Girl* girl = mgr->girl.get()) SetMarkerX(m_rectMonsterTF.get(), Ratio(girl->transform().position().z, startZ, endZ));
}

void MainUI::SaveState() {
  User::Instance()->save();
  UpdateAddStateBtn();
}

void MainUI::ApplyUpgradeRule(UpgradeBtn& btn, int n, int money) {
  if (n < 50) {
    SetActive(btn.gold, money >= n + 1);
    SetActive(btn.video, money < n + 1);
    SetNumber(btn.progressText.get(), n, "%");
    SetNumber(btn.goldText.get(), n + 1);
  } else {
    SetActive(btn.gold, false);
    SetActive(btn.video, false);
    if (engine::Text* t = btn.progressText.get()) t->SetText("50%");
    if (engine::Text* t = btn.goldText.get()) t->SetText("");
  }
  SetActive(btn.max, n >= 50);
}

void MainUI::UpdateAddStateBtn() {
  const GameData& d = User::Instance()->Data();
  ApplyUpgradeRule(m_AddSpeedBtn, d.AddSpeed, d.money);
  ApplyUpgradeRule(m_AddRewardBtn, d.AddReward, d.money);
}

void MainUI::OnUpgrade(Upgrade which) {
  UpgradeBtn& btn = which == Upgrade::Speed ? m_AddSpeedBtn : m_AddRewardBtn;
  auto level = [which]() -> int& {
    GameData& d = User::Instance()->Data();
    return which == Upgrade::Speed ? d.AddSpeed : d.AddReward;
  };
  engine::GameObject* max = btn.max.get();
  if (max && max->activeSelf()) return;
  engine::GameObject* video = btn.video.get();
  if (video && video->activeSelf()) {
    engine::Ref<MainUI> self(this);
    VideoADPlayMgr::Instance()->Open([self, level](bool success) {
      if (!success) return;
      level() += 1;
      if (MainUI* me = self.get()) me->SaveState();
      else User::Instance()->save();
    });
    return;
  }
  GameData& d = User::Instance()->Data();
  int& n = level();
  n += 1;
  d.money -= n;
  GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(d.money));
  SaveState();
}

void MainUI::OnSetting() {
  SettingUI* s = settingUI.get();
  if (!s) return;
  if (s->shown()) s->Hide();
  else s->Show();
}

void MainUI::OnSkin() {
  if (ShopUI* shop = m_ShopUI.get()) shop->Show();
}

void MainUI::Close() { engine::Destroy(&gameObject()); }
