/*
 * Builds the table of part kinds from namespace-scope constants and answers lookups over it by
 * build order, editing name or part object. Each constant enters the table through the base
 * constructor and leaves it through the destructor, so moving a definition moves its list in the
 * level file. Creation order is separate: it comes from buildOrder, which InBuildOrder sorts by.
 * The lookups see the full set once these constants have been initialised, so an initialiser in
 * another source file should not count on them.
 */
#include "src/game/PartKinds.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "src/parts/PartArea.h"
#include "src/parts/PartBall.h"
#include "src/parts/PartCar.h"
#include "src/parts/PartDoor.h"
#include "src/parts/PartEnd.h"
#include "src/parts/PartFixedObstacle.h"
#include "src/parts/PartGeneralGoods.h"
#include "src/parts/PartGold.h"
#include "src/parts/PartLottery.h"
#include "src/parts/PartNPC.h"
#include "src/parts/PartPreStart.h"
#include "src/parts/PartRoad.h"
#include "src/parts/PartRunPeople.h"
#include "src/parts/PartStep.h"
#include "src/parts/PartTileRoad.h"
#include "src/parts/PartTriggerBox.h"
#include "src/parts/PartVideo.h"

namespace {

// Filled as the kinds are made: the table's lines below, in order, then any made later.
std::vector<const PartKindInfo*>& Table() {
  // A function-local static, so the vector exists before the first kind is added, whatever order
  // source files are initialised in. It is finished before that first kind's constructor ends and
  // is therefore destroyed after it, which lets the destructors still erase from it.
  static std::vector<const PartKindInfo*> table;
  return table;
}

// An editing file's door is a desk unless it says otherwise, as the door part is.
PartDoorConfig DoorDefaults() {
  PartDoorConfig r;
  r.type = PartDoorType::Desk;
  return r;
}

}  // namespace

// The derived PartKind is not constructed yet at this point, so just the address is stored;
// calling partType() or another pure virtual from here would fail.
PartKindInfo::PartKindInfo(PartKindDesc desc) : m_desc(std::move(desc)) { Table().push_back(this); }

// Removes the entry by address and keeps the order of the rest.
PartKindInfo::~PartKindInfo() { std::erase(Table(), this); }

const std::string& PartKindInfo::className() const { return partType().name; }

namespace PartKinds {

// The table. One line a kind, in the order of the lists in the level file; buildOrder is the
// order in which the level manager creates a group's parts.
const PartKind<PartRoad, PartRoadConfig> Road{
    {.name = "Road", .list = "PartRoadLst", .buildOrder = PartKindDesc::kNotBuilt, .children = {"endPoint"}}};
const PartKind<PartFixedObstacle, PartFixedObstacleConfig> FixedObstacle{{.name = "FixedObstacle",
                                                                          .list = "PartFixedObstacleLst",
                                                                          .buildOrder = 11,
                                                                          .botWeight = -6.0f /* a wall to run around */}};
const PartKind<PartGeneralGoods, PartGeneralGoodsConfig> GeneralGoods{
    {.name = "GeneralGoods", .list = "PartGeneralGoodsLst", .buildOrder = 1}};
const PartKind<PartNPC, PartNPCConfig> NPC{{.name = "NPC", .list = "PartNPCLst", .buildOrder = 4}};
const PartKind<PartTriggerBox, PartTriggerBoxConfig> TriggerBox{
    {.name = "TriggerBox", .list = "PartTriggerBoxLst", .buildOrder = 2, .children = {"target", "trigger"}}};
const PartKind<PartGold, PartGoldConfig> Gold{{.name = "Gold",
                                               .list = "PartGoldLst",
                                               .buildOrder = 3,
                                               .children = {"common", "site_1", "site_2", "site_3"},
                                               .botWeight = 0.5f}};
const PartKind<PartCar, PartCarConfig> Car{{.name = "Car", .list = "PartCarLst", .buildOrder = 5}};
// Shares its record type with Car. The two kinds stay apart by part class and list, so code must
// go by the kind and not by the record's type.
const PartKind<PartRunPeople, PartCarConfig> RunPeople{
    {.name = "RunPeople", .list = "PartRunPeopleLst", .buildOrder = 7, .children = {"target", "trigger"}}};
// With editingFields false, VisitOwnFields returns before it maps a field, so an editing record
// keeps the values NewRecord gave it.
const PartKind<PartPreStart, PartPreStartConfig> PreStart{
    {.name = "PreStart",
     .list = "PartPreStartLst",
     .buildOrder = 8,
     .children = {PartPreStart::kDoorPath, PartPreStart::kSofaPath, "TV"},
     .editingFields = false}};
const PartKind<PartBall, PartBallConfig> Ball{
    {.name = "Ball", .list = "PartBallLst", .buildOrder = 6, .children = {"target"}}};
const PartKind<PartTileRoad, PartTileRoadConfig> TileRoad{
    {.name = "TileRoad", .list = "PartTileRoadLst", .buildOrder = 9}};
const PartKind<PartStep, PartStepConfig> Step{{.name = "Step", .list = "PartStepLst", .buildOrder = 10}};
const PartKind<PartEnd, PartEndConfig> End{{.name = "End",
                                            .list = "PartEndLst",
                                            .buildOrder = 15,
                                            .children = {"trigger", "box", "endPoint", "leftPoint", "rightPoint"}}};
// The second argument is the record that NewRecord copies for an editing file's part; without it
// the type would be the record's own default.
const PartKind<PartDoor, PartDoorConfig> Door{{.name = "Door", .list = "PartDoorLst", .buildOrder = 12}, DoorDefaults()};
const PartKind<PartArea, PartAreaConfig> Area{
    {.name = "Area", .list = "PartAreaLst", .buildOrder = 13, .rootComponents = {"BoxCollider"}}};
const PartKind<PartLottery, PartLotteryConfig> Lottery{
    {.name = "Lottery",
     .list = "PartLotteryLst",
     .buildOrder = 14,
     .children = {"target", "Camera", "target/Sprite", "target/InvestMaster_laohuji_01/InvestMaste_laohuji_1",
                  "target/InvestMaster_laohuji_01/InvestMaste_laohuji_2",
                  "target/InvestMaster_laohuji_01/InvestMaste_laohuji_3"}}};
const PartKind<PartVideo, PartVideoConfig> Video{{.name = "Video", .list = "PartVideoLst", .buildOrder = 16}};

// This is the live table, not a copy: making or destroying a kind while looping over it
// invalidates the iterators.
const std::vector<const PartKindInfo*>& All() { return Table(); }

std::vector<const PartKindInfo*> InBuildOrder() {
  std::vector<const PartKindInfo*> kinds;
  for (const PartKindInfo* k : Table())
    if (k->built()) kinds.push_back(k);
  // The stable sort leaves kinds of equal buildOrder in table order. FixedObstacle, second in the
  // table, has buildOrder 11 and so comes after Step (10) and before Door (12), while Road (0) was
  // already left out above.
  std::stable_sort(kinds.begin(), kinds.end(), [](const PartKindInfo* a, const PartKindInfo* b) {
    return a->desc().buildOrder < b->desc().buildOrder;
  });
  return kinds;
}

const PartKindInfo* Find(std::string_view name) {
  for (const PartKindInfo* k : Table())
    if (name == k->name()) return k;
  return nullptr;
}

// Compares the addresses of the type records, so the match is on the exact class: a part of a
// class derived from a kind's class gets null.
const PartKindInfo* Of(const PartBase& part) {
  for (const PartKindInfo* k : Table())
    if (&part.GetType() == &k->partType()) return k;
  return nullptr;
}

}  // namespace PartKinds
