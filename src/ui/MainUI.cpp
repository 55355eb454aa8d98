/*
 * Drives the HUD from the wait before a run through the run itself. Awake hooks up the buttons and
 * loads the shop, and Init puts the display back to its before-run state for a level. A press on
 * the start object leads to GameStart, which hides those controls and sends the start message;
 * Update then copies positions from RunState into the progress bar. Upgrade levels and money live
 * in User, not here: a purchase changes them there, and SaveState stores them and redraws the
 * buttons. The visible state of an upgrade button also decides what its next tap does, so
 * redrawing is part of the logic.
 */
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
#include "engine/core/Saturate.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/RunState.h"
#include "src/game/GameMain.h"
#include "src/nft/api/NFTServer.h"
#include "src/nft/screens/NFT_Main.h"
#include "src/nft/screens/StartUp.h"
#include "src/services/AdPacing.h"
#include "src/services/Utility.h"
#include "src/ui/FailUI.h"
#include "src/ui/LookVideoUI.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/NoNetWarningUI.h"
#include "src/ui/SettingUI.h"
#include "src/ui/ShopUI.h"
#include "src/ui/SpriteArray.h"
#include "src/ui/SucceedUI.h"
#include "src/ui/UITweens.h"

ENGINE_REGISTER_COMPONENT(UpgradeButton, engine::Component) {
  fields.Add("gold", &UpgradeButton::gold);
  fields.Add("goldText", &UpgradeButton::goldText);
  fields.Add("video", &UpgradeButton::video);
  fields.Add("max", &UpgradeButton::max);
  fields.Add("progressText", &UpgradeButton::progressText);
}

ENGINE_REGISTER_COMPONENT(MainUI, engine::Component) {
  fields.Add("succeedUI", &MainUI::succeedUI);
  fields.Add("failUI", &MainUI::failUI);
  fields.Add("lotteryUI", &MainUI::lotteryUI);
  fields.Add("settingUI", &MainUI::settingUI);
  fields.Add("lookVideoUI", &MainUI::lookVideoUI);
  fields.Add("NFT_Main", &MainUI::NFT_Main);
  fields.Add("m_Progress", &MainUI::m_Progress);
  fields.Add("m_rectPlayerTF", &MainUI::m_rectPlayerTF);
  fields.Add("m_rectMonsterTF", &MainUI::m_rectMonsterTF);
  fields.Add("m_ProgressImg", &MainUI::m_ProgressImg);
  fields.Add("m_LevelProgress", &MainUI::m_LevelProgress);
  fields.Add("m_LevelTxt", &MainUI::m_LevelTxt);
  fields.Add("m_Guide_img", &MainUI::m_Guide_img);
  fields.Add("m_StartGo", &MainUI::m_StartGo);
  fields.Add("m_Finger", &MainUI::m_Finger);
  fields.Add("m_DiamondTxt", &MainUI::m_DiamondTxt);
  fields.Add("m_DiamondIcon", &MainUI::m_DiamondIcon);
  fields.Add("m_Energy", &MainUI::m_Energy);
  fields.Add("m_EnergyAmount", &MainUI::m_EnergyAmount);
  fields.Add("m_EnergyIcon", &MainUI::m_EnergyIcon);
  fields.Add("m_SettingBtn", &MainUI::m_SettingBtn);
  fields.Add("m_Buff", &MainUI::m_Buff);
  fields.Add("m_BuffImg", &MainUI::m_BuffImg);
  fields.Add("m_skinBtn", &MainUI::m_skinBtn);
  fields.Add("m_AddSpeedBtn", &MainUI::m_AddSpeedBtn);
  fields.Add("m_AddRewardBtn", &MainUI::m_AddRewardBtn);
}

