#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class EventMsgArgs;
class PartBase;
class Player;

// Plays the game like a person, through injected pointer input only: taps the start hint,
// drags sideways toward pickups that raise life or speed and away from those that lower them,
// taps the suck gauge, and leaves the result screens (closing test ads in windowed runs).
// Where a screen or button is missing it fires the event that screen would have fired.
class Bot : public engine::Component {
  ENGINE_COMPONENT(Bot)
 public:
  // One played level, as `--play-levels` prints it.
  struct LevelResult {
    int level = 0;
    bool win = false;
    int life = 0;
    int taps = 0;
    float multiple = 0;
    int reward = 0;
    float seconds = 0;  // game time from GameStart to Result
    bool timedOut = false;
    std::string why;                // with timedOut: what the bot was waiting for
    std::optional<int64_t> earned;  // what the NFT earnings screen showed; none without one
  };

  // UI paths under the UI root.
  static constexpr const char* kStartPath = "MainUI/Game/Down/Guide_img/StartGo";
  static constexpr const char* kAdClosePath = "TestAdUI/Screen/CloseBtn";

  // How far ahead the bot looks, in seconds of running.
  float lookAheadSeconds = 1.6f;
  // The fastest sideways move of the finger, in local units per second.
  float steerSpeed = 5.0f;
  // Seconds between taps on the gauge; 0 taps every frame.
  float tapInterval = 0;
  // A level with no result after this much game time is given up (play-levels).
  float levelTimeout = 300;

  // The bot on its own object, kept across scene loads.
  static Bot* Create();

  // Plays levels first..last once each, setting the saved level as the level tester does.
  void PlayLevels(int first, int last);
  bool finished() const { return m_finished; }
  const std::vector<LevelResult>& results() const { return m_results; }
  // Called once per level, when the bot has left the level's result screens.
  std::function<void(const LevelResult&)> onResult;

  // {"level":…,"win":…,"life":…,"taps":…,"multiple":…,"reward":…,"seconds":…,"earned":…}
  static std::string ToJson(const LevelResult& r);
  // "A-B" with 1 <= A <= B; false for anything else.
  static bool ParseRange(const std::string& text, int& first, int& last);

  // When a slot machine of the level waits for its tap, taps the middle of the screen (the
  // bot, and tests that play by hand); true when it tapped.
  static bool TapLotteryPrompt();

  // What the steering aims at: the local x (within ±1.5) the player should hold now.
  float targetX() const { return m_targetX; }
  size_t pickupCount() const { return m_pickups.size(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Phase { Boot, Ready, Intro, Run, End, Result };
  struct Pickup {
    engine::Ref<engine::GameObject> go;
    float weight = 0;        // > 0 wanted, < 0 avoided
    engine::Vector3 center;  // world bounds at the start of the run
    engine::Vector3 extents;
    bool needsStay = false;  // counts only while the player stays inside (areas)
    // Where it lies on the road: the centre's distance along it and offset across it, and its
    // half size across and along; worked out again when the waypoints change.
    float along = 0, lateral = 0, halfW = 0, halfL = 0;
    uint64_t placedOn = 0;  // the waypoints' version they were worked out from; 0 for none
  };
  // A pickup within reach of the next steering choice, placed on the road.
  struct Ahead {
    const Pickup* pickup;
    float lateral, halfW, nearEdge;
  };

  void HookBus();
  void HandlerGameStart(EventMsgArgs* args);
  void HandlerResult(EventMsgArgs* args);
  void HandlerEnterGame(EventMsgArgs* args);

  bool LevelReady() const;
  void StartLevelIfWanted();
  void TapStart();
  void CollectPickups();
  void Steer(Player& player);
  float ChooseLateral(float along0, float lateral0, float speed, float radius);
  void PlaceOnRoad(Pickup& pk) const;
  // Position along the road's waypoints and the signed offset to its right.
  void RoadFrame(engine::Vector3 p, float& along, float& lateral, engine::Vector3& forward) const;
  void FingerTo(engine::Vector2 pos);
  void Release();
  bool TapObject(engine::GameObject* go);
  void TapGauge();
  void PlayLottery();
  void LeaveResult();
  // The NFT screens over the game (BotNftResult.cpp): skips the earnings screen once it
  // may, claims the welcome gift. True while one of them is up.
  bool LeaveNftScreens();
  // Hands the last level's result on once its screens are left.
  void ReportPending();
  void FireEnterGame(bool next);
  // A full-screen test ad up: watched the way the scripted answer says (BotAds.cpp).
  void WatchAds();
  void LogOnce(bool& flag, const std::string& line);

  Phase m_phase = Phase::Boot;
  bool m_hooked = false;
  bool m_finished = false;

  // Play-levels: the next level id to play and the last one; 0 when playing freely.
  int m_nextLevel = 0;
  int m_lastLevel = 0;
  int m_playing = 0;  // level id of the current run

  std::vector<Pickup> m_pickups;
  std::vector<Ahead> m_ahead;  // ChooseLateral's scratch, kept for its capacity
  float m_targetX = 0;

  bool m_fingerDown = false;
  bool m_regrip = false;
  engine::Vector2 m_finger;

  double m_phaseSince = 0;  // game time the phase began
  double m_lastTap = -1;
  double m_startTime = 0;  // game time of GameStart
  double m_resultTime = 0;
  bool m_resultWin = false;
  bool m_gaugeSeen = false;
  bool m_leaving = false;

  bool m_loggedStart = false, m_loggedResult = false, m_loggedGauge = false;
  std::vector<LevelResult> m_results;
  bool m_pending = false;                       // m_results.back() waits for its screens to be left
  engine::Ref<engine::GameObject> m_nftTapped;  // the NFT button tapped last, and when
  double m_nftTapTime = -1;
  engine::Ref<engine::GameObject> m_nftSkipSeen;  // the earnings screen's skip button, and since when it shows
  double m_nftSkipSeenTime = -1;
};
