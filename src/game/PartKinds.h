#pragma once
// The one table of level part kinds (its lines are in PartKinds.cpp). A kind ties a part class
// to its record type, its list in the level file and its name in editing files, and says what
// content-check looks for in its template and how much the bot likes it. The level file, the
// level manager, the level exporter, the editing-scene reader, content-check and the bot all
// read this table; none of them lists the kinds itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "src/game/LevelConfig.h"

namespace engine {
struct TypeInfo;
}
class PartBase;

// What one table line says about a kind besides its two types.
struct PartKindDesc {
  static constexpr int kNotBuilt = 0;

  const char* name;  // "Gold": the "kind" of an editing file's part, and in messages
  const char* list;  // "PartGoldLst": the kind's list in the level file
  // The level manager creates a group's parts kind by kind, in rising buildOrder (file order
  // among equals); a kind of kNotBuilt stays in the file only (the road).
  int buildOrder;
  // What the part finds in its template (content-check): children by path from the root,
  // and components its root carries besides the part.
  std::vector<std::string> children = {};
  std::vector<std::string> rootComponents = {};
  // How much the bot likes the kind beyond what its parts are worth (PartBase::Worth).
  float botWeight = 0;
  // Editing files may set the record's own fields (the start stretch's stay at their defaults).
  bool editingFields = true;
};

// A record of some kind held apart from a level file (an editing object's values): only the
// kind that made it reads it back.
class PartRecord {
 public:
  const PartKindInfo* kind() const { return m_kind; }
  const PartConfigBase* get() const { return m_record.get(); }

 private:
  template <class Part, class Record>
  friend class PartKind;
  const PartKindInfo* m_kind = nullptr;
  std::shared_ptr<PartConfigBase> m_record;
};

// A line of the table, seen without its types. Made as a PartKind, which joins the table for
// as long as it lives; the table's order is the order of the lists in the level file.
class PartKindInfo {
 public:
  // Builds the object of a record (none when it cannot be built).
  using MakeObject = std::function<engine::GameObject*(const PartConfigBase&)>;
  // A record's object was built: its part of the kind, or none when the object has none.
  using Placed = std::function<void(PartBase* part, const PartConfigBase& record)>;

  PartKindInfo(const PartKindInfo&) = delete;
  PartKindInfo& operator=(const PartKindInfo&) = delete;
  virtual ~PartKindInfo();

  const PartKindDesc& desc() const { return m_desc; }
  const char* name() const { return m_desc.name; }
  const char* list() const { return m_desc.list; }
  bool built() const { return m_desc.buildOrder != PartKindDesc::kNotBuilt; }
  // The part class's registered type and its name ("PartGold").
  virtual const engine::TypeInfo& partType() const = 0;
  const std::string& className() const;

  // The level file: reads or writes the kind's list of a group.
  virtual void MapList(engine::JsonMapper<LevelGroupConfig>& m) const = 0;
  virtual std::unique_ptr<PartRecordList> NewList() const = 0;
  // The level manager: for each record of the kind in `group`, in file order, `make` builds
  // its object; the kind's part on it takes the record's layer and values (SetData) before
  // `placed` is told of it.
  virtual void Place(const LevelGroupConfig& group, const MakeObject& make, const Placed& placed) const = 0;

  // Editing files: a record with the part's defaults, its own fields, and a copy appended to a
  // group's list (none when `record` is another kind's).
  virtual PartRecord NewRecord() const = 0;
  virtual void VisitOwnFields(PartRecord& record, PartFieldVisitor& visitor) const = 0;
  virtual PartConfigBase* Append(LevelGroupConfig& group, const PartRecord& record) const = 0;

 protected:
  explicit PartKindInfo(PartKindDesc desc);

 private:
  PartKindDesc m_desc;
};

// One line of the table: the part class, its record type and what PartKindDesc says.
template <class Part, class Record>
class PartKind final : public PartKindInfo {
 public:
  // `editing` is the record an editing file's part starts from: the part's own defaults,
  // where they differ from the record's.
  explicit PartKind(PartKindDesc desc, Record editing = {})
      : PartKindInfo(std::move(desc)), m_editing(std::move(editing)) {}