namespace {

// A part the template left empty is skipped, so callers need no null checks of their own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// Shows or hides the object a component sits on.
template <class C>
void SetActive(const engine::Ref<C>& c, bool on) {
  if (C* x = c.get()) x->gameObject().SetActive(on);
}

// Labels change every few frames; writing digits into a stack buffer keeps that allocation-free.
void SetNumber(engine::Text* t, int value, std::string_view suffix = {}) {
  if (!t) return;
  char buf[32];
  // An int needs at most 11 characters ("-2147483648"), so the 20 offered here are enough and the
  // conversion cannot fail. At least 21 bytes remain for the suffix, and whatever does not fit is
  // dropped.
  auto r = std::to_chars(buf, buf + 20, value);
  size_t n = static_cast<size_t>(r.ptr - buf);
  for (char c : suffix)
    if (n < sizeof buf) buf[n++] = c;
  t->SetText(std::string_view(buf, n));
}

void SetMarkerX(engine::RectTransform* marker, float ratio) {
  if (!marker) return;
  engine::Vector2 p = marker->anchoredPosition();
  // Maps 0..1 onto a track 320 wide and centred on zero: 0 gives -160, 0.25 gives -80, 1 gives
  // 160. The marker's y stays as it was.
  p.x = ratio * 320 - 160;
  marker->SetAnchoredPosition(p);
}

// The share of the way from startZ to endZ, held within 0..1. It also works for a run towards
// smaller z, because the signs cancel: from 100 to 0 at z 75 it is -25 / -100 = 0.25.
float Ratio(float z, float startZ, float endZ) {
  float span = endZ - startZ;
  // Equal ends, as before a track is set, would divide by zero; they count as no progress.
  if (span == 0) return 0;
  return engine::Mathf::Clamp01((z - startZ) / span);
}

}  // namespace

void MainUI::Awake() {
  // A second call would add every listener again, and one tap would then act twice.
  if (m_created) return;
  m_created = true;
  // Read once and handed out by DiamondPos(); moving the icon later does not change the stored
  // point.
  if (engine::Transform* icon = m_DiamondIcon.get()) m_DiamondPos = icon->position();
  if (engine::Button* b = m_StartGo.get()) b->onPointerDown.AddListener([this] { OnStartGoDown(); });
  if (engine::Button* b = m_SettingBtn.get()) b->onClick.AddListener([this] { OnSetting(); });
  if (engine::Button* b = m_skinBtn.get()) b->onClick.AddListener([this] { OnSkin(); });
  // The Button is looked up on the same object as the UpgradeButton; if either is absent the
  // upgrade has no tap action.
  auto onClick = [](UpgradeButton* u, auto call) {
    if (auto* b = u ? u->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(call));
  };
  onClick(m_AddSpeedBtn.get(), [this] { OnUpgrade(Upgrade::Speed); });
  onClick(m_AddRewardBtn.get(), [this] { OnUpgrade(Upgrade::Reward); });

  if (UIRoot::HasInstance()) {
    // Loaded once and kept hidden, so OnSkin has only to show it. Without a UIRoot the reference
    // stays empty and the skin button does nothing.
    m_ShopUI = UIRoot::Instance()->LoadUI<ShopUI>("UI/ShopUI");
    if (ShopUI* shop = m_ShopUI.get()) shop->Hide();
  }
  SetActive(m_Buff, false);
  ShowNFTPanel();
}

void MainUI::Start() {
  // One round takes 2 s at an even 340 units per second when it starts from x 0: 170 left in 0.5
  // s, 340 right in 1 s, 170 back in 0.5 s. Ending at 0 lets the next round join without a jump.
  if (engine::Transform* finger = m_Finger.get())
    engine::Sequence::Create()
        .Append(engine::Tween::LocalMoveX(*finger, -170, 0.5f))
        .Append(engine::Tween::LocalMoveX(*finger, 170, 1.0f))
        .Append(engine::Tween::LocalMoveX(*finger, 0, 0.5f))
        .SetLoops(-1);
}

// Chooses among three states of the hub: logged in, offline but able to log in again, and hidden.
// It reads the login state afresh, so it can be called whenever that may have changed.
void MainUI::ShowNFTPanel() {
  NFT::NFT_Main* hub = NFT_Main.get();
  if (!hub) return;
  if (NFT::NFTServer::Instance()->LoginData())
    hub->Show();
  else if (NFT::start_up::CanLogInAgain())
    hub->ShowOffline();
  else
    hub->Hide();
}

