#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/core/MonoSingleton.h"
#include "src/core/TableData.h"

// Loads the mapping file, every table it names, and parses the tables that have readers.
class TableDataMgr : public MonoSingleton<TableDataMgr> {
  ENGINE_COMPONENT(TableDataMgr)
 public:
  static constexpr const char* MAPPINGTABLE_NAME = "MappingTable";

  // Loads everything once; a second call keeps the loaded tables.
  void Init();
  bool loaded() const { return m_loaded; }

  template <class T>
  const T* GetValue(int key) const {
    auto* r = m_tableDataHelper ? m_tableDataHelper->TryGetReader<T>() : nullptr;
    return r ? r->GetValue(key) : nullptr;
  }
  template <class T>
  std::vector<const T*> GetValues() const {
    std::vector<const T*> out;
    if (auto* r = m_tableDataHelper ? m_tableDataHelper->TryGetReader<T>() : nullptr)
      for (const T& row : r->GetValues()) out.push_back(&row);
    return out;
  }
  std::string GetContent(const std::string& resName) const;
  static std::string GetResPath(const std::string& fileName) { return "Cfg/" + fileName; }

 private:
  TableList<std::string> m_mappingTable;
  std::map<std::string, std::string> m_allTable;
  std::unique_ptr<TableDataHelper> m_tableDataHelper;
  bool m_loaded = false;
};
