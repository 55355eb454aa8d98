#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/net/JsonMap.h"

// Root of every table row: `ID` is unique within its table.
struct TableDataBase {
  int ID = 0;
};

struct LevelTable : TableDataBase {
  std::string DecorateRes;
  std::string SkyColor;
  std::string FogColor;
  std::string FogColorCamera;
  std::string RoadRes;
  std::vector<std::string> Group1, Group2, Group3, Group4, Group5, Group6, Group7, Group8, Group9, Group10, Group11,
      Group12, Group13, Group14, Group15, Group16, Group17, Group18, Group19, Group20;

  // Group1 … Group20 in field order.
  const std::vector<std::string>& Group(int i) const;
  static void Map(engine::JsonMapper<LevelTable>& m);
};

struct ParamTable : TableDataBase {
  std::string Value;
  static void Map(engine::JsonMapper<ParamTable>& m);
};

// One renderer of the monster's bodies and the colour a skin gives it; the path is below the
// model ("GR_Banshee_01/ArmL").
struct SkinPaint {
  std::string Path;
  std::string Color;
  static void Map(engine::JsonMapper<SkinPaint>& m);
};

// A skin of the shop: ID 1 is the one every player owns; the others cost `Price` diamonds.
struct SkinTable : TableDataBase {
  std::string Name;
  int Price = 0;
  std::vector<SkinPaint> Paint;
  static void Map(engine::JsonMapper<SkinTable>& m);
};

// Root object of every table file.
template <class T>
struct TableList {
  // TableDataMgr also reads the mapping file in this shape, with plain strings as the elements.
  std::vector<T> tables;
  static void Map(engine::JsonMapper<TableList>& m) { m("tables", &TableList::tables); }
};

class ITableDataReader {
 public:
  virtual ~ITableDataReader() = default;
  virtual std::type_index Type() const = 0;
  virtual const std::string& ResName() const = 0;
  // False when the text does not map onto the table.
  virtual bool DeserializeObject(const std::string& content) = 0;
};

template <class T>
class TableDataReader : public ITableDataReader {
 public:
  explicit TableDataReader(std::string resName) : m_resName(std::move(resName)) {}
  std::type_index Type() const override { return typeid(T); }
  const std::string& ResName() const override { return m_resName; }
  bool DeserializeObject(const std::string& content) override;
  // The pointer leads into m_lstDatas, so the next successful DeserializeObject makes it invalid.
  const T* GetValue(int key) const {
    auto it = m_mapDatas.find(key);
    return it == m_mapDatas.end() ? nullptr : &m_lstDatas[it->second];
  }
  const std::vector<T>& GetValues() const { return m_lstDatas; }

 private:
  std::string m_resName;
  std::map<int, size_t> m_mapDatas;  // ID → index into m_lstDatas
  std::vector<T> m_lstDatas;
};

class TableDataHelper {
 public:
  TableDataHelper();
  // A second call replaces both readers with new, empty ones, and pointers to the old readers
  // become invalid.
  void Register();
  void RegisterReader(std::unique_ptr<ITableDataReader> reader);
  template <class T>
  TableDataReader<T>* TryGetReader() const {
    // The Type() test is what makes the downcast valid, so a reader that reports T must be a
    // TableDataReader<T>.
    for (auto& r : m_order)
      if (r->Type() == typeid(T)) return static_cast<TableDataReader<T>*>(r);
    return nullptr;
  }
  const std::vector<ITableDataReader*>& readers() const { return m_order; }

 private:
  // Owns the readers; m_order borrows from it, so both must change together.
  std::map<std::type_index, std::unique_ptr<ITableDataReader>> Readers;
  std::vector<ITableDataReader*> m_order;  // registration order
};