// Resets the HUD for the level stored in User. It undoes what GameStart hid and clears what the
// last run left in the energy bar.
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
    // A fill tween still running would write over the zero set on the next line.
    engine::Tweens::Kill(e);
    e->SetFillAmount(0);
  }
  if (SpriteArray* icon = m_EnergyIcon.get()) icon->SetIndex(0);
  SetActive(m_Energy, false);
  SetActive(m_AddSpeedBtn, true);
  SetActive(m_AddRewardBtn, true);
  SetNumber(m_LevelTxt.get(), m_curLevel);
  UpdateAddStateBtn();
  ShowNFTPanel();
  // A failed start-up login is tried again at each level start, and a token near its end renewed.
  engine::Ref<MainUI> self(this);
  // The answer may arrive after this HUD is gone, hence the Ref checked inside. The result flag is
  // ignored because ShowNFTPanel looks up the login state itself.
  NFT::start_up::KeepLoggedIn([self](bool) {
    if (MainUI* me = self.get()) me->ShowNFTPanel();
  });
}

void MainUI::OnStartGoDown() {
  // Presses within half a second of the last start are dropped. The time is set only when a start
  // goes through, so a press refused for lack of network does not delay the next one.
  if (engine::Time::realtimeSinceStartup - m_startGameGap <= 0.5f) return;
  GameStart();
}

void MainUI::GameStart() {
  // Checked before anything is hidden: on refusal the HUD stays as it was and the player can press
  // again.
  if (!Utility::CheckIsNetWork()) {
    if (UIRoot::HasInstance())
      if (auto* w = UIRoot::Instance()->LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI")) w->Show();
    return;
  }
  SetActive(m_Guide_img, false);
  SetActive(m_skinBtn, false);
  m_startGameGap = engine::Time::realtimeSinceStartup;
  SetActive(m_AddSpeedBtn, false);
  SetActive(m_AddRewardBtn, false);
  GameMain::Instance()->SendMessage(EventMsgID::GameStart);
  // The hub stays away during the run; Init brings it back through ShowNFTPanel.
  if (NFT::NFT_Main* hub = NFT_Main.get()) hub->Hide();
  SetActive(m_SettingBtn, false);
}

void MainUI::SetDiamond(int value) { SetNumber(m_DiamondTxt.get(), value); }

void MainUI::SetEnergy(bool isAdd, int value, int max) {
  if (engine::Image* bar = m_EnergyAmount.get()) {
    engine::Tweens::Kill(bar);
    // The casts keep the fraction: 30 of 40 fills 0.75, where integer division would give 0. A max
    // of 0 shows an empty bar instead of dividing by it.
    ui_tweens::Fill(*bar, max != 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f, 0.1f);
  }
  if (engine::GameObject* group = m_Energy.get()) {
    engine::Transform& t = group->transform();
    // A quick second change can cut a pulse off halfway, so the scale goes back to 0.7 before the
    // new one begins. The group then grows to 0.75 on a gain or shrinks to 0.65 on a loss, and the
    // delayed tween returns it to 0.7 after 0.1 s.
    engine::Tweens::Kill(&t);
    t.SetLocalScale({0.7f, 0.7f, 0.7f});
    engine::Tween::Scale(t, isAdd ? 0.75f : 0.65f, 0.1f);
    engine::Tween::Scale(t, 0.7f, 0.1f).SetDelay(0.1f);
  }
  if (SpriteArray* icon = m_EnergyIcon.get()) icon->SetIndex(value >= max ? 1 : 0);
}

void MainUI::ShowProgress() {
  // Bar and markers are reset before the group appears, so the last run's positions are not seen.
  if (engine::Image* img = m_ProgressImg.get()) img->SetFillAmount(0);
  SetMarkerX(m_rectPlayerTF.get(), 0);
  SetMarkerX(m_rectMonsterTF.get(), 0);
  SetActive(m_Progress, true);
}

void MainUI::HideProgress() { SetActive(m_Progress, false); }

// Switching the buff on again while it runs restarts the drain from full. The end of the drain
// does not hide the group; that takes a call with false.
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
  // ShowProgress and HideProgress switch this object's group, so outside a run the method ends
  // here.
  if (!bar || !bar->gameObject().activeInHierarchy()) return;
  Player* player = RunState::player();
  if (!player || !player->Data) return;
  engine::GameObject* carrier = RunState::carrier();
  if (!carrier) return;
  const float startZ = RunState::startZ(), endZ = RunState::endZ();
  // The player's marker follows the carrier's z, not that of the Player object, and shares its
  // ratio with the bar.
  float p = Ratio(carrier->transform().position().z, startZ, endZ);
  bar->SetFillAmount(p);
  SetMarkerX(m_rectPlayerTF.get(), p);
  if (Girl* girl = RunState::girl())
    SetMarkerX(m_rectMonsterTF.get(), Ratio(girl->transform().position().z, startZ, endZ));
}

