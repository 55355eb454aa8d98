/*
 * Boots the game, then turns messages into level loads, HUD updates and result screens. Init loads
 * tables, saved data and screens, registers the handlers and calls GameInit for the first level;
 * an EnterGame message leads back to GameInit for a later one. SendMessage logs an event and fires
 * it on the bus, and the handlers pass its values to the level manager or the HUD. The saved level
 * number in User decides what is loaded, so it has to be loaded before GameInit runs. The HUD
 * reference may be empty and is tested before use.
 */
#include "src/game/GameMain.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/core/Saturate.h"
#include "src/characters/CameraFollow.h"
#include "src/characters/FlyGoldItem.h"
#include "src/characters/Player.h"
#include "src/core/AssetPathUtil.h"
#include "src/core/EventLog.h"
#include "src/core/Pool.h"
#include "src/core/TableDataMgr.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/RunState.h"
#include "src/services/Ads.h"
#include "src/services/AdPacing.h"
#include "src/services/NetworkHelper.h"
#include "src/services/SoundMgr.h"
#include "src/ui/MainUI.h"
#include "src/ui/FailUI.h"
#include "src/ui/SucceedUI.h"
#include "src/ui/LotteryUI.h"
#include "src/ui/SuckUI.h"

ENGINE_REGISTER_COMPONENT(GameMain, engine::Component) {
  fields.Add("CameraFollow", &GameMain::CameraFollow);
  fields.Add("Ad", &GameMain::Ad);
}

void GameMain::Awake() { InitSingleton(); }

void GameMain::Start() { SetUpScreen(); }

// Start and Init both call this; whichever comes first does the work, and the flag turns the later
// call into a no-op.
void GameMain::SetUpScreen() {
  if (m_screenReady) return;
  m_screenReady = true;
  engine::Screen::orientation = engine::ScreenOrientation::Portrait;
  engine::Screen::autorotateToPortrait = true;
  engine::Screen::autorotateToPortraitUpsideDown = true;
  engine::Screen::autorotateToLandscapeLeft = false;
  engine::Screen::autorotateToLandscapeRight = false;
  // The screens are laid out on a canvas matched on the width (the scene's scaler): a taller
  // screen gives the UI more height, and nothing is cut off at the sides.
  if (UIRoot* root = UIRoot::Instance()) root->SetMatchHeight(0.0f);
  engine::Application::targetFrameRate = 60;
}

// Succeeds when the whole text is one integer: for "30s" stoi stops after 2 of 3 characters, so
// the result is false. Text without a number, or beyond the range of int, makes stoi throw and
// fails too. `out` may already be written on failure (30 in the example), so test the result
// before using it.
static bool ParseDecimal(const std::string& text, int& out) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    out = std::stoi(text, &used, 10);
  } catch (...) {
    return false;
  }
  return used == text.size();
}

// With a highest id of 10, saved level 7 loads 7, 10 loads 10, 11 loads 1 and 20 loads 10. A
// highest id below 1 is raised to 1 first, because a modulo by zero is undefined.
int GameMain::LevelIdFor(int savedLevel, int maxLevel) {
  if (maxLevel < 1) maxLevel = 1;
  int id = savedLevel % maxLevel;
  return id == 0 ? maxLevel : id;
}

