/*
 * Runs the daily check-in from the records of one task. AskRecords serves both entrances: TryShow
 * uses it to decide whether to open the screen at all, RefreshDays to pass the task and its
 * records to Apply. Apply draws the days and gives a tap handler to the first day after the
 * highest one signed. A tap goes to CheckIn, which after a success reads the records again without
 * redrawing, so the mark it sets on the tapped day stays.
 */
#include "src/nft/screens/NFT_SignIn.h"

#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "src/nft/api/Utility.h"
#include "src/nft/screens/NFTFormat.h"
#include "src/nft/screens/NFT_BuyTips.h"
#include "src/nft/screens/ScreenParts.h"

namespace NFT {

ENGINE_REGISTER_COMPONENT(NFT_SignIn, NFTScreenBase) {
  fields.Add("SignInBtns", &NFT_SignIn::SignInBtns);
  fields.Add("CloseBtn", &NFT_SignIn::CloseBtn);
}

namespace {
using API::Tasks;

engine::GameObject* Child(engine::Button& button, std::string_view path) {
  engine::Transform* t = button.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

// The task list, then the records of the sign-in task; `then` gets both, or
// nothing at all when a reply failed or the task is missing.
void AskRecords(engine::Component* host,
                std::function<void(const Tasks::TasksListData&, const std::vector<Tasks::TasksRecord>&)> then,
                std::function<void()> failed = {}) {
  engine::Ref<engine::Component> self(host);
  // Tells a caller without a host from one whose host was destroyed: both leave an empty Ref, but
  // only the second must stop the chain. TryShow passes no host and still needs its answer.
  const bool hosted = host != nullptr;
  Tasks::Instance().Tasks_List(
      [self, hosted, then, failed](std::optional<Tasks::TasksListResult> list) {
        if (hosted && !self) return;
        const Tasks::TasksListData* task =
            list && list->success && list->data ? NFT_SignIn::FindTask(*list->data) : nullptr;
        if (!task) {
          if (failed) failed();
          return;
        }
        // FindTask returns a pointer into the reply, which is gone by the time the records arrive,
        // so the task is copied.
        Tasks::TasksListData found = *task;
        Tasks::Instance().Tasks_Records(
            std::to_string(found.id), "0", "500",
            [self, hosted, then, failed, found](std::optional<Tasks::TasksRecordsResult> r) {
              if (hosted && !self) return;
              if (!r || !r->success || !r->data) {
                if (failed) failed();
                return;
              }
              then(found, r->data->list);
            },
            self.get());
      },
      host);
}
}  // namespace

// The pointer refers to an element of the given vector and is valid only as long as that vector is
// unchanged.
const API::Tasks::TasksListData* NFT_SignIn::FindTask(const std::vector<API::Tasks::TasksListData>& tasks) {
  for (const auto& t : tasks)
    if (t.name == kTask) return &t;
  return nullptr;
}

double NFT_SignIn::HoursSince(int64_t latestMs) {
  // An hour has 3600000 ms, so a check-in 5400000 ms ago gives 1.5. The division is done in
  // doubles to keep the fraction.
  const double hours = static_cast<double>(Utility::MillisecondNow() - latestMs) / 3600000.0;
  engine::Log::Debug("time : " + Format::General(hours));
  return hours;
}

int64_t NFT_SignIn::LatestCheckIn(const std::vector<API::Tasks::TasksRecord>& records, size_t days) {
  int64_t latest = 0;
  // Records whose sub id is outside the task's days are ignored: with 7 days only 0 to 6 count.
  // Without a match the result is 0, which HoursSince then measures from the clock's zero.
  for (const auto& r : records)
    if (r.subId >= 0 && static_cast<size_t>(r.subId) < days) latest = std::max(latest, r.updateTime);
  return latest;
}

// The callback may be empty. It hears true only after the screen was opened, and false when the
// wait is not over, a request failed or the task is missing.
void NFT_SignIn::TryShow(std::function<void(bool)> callback) {
  auto answer = [callback](bool opened) {
    if (callback) callback(opened);
  };
  AskRecords(
      nullptr,
      [answer](const Tasks::TasksListData& task, const std::vector<Tasks::TasksRecord>& records) {
        if (HoursSince(LatestCheckIn(records, task.subTasks.size())) < kHoursBetween) {
          answer(false);
          return;
        }
        Open<NFT_SignIn>();
        answer(true);
      },
      [answer] { answer(false); });
}

void NFT_SignIn::WireButtons() {
  Wire(CloseBtn, [this] { OnClose(); });
  for (const auto& b : SignInBtns)
    if (engine::Button* button = b.get()) {
      button->onClick.RemoveAllListeners();
      // Clears the name that marks the current day, until Apply gives "curBtn" to one button.
      button->gameObject().SetName("null");
    }
}

void NFT_SignIn::Refresh() {
  // The days stay hidden until the records arrive, and stay so if a request fails; Apply shows
  // them again.
  for (const auto& b : SignInBtns) parts::SetShown(b, false);
  RefreshDays(true);
}

void NFT_SignIn::RefreshDays(bool draw) {
  engine::Ref<NFT_SignIn> self(this);
  AskRecords(this, [self, draw](const Tasks::TasksListData& task, const std::vector<Tasks::TasksRecord>& records) {
    if (NFT_SignIn* me = self.get()) me->Apply(task, records, draw);
  });
}

void NFT_SignIn::Apply(const API::Tasks::TasksListData& task, const std::vector<API::Tasks::TasksRecord>& records,
                       bool draw) {
  int64_t latest = 0;
  // Starts at -1 so that without any record the current day becomes 0.
  int64_t highest = -1;
  for (size_t i = 0; i < SignInBtns.size(); ++i) {
    engine::Button* button = SignInBtns[i].get();
    if (!button) continue;
    parts::SetShown(&button->gameObject(), true);
    // Removes the handler of the previous pass. Otherwise the day just signed would keep its tap,
    // and a day handled twice would send two requests.
    button->onClick.RemoveAllListeners();
    auto record = std::find_if(records.begin(), records.end(),
                               [i](const Tasks::TasksRecord& r) { return r.subId == static_cast<int64_t>(i); });
    const bool signedDay = record != records.end();
    if (signedDay) {
      latest = std::max(latest, record->updateTime);
      highest = std::max(highest, record->subId);
    }
    // The bookkeeping above is needed on every pass, but a pass after a check-in must leave the
    // states and rewards as drawn.
    if (!draw) continue;
    parts::SetShown(Child(*button, "State/0"), false);
    parts::SetShown(Child(*button, "State/1"), signedDay);
    parts::SetShown(Child(*button, "State/2"), false);
    std::string reward;
    // A button beyond the task's sub-tasks, or a day without rewards, gets an empty label.
    if (i < task.subTasks.size() && !task.subTasks[i].rewards.empty()) reward = task.subTasks[i].rewards[0].amount;
    if (engine::GameObject* label = Child(*button, "RewardText"))
      if (auto* text = label->GetComponent<engine::Text>()) text->SetText(reward);
  }
  // The day after the highest one signed: records for days 0 and 1 make it 2. With 7 buttons and
  // day 6 signed it is 7, past the end, and no day can be tapped.
  const size_t current = static_cast<size_t>(highest + 1);
  if (current >= SignInBtns.size()) return;
  engine::Button* button = SignInBtns[current].get();
  if (!button) return;
  button->gameObject().SetName("curBtn");
  // The same reading decides whether State/2 is shown and whether CheckIn accepts the tap, so the
  // two agree.
  _hours = HoursSince(latest);
  if (_hours >= kHoursBetween) parts::SetShown(Child(*button, "State/2"), true);
  const double hours = _hours;
  const int64_t taskId = task.id;
  engine::Ref<engine::Button> tapped(button);
  button->onClick.AddListener([this, taskId, tapped, hours] { CheckIn(taskId, tapped, hours); });
}

void NFT_SignIn::CheckIn(int64_t taskId, engine::Ref<engine::Button> button, double hours) {
  // _checkingIn stops a second tap from sending the task again while the first request is on its
  // way. A failed reply clears it, so the player can try once more.
  if (hours < kHoursBetween || _checkingIn) return;
  _checkingIn = true;
  engine::Ref<NFT_SignIn> self(this);
  Tasks::Instance().Tasks_Do(
      std::to_string(taskId),
      [self, button](std::optional<Tasks::TasksDoResult> r) {
        NFT_SignIn* me = self.get();
        if (!me) return;
        if (!r || !r->success) {
          me->_checkingIn = false;
          return;
        }
        me->RefreshDays(false);
        Changes::Tell(Change::Money);
        if (engine::Button* b = button.get()) {
          // Set by hand because the refresh above runs without drawing; State/0 is shown nowhere
          // else, which sets this day apart from those signed earlier.
          parts::SetShown(Child(*b, "State/0"), true);
          parts::SetShown(Child(*b, "State/1"), false);
          parts::SetShown(Child(*b, "State/2"), false);
        }
      },
      this);
}

void NFT_SignIn::OnClose() {
  Close();
  // Neither the request nor its callback uses the screen, which has already been closed at this
  // point.
  Tasks::Instance().Tasks_List([](std::optional<Tasks::TasksListResult> list) {
    if (!list || !list->success || !list->data) return;
    if (const Tasks::TasksListData* task = FindTask(*list->data))
      Tasks::Instance().Tasks_Do(std::to_string(task->id), {});
  });
  Open<NFT_BuyTips>();
}

}  // namespace NFT
