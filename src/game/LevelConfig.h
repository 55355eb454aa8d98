#pragma once
// The level file: named groups of part records, read by the level manager and written by the
// level exporter. Every record lists its fields once, in file order; which lists a group has
// comes from the table of part kinds (PartKinds.h).
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/net/JsonMap.h"

enum class LayerEnum { Default = 0, Obstacle = 1, Skeleton = 2, Plane = 3 };
enum class GeneralGoodsEnum { Other = 0, Money = 1, Nipple = 2, Slide = 3 };
enum class PartDoorType { None = 0, Desk = 1, Sand = 2, BallRoom = 3, GameRoom = 4, Judge = 5 };
enum class BallEnum { Kulu = 1, Liandao = 2, Shizijia = 3, Shengjing = 4, Dasuan = 5 };

// The names of an enumeration's values, for files that may write them by name (editing files).
struct EnumName {
  const char* name;
  int value;
};
std::span<const EnumName> EnumNames(LayerEnum);
std::span<const EnumName> EnumNames(GeneralGoodsEnum);
std::span<const EnumName> EnumNames(PartDoorType);
std::span<const EnumName> EnumNames(BallEnum);

// A vector or rotation that maps to {"x","y","z"} / {"x","y","z","w"}; usable wherever the
// engine's type is.
struct Vector3Config : engine::Vector3 {
  constexpr Vector3Config() = default;
  constexpr Vector3Config(engine::Vector3 v) : engine::Vector3(v) {}
  constexpr Vector3Config(float x_, float y_, float z_) : engine::Vector3(x_, y_, z_) {}
  static void Map(engine::JsonMapper<Vector3Config>& m);
};
struct QuaternionConfig : engine::Quaternion {
  constexpr QuaternionConfig() = default;
  constexpr QuaternionConfig(engine::Quaternion q) : engine::Quaternion(q) {}
  static void Map(engine::JsonMapper<QuaternionConfig>& m);
};

// Anything placed like a part: local transform, template name and layer.
template <class P>
concept PlacedPart = requires(const P& p) {
  { p.localPosition() } -> std::convertible_to<engine::Vector3>;
  { p.localRotation() } -> std::convertible_to<engine::Quaternion>;
  { p.localScale() } -> std::convertible_to<engine::Vector3>;
  { p.ResName } -> std::convertible_to<std::string>;
  { p.layerEnum } -> std::convertible_to<LayerEnum>;
};

struct PartConfigBase {
  Vector3Config Pos;
  std::string ResName;
  QuaternionConfig Rotation;
  Vector3Config Scale = engine::Vector3::one();
  LayerEnum layerEnum = LayerEnum::Default;

  template <PlacedPart P>
  void SetPartBaseData(const P& partBase, engine::Vector3 offest) {
    Pos = partBase.localPosition() - offest;
    Rotation = partBase.localRotation();
    Scale = partBase.localScale();
    ResName = partBase.ResName;
    layerEnum = partBase.layerEnum;
  }

  // Every record maps the base fields, then its own: a record with values of its own lists
  // them once, in file order, in `template <class M> static void MapOwn(M& m)`.
  template <class T>
  static void Map(engine::JsonMapper<T>& m);
};

// Visits a record's own fields in a form other than the level file's (editing files): each
// call names a field and hands over its value, to be read into or left as it is.
class PartFieldVisitor {
 public:
  virtual ~PartFieldVisitor() = default;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, engine::Vector3& v) = 0;
  // An enumeration: one of `names`, or its integer value.
  virtual void Field(const char* name, int& v, std::span<const EnumName> names) = 0;
};

// Hands a record's own fields (its MapOwn) to a PartFieldVisitor.
template <class R>
class PartFieldMapper {
 public:
  PartFieldMapper(PartFieldVisitor& visitor, R& record) : m_visitor(visitor), m_record(record) {}
  template <class M>
  PartFieldMapper& operator()(const char* name, M R::*member) {
    M& value = m_record.*member;
    if constexpr (std::is_enum_v<M>) {
      int i = static_cast<int>(value);
      m_visitor.Field(name, i, EnumNames(M{}));
      value = static_cast<M>(i);
    } else if constexpr (std::is_base_of_v<engine::Vector3, M>) {
      m_visitor.Field(name, static_cast<engine::Vector3&>(value));
    } else {
      m_visitor.Field(name, value);
    }
    return *this;
  }

 private:
  PartFieldVisitor& m_visitor;
  R& m_record;
};

