/*
 * Boots the game, advances it in fixed steps of 1/60 s and keeps a timed history that a scenario
 * can query afterwards. Frame moves the world and then samples the player's animation, the girl's
 * end flag and the new log lines, while bus events arrive during the step through the static
 * Record handlers. Those handlers reach their fixture through s_current, which Hook sets, so
 * events sent before Hook leave no trace. SteerToward, Lift and TapGauge queue pointer input and
 * step no frame themselves, so the caller has to step on.
 */
#pragma once
// The real game booted headless on the real resources, with a recorder of the bus, of the
// player's animations and of the log, and a finger for scripted steering.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "src/characters/Girl.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/core/UIRoot.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/services/Ads.h"
#include "src/services/Sdk.h"
#include "src/services/TestAdNetwork.h"
#include "src/ui/SuckUI.h"
#include "tests/common/BootedGame.h"

namespace run_test {

// win and value keep their defaults unless the message carried Result or Money arguments.
struct Fired {
  EventMsgID id;
  double t;
  bool win = false;
  int value = 0;
};

struct BootedGame : testing_support::BootedGame {
  static constexpr float kDt = 1.0f / 60.0f;
  std::vector<Fired> events;
  std::vector<std::pair<double, std::string>> anims;  // the player's animation changes
  std::vector<std::pair<double, std::string>> marks;  // log lines of the end sequence
  // Time of the first frame that saw the girl's m_isEnd, or -1 while that has not happened.
  double girlAtEnd = -1;
  // True between a queued Down and its Up; finger is then the last queued position in screen
  // pixels.
  bool fingerDown = false;
  engine::Vector2 finger;

  explicit BootedGame(uint64_t seed = 7) : testing_support::BootedGame(Seeded(seed)) {}
  // Runs before the base destructor, so a message sent during the base's teardown finds no fixture
  // and is dropped.
  ~BootedGame() { s_current = nullptr; }
  static GameConfig Seeded(uint64_t seed) {
    GameConfig c;
    c.nft = false;
    c.seed = seed;
    return c;
  }

  // Each handler is a separate instance of Record because the bus hands over the arguments but not
  // the id. Call it once GameMain exists.
  void Hook() {
    GameMain* gm = GameMain::Instance();
    gm->RegisterMessage(EventMsgID::GameStart, GameMain::Handler::Function(&Record<EventMsgID::GameStart>));
    gm->RegisterMessage(EventMsgID::GameStartRun, GameMain::Handler::Function(&Record<EventMsgID::GameStartRun>));
    gm->RegisterMessage(EventMsgID::Result, GameMain::Handler::Function(&Record<EventMsgID::Result>));
    gm->RegisterMessage(EventMsgID::Money, GameMain::Handler::Function(&Record<EventMsgID::Money>));
    gm->RegisterMessage(EventMsgID::EnterGame, GameMain::Handler::Function(&Record<EventMsgID::EnterGame>));
    s_current = this;
  }
  template <EventMsgID ID>
  static void Record(EventMsgArgs* a);
  static inline BootedGame* s_current = nullptr;

  // Null until the level's player also has its Data, so a non-null result means both can be used.
  Player* player() const {
    Player* p = GameLevelMgr::Instance()->Own.get();
    return p && p->Data ? p : nullptr;
  }
  Girl* girl() const { return GameLevelMgr::Instance()->girl.get(); }

  // One frame, then the recorders.
  void Frame() {
    world->Step(kDt);
    // Read after the step, so all samples of a frame carry the time that step reached.
    double now = engine::Time::timeAsDouble;
    if (Player* p = player()) {
      const std::string& a = p->oldAniName();
      // Stores changes, not frames: run, run, jump gives two entries.
      if (!a.empty() && (anims.empty() || anims.back().second != a)) anims.emplace_back(now, a);
    }
    if (Girl* g = girl(); g && g->m_isEnd && girlAtEnd < 0) girlAtEnd = now;
    const auto& lines = log.lines();
    // Copies the lines added since the last frame; the first frame also takes what was logged
    // before it and stamps it with its own time.
    for (size_t i = m_seenLines; i < lines.size(); ++i) marks.emplace_back(now, lines[i].text);
    m_seenLines = lines.size();
  }
  void Seconds(float s) {
    // The half rounds to the nearest frame count: 0.6 s gives 36 frames even if the division lands
    // just below 36.
    for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i) Frame();
  }
  template <class Pred>
  bool Until(Pred pred, float maxSeconds, const std::function<void()>& each = {}) {
    // The condition is tested before each frame and once more after the last. `each` runs ahead of
    // its frame, so input it queues is there for that step.
    for (int i = 0, n = static_cast<int>(maxSeconds / kDt); i < n; ++i) {
      if (pred()) return true;
      if (each) each();
      Frame();
    }
    return pred();
  }

