/*
 * Plays levels as a state machine that Update steps once per frame, while GameStart, Result and
 * EnterGame messages from the game also move its phase. A level passes through Boot, Ready, Intro,
 * Run, End and Result, and EnterGame brings it back to Boot. During the run, the pickups gathered
 * at its start are placed on the road, each lane is scored against them, and the best lane becomes
 * a finger drag. Steering and taps share one pointer, so the finger must be lifted before a button
 * can be tapped. A finished level is recorded on Result but handed to onResult later, normally on
 * the next EnterGame.
 */
#include "src/game/Bot.h"
#include "src/game/BotNft.h"
#include "src/game/BotNftHub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "src/characters/Player.h"
#include "src/core/ClassCast.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/UIRoot.h"
#include "src/core/User.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/RunState.h"
#include "src/game/GameMain.h"
#include "src/game/PartKinds.h"
#include "src/parts/PartBase.h"
#include "src/parts/PartLottery.h"
#include "src/ui/FailUI.h"
#include "src/ui/MainUI.h"
#include "src/ui/SucceedUI.h"
#include "src/ui/SuckUI.h"

ENGINE_REGISTER_COMPONENT(Bot, engine::Component) {
  fields.Add("lookAheadSeconds", &Bot::lookAheadSeconds);
  fields.Add("steerSpeed", &Bot::steerSpeed);
  fields.Add("tapInterval", &Bot::tapInterval);
  fields.Add("levelTimeout", &Bot::levelTimeout);
}

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kRoadHalfWidth = 1.5f;  // the player's steering clamp
// How much a unit of speed is worth against a unit of life: speed decides the chase.
constexpr float kSpeedWorth = 20.0f;
// Seconds of game time a result screen may take to appear before the bot goes on without it
// (an unanswered interstitial times out after 15 s).
constexpr float kScreenWait = 20.0f;

// Null while no run is active or the player has no Data, so callers may use p->Data after one null
// test.
Player* CurrentPlayer() {
  if (!RunState::active()) return nullptr;
  Player* p = RunState::player();
  return p && p->Data ? p : nullptr;
}

// Null counts as inactive, so a screen that is missing and one that is hidden take the same path.
bool Active(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }

std::string Number(double v, int decimals) {
  char buf[48];
  // A value within 1e-6 of a whole number is printed without decimals: with two decimals asked
  // for, 3.0 gives 3 and 2.5 gives 2.50.
  if (std::abs(v - std::round(v)) < 1e-6) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  }
  return buf;
}

}  // namespace

Bot* Bot::Create() {
  engine::GameObject* go = engine::GameObject::Create("Bot");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<BotNft>();
  go->AddComponent<BotNftHub>();
  return go->AddComponent<Bot>();
}

// The finger starts at the same spot where Steer puts it down again.
void Bot::Awake() { m_finger = Vector2(engine::Screen::width * 0.5f, engine::Screen::height * 0.3f); }

void Bot::OnDestroy() {
  // The handlers are bound to this object, so they must come off the bus before it goes; if
  // GameMain went first there is nothing to take them off.
  if (m_hooked && GameMain::HasInstance()) {
    GameMain* gm = GameMain::Instance();
    gm->UnregisterMessage(EventMsgID::GameStart, GameMain::Handler::Bind<Bot, &Bot::HandlerGameStart>(this));
    gm->UnregisterMessage(EventMsgID::Result, GameMain::Handler::Bind<Bot, &Bot::HandlerResult>(this));
    gm->UnregisterMessage(EventMsgID::EnterGame, GameMain::Handler::Bind<Bot, &Bot::HandlerEnterGame>(this));
  }
  m_hooked = false;
}

void Bot::PlayLevels(int first, int last) {
  // A value above 0 switches play-levels on; at 0 the bot plays freely, with no level timeout and
  // no finish.
  m_nextLevel = first;
  m_lastLevel = last;
  m_finished = false;
  m_results.clear();
}

