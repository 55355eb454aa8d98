#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "src/nft/api/Tasks.h"
#include "src/nft/screens/NFTScreenBase.h"

namespace NFT {

// The seven-day sign-in calendar, driven by the service's task "CheckIn7Days";
// a day can be claimed once 24 hours have passed since the latest check-in.
class NFT_SignIn : public NFTScreenBase {
  ENGINE_COMPONENT(NFT_SignIn)
 public:
  static constexpr const char* kTask = "CheckIn7Days";
  static constexpr double kHoursBetween = 24.0;

  std::vector<engine::Ref<engine::Button>> SignInBtns;  // one per day, in order
  engine::Ref<engine::Button> CloseBtn;

  // Opens the calendar when a day can be claimed; the callback says whether it
  // opened.
  static void TryShow(std::function<void(bool)> callback);

  // The first task of that name, or none.
  static const API::Tasks::TasksListData* FindTask(const std::vector<API::Tasks::TasksListData>& tasks);
  // Hours since `latestMs` (milliseconds since 1970), written to the log as
  // "time : " + hours.
  static double HoursSince(int64_t latestMs);
  // The latest check-in among the records of days 0 to days - 1; 0 without one.
  static int64_t LatestCheckIn(const std::vector<API::Tasks::TasksRecord>& records, size_t days);

  double hours() const { return _hours; }

 protected:
  void WireButtons() override;
  void Refresh() override;

 private:
  void RefreshDays(bool draw);
  void Apply(const API::Tasks::TasksListData& task, const std::vector<API::Tasks::TasksRecord>& records, bool draw);
  void CheckIn(int64_t taskId, engine::Ref<engine::Button> button, double hours);
  void OnClose();

  double _hours = 0;
  // From the tap until a refusal or no reply; after a check-in the days are drawn anew.
  bool _checkingIn = false;
};

}  // namespace NFT
