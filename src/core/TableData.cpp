/*
 * Turns the JSON text of a game table into typed rows and keeps one reader for each row type. The
 * Map functions tie JSON keys to the fields of their rows. DeserializeObject fills a local list
 * through the engine's JSON layer, then moves it in and rebuilds the ID index, so a text that
 * fails as a whole leaves the reader's stored rows untouched. TableDataHelper owns the readers by
 * type and also lists them in registration order.
 */
#include "src/core/TableData.h"

#include <set>

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

// ID is declared in TableDataBase, so &Row::ID would be a pointer to a member of the base; the
// cast gives it the row's own type, like the other fields handed to the mapper.
template <class Row>
static int Row::*IdOf() {
  return static_cast<int Row::*>(&TableDataBase::ID);
}

// Counts from 1: Group(1) is g[0], while 0 or 21 gives the shared empty list, which is static so
// that the returned reference stays valid.
const std::vector<std::string>& LevelTable::Group(int i) const {
  static const std::vector<std::string> none;
  const std::vector<std::string>* g[] = {&Group1,  &Group2,  &Group3,  &Group4,  &Group5,  &Group6,  &Group7,
                                         &Group8,  &Group9,  &Group10, &Group11, &Group12, &Group13, &Group14,
                                         &Group15, &Group16, &Group17, &Group18, &Group19, &Group20};
  return i >= 1 && i <= 20 ? *g[i - 1] : none;
}

void LevelTable::Map(engine::JsonMapper<LevelTable>& m) {
  m("ID", IdOf<LevelTable>())("DecorateRes", &LevelTable::DecorateRes)("SkyColor", &LevelTable::SkyColor)(
      "FogColor", &LevelTable::FogColor)("FogColorCamera", &LevelTable::FogColorCamera)("RoadRes", &LevelTable::RoadRes)(
      "Group1", &LevelTable::Group1)("Group2", &LevelTable::Group2)("Group3", &LevelTable::Group3)(
      "Group4", &LevelTable::Group4)("Group5", &LevelTable::Group5)("Group6", &LevelTable::Group6)(
      "Group7", &LevelTable::Group7)("Group8", &LevelTable::Group8)("Group9", &LevelTable::Group9)(
      "Group10", &LevelTable::Group10)("Group11", &LevelTable::Group11)("Group12", &LevelTable::Group12)(
      "Group13", &LevelTable::Group13)("Group14", &LevelTable::Group14)("Group15", &LevelTable::Group15)(
      "Group16", &LevelTable::Group16)("Group17", &LevelTable::Group17)("Group18", &LevelTable::Group18)(
      "Group19", &LevelTable::Group19)("Group20", &LevelTable::Group20);
}

void ParamTable::Map(engine::JsonMapper<ParamTable>& m) { m("ID", IdOf<ParamTable>())("Value", &ParamTable::Value); }

void SkinPaint::Map(engine::JsonMapper<SkinPaint>& m) { m("Path", &SkinPaint::Path)("Color", &SkinPaint::Color); }

void SkinTable::Map(engine::JsonMapper<SkinTable>& m) {
  m("ID", IdOf<SkinTable>())("Name", &SkinTable::Name)("Price", &SkinTable::Price)("Paint", &SkinTable::Paint);
}

// Row by row and field by field, so that one bad value costs only itself: the field keeps its
// default and the error names the table, the row and the field.
template <class T>
bool TableDataReader<T>::DeserializeObject(const std::string& content) {
  std::vector<T> rows;
  bool ok = engine::JsonMap::Visit(content, [&](const engine::JsonNode& root) {
    if (!root.isObject()) return false;
    engine::JsonNode list = root.Find("tables");
    // A missing or null list counts as a valid empty table; a value of another kind fails the
    // whole text.
    if (!list.exists() || list.isNull()) return true;
    if (!list.isArray()) return false;
    for (size_t i = 0; i < list.size(); ++i) {
      T row{};
      std::vector<std::string> bad;
      std::string where = "table " + m_resName + " row " + std::to_string(i);
      if (!engine::JsonMap::ReadLenient(list.at(i), row, bad)) {
        engine::Log::Error(where + " is not an object; it is skipped");
        continue;
      }
      for (const std::string& field : bad)
        engine::Log::Error(where + " (ID " + std::to_string(row.ID) + "): field " + field +
                           " has the wrong type; it keeps its default");
      rows.push_back(std::move(row));
    }
    return true;
  });
  if (!ok) {
    auto deep = engine::JsonTooDeep(content);
    engine::Log::Error("table " + m_resName + (deep ? ": " + *deep : std::string(" is not valid table JSON")) +
                       "; it has no rows");
    return false;
  }
  // The index holds positions in m_lstDatas, so both are replaced together, and row pointers
  // handed out earlier stop being valid. IDs 5, 7, 5 give 5 → 0 and 7 → 1, with three rows in the
  // list.
  m_mapDatas.clear();
  m_lstDatas = std::move(rows);
  for (size_t i = 0; i < m_lstDatas.size(); ++i) {
    // A repeated id keeps its first row; the later one stays in the list but is not found by id.
    if (!m_mapDatas.emplace(m_lstDatas[i].ID, i).second)
      engine::Log::Error("table " + m_resName + ": duplicate ID " + std::to_string(m_lstDatas[i].ID));
  }
  return true;
}

// DeserializeObject is defined in this source file, so a new row type needs its own line here to
// link.
template class TableDataReader<LevelTable>;
template class TableDataReader<ParamTable>;
template class TableDataReader<SkinTable>;

TableDataHelper::TableDataHelper() { Register(); }

void TableDataHelper::Register() {
  RegisterReader(std::make_unique<TableDataReader<LevelTable>>("LevelTable"));
  RegisterReader(std::make_unique<TableDataReader<ParamTable>>("ParamTable"));
  RegisterReader(std::make_unique<TableDataReader<SkinTable>>("SkinTable"));
}

void TableDataHelper::RegisterReader(std::unique_ptr<ITableDataReader> reader) {
  std::type_index t = reader->Type();
  auto it = Readers.find(t);
  if (it != Readers.end()) {
    // The raw pointer has to leave m_order before the erase below destroys the reader it points
    // to.
    std::erase(m_order, it->second.get());
    Readers.erase(it);
  }
  // Comes before the move, which leaves reader null.
  m_order.push_back(reader.get());
  Readers.emplace(t, std::move(reader));
}
