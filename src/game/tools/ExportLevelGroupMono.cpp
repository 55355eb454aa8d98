#include "src/game/tools/ExportLevelGroupMono.h"

#include <fstream>
#include <system_error>

#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {

// Every active part of `kind` on the group and below it, depth first in hierarchy order.
template <class F>
void EachPart(const std::vector<EditingObject>& objects, PartKind kind, F&& f) {
  for (const EditingObject& o : objects) {
    if (!o.active) continue;
    if (o.kind == kind) f(o);
    EachPart(o.children, kind, f);
  }
}

template <class Record, class Own>
void Fill(std::vector<Record>& list, const EditingGroup& group, PartKind kind, Own own) {
  EachPart(group.children, kind, [&](const EditingObject& part) {
    Record r;
    r.SetPartBaseData(part, engine::Vector3::zero());
    own(r, part);
    list.push_back(std::move(r));
  });
}

auto NoOwnFields = [](auto&, const EditingObject&) {};

}  // namespace

fs::path ExportLevelGroupMono::DefaultJsonPath() {
  return engine::Resources::DefaultRoot() / "LevelConfig" / "LevelGroup.txt";
}

void ExportLevelGroupMono::Road(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartRoadLst, g, PartKind::Road, NoOwnFields);
}
void ExportLevelGroupMono::FixedObstacle(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartFixedObstacleLst, g, PartKind::FixedObstacle, NoOwnFields);
}
void ExportLevelGroupMono::GeneralGoods(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartGeneralGoodsLst, g, PartKind::GeneralGoods, [](PartGeneralGoodsConfig& r, const EditingObject& p) {
    r.GeneralGoods = p.GeneralGoods;
    r.Value = p.Value;
  });
}
void ExportLevelGroupMono::Gold(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartGoldLst, g, PartKind::Gold, [](PartGoldConfig& r, const EditingObject& p) { r.Site = p.Site; });
}
void ExportLevelGroupMono::TriggerBox(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartTriggerBoxLst, g, PartKind::TriggerBox,
       [](PartTriggerBoxConfig& r, const EditingObject& p) { r.TriggerPos = p.TriggerPos; });
}
void ExportLevelGroupMono::NPC(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartNPCLst, g, PartKind::NPC, [](PartNPCConfig& r, const EditingObject& p) { r.Value = p.Value; });
}
void ExportLevelGroupMono::End(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartEndLst, g, PartKind::End, NoOwnFields);
}
void ExportLevelGroupMono::Door(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartDoorLst, g, PartKind::Door, [](PartDoorConfig& r, const EditingObject& p) {
    r.Value = p.Value;
    r.type = p.type;
  });
}
void ExportLevelGroupMono::Area(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartAreaLst, g, PartKind::Area, [](PartAreaConfig& r, const EditingObject& p) {
    r.Value = p.Value;
    r.Speed = p.Speed;
  });
}
void ExportLevelGroupMono::Lottery(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartLotteryLst, g, PartKind::Lottery, NoOwnFields);
}
void ExportLevelGroupMono::Car(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartCarLst, g, PartKind::Car, NoOwnFields);
}
void ExportLevelGroupMono::Ball(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartBallLst, g, PartKind::Ball, [](PartBallConfig& r, const EditingObject& p) {
    r.Type = p.Type;
    r.Value = p.Value;
    r.Speed = p.Speed;
  });
}
void ExportLevelGroupMono::RunPeople(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartRunPeopleLst, g, PartKind::RunPeople, NoOwnFields);
}
// The start stretch's own record fields are not taken from the part.
void ExportLevelGroupMono::PreStart(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartPreStartLst, g, PartKind::PreStart, NoOwnFields);
}
void ExportLevelGroupMono::TileRoad(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartTileRoadLst, g, PartKind::TileRoad, NoOwnFields);
}
void ExportLevelGroupMono::Step(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartStepLst, g, PartKind::Step, NoOwnFields);
}
void ExportLevelGroupMono::Video(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(c.PartVideoLst, g, PartKind::Video, NoOwnFields);
}

LevelGroupConfigList ExportLevelGroupMono::Build() const {
  LevelGroupConfigList list;
  for (const EditingContainer& container : m_scene.containers) {
    if (container.groups.empty()) continue;
    for (const EditingGroup& group : container.groups) {
      if (!group.active) continue;
      LevelGroupConfig& c = list.lst.emplace_back();
      c.GroupName = group.name;
      c.Length = group.length ? group.length->Length : 0.0f;
      Road(c, group);
      FixedObstacle(c, group);
      GeneralGoods(c, group);
      Gold(c, group);
      TriggerBox(c, group);
      NPC(c, group);
      End(c, group);
      Door(c, group);
      Area(c, group);
      Lottery(c, group);
      Car(c, group);
      Ball(c, group);
      RunPeople(c, group);
      PreStart(c, group);
      TileRoad(c, group);
      Step(c, group);
      Video(c, group);
    }
  }
  return list;
}

bool ExportLevelGroupMono::Export(std::string* error) const {
  std::string text = Build().ToJson() + "\n";
  std::error_code ec;
  if (m_jsonPath.has_parent_path()) fs::create_directories(m_jsonPath.parent_path(), ec);
  // Written beside the file and renamed over it, so a failed write leaves the old file whole.
  fs::path tmp = m_jsonPath;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      if (error) *error = tmp.string() + ": cannot write";
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, m_jsonPath, ec);
  if (ec) {
    if (error) *error = m_jsonPath.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}
