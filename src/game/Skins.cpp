/*
 * Joins the skin table with the player's saved data: a row tells what a skin costs and how it is
 * painted, the saved data which ids are owned, which is worn and how many diamonds are left. All
 * and Find give nothing while there is no table manager, so the other calls then treat an id as
 * unknown. Wear and Unlock look the row up first and save only when they succeed.
 */
#include "src/game/Skins.h"

#include <algorithm>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "src/core/TableData.h"
#include "src/core/TableDataMgr.h"
#include "src/core/User.h"

std::vector<const SkinTable*> Skins::All() {
  if (!TableDataMgr::HasInstance()) return {};
  return TableDataMgr::Instance()->GetValues<SkinTable>();
}

const SkinTable* Skins::Find(int id) {
  if (!TableDataMgr::HasInstance()) return nullptr;
  return TableDataMgr::Instance()->GetValue<SkinTable>(id);
}

bool Skins::Owned(int id) {
  const std::vector<int>& owned = User::Instance()->Data().skins;
  return std::find(owned.begin(), owned.end(), id) != owned.end();
}

int Skins::Worn() {
  int id = User::Instance()->Data().skin;
  return Find(id) ? id : kFirst;
}

// With a price of 500 and 320 diamonds this gives 180. An unknown id gives 0 too, so 0 alone does
// not mean that Unlock will succeed.
int Skins::Missing(int id) {
  const SkinTable* row = Find(id);
  if (!row || Owned(id)) return 0;
  return std::max(0, row->Price - User::Instance()->Data().money);
}

Skins::Result Skins::Wear(int id) {
  if (!Find(id)) return Result::Unknown;
  if (!Owned(id)) return Result::NotOwned;
  User* user = User::Instance();
  user->Data().skin = id;
  user->save();
  return Result::Worn;
}

Skins::Result Skins::Unlock(int id, bool free) {
  const SkinTable* row = Find(id);
  if (!row) return Result::Unknown;
  // Comes before the price, so that an owned skin is not paid for or listed twice.
  if (Owned(id)) return Wear(id);
  GameData& d = User::Instance()->Data();
  // A negative price in the table counts as 0; otherwise unlocking would add diamonds.
  int price = free ? 0 : std::max(0, row->Price);
  if (d.money < price) return Result::NotEnoughDiamonds;
  d.money = engine::SatSub(d.money, price);
  d.skins.push_back(id);
  d.skin = id;
  User::Instance()->save();
  return Result::Unlocked;
}

void Skins::Paint(engine::Transform& model, int id) {
  const SkinTable* row = Find(id);
  if (!row) return;
  for (const SkinPaint& p : row->Paint) {
    engine::Transform* t = model.Find(p.Path);
    auto* r = t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
    auto colour = engine::Color::Parse(p.Color);
    // One bad entry is logged and skipped, and the remaining bodies still get their colours.
    if (!r || !colour) {
      engine::Log::Error("skin " + row->Name + ": cannot paint " + p.Path + " " + p.Color);
      continue;
    }
    r->SetPropertyColor("_Color", *colour);
  }
}
