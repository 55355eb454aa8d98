// content-check's skin check: the skin table against the monster it paints and the shop that
// sells it. Both are made from one list (tools/content/lib/skins.py); this catches a table or
// a template edited on its own.
#include <algorithm>
#include <set>

#include "engine/core/Color.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/TypeInfo.h"
#include "src/game/Skins.h"
#include "src/game/tools/ContentCheck.h"

namespace {

const char* const kSkinTable = "Cfg/SkinTable";
const char* const kSkinMonster = "Player/player_1";
const char* const kSkinShop = "UI/ShopUI";

// The node at "a/b" below `from` (the first of a name at each step), or -1.
int SkinNodeAt(const engine::Template& t, int from, const std::string& path) {
  int node = from;
  size_t start = 0;
  while (node >= 0 && start <= path.size()) {
    size_t end = path.find('/', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int found = -1;
    for (size_t i = 0; i < t.nodes().size() && found < 0; ++i)
      if (t.nodes()[i].parent == node && t.nodes()[i].name == part) found = static_cast<int>(i);
    node = found;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return node;
}

bool SkinNodeHas(const engine::Template& t, int node, const char* typeName) {
  const engine::TypeInfo* want = engine::TypeRegistry::Find(typeName);
  const auto& comps = t.nodes()[static_cast<size_t>(node)].components;
  return want && std::any_of(comps.begin(), comps.end(), [&](const auto& c) { return c.type && c.type->IsA(*want); });
}

}  // namespace

void ContentCheck::CheckSkins() {
  auto text = engine::Resources::LoadText(kSkinTable);
  if (!text) return;  // a tree without skins: the monster keeps its own colours
  const std::string file = FileOf(kSkinTable, engine::ResourceExtensions(engine::ResourceKind::Text));
  auto table = engine::JsonMap::Read<TableList<SkinTable>>(text->text);
  if (!table) {
    Problem(file, "not a skin table (rows of ID, Name, Price and Paint)");
    return;
  }
  std::set<int> ids;
  for (const SkinTable& row : table->tables)
    if (!ids.insert(row.ID).second) Problem(file, "skin " + std::to_string(row.ID) + " appears twice");
  if (!ids.count(Skins::kFirst))
    Problem(file, "has no skin " + std::to_string(Skins::kFirst) + ", the one owned from the start");

  // Each path names a body renderer below the monster's model.
  auto monster = LoadTemplate(kSkinMonster, "the bodies the skins paint");
  int model = monster ? SkinNodeAt(*monster, 0, "Model") : -1;
  for (const SkinTable& row : table->tables) {
    const std::string skin = "skin " + std::to_string(row.ID) + " (" + row.Name + ")";
    if (row.Name.empty()) Problem(file, skin + " has no name");
    if (row.Price < 0) Problem(file, skin + " has a price below 0");
    for (const SkinPaint& p : row.Paint) {
      if (!engine::Color::Parse(p.Color)) Problem(file, skin + ": " + p.Path + ": not a colour: " + p.Color);
      if (model < 0) continue;
      int node = SkinNodeAt(*monster, model, p.Path);
      if (node < 0 || !SkinNodeHas(*monster, node, "MeshRenderer"))
        Problem(file, skin + ": " + p.Path + " is no renderer below " + std::string(kSkinMonster) + "'s Model");
    }
  }

  // Each card of the shop shows a skin of the table, and each skin has one card.
  auto shop = LoadTemplate(kSkinShop, "the shop of the skins");
  if (!shop) return;
  const engine::TypeInfo* pillar = engine::TypeRegistry::Find("SourcePillar");
  std::multiset<int> shown;
  for (const auto& n : shop->nodes())
    for (const auto& c : n.components) {
      if (!pillar || c.type != pillar) continue;
      int skin = 0;
      for (const auto& a : c.assigns)
        if (a.field && a.field->name == "skin") skin = a.value.i;
      shown.insert(skin);
      if (!ids.count(skin))
        Problem(FileOf(kSkinShop, engine::ResourceExtensions(engine::ResourceKind::Template)),
                "card " + n.name + " shows skin " + std::to_string(skin) + ", which " + file + " does not have");
    }
  for (int id : ids)
    if (shown.count(id) != 1)
      Problem(FileOf(kSkinShop, engine::ResourceExtensions(engine::ResourceKind::Template)),
              "skin " + std::to_string(id) + " has " + std::to_string(shown.count(id)) + " cards, not one");
}
