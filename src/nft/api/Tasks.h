/*
 * Describes tasks, the progress records kept about them and the rewards paid out, together with
 * the calls that fetch or claim them. A task carries its texts, its rewards and its sub-tasks, and
 * a record refers to a task by number. Results come back through callbacks as ServiceResult
 * values, not as return values.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/JsonMap.h"
#include "src/core/MonoSingleton.h"
#include "src/nft/api/Result.h"

namespace engine {
class Component;
}

namespace NFT::API {

// The daily tasks and their rewards.
class Tasks : public Singleton<Tasks> {
 public:
  struct Title {
    std::string en;
    static void Map(engine::JsonMapper<Title>& m);
  };
  struct Description {
    std::string en;
    static void Map(engine::JsonMapper<Description>& m);
  };
  struct Rewards {
    std::string type;
    std::string asset;
    std::string amount;
    static void Map(engine::JsonMapper<Rewards>& m);
  };
  struct TasksListData {
    int64_t id = 0;
    std::string name;
    std::string type;
    Title title;
    Description description;
    std::vector<Rewards> rewards;
    // A vector may hold the struct that is still being defined (allowed since C++17); a plain
    // member of that type could not.
    std::vector<TasksListData> subTasks;  // one per day for the seven-day sign-in
    static void Map(engine::JsonMapper<TasksListData>& m);
  };
  struct TasksRecord {
    std::string recordId;
    int64_t userId = 0;
    int64_t taskId = 0;
    // Starts at -1, which keeps a record without a sub-task apart from one whose sub-task is 0.
    int64_t subId = -1;
    int64_t progress = 0;
    int64_t updateTime = 0;
    int64_t status = 0;
    static void Map(engine::JsonMapper<TasksRecord>& m);
  };
  struct TasksRecordsData {
    // Mapped on its own and not computed from list, so bound a loop by list.size().
    int64_t count = 0;
    std::vector<TasksRecord> list;
    static void Map(engine::JsonMapper<TasksRecordsData>& m);
  };
  struct TasksDoData {
    std::string rewardId;
    int64_t userId = 0;
    int64_t rewardTime = 0;
    std::string recordType;
    std::string assetsType;
    std::string amount;
    static void Map(engine::JsonMapper<TasksDoData>& m);
  };
  using TasksListResult = ServiceResult<std::vector<TasksListData>>;
  using TasksRecordsResult = ServiceResult<TasksRecordsData>;
  using TasksDoResult = ServiceResult<std::vector<TasksDoData>>;

  static std::string Tasks_List_URL();
  static std::string Tasks_Records_URL();
  static std::string Tasks_Do_URL();
  void Tasks_List(ResultCallback<TasksListResult> callback, engine::Component* host = nullptr);
  void Tasks_Records(const std::string& taskId, const std::string& pageStart, const std::string& pageSize,
                     ResultCallback<TasksRecordsResult> callback, engine::Component* host = nullptr);
  // The id is text here but a number in TasksListData, so callers convert it: 7 becomes "7".
  void Tasks_Do(const std::string& taskId, ResultCallback<TasksDoResult> callback, engine::Component* host = nullptr);

 private:
  friend class Singleton<Tasks>;
  Tasks() = default;
};

}  // namespace NFT::API
