#pragma once
#include "engine/core/Object.h"
#include "src/core/EventCore.h"
#include "src/core/EventMsg.h"
#include "src/core/MonoSingleton.h"
#include "src/services/AnalyticsHelper.h"

class CameraFollow;
class MainUI;

// Drives the game from the first level to each next one: owns the event bus, sets up the
// screen, loads tables, saved data and the main screens, and turns events into level loads
// and result screens.
class GameMain : public MonoSingleton<GameMain> {
  ENGINE_COMPONENT(GameMain)
 public:
  using Handler = EventCore<EventMsgArgs>::Handler;

  engine::Ref<::CameraFollow> CameraFollow;
  bool Ad = true;

  void Awake() override;
  void Start() override;

  void Init();
  void GameInit(bool isNextLevel);

  void RegisterMessage(EventMsgID msgID, Handler handler);
  void UnregisterMessage(EventMsgID msgID, Handler handler);
  void SendMessage(EventMsgID msgID);
  void SendMessage(EventMsgArgs* args);

  void HandlerEnterGame(EventMsgArgs* args);
  void HandlerMoney(EventMsgArgs* args);
  void HandlerResult(EventMsgArgs* args);
  void HandlerGameStart(EventMsgArgs* args);
  void HandlerGameStartRun(EventMsgArgs* args);
  void HandlerLottery(EventMsgArgs* args);
  void HandlerGoldSwith(EventMsgArgs* args);
  void HandlerRevive(EventMsgArgs* args);
  void HandlerBuff(EventMsgArgs* args);
  void HandlerGetGold(EventMsgArgs* args);
  void HandlerEnergy(EventMsgArgs* args);

  void ShowResultUI(bool isWin, int value, int nipple, AnalyticsHelper::AdState state);
  void OnNetWorkState(bool state);

  int maxLevel() const { return m_maxLevel; }
  MainUI* mainUI() const { return m_MainUI.get(); }
  // The level id that a saved level number loads: saved modulo the highest id, 0 meaning the highest.
  static int LevelIdFor(int savedLevel, int maxLevel);

 private:
  void SetUpScreen();
  int m_maxLevel = 1;
  EventCore<EventMsgArgs> m_EventCore;
  engine::Ref<MainUI> m_MainUI;
  bool m_initialised = false;
  bool m_screenReady = false;
};
