/*
 * Binds the task structures to their JSON keys and sends the three task requests. Each call takes
 * its address from the matching URL function, adds its parameters and passes host and callback to
 * the shared Get or Post template, whose type argument fixes the kind of result. The requests all
 * go out as Auth::Token, and no state is kept here.
 */
#include "src/nft/api/Tasks.h"

#include "src/nft/api/NFTConfig.h"
#include "src/nft/api/Request.h"

namespace NFT::API {

// Only "en" is mapped, so a text in another language needs a field and a key of its own.
void Tasks::Title::Map(engine::JsonMapper<Title>& m) { m("en", &Title::en); }
void Tasks::Description::Map(engine::JsonMapper<Description>& m) { m("en", &Description::en); }
void Tasks::Rewards::Map(engine::JsonMapper<Rewards>& m) {
  m("type", &Rewards::type)("asset", &Rewards::asset)("amount", &Rewards::amount);
}
// The entries of subTasks have this same type, so they are mapped by this function again, however
// deep the data nests.
void Tasks::TasksListData::Map(engine::JsonMapper<TasksListData>& m) {
  m("id", &TasksListData::id)("name", &TasksListData::name)("type", &TasksListData::type)("title", &TasksListData::title)(
      "description", &TasksListData::description)("rewards", &TasksListData::rewards)("subTasks",
                                                                                      &TasksListData::subTasks);
}
void Tasks::TasksRecord::Map(engine::JsonMapper<TasksRecord>& m) {
  m("recordId", &TasksRecord::recordId)("userId", &TasksRecord::userId)("taskId", &TasksRecord::taskId)(
      "subId", &TasksRecord::subId)("progress", &TasksRecord::progress)("updateTime", &TasksRecord::updateTime)(
      "status", &TasksRecord::status);
}
void Tasks::TasksRecordsData::Map(engine::JsonMapper<TasksRecordsData>& m) {
  m("count", &TasksRecordsData::count)("list", &TasksRecordsData::list);
}
void Tasks::TasksDoData::Map(engine::JsonMapper<TasksDoData>& m) {
  m("rewardId", &TasksDoData::rewardId)("userId", &TasksDoData::userId)("rewardTime", &TasksDoData::rewardTime)(
      "recordType", &TasksDoData::recordType)("assetsType", &TasksDoData::assetsType)("amount", &TasksDoData::amount);
}

// Nothing is put between the two parts, so the root has to bring its own separator: "x/" gives
// "x/tasks:list".
std::string Tasks::Tasks_List_URL() { return NFTConfig::RootUrl() + "tasks:list"; }
std::string Tasks::Tasks_Records_URL() { return NFTConfig::RootUrl() + "tasks:records"; }
std::string Tasks::Tasks_Do_URL() { return NFTConfig::RootUrl() + "tasks:do"; }

void Tasks::Tasks_List(ResultCallback<TasksListResult> callback, engine::Component* host) {
  Get<TasksListResult>(Tasks_List_URL(), {}, Auth::Token, host, std::move(callback));
}

void Tasks::Tasks_Records(const std::string& taskId, const std::string& pageStart, const std::string& pageSize,
                          ResultCallback<TasksRecordsResult> callback, engine::Component* host) {
  // The paging values go out exactly as the caller wrote them.
  Get<TasksRecordsResult>(Tasks_Records_URL(), {{"taskId", taskId}, {"pageStart", pageStart}, {"pageSize", pageSize}},
                          Auth::Token, host, std::move(callback));
}

void Tasks::Tasks_Do(const std::string& taskId, ResultCallback<TasksDoResult> callback, engine::Component* host) {
  // The result holds a list, so one call can report several rewards.
  Post<TasksDoResult>(Tasks_Do_URL(), {{"taskId", taskId}}, Auth::Token, host, std::move(callback));
}

}  // namespace NFT::API
