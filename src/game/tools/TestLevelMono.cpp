/*
 * Moves a level number and a money amount between this component's fields and the user's data.
 * OnEnable reads them in, dropping unsaved edits; LoadLevel writes them back, saves, and then
 * messages a running game. RemoveGameData clears the stored settings and leaves both fields as
 * they are.
 */
#include "src/game/tools/TestLevelMono.h"

#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "src/core/EventMsg.h"
#include "src/core/ReferencePool.h"
#include "src/core/User.h"
#include "src/game/GameMain.h"

ENGINE_REGISTER_COMPONENT(TestLevelMono, engine::Component) {
  fields.Add("levelID", &TestLevelMono::levelID);
  fields.Add("money", &TestLevelMono::money);
}

void TestLevelMono::OnEnable() {
  GameData& d = User::Instance()->Data();
  levelID = d.level;
  money = d.money;
}

void TestLevelMono::LoadLevel() {
  if (levelID <= 0) return;
  User* user = User::Instance();
  user->Data().level = levelID;
  user->Data().money = money;
  user->save();
  // Outside a running game the next start picks the saved level up.
  if (GameMain::HasInstance())
    GameMain::Instance()->SendMessage(ReferencePool::Acquire<EventMsgArgs_EnterGame>()->Fill(false));
}

void TestLevelMono::RemoveGameData() {
  engine::StoredSettings::DeleteAll();
  engine::StoredSettings::Save();
}
