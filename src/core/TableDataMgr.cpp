/*
 * Loads table text in two steps: the mapping file gives the table names, then each named file is
 * stored as text, and readers parse the text stored under their own resource name. A table that is
 * missing or empty is logged and the others still load.
 */
#include "src/core/TableDataMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

ENGINE_REGISTER_COMPONENT(TableDataMgr, engine::Component) {}

void TableDataMgr::Init() {
  if (m_loaded) return;
  // Set before loading, so a failed load is not tried again by a later Init.
  m_loaded = true;
  m_tableDataHelper = std::make_unique<TableDataHelper>();
  auto mapping = engine::Resources::LoadText(GetResPath(MAPPINGTABLE_NAME));
  if (!mapping) {
    engine::Log::Error("tableData is null. name: " + std::string(MAPPINGTABLE_NAME));
  } else if (auto list = engine::JsonMap::Read<TableList<std::string>>(mapping->text)) {
    m_mappingTable = std::move(*list);
  } else {
    engine::Log::Error("Cfg/MappingTable is not a list of table names");
  }
  engine::Log::Info("解析end  ");
  for (const std::string& name : m_mappingTable.tables) {
    auto text = engine::Resources::LoadText(GetResPath(name));
    if (!text) engine::Log::Error("table file missing: " + GetResPath(name));
    // A missing file is stored as empty text, so GetContent treats it like an unlisted name.
    m_allTable[name] = text ? text->text : std::string();
  }
  for (ITableDataReader* reader : m_tableDataHelper->readers()) {
    std::string content = GetContent(reader->ResName());
    if (!content.empty()) reader->DeserializeObject(content);
  }
}

std::string TableDataMgr::GetContent(const std::string& resName) const {
  auto it = m_allTable.find(resName);
  std::string text = it == m_allTable.end() ? std::string() : it->second;
  if (text.empty()) engine::Log::Error("tableData is null. name: " + resName);
  return text;
}
