/*
 * Flattens the tree of an editing scene into one record per active group and writes the records as
 * JSON. Build makes each record and calls Fill once per part kind; Fill walks the group with
 * EachPart and appends the parts that match. Export runs Build, writes a temporary file and
 * renames it over the target. The methods named after single kinds offer the same Fill for one
 * kind, and Build does not go through them.
 */
#include "src/game/tools/ExportLevelGroupMono.h"

#include <fstream>
#include <system_error>

#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {

// Every active part of `kind` on the group and below it, depth first in hierarchy order.
template <class F>
void EachPart(const std::vector<EditingObject>& objects, const PartKindInfo& kind, F&& f) {
  for (const EditingObject& o : objects) {
    if (!o.active) continue;
    // Kinds are compared by address, so `kind` must be the very object stored in the part, not a
    // copy. A match does not end the descent: parts below a part are found too.
    if (o.kind == &kind) f(o);
    EachPart(o.children, kind, f);
  }
}

}  // namespace

fs::path ExportLevelGroupMono::DefaultJsonPath() {
  return engine::Resources::DefaultRoot() / "LevelConfig" / "LevelGroup.txt";
}

// The record of each part: its own values as the editing file gave them, then the base fields.
void ExportLevelGroupMono::Fill(const PartKindInfo& kind, LevelGroupConfig& config, const EditingGroup& group) {
  EachPart(group.children, kind, [&](const EditingObject& part) {
    // Base data goes into the record that Append returns; when it returns null, the part gets
    // none.
    if (PartConfigBase* r = kind.Append(config, part.own)) r->SetPartBaseData(part, engine::Vector3::zero());
  });
}

// This method and its siblings add to what the record already holds, so running one on a group
// that Build has filled would list its parts twice.
void ExportLevelGroupMono::Road(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Road, c, g); }
void ExportLevelGroupMono::FixedObstacle(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(PartKinds::FixedObstacle, c, g);
}
void ExportLevelGroupMono::GeneralGoods(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(PartKinds::GeneralGoods, c, g);
}
void ExportLevelGroupMono::Gold(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Gold, c, g); }
void ExportLevelGroupMono::TriggerBox(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(PartKinds::TriggerBox, c, g);
}
void ExportLevelGroupMono::NPC(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::NPC, c, g); }
void ExportLevelGroupMono::End(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::End, c, g); }
void ExportLevelGroupMono::Door(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Door, c, g); }
void ExportLevelGroupMono::Area(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Area, c, g); }
void ExportLevelGroupMono::Lottery(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Lottery, c, g); }
void ExportLevelGroupMono::Car(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Car, c, g); }
void ExportLevelGroupMono::Ball(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Ball, c, g); }
void ExportLevelGroupMono::RunPeople(LevelGroupConfig& c, const EditingGroup& g) const {
  Fill(PartKinds::RunPeople, c, g);
}
void ExportLevelGroupMono::PreStart(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::PreStart, c, g); }
void ExportLevelGroupMono::TileRoad(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::TileRoad, c, g); }
void ExportLevelGroupMono::Step(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Step, c, g); }
void ExportLevelGroupMono::Video(LevelGroupConfig& c, const EditingGroup& g) const { Fill(PartKinds::Video, c, g); }

LevelGroupConfigList ExportLevelGroupMono::Build() const {
  LevelGroupConfigList list;
  for (const EditingContainer& container : m_scene.containers) {
    if (container.groups.empty()) continue;
    for (const EditingGroup& group : container.groups) {
      if (!group.active) continue;
      // Nothing else is added to the list while `c` is in use, so the reference holds for this
      // pass. Containers leave no trace: two with 2 and 3 active groups give 5 records in a row.
      LevelGroupConfig& c = list.lst.emplace_back();
      c.GroupName = group.name;
      c.Length = group.length ? group.length->Length : 0.0f;
      // Each list is filled on its own, so the order of the kinds does not matter here.
      for (const PartKindInfo* kind : PartKinds::All()) Fill(*kind, c, group);
    }
  }
  return list;
}

bool ExportLevelGroupMono::Export(std::string* error) const {
  std::string text = Build().ToJson() + "\n";
  std::error_code ec;
  // A failure here is not reported on its own; if the folder is missing, opening the temporary
  // file fails and gives the error.
  if (m_jsonPath.has_parent_path()) fs::create_directories(m_jsonPath.parent_path(), ec);
  // Written beside the file and renamed over it, so a failed write leaves the old file whole.
  fs::path tmp = m_jsonPath;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first brings errors of buffered writes to light before the stream is tested. The
    // enclosing block then closes the file, since Windows may refuse to rename an open one.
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
    // The message is built before this call because remove overwrites `ec`.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}