void GameMain::Init() {
  SetUpScreen();
  // A second start-up (after an NFT logout) reloads the saved data and the level only.
  if (m_initialised) {
    // Tables, screens, handlers and the network listener of the first pass are kept, so they are
    // not set up again here.
    User::Instance()->load();
    GameInit(false);
    return;
  }
  m_initialised = true;
  TableDataMgr::Instance()->Init();
  // Must come before the sound switch below and before GameInit, which both read the saved data.
  User::Instance()->load();

  SoundMgr* sound = SoundMgr::Instance();
  SoundExtension::BatchCreateGroup(sound);
  if (!User::Instance()->Data().OpenSound) SoundExtension::Mute_SoundGroup(sound, true);

  // This is the highest id, not the number of rows, and stays 1 for an empty table. LevelIdFor can
  // return any id from 1 up to it, so the table's ids need to run without gaps.
  m_maxLevel = 1;
  for (const LevelTable* row : TableDataMgr::Instance()->GetValues<LevelTable>())
    if (row->ID > m_maxLevel) m_maxLevel = row->ID;
  engine::Log::Info("  最大关卡id  " + std::to_string(m_maxLevel));

  const ParamTable* gap = TableDataMgr::Instance()->GetValue<ParamTable>(2);
  int gapValue = 0;
  if (gap && ParseDecimal(gap->Value, gapValue)) {
    InsertADPlayMgr::Instance()->SetInterADGap(gapValue);
  } else {
    // Keep the pacing object's own start value rather than a made-up one.
    engine::Log::Error("parameter row 2 (interstitial gap) is missing or not an integer; keeping " +
                       std::to_string(InsertADPlayMgr::Instance()->m_interADGap));
  }

  UIRoot* root = UIRoot::Instance();
  m_MainUI = root->LoadUI<MainUI>("UI/MainUI");
  if (!m_MainUI) engine::Log::Error("cannot load the HUD UI/MainUI");
  if (SuckUI* suck = root->LoadUI<SuckUI>("UI/SuckUI")) suck->Hide();

  // The handlers are registered before GameInit, so a message sent during the first level load
  // already finds its receiver.
  RegisterMessage(EventMsgID::EnterGame, Handler::Bind<GameMain, &GameMain::HandlerEnterGame>(this));
  RegisterMessage(EventMsgID::Money, Handler::Bind<GameMain, &GameMain::HandlerMoney>(this));
  RegisterMessage(EventMsgID::Result, Handler::Bind<GameMain, &GameMain::HandlerResult>(this));
  RegisterMessage(EventMsgID::GameStart, Handler::Bind<GameMain, &GameMain::HandlerGameStart>(this));
  RegisterMessage(EventMsgID::GameStartRun, Handler::Bind<GameMain, &GameMain::HandlerGameStartRun>(this));
  RegisterMessage(EventMsgID::Lottery, Handler::Bind<GameMain, &GameMain::HandlerLottery>(this));
  RegisterMessage(EventMsgID::GoldSwith, Handler::Bind<GameMain, &GameMain::HandlerGoldSwith>(this));
  RegisterMessage(EventMsgID::Revive, Handler::Bind<GameMain, &GameMain::HandlerRevive>(this));
  RegisterMessage(EventMsgID::Buff, Handler::Bind<GameMain, &GameMain::HandlerBuff>(this));
  RegisterMessage(EventMsgID::GetGold, Handler::Bind<GameMain, &GameMain::HandlerGetGold>(this));
  RegisterMessage(EventMsgID::Energy, Handler::Bind<GameMain, &GameMain::HandlerEnergy>(this));

  GameInit(false);
  // Added after the first GameInit, so a network change reaches GamePause through this listener
  // once LoadLevel has been called.
  NetworkHelper::Instance()->OnStateChange.Add(this, [this](bool s) { OnNetWorkState(s); });
}

// Takes down the last level's ads, saves the progress and loads the level. The number is raised
// and saved before LevelIdFor reads it, so the step to the next level is already stored when
// loading begins.
void GameMain::GameInit(bool isNextLevel) {
  BannerAD::Instance()->Destroy();
  MrecAD::Instance()->Destroy();
  engine::Log::Info(std::string("  进入下一关 显示广告    ") + (isNextLevel ? "True" : "False"));
  User* user = User::Instance();
  // The saved number keeps growing past the highest id; it is wrapped just for the load below.
  // With 10 levels, finishing number 10 saves 11 and loads id 1.
  if (isNextLevel) user->Data().level = engine::SatAdd(user->Data().level, 1);
  user->save();
  if (MainUI* ui = m_MainUI.get()) ui->Init(m_maxLevel);
  if (::CameraFollow* cam = CameraFollow.get()) cam->ResetInitPos();
  GameLevelMgr::Instance()->LoadLevel(LevelIdFor(user->Data().level, m_maxLevel));
  if (Ad) BannerAD::Instance()->Show();
}

void GameMain::RegisterMessage(EventMsgID id, Handler h) { m_EventCore.Register(static_cast<int>(id), h); }
void GameMain::UnregisterMessage(EventMsgID id, Handler h) { m_EventCore.Unregister(static_cast<int>(id), h); }
// For events without a record. Logging comes before firing, so the log keeps the order of sending
// even when a handler sends another message.
void GameMain::SendMessage(EventMsgID id) {
  EventLog::Fired(static_cast<int>(id), nullptr);
  m_EventCore.Fire(static_cast<int>(id));
}
// A null record is dropped without a log entry. The record is logged before Fire because it goes
// back to its pool when dispatch ends.
void GameMain::SendMessage(EventMsgArgs* args) {
  if (!args) return;
  EventLog::Fired(args->ID(), args);
  m_EventCore.Fire(args);
}

// A null record and one of another type both give null and an error line, so the handlers need one
// test for either case.
template <class T>
static T* As(EventMsgArgs* args, const char* handler) {
  auto* t = dynamic_cast<T*>(args);
  if (!t) engine::Log::Error(std::string(handler) + ": wrong event record");
  return t;
}

void GameMain::HandlerEnterGame(EventMsgArgs* args) {
  if (auto* a = As<EventMsgArgs_EnterGame>(args, "HandlerEnterGame")) GameInit(a->NextLevel);
}

void GameMain::HandlerMoney(EventMsgArgs* args) {
  if (auto* a = As<EventMsgArgs_Money>(args, "HandlerMoney"))
    if (MainUI* ui = m_MainUI.get()) ui->SetDiamond(a->Value);
}

