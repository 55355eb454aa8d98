/*
 * The constructor wires up the listeners first, then the camera with its rig, and last the player,
 * so messages sent while the player is set up are recorded as well. Three static handlers flatten
 * their messages into rows of one shared list, which tests read after stepping the world. A test
 * that wants only the messages of its own action clears the list just before it. StartRun is a
 * separate step, for tests that need the player under way.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "src/characters/CameraFollow.h"
#include "src/characters/Player.h"
#include "src/core/EventMsg.h"
#include "src/game/GameMain.h"
#include "tests/common/TestWorld.h"

// A world with the game main object, a main camera rig and a player made from the real
// "Player/player_1", initialised for a level; records the bus events it fires.
struct CharacterFixture {
  // What flag, value and extra hold depends on id: for Energy they are IsAdd, Value and Max, for
  // Result they are Win, Value and Nipple. Money fills only value.
  struct Fired {
    int id;
    bool flag;
    int value;
    int extra;
  };
  // Static because the handlers are plain functions with no fixture to reach; the constructor
  // empties it so that nothing carries over from the test before.
  static inline std::vector<Fired> fired;

  static void OnEnergy(EventMsgArgs* a) {
    // The cast is unchecked and relies on the registration below, which ties each handler to the
    // one message id whose type it expects.
    auto* e = static_cast<EventMsgArgs_Energy*>(a);
    fired.push_back({e->ID(), e->IsAdd, e->Value, e->Max});
  }
  static void OnResult(EventMsgArgs* a) {
    auto* e = static_cast<EventMsgArgs_Result*>(a);
    fired.push_back({e->ID(), e->Win, e->Value, e->Nipple});
  }
  static void OnMoney(EventMsgArgs* a) {
    auto* e = static_cast<EventMsgArgs_Money*>(a);
    fired.push_back({e->ID(), false, e->Value, 0});
  }

  // Declared first, so the world is there before the log capture and the objects made in the
  // constructor, and it is destroyed after the capture.
  testing_support::TestWorld w;
  engine::LogCapture log;
  Player* player = nullptr;
  CameraFollow* rig = nullptr;

  explicit CharacterFixture(int life = 0) {
    fired.clear();
    engine::GameObject* main = engine::GameObject::Create("GameMain");
    GameMain* gm = main->AddComponent<GameMain>();
    gm->RegisterMessage(EventMsgID::Energy, GameMain::Handler::Function(&OnEnergy));
    gm->RegisterMessage(EventMsgID::Result, GameMain::Handler::Function(&OnResult));
    gm->RegisterMessage(EventMsgID::Money, GameMain::Handler::Function(&OnMoney));
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 6.5f, -9});
    cam->AddComponent<engine::Camera>();
    rig = cam->AddComponent<CameraFollow>();
    auto t = engine::Resources::LoadTemplate("Player/player_1");
    // If the template does not load, player stays null and the world holds just the main object
    // and the camera.
    if (!t) return;
    player = t->Instantiate()->GetComponent<Player>();
    UnitData data;
    data.Life = life;
    data.Speed = 6.5f;
    player->SetData(data, {0, 0.1f, -3.2f}, {0, 0, 150});
    player->Init();
    w.Frames(1);
  }

  // The player running on a carrier at the origin, as the level manager starts it.
  engine::GameObject* StartRun() {
    engine::GameObject* carrier = engine::GameObject::Create("stanceGO");
    player->transform().SetParent(&carrier->transform(), false);
    // The player sits exactly on the carrier, so a test can move both by moving the carrier and
    // steer through the local position.
    player->transform().SetLocalPosition({0, 0, 0});
    player->GameStart();
    w.Frames(1);
    return carrier;
  }

  bool Logged(std::string_view fragment) const {
    for (const auto& l : log.lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }

  // The numbers, from 1 to 5, of the avatars switched on at the moment; a missing avatar is passed
  // over.
  std::vector<int> ActiveForms() const {
    std::vector<int> out;
    for (int i = 1; i <= 5; ++i)
      if (auto* r = player->Avatar(i); r && r->gameObject().activeSelf()) out.push_back(i);
    return out;
  }
};