struct PartRoadConfig : PartConfigBase {};
struct PartFixedObstacleConfig : PartConfigBase {};
struct PartGeneralGoodsConfig : PartConfigBase {
  GeneralGoodsEnum GeneralGoods = GeneralGoodsEnum::Other;
  int Value = 1;
  template <class M>
  static void MapOwn(M& m) {
    m("GeneralGoods", &PartGeneralGoodsConfig::GeneralGoods)("Value", &PartGeneralGoodsConfig::Value);
  }
};
struct PartNPCConfig : PartConfigBase {
  int Value = 1;
  template <class M>
  static void MapOwn(M& m) {
    m("Value", &PartNPCConfig::Value);
  }
};
struct PartTriggerBoxConfig : PartConfigBase {
  Vector3Config TriggerPos;
  template <class M>
  static void MapOwn(M& m) {
    m("TriggerPos", &PartTriggerBoxConfig::TriggerPos);
  }
};
struct PartGoldConfig : PartConfigBase {
  int Site = 1;
  template <class M>
  static void MapOwn(M& m) {
    m("Site", &PartGoldConfig::Site);
  }
};
// Cars and running people.
struct PartCarConfig : PartConfigBase {};
struct PartPreStartConfig : PartConfigBase {
  bool IsStand = false;
  Vector3Config TriggerPos;
  Vector3Config TargetPos;
  template <class M>
  static void MapOwn(M& m) {
    m("IsStand", &PartPreStartConfig::IsStand)("TriggerPos", &PartPreStartConfig::TriggerPos)(
        "TargetPos", &PartPreStartConfig::TargetPos);
  }
};
struct PartBallConfig : PartConfigBase {
  BallEnum Type = static_cast<BallEnum>(0);
  int Value = 0;
  float Speed = 0;
  template <class M>
  static void MapOwn(M& m) {
    m("Type", &PartBallConfig::Type)("Value", &PartBallConfig::Value)("Speed", &PartBallConfig::Speed);
  }
};
struct PartTileRoadConfig : PartConfigBase {};
struct PartStepConfig : PartConfigBase {};
struct PartEndConfig : PartConfigBase {};
struct PartDoorConfig : PartConfigBase {
  PartDoorType type = PartDoorType::None;
  int Value = 1;
  template <class M>
  static void MapOwn(M& m) {
    m("type", &PartDoorConfig::type)("Value", &PartDoorConfig::Value);
  }
};
struct PartAreaConfig : PartConfigBase {
  int Value = 0;
  float Speed = 0;
  template <class M>
  static void MapOwn(M& m) {
    m("Value", &PartAreaConfig::Value)("Speed", &PartAreaConfig::Speed);
  }
};
struct PartLotteryConfig : PartConfigBase {};
struct PartVideoConfig : PartConfigBase {};

class PartKindInfo;
template <class Part, class Record>
class PartKind;

// The records of one kind in a group. Made by its kind (PartKindInfo::NewList), the only one
// that knows the record type.
class PartRecordList {
 public:
  explicit PartRecordList(const PartKindInfo& kind) : m_kind(&kind) {}
  virtual ~PartRecordList() = default;
  virtual std::unique_ptr<PartRecordList> Clone() const = 0;
  virtual size_t size() const = 0;
  virtual const PartConfigBase& at(size_t i) const = 0;
  const PartKindInfo& kind() const { return *m_kind; }

 private:
  const PartKindInfo* m_kind;
};

template <class Record>
class PartRecordListOf final : public PartRecordList {
 public:
  using PartRecordList::PartRecordList;
  std::vector<Record> items;
  std::unique_ptr<PartRecordList> Clone() const override { return std::make_unique<PartRecordListOf>(*this); }
  size_t size() const override { return items.size(); }
  const PartConfigBase& at(size_t i) const override { return items[i]; }
};

struct LevelGroupConfig {
  std::string GroupName;
  float Length = 0;

  LevelGroupConfig() = default;
  LevelGroupConfig(const LevelGroupConfig& other);
  LevelGroupConfig& operator=(const LevelGroupConfig& other);
  LevelGroupConfig(LevelGroupConfig&&) noexcept = default;
  LevelGroupConfig& operator=(LevelGroupConfig&&) noexcept = default;

  // The group's records of one kind (its list in the file), in file order:
  // `g.Parts(PartKinds::Gold)` is the group's PartGoldLst.
  template <class Part, class Record>
  std::vector<Record>& Parts(const PartKind<Part, Record>& kind);
  template <class Part, class Record>
  const std::vector<Record>& Parts(const PartKind<Part, Record>& kind) const;

  // The list of a kind: none when the group has none; List makes an empty one.
  const PartRecordList* FindList(const PartKindInfo& kind) const;
  PartRecordList& List(const PartKindInfo& kind);

  // Visits every part record of the group (road pieces included) with its kind, the kinds in
  // file order.
  void ForEachPart(const std::function<void(const PartConfigBase&, const PartKindInfo&)>& f) const;

  static void Map(engine::JsonMapper<LevelGroupConfig>& m);

 private:
  std::vector<std::unique_ptr<PartRecordList>> m_lists;
};

struct LevelGroupConfigList {
  std::vector<LevelGroupConfig> lst;

  // The first group of that exact name, or none.
  const LevelGroupConfig* GetConfig(std::string_view groupName) const;

  // Reads a level file; on failure returns none and sets `error` to a message naming `file`.
  static std::optional<LevelGroupConfigList> Parse(std::string_view text, std::string_view file, std::string* error);
  // The level file's text.
  std::string ToJson() const;

  static void Map(engine::JsonMapper<LevelGroupConfigList>& m);
};

// ---- inline templates ------------------------------------------------------------------

template <class T>
void PartConfigBase::Map(engine::JsonMapper<T>& m) {
  // The mapper takes pointers to members of T; base fields are reached through T.
  m("Pos", static_cast<Vector3Config T::*>(&PartConfigBase::Pos))(
      "ResName", static_cast<std::string T::*>(&PartConfigBase::ResName))(
      "Rotation", static_cast<QuaternionConfig T::*>(&PartConfigBase::Rotation))(
      "Scale", static_cast<Vector3Config T::*>(&PartConfigBase::Scale))(
      "layerEnum", static_cast<LayerEnum T::*>(&PartConfigBase::layerEnum));
  if constexpr (requires { T::MapOwn(m); }) T::MapOwn(m);
}

// A kind's list is always made by that kind, as a list of its record type.
template <class Part, class Record>
std::vector<Record>& LevelGroupConfig::Parts(const PartKind<Part, Record>& kind) {
  return static_cast<PartRecordListOf<Record>&>(List(kind)).items;
}

template <class Part, class Record>
const std::vector<Record>& LevelGroupConfig::Parts(const PartKind<Part, Record>& kind) const {
  static const std::vector<Record> none;
  const PartRecordList* list = FindList(kind);
  return list ? static_cast<const PartRecordListOf<Record>*>(list)->items : none;
}