  const engine::TypeInfo& partType() const override { return Part::StaticType(); }

  void MapList(engine::JsonMapper<LevelGroupConfig>& m) const override {
    m.Field(
        list(), [this](auto& group) -> auto& { return group.Parts(*this); });
  }
  std::unique_ptr<PartRecordList> NewList() const override { return std::make_unique<PartRecordListOf<Record>>(*this); }

  void Place(const LevelGroupConfig& group, const MakeObject& make, const Placed& placed) const override {
    for (const Record& r : group.Parts(*this)) {
      engine::GameObject* go = make(r);
      if (!go) continue;
      Part* part = go->GetComponent<Part>();
      if (part) {
        part->layerEnum = r.layerEnum;
        part->SetData(r);
      }
      placed(part, r);
    }
  }

  PartRecord NewRecord() const override {
    PartRecord r;
    r.m_kind = this;
    r.m_record = std::make_shared<Record>(m_editing);
    return r;
  }
  void VisitOwnFields(PartRecord& record, PartFieldVisitor& visitor) const override {
    if constexpr (requires(PartFieldMapper<Record> & m) { Record::MapOwn(m); }) {
      if (record.m_kind != this || !desc().editingFields) return;
      // Shared with copies of the editing object until now: its values become its own.
      auto own = std::make_shared<Record>(static_cast<const Record&>(*record.m_record));
      PartFieldMapper<Record> m(visitor, *own);
      Record::MapOwn(m);
      record.m_record = std::move(own);
    }
  }
  PartConfigBase* Append(LevelGroupConfig& group, const PartRecord& record) const override {
    if (record.m_kind != this) return nullptr;
    return &group.Parts(*this).emplace_back(static_cast<const Record&>(*record.m_record));
  }

 private:
  Record m_editing;
};

class PartRoad;
class PartFixedObstacle;
class PartGeneralGoods;
class PartNPC;
class PartTriggerBox;
class PartGold;
class PartCar;
class PartRunPeople;
class PartPreStart;
class PartBall;
class PartTileRoad;
class PartStep;
class PartEnd;
class PartDoor;
class PartArea;
class PartLottery;
class PartVideo;

namespace PartKinds {

// Every kind, in the table's order (the level file's).
const std::vector<const PartKindInfo*>& All();
// The kinds a level builds, in build order.
std::vector<const PartKindInfo*> InBuildOrder();
// The kind of that editing name, or none.
const PartKindInfo* Find(std::string_view name);
// The kind whose class the part is, or none.
const PartKindInfo* Of(const PartBase& part);

// The game's kinds by name, for code that means one of them.
extern const PartKind<PartRoad, PartRoadConfig> Road;
extern const PartKind<PartFixedObstacle, PartFixedObstacleConfig> FixedObstacle;
extern const PartKind<PartGeneralGoods, PartGeneralGoodsConfig> GeneralGoods;
extern const PartKind<PartNPC, PartNPCConfig> NPC;
extern const PartKind<PartTriggerBox, PartTriggerBoxConfig> TriggerBox;
extern const PartKind<PartGold, PartGoldConfig> Gold;
extern const PartKind<PartCar, PartCarConfig> Car;
extern const PartKind<PartRunPeople, PartCarConfig> RunPeople;
extern const PartKind<PartPreStart, PartPreStartConfig> PreStart;
extern const PartKind<PartBall, PartBallConfig> Ball;
extern const PartKind<PartTileRoad, PartTileRoadConfig> TileRoad;
extern const PartKind<PartStep, PartStepConfig> Step;
extern const PartKind<PartEnd, PartEndConfig> End;
extern const PartKind<PartDoor, PartDoorConfig> Door;
extern const PartKind<PartArea, PartAreaConfig> Area;
extern const PartKind<PartLottery, PartLotteryConfig> Lottery;
extern const PartKind<PartVideo, PartVideoConfig> Video;

}  // namespace PartKinds