void MainUI::SaveState() {
  User::Instance()->save();
  UpdateAddStateBtn();
}

// At level n the next step costs n + 1 diamonds and the label reads n%. With n = 4 and money 5 the
// price 5 is shown; with money 4 the video offer takes its place. At kMaxUpgrade both go and the
// max mark appears.
void MainUI::ApplyUpgradeRule(UpgradeButton* btn, int n, int money) {
  if (!btn) return;
  if (n < kMaxUpgrade) {
    SetActive(btn->gold, money >= n + 1);
    SetActive(btn->video, money < n + 1);
    SetNumber(btn->progressText.get(), n, "%");
    SetNumber(btn->goldText.get(), n + 1);
  } else {
    SetActive(btn->gold, false);
    SetActive(btn->video, false);
    if (engine::Text* t = btn->progressText.get()) t->SetText(std::to_string(kMaxUpgrade) + "%");
    if (engine::Text* t = btn->goldText.get()) t->SetText("");
  }
  SetActive(btn->max, n >= kMaxUpgrade);
}

void MainUI::UpdateAddStateBtn() {
  const GameData& d = User::Instance()->Data();
  ApplyUpgradeRule(m_AddSpeedBtn.get(), d.AddSpeed, d.money);
  ApplyUpgradeRule(m_AddRewardBtn.get(), d.AddReward, d.money);
}

// Acts on what the button shows: max mark means nothing to do, video offer means watch, otherwise
// pay. UpdateAddStateBtn must therefore run after money or levels change.
void MainUI::OnUpgrade(Upgrade which) {
  UpgradeButton* btn = (which == Upgrade::Speed ? m_AddSpeedBtn : m_AddRewardBtn).get();
  if (!btn) return;
  // Fetches the level from User at each call and captures no HUD pointer, so the video callback
  // can use it even when this HUD no longer exists.
  auto level = [which]() -> int& {
    GameData& d = User::Instance()->Data();
    return which == Upgrade::Speed ? d.AddSpeed : d.AddReward;
  };
  engine::GameObject* max = btn->max.get();
  if (max && max->activeSelf()) return;
  engine::GameObject* video = btn->video.get();
  if (video && video->activeSelf()) {
    engine::Ref<MainUI> self(this);
    VideoADPlayMgr::Instance()->Open([self, level](bool success) {
      // A video that was not completed changes nothing; a completed one raises the level without
      // touching the money.
      if (!success) return;
      level() = engine::SatAdd(level(), 1);
      if (MainUI* me = self.get())
        me->SaveState();
      else
        User::Instance()->save();
    });
    return;
  }
  GameData& d = User::Instance()->Data();
  int& n = level();
  // The level goes up first and the new level is the price: from 4 to 5 costs 5, matching the n +
  // 1 on the label. In the other order it would charge 4.
  n = engine::SatAdd(n, 1);
  d.money = engine::SatSub(d.money, n);
  // Carries the new balance, not the amount spent.
  GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_Money>()->Fill(d.money));
  SaveState();
}

void MainUI::OnSetting() {
  SettingUI* s = settingUI.get();
  if (!s) return;
  if (s->shown())
    s->Hide();
  else
    s->Show();
}

void MainUI::OnSkin() {
  if (ShopUI* shop = m_ShopUI.get()) shop->Show();
}

void MainUI::Close() { engine::Destroy(&gameObject()); }