bool Bot::ParseRange(const std::string& text, int& first, int& last) {
  size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return false;
  auto digits = [](const std::string& s) {
    // Six digits at most keep atoi within int. A second dash, as in "1-2-3", ends up in the second
    // part and fails here.
    return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  std::string a = text.substr(0, dash), b = text.substr(dash + 1);
  if (!digits(a) || !digits(b)) return false;
  first = std::atoi(a.c_str());
  last = std::atoi(b.c_str());
  // "0-4" and "5-3" fail only here, after first and last have been written, so callers must go by
  // the return value.
  return first >= 1 && last >= first;
}

std::string Bot::ToJson(const LevelResult& r) {
  std::string s = "{\"level\":" + std::to_string(r.level) + ",\"win\":" + (r.win ? "true" : "false") +
                  ",\"life\":" + std::to_string(r.life) + ",\"taps\":" + std::to_string(r.taps) +
                  ",\"multiple\":" + Number(r.multiple, 2) + ",\"reward\":" + std::to_string(r.reward) +
                  ",\"seconds\":" + Number(r.seconds, 2) +
                  ",\"earned\":" + (r.earned ? std::to_string(*r.earned) : std::string("null"));
  // The reason goes in without escaping, so it must hold no quotes or backslashes; the texts built
  // in Update have none.
  if (r.timedOut) s += ",\"error\":\"" + (r.why.empty() ? std::string("no result") : r.why) + "\"";
  return s + "}";
}

void Bot::LogOnce(bool& flag, const std::string& line) {
  if (flag) return;
  flag = true;
  engine::Log::Info(line);
}

// ---- the bus ---------------------------------------------------------------------------

void Bot::HookBus() {
  // Called every frame because GameMain may appear later than the bot; m_hooked keeps the handlers
  // from being registered twice.
  if (m_hooked || !GameMain::HasInstance()) return;
  GameMain* gm = GameMain::Instance();
  gm->RegisterMessage(EventMsgID::GameStart, GameMain::Handler::Bind<Bot, &Bot::HandlerGameStart>(this));
  gm->RegisterMessage(EventMsgID::Result, GameMain::Handler::Bind<Bot, &Bot::HandlerResult>(this));
  gm->RegisterMessage(EventMsgID::EnterGame, GameMain::Handler::Bind<Bot, &Bot::HandlerEnterGame>(this));
  m_hooked = true;
}

void Bot::HandlerGameStart(EventMsgArgs*) {
  // Both the reported seconds and the timeout of a running level count from this moment.
  m_startTime = engine::Time::timeAsDouble;
  m_phase = Phase::Intro;
  m_phaseSince = m_startTime;
}

void Bot::HandlerResult(EventMsgArgs* args) {
  auto* a = dynamic_cast<EventMsgArgs_Result*>(args);
  // A repeated Result for the same level is dropped, so the level is recorded once.
  if (!a || m_phase == Phase::Result) return;
  // TapObject refuses to tap while the finger is down, so the result buttons could not be pressed
  // without this.
  Release();
  m_resultWin = a->Win;
  m_resultTime = engine::Time::timeAsDouble;
  m_phase = Phase::Result;
  m_phaseSince = m_resultTime;
  m_leaving = false;

  LevelResult r;
  r.level = m_playing;
  r.win = a->Win;
  r.reward = a->Value;
  r.seconds = static_cast<float>(m_resultTime - m_startTime);
  // With the player already gone, life and multiple stay 0.
  if (Player* p = CurrentPlayer()) {
    r.life = p->Data->Life;
    r.multiple = p->Data->Multiple;
  }
  // Taps are read only if TapGauge saw the panel in this run; otherwise the count stays 0.
  if (m_gaugeSeen && UIRoot::HasInstance())
    if (SuckUI* suck = UIRoot::Instance()->FindUI<SuckUI>()) r.taps = suck->count();
  m_results.push_back(r);
  m_pending = true;
}

void Bot::ReportPending() {
  if (!m_pending) return;
  // Cleared before the callback, so a nested call cannot report the same level twice.
  m_pending = false;
  if (onResult) onResult(m_results.back());
  // A lost last level ends the series as well: the level id decides, not the win.
  if (m_nextLevel > 0 && m_playing >= m_lastLevel) m_finished = true;
}

void Bot::HandlerEnterGame(EventMsgArgs*) {
  // The game main object has rebuilt the level before this handler runs.
  ReportPending();
  Release();
  m_phase = Phase::Boot;
  m_phaseSince = engine::Time::timeAsDouble;
  // These belong to the level just left; CollectPickups fills the list again when the next run
  // starts moving.
  m_pickups.clear();
}

// ---- every frame -------------------------------------------------------------------------

void Bot::Update() {
  if (m_finished) return;
  HookBus();
  WatchAds();
  // A screen over the game holds back everything below, including the timeout check, but the start
  // times are not moved meanwhile.
  if (LeaveNftScreens() || BotNftHub::Busy()) return;
  double now = engine::Time::timeAsDouble;
  Player* player = CurrentPlayer();

  switch (m_phase) {
    case Phase::Boot:
      if (!LevelReady()) break;
      StartLevelIfWanted();
      if (m_phase == Phase::Boot) {
        m_phase = Phase::Ready;
        m_phaseSince = now;
        // Lets TapStart tap at once instead of waiting out the second since the last gauge tap.
        m_lastTap = -1;
      }
      break;
    case Phase::Ready: TapStart(); break;
    case Phase::Intro:
      if (player && player->Data->State == PlayerState::Move) {
        // Gathered only once the player moves, so positions and bounds are those of the level as
        // the run begins.
        CollectPickups();
        m_gaugeSeen = false;
        m_phase = Phase::Run;
        m_phaseSince = now;
      }
      break;
    case Phase::Run:
      if (!player) break;
      // A pause keeps the Run phase, so steering goes on by itself once the slot machine is done.
      if (player->Data->IsPause) {
        PlayLottery();
      } else if (player->Data->State == PlayerState::Move && player->Data->Touch) {
        Steer(*player);
      } else {
        // Neither moving nor touchable means the run is over. The finger goes up here because
        // TapGauge needs it free.
        Release();
        m_phase = Phase::End;
        m_phaseSince = now;
      }
      break;
    case Phase::End: TapGauge(); break;
    case Phase::Result: LeaveResult(); break;
  }

  // The wait for a level to start counts too: a level that cannot start (no player, no girl, a
  // broken table) ends like one that never finishes.
  const bool waiting = m_phase == Phase::Boot || m_phase == Phase::Ready;
  // Before GameStart, m_startTime still belongs to the previous run, so Boot and Ready count from
  // their own start. With a limit of 300, a run started at 100 and a Boot entered at 400 would
  // otherwise time out at once. Result is left out, as LeaveResult has its own wait.
  if (m_nextLevel > 0 && m_phase != Phase::Result && now - (waiting ? m_phaseSince : m_startTime) > levelTimeout) {
    LevelResult r;
    // In Boot m_playing may still name the previous level, so the wanted one is reported.
    r.level = m_phase == Phase::Boot ? m_nextLevel : m_playing;
    r.seconds = static_cast<float>(now - (waiting ? m_phaseSince : m_startTime));
    r.timedOut = true;
    const GameLevelMgr* levels = GameLevelMgr::Instance();
    r.why = m_phase == Phase::Boot    ? (!levels->levelTable ? "no row in the level table"
                                         : !player           ? "no player"
                                         : !levels->girl     ? "no girl"
                                                             : "the level was not ready")
            : m_phase == Phase::Ready ? "the run did not start"
                                      : "no result";
    r.why += " within " + std::to_string(static_cast<int>(levelTimeout)) + " s";
    engine::Log::Error("Bot: level " + std::to_string(r.level) + ": " + r.why);
    // Must come before the push: it reports m_results.back(), which would then be the timed-out
    // record instead of the one still waiting.
    ReportPending();
    m_results.push_back(r);
    if (onResult) onResult(r);
    if (r.level >= m_lastLevel) {
      m_finished = true;
    } else {
      // A level given up is not tried again; Boot goes on with the following id, and both clocks
      // restart so that it gets the full limit.
      m_nextLevel = r.level + 1;
      m_phase = Phase::Boot;
      m_phaseSince = m_startTime = now;
    }
  }
}

bool Bot::LevelReady() const {
  Player* p = CurrentPlayer();
  if (!p || !RunState::girl()) return false;
  // State None with touch allowed marks a level waiting for its start; IsEnd rules out a player
  // whose run is over.
  return p->Data->State == PlayerState::None && !p->Data->IsEnd && p->Data->Touch;
}

void Bot::StartLevelIfWanted() {
  if (m_nextLevel <= 0) {
    m_playing = RunState::levelID();
    return;
  }
  User* user = User::Instance();
  m_playing = m_nextLevel;
  // m_nextLevel moves on only when the saved level is already the wanted one; otherwise it stays,
  // and a rebuild is asked for.
  if (user->Data().level == m_nextLevel) {
    m_nextLevel = m_playing + 1;
    return;
  }
  // As the level tester does: save the level, then let the game rebuild it.
  user->Data().level = m_nextLevel;
  user->save();
  FireEnterGame(false);
}

void Bot::TapStart() {
  double now = engine::Time::timeAsDouble;
  if (m_lastTap >= 0 && now - m_lastTap < 1.0) return;  // give the HUD a moment to react
  // Set before trying, so a miss also waits a second before the next try.
  m_lastTap = now;
  if (engine::UISystem::Tap(kStartPath)) return;
  // Without the HUD's start hint, start the run as the hint would.
  if (now - m_phaseSince < 0.5) return;
  // A first try right after Ready is inside the half second of grace and gives up; with one second
  // between tries, the second try is the one that gets here.
  LogOnce(m_loggedStart, std::string("Bot: no start hint ") + kStartPath + "; firing GameStart");
  GameMain::Instance()->SendMessage(EventMsgID::GameStart);
}

// ---- steering ----------------------------------------------------------------------------

void Bot::CollectPickups() {
  m_pickups.clear();
  if (!GameLevelMgr::HasInstance()) return;
  for (const engine::Ref<PartBase>& ref : GameLevelMgr::Instance()->allPart()) {
    PartBase* part = ref.get();
    // Parts that are inactive at this moment are left out for the whole run.
    if (!part || !part->gameObject().activeInHierarchy()) continue;
    // What the part does to the run, and how much the bot likes its kind besides; a slot
    // machine spans the road and is worth nothing: it is played, not dodged.
    const PartWorth worth = part->Worth();
    const PartKindInfo* kind = PartKinds::Of(*part);
    Pickup pk;
    // With times 1 and no kind weight, life +10 and speed +0.5 give 10 + 0.5 × 20 = 20; a negative
    // sum makes the bot avoid the part.
    pk.weight = (worth.life + worth.speed * kSpeedWorth) * worth.times + (kind ? kind->desc().botWeight : 0.0f);
    pk.needsStay = worth.whileInside;
    if (pk.weight == 0) continue;
    engine::Collider* col = part->gameObject().GetComponent<engine::Collider>();
    if (!col) col = part->gameObject().GetComponentInChildren<engine::Collider>();
    if (col) {
      engine::Bounds b = col->bounds();
      pk.center = b.center;
      pk.extents = b.extents;
    } else {
      pk.center = part->transform().position();
      // A part without any collider gets a small assumed box, so that it still takes part in the
      // scoring.
      pk.extents = Vector3(0.35f, 0.5f, 0.35f);
    }
    pk.go = &part->gameObject();
    m_pickups.push_back(pk);
  }
}

void Bot::RoadFrame(Vector3 p, float& along, float& lateral, Vector3& forward) const {
  const std::vector<Vector3>& wps = GameLevelMgr::Instance()->wps();
  // A straight road along +z is the fallback for fewer than two waypoints or a segment of no
  // length, so the outputs are set on every path.
  forward = Vector3(0, 0, 1);
  along = p.z;
  lateral = p.x;
  if (wps.size() < 2) return;
  // The segment whose z range holds p (waypoints grow in z); past either end the end segment.
  size_t i = 0;
  while (i + 2 < wps.size() && p.z > wps[i + 1].z) ++i;
  Vector3 a = wps[i], b = wps[i + 1];
  Vector3 d(b.x - a.x, 0, b.z - a.z);
  float len = std::sqrt(d.x * d.x + d.z * d.z);
  if (len < 1e-4f) return;
  forward = Vector3(d.x / len, 0, d.z / len);
  // For forward (0, 0, 1) this is (1, 0, 0), so a positive lateral lies towards +x on a straight
  // road.
  Vector3 right(forward.z, 0, -forward.x);
  Vector3 rel(p.x - a.x, 0, p.z - a.z);
  // Distance is measured along the segment and added to its starting z. From (0, 0, 10) to (3, 0,
  // 14) the segment is 5 long, so its end gets along 15 and lateral 0.
  along = a.z + (rel.x * forward.x + rel.z * forward.z);
  lateral = rel.x * right.x + rel.z * right.z;
}

void Bot::PlaceOnRoad(Pickup& pk) const {
  Vector3 f;
  RoadFrame(pk.center, pk.along, pk.lateral, f);
  Vector3 r(f.z, 0, -f.x);
  // Projects the world-aligned box onto the road's axes. On a straight road halfW is extents.x; on
  // one at 45 degrees, extents of 0.35 in x and z give about 0.49 both ways.
  pk.halfW = std::abs(r.x) * pk.extents.x + std::abs(r.z) * pk.extents.z;
  pk.halfL = std::abs(f.x) * pk.extents.x + std::abs(f.z) * pk.extents.z;
}

float Bot::ChooseLateral(float along0, float lateral0, float speed, float radius) {
  // Slow running still looks 4 units ahead: with 1.6 s, speed 2 would give 3.2 and becomes 4,
  // while speed 5 gives 8.
  float horizon = std::max(4.0f, speed * lookAheadSeconds);
  // Where each pickup lies does not depend on the lane tried, nor on the frame while the road
  // stays the same: place the ones in reach once.
  const uint64_t road = GameLevelMgr::Instance()->wpsVersion();
  m_ahead.clear();
  for (Pickup& pk : m_pickups) {
    // Parts taken or switched off during the run drop out here, though they stay in m_pickups.
    engine::GameObject* go = pk.go.get();
    if (!go || !go->activeInHierarchy()) continue;
    if (pk.placedOn != road) {
      PlaceOnRoad(pk);
      pk.placedOn = road;
    }
    const float along = pk.along, lateral = pk.lateral, halfW = pk.halfW, halfL = pk.halfL;
    // Both edges are relative to the player. A negative nearEdge with a positive farEdge means the
    // player is level with the pickup, which still counts.
    float nearEdge = along - halfL - along0, farEdge = along + halfL - along0;
    if (farEdge < 0 || nearEdge > horizon) continue;
    // Out of touch even from the edge of the road: with radius 0.4, the inner edge lies beyond
    // 1.9.
    if (std::abs(lateral) - halfW > kRoadHalfWidth + radius) continue;
    m_ahead.push_back({&pk, lateral, halfW, nearEdge});
  }
  float best = lateral0, bestScore = -1e30f;
  for (int k = -12; k <= 12; ++k) {
    // Tries 25 lanes from -1.5 to 1.5, 0.125 apart.
    float d = k * (kRoadHalfWidth / 12);
    float score = -0.05f * std::abs(d - lateral0) - 0.02f * std::abs(d);  // stay calm, keep central
    for (const Ahead& a : m_ahead) {
      const Pickup& pk = *a.pickup;
      float lateral = a.lateral, halfW = a.halfW, nearEdge = a.nearEdge;
      // Width shared by player and pickup. In lane 0 with radius 0.4, a pickup at 0.5 with half
      // width 0.35 covers 0.15 to 0.85, so the overlap is 0.25.
      float overlap = std::min(d + radius, lateral + halfW) - std::max(d - radius, lateral - halfW);
      if (overlap <= 0) continue;
      // Something wanted must be reachable before it arrives; something to avoid counts anyway.
      float t = std::max(0.0f, nearEdge) / std::max(speed, 1.0f);
      // At steerSpeed 5 and speed 5, a near edge 2 units away leaves 0.4 s, so lanes up to 2 +
      // radius from the current offset pass.
      if (pk.weight > 0 && std::abs(d - lateral0) > steerSpeed * t + radius) continue;
      // The overlap can be no wider than the narrower of the two, so that width counts as a full
      // hit.
      float share = std::min(1.0f, overlap / (2 * std::min(radius, halfW)));
      // An area needs the player well inside: under 90% of the possible overlap, a share of 0.5
      // counts as only 0.15.
      if (pk.needsStay) share = overlap >= 2 * std::min(radius, halfW) * 0.9f ? 1.0f : share * 0.3f;
      // Falls from 1 at contact to 0.5 at the horizon, so of two equal pickups the closer one
      // wins.
      float nearness = 1.0f - 0.5f * std::max(0.0f, nearEdge) / horizon;
      score += pk.weight * share * nearness;
    }
    // The margin keeps lanes of nearly equal score from replacing each other over rounding; the
    // one tried first stays.
    if (score > bestScore + 1e-4f) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}

void Bot::Steer(Player& player) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  engine::Transform& tf = player.transform();
  Vector3 p = tf.position();
  float along, lateral;
  Vector3 f;
  RoadFrame(p, along, lateral, f);
  float radius = 0.4f;
  if (auto* cc = player.gameObject().GetComponent<engine::CharacterController>()) radius = cc->radius;
  float target = ChooseLateral(along, lateral, player.Data->Speed, radius);
  float localX = tf.localPosition().x;
  // The offset still to go across the road is applied to local x: at local x 0.2 and lateral 0.2,
  // a target of 1.0 gives 1.0.
  m_targetX = std::clamp(localX + (target - lateral), -kRoadHalfWidth, kRoadHalfWidth);

  // The floor on deltaTime keeps a frame of zero length from giving a zero step. At speed 5 and
  // 1/60 s the step is about 0.083.
  float maxStep = steerSpeed * std::max(engine::Time::deltaTime, 1e-3f);
  float want = std::clamp(m_targetX - localX, -maxStep, maxStep);

  if (!m_fingerDown || m_regrip) {
    // Put the finger down (again) near the middle; a finger that lands moves nothing.
    FingerTo(Vector2(engine::Screen::width * 0.5f, engine::Screen::height * 0.3f));
    m_regrip = false;
    return;
  }
  if (std::abs(want) < 1e-3f) return;
  // The player adds 1.2 × the world-x distance the finger moved at its depth: find the
  // screen move that gives the wanted distance.
  float depth = cam->WorldToScreenPoint(p).z;
  // Probes 10 pixels right and 10 up at the player's depth to measure how world x changes with the
  // finger, whatever the camera's turn.
  Vector3 w0 = cam->ScreenToWorldPoint(Vector3(m_finger.x, m_finger.y, depth));
  Vector3 wx = cam->ScreenToWorldPoint(Vector3(m_finger.x + 10, m_finger.y, depth));
  Vector3 wy = cam->ScreenToWorldPoint(Vector3(m_finger.x, m_finger.y + 10, depth));
  Vector2 grad((wx.x - w0.x) / 10, (wy.x - w0.x) / 10);  // world x per pixel
  float g2 = grad.x * grad.x + grad.y * grad.y;
  // Screen moves hardly change world x here, and dividing by g2 would throw the finger far away.
  if (g2 < 1e-10f) return;
  float worldDx = want / 1.2f;
  // The shortest screen move with the wanted effect runs along the gradient. With grad (0.01, 0)
  // and worldDx 0.05 it is 0.01 × 0.05 / 0.0001 = 5 pixels.
  Vector2 next(m_finger.x + grad.x * worldDx / g2, m_finger.y + grad.y * worldDx / g2);
  float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
  if (next.x < w * 0.05f || next.x > w * 0.95f || next.y < h * 0.05f || next.y > h * 0.95f) {
    // Out of room: lift the finger and put it down again next frame.
    Release();
    m_regrip = true;
    return;
  }
  FingerTo(next);
}

void Bot::FingerTo(Vector2 pos) {
  m_finger = pos;
  // Down or Move follows from m_fingerDown, so together with Release the drag is queued as Down,
  // Moves, Up.
  engine::Input::QueuePointer(m_fingerDown ? engine::PointerPhase::Move : engine::PointerPhase::Down, pos.x, pos.y);
  m_fingerDown = true;
}

void Bot::Release() {
  if (!m_fingerDown) return;
  // Lifts at the last position, so the Up itself drags nothing.
  engine::Input::QueuePointer(engine::PointerPhase::Up, m_finger.x, m_finger.y);
  m_fingerDown = false;
}

// ---- taps ----------------------------------------------------------------------------------

bool Bot::TapObject(engine::GameObject* go) {
  if (!go || !go->activeInHierarchy() || m_fingerDown) return false;
  // Brings the layout up to date before the centre is read, since the tap lands on that point.
  engine::World::Current().GetSystem<engine::UISystem>().RefreshLayout();
  Vector2 c;
  if (!engine::UISystem::ScreenCenter(*go, c)) return false;
  engine::Input::QueuePointer(engine::PointerPhase::Down, c.x, c.y);
  engine::Input::QueuePointer(engine::PointerPhase::Up, c.x, c.y);
  return true;
}

void Bot::TapGauge() {
  if (!UIRoot::HasInstance()) return;
  SuckUI* suck = UIRoot::Instance()->FindUI<SuckUI>();
  if (!suck || !suck->gameObject().activeInHierarchy()) return;
  // Tells HandlerResult that the panel's count belongs to this run.
  m_gaugeSeen = true;
  engine::Button* btn = suck->btn.get();
  if (!btn) {
    LogOnce(m_loggedGauge, "Bot: the suck panel has no button to tap");
    return;
  }
  double now = engine::Time::timeAsDouble;
  // The small slack lets a tap through when summed frame times fall just short of the interval.
  if (tapInterval > 0 && m_lastTap >= 0 && now - m_lastTap < tapInterval - 1e-6) return;
  if (TapObject(&btn->gameObject())) m_lastTap = now;
}

void Bot::PlayLottery() {
  // TapLotteryPrompt queues its own Down without looking at the finger, so a drag must end first.
  Release();
  TapLotteryPrompt();
}

// A slot machine pauses the run until a tap after its prompt shows.
bool Bot::TapLotteryPrompt() {
  if (!GameLevelMgr::HasInstance()) return false;
  for (const engine::Ref<PartBase>& ref : GameLevelMgr::Instance()->allPart()) {
    auto* lottery = CastByClass<PartLottery>(ref.get());  // asked every paused frame
    // Machines not reached, already answered or without their prompt are passed over.
    if (!lottery || !lottery->hit() || lottery->clickState() != PartLottery::ClickState::None || !lottery->promptShown())
      continue;
    float x = engine::Screen::width * 0.5f, y = engine::Screen::height * 0.5f;
    engine::Input::QueuePointer(engine::PointerPhase::Down, x, y);
    engine::Input::QueuePointer(engine::PointerPhase::Up, x, y);
    return true;
  }
  return false;
}

void Bot::LeaveResult() {
  if (m_leaving || m_finished) return;
  double now = engine::Time::timeAsDouble;
  MainUI* ui = GameMain::HasInstance() ? GameMain::Instance()->mainUI() : nullptr;
  engine::Button* button = nullptr;
  if (ui && m_resultWin && Active(ui->succeedUI.get())) {
    button = ui->succeedUI->m_CancelBtn.get();
  } else if (ui && !m_resultWin && Active(ui->failUI.get())) {
    FailUI* fail = ui->failUI.get();
    // Without a visible retry button, the look button is used to get off the fail screen.
    button = Active(fail->m_RetryBtn.get()) ? fail->m_RetryBtn.get() : fail->m_LookBtn.get();
  }
  bool screenUp = button != nullptr;
  if (screenUp && !Active(button)) return;  // the cancel button shows after a while
  // With no screen at all, waits out kScreenWait before going on by event.
  if (!screenUp && now - m_resultTime < kScreenWait) return;

  // Play-levels: the screen's own continuation should land on the next level to play.
  if (m_nextLevel > 0) {
    User* user = User::Instance();
    // Counts on a win's continuation adding one and a loss's keeping the level. After level 3 with
    // m_nextLevel 4, a win stores 3 and a loss 4; save() is not called here.
    user->Data().level = m_resultWin ? m_nextLevel - 1 : m_nextLevel;
  }
  if (screenUp) {
    // m_leaving is set only when the tap went out, so a failed one is tried again next frame.
    if (TapObject(&button->gameObject())) m_leaving = true;
    return;
  }
  LogOnce(m_loggedResult, "Bot: no result screen to leave; firing EnterGame");
  m_leaving = true;
  // Passes true after a win to go on to the next level, false to play the stored one.
  FireEnterGame(m_resultWin);
}

void Bot::FireEnterGame(bool next) {
  GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(next));
}