void GameMain::HandlerResult(EventMsgArgs* args) {
  // Switched off before the record is checked, so a wrong record cannot leave the screen kept
  // awake.
  engine::Screen::keepAwake = false;
  auto* a = As<EventMsgArgs_Result>(args, "HandlerResult");
  if (!a) return;
  // The record goes back to its pool when dispatch ends; keep the values.
  bool win = a->Win;
  int value = a->Value;
  int nipple = a->Nipple;
  // Stays up until the next GameInit destroys it.
  if (Ad) MrecAD::Instance()->Show();
  engine::Log::Info("levelID  " + std::to_string(User::Instance()->Data().level));
  // The callbacks may run after this object is gone; the reference then tests false and they do
  // nothing.
  engine::Ref<GameMain> self(this);
  // Both callbacks end in ShowResultUI, so the result screen follows with or without an ad. They
  // differ in the ad state, which is logged for a win.
  InsertADPlayMgr::Instance()->Open(
      [self, win, value, nipple](bool state) {
        if (self)
          self->ShowResultUI(win, value, nipple, state ? AnalyticsHelper::AdState::AdOk : AnalyticsHelper::AdState::AdNo);
      },
      [self, win, value, nipple]() {
        if (self) self->ShowResultUI(win, value, nipple, AnalyticsHelper::AdState::AdNo);
      });
}

// The result is logged even when the HUD or its result screen is missing. The level logged is the
// saved running number, not the wrapped id, and it is still that of the finished run, since
// GameInit raises it later.
void GameMain::ShowResultUI(bool isWin, int value, int nipple, AnalyticsHelper::AdState state) {
  int level = User::Instance()->Data().level;
  MainUI* ui = m_MainUI.get();
  if (isWin) {
    AnalyticsHelper::Instance()->LogLevelFinish(level, state);
    if (ui && ui->succeedUI) ui->succeedUI->Show(value, nipple);
  } else {
    AnalyticsHelper::Instance()->LogLevelFail(level);
    if (ui && ui->failUI) ui->failUI->Show();
  }
}

void GameMain::HandlerGameStart(EventMsgArgs*) {
  engine::Screen::keepAwake = true;  // the player watches, not touches, for a while
  GameLevelMgr::Instance()->GameStart();
  AnalyticsHelper::Instance()->LogLevelStart(User::Instance()->Data().level);
}

void GameMain::HandlerGameStartRun(EventMsgArgs*) {
  if (MainUI* ui = m_MainUI.get()) {
    if (engine::GameObject* e = ui->Energy()) e->SetActive(true);
    ui->ShowProgress();
  }
}

// Opens the lottery near the player: the world position is turned into a screen point and moved
// 120 units along y, so (540, 900) becomes (540, 1020).
void GameMain::HandlerLottery(EventMsgArgs*) {
  MainUI* ui = m_MainUI.get();
  Player* player = RunState::player();
  engine::Camera* cam = engine::Camera::main();
  if (!ui || !ui->lotteryUI || !player || !cam) return;
  engine::Vector3 p = cam->WorldToScreenPoint(player->transform().position());
  ui->lotteryUI->OnShow(engine::Vector3(p.x, p.y + 120, 1.0f), [](int v) { GameLevelMgr::Instance()->LotteryResult(v); });
}

void GameMain::HandlerGoldSwith(EventMsgArgs*) {}

void GameMain::HandlerRevive(EventMsgArgs* args) {
  if (auto* a = As<EventMsgArgs_Revive>(args, "HandlerRevive")) GameLevelMgr::Instance()->GameRevive(a->Value);
}

void GameMain::HandlerBuff(EventMsgArgs* args) {
  if (auto* a = As<EventMsgArgs_Buff>(args, "HandlerBuff"))
    if (MainUI* ui = m_MainUI.get()) ui->SetBuff(a->Add);
}

// Sends one pooled item from the record's position to the HUD's diamond counter. The record and
// the HUD are checked before the pool is asked, so no item is taken out without a target to fly
// to.
void GameMain::HandlerGetGold(EventMsgArgs* args) {
  auto* a = As<EventMsgArgs_GetGold>(args, "HandlerGetGold");
  MainUI* ui = m_MainUI.get();
  if (!a || !ui) return;
  engine::GameObject* go = Pool::Instance()->Get(AssetPathUtil::GetUIPrefabPath("FlyGoldItem"));
  if (!go) return;
  go->transform().SetParent(&UIRoot::Instance()->transform(), false);
  go->SetActive(true);
  if (auto* fly = go->GetComponent<FlyGoldItem>()) {
    engine::Vector3 d = ui->DiamondPos();
    fly->StartFly(a->Pos, engine::Vector2(d.x, d.y));
  }
}

void GameMain::HandlerEnergy(EventMsgArgs* args) {
  if (auto* a = As<EventMsgArgs_Energy>(args, "HandlerEnergy"))
    if (MainUI* ui = m_MainUI.get()) ui->SetEnergy(a->IsAdd, a->Value, a->Max);
}

// The flag is inverted: true means the network is there and lifts the pause, false pauses the
// level.
void GameMain::OnNetWorkState(bool state) { GameLevelMgr::Instance()->GamePause(!state); }