  // Boots to the first level and taps the start hint.
  bool BootAndStart() {
    if (!Until([&] { return player() != nullptr && GameMain::Instance()->mainUI() != nullptr; }, 5)) return false;
    // Hooked before the tap, so that the events it sets off are recorded.
    Hook();
    Seconds(0.6f);  // the hint ignores touches within 0.5 s of the last start
    return engine::UISystem::Tap("MainUI/Game/Down/Guide_img/StartGo");
  }

  // Drags the finger so that the player's local x heads for `x`, as a finger would: relative
  // moves of at most `perFrame` local units.
  void SteerToward(float x, float perFrame = 0.08f) {
    Player* p = player();
    engine::Camera* cam = engine::Camera::main();
    if (!p || !cam) return;
    // The first call puts the finger down and moves nothing; steering begins with the second.
    if (!fingerDown) {
      finger = {engine::Screen::width * 0.5f, engine::Screen::height * 0.3f};
      engine::Input::QueuePointer(engine::PointerPhase::Down, finger.x, finger.y);
      fingerDown = true;
      return;
    }
    float dx = std::clamp(x - p->transform().localPosition().x, -perFrame, perFrame);
    engine::Vector3 pos = p->transform().position();
    float depth = cam->WorldToScreenPoint(pos).z;
    // Two points 10 pixels apart at the player's depth tell how many world units a pixel covers
    // there.
    float w0 = cam->ScreenToWorldPoint({finger.x, finger.y, depth}).x;
    float w1 = cam->ScreenToWorldPoint({finger.x + 10, finger.y, depth}).x;
    float perPixel = (w1 - w0) / 10;
    // Avoids dividing by a scale close to zero.
    if (std::abs(perPixel) < 1e-6f) return;
    // With dx 0.08 and 0.01 units per pixel the finger moves 0.08 / 1.2 / 0.01, about 6.7 pixels,
    // from where it last was.
    finger.x += dx / 1.2f / perPixel;
    engine::Input::QueuePointer(engine::PointerPhase::Move, finger.x, finger.y);
  }
  void Lift() {
    if (!fingerDown) return;
    engine::Input::QueuePointer(engine::PointerPhase::Up, finger.x, finger.y);
    fingerDown = false;
  }

  SuckUI* suck() const { return UIRoot::Instance()->FindUI<SuckUI>(); }
  bool TapGauge() {
    SuckUI* s = suck();
    // False means nothing was queued: the gauge is absent, hidden or has no button.
    if (!s || !s->gameObject().activeInHierarchy() || !s->btn) return false;
    engine::Vector2 c;
    if (!engine::UISystem::ScreenCenter(s->btn->gameObject(), c)) return false;
    engine::Input::QueuePointer(engine::PointerPhase::Down, c.x, c.y);
    engine::Input::QueuePointer(engine::PointerPhase::Up, c.x, c.y);
    return true;
  }

  double TimeOf(EventMsgID id) const {
    for (const Fired& f : events)
      if (f.id == id) return f.t;
    return -1;
  }
  double MarkTime(const std::string& line) const {
    for (const auto& m : marks)
      if (m.second == line) return m.first;
    return -1;
  }
  // `after` is exclusive: with "run" at 1.0 and 3.0, passing 1.0 gives 3.0. No match gives -1.
  double AnimTime(const std::string& name, double after = -1) const {
    for (const auto& a : anims)
      if (a.second == name && a.first > after) return a.first;
    return -1;
  }

 private:
  size_t m_seenLines = 0;
};

template <EventMsgID ID>
void BootedGame::Record(EventMsgArgs* a) {
  BootedGame* g = s_current;
  if (!g) return;
  Fired f{ID, engine::Time::timeAsDouble};
  if (a) {
    // Null or other arguments still record the event, with win false and value 0.
    if (auto* r = dynamic_cast<EventMsgArgs_Result*>(a)) {
      f.win = r->Win;
      f.value = r->Value;
    } else if (auto* m = dynamic_cast<EventMsgArgs_Money*>(a)) {
      f.value = m->Value;
    }
  }
  g->events.push_back(f);
}

}  // namespace run_test
