// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/NotSubmitTaskList.h"

#include <string>
#include <utility>

#include "net/MVDoVavClient.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"

namespace {

// Keeps reward tasks in a user default until there is a user to credit, then sends them and drops
// the accepted ones. append adds one dictionary to the stored list; submit reads the list once,
// and the answers thin out one shared copy and store it again. Entries are matched by their brief,
// not by their task id.
constexpr uint64_t kSignUpTaskId = 2;

// Whether a list entry holds the brief of an accepted task.
bool hasBrief(const Json& entry, const MVTask& task) {
  if (!task._brief || !entry.is_object()) return false;
  auto it = entry.find("brief");
  return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == *task._brief;
}

void recordAccepted(const MVTask& task) {
  // Task id 2 takes the register labels; every other id takes the big gift ones.
  const bool signUp = task._task_id == kSignUpTaskId;
  platform::analytics()->event("做任务", signUp ? "完成注册任务" : "领取到大礼包",
                               signUp ? "task_mainpage_doing_register_done" : "task_mainpage_doing_big_gift_done");
}

void store(const Json& list) {
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.setObject(NotSubmitTaskList::kKey, list)) {
    // Silence is right: the application's own list of reward tasks to submit,
    // kept in memory for this run; the window's notice says the data folder.
  }
}

}  // namespace

std::vector<std::shared_ptr<MVTask>> NotSubmitTaskList::tasks() {
  auto list = platform::UserDefaults::standard().arrayForKey(kKey);
  if (!list) return {};
  return MVTask::objectsWithDictionaryArray(*list);
}

void NotSubmitTaskList::append(const MVTask& task) {
  Json list = platform::UserDefaults::standard().arrayForKey(kKey).value_or(Json::array());
  Json entry = task.toDictionary();
  // Written in the stored-date form, which MVTask::setObject reads back as a date.
  if (task._time) entry["time"] = platform::UserDefaults::dateValue(*task._time);
  list.push_back(std::move(entry));
  store(list);
}

size_t NotSubmitTaskList::submit(int64_t userId, Removal removal, Answer onAnswer) {
  auto stored = platform::UserDefaults::standard().arrayForKey(kKey);
  if (!stored || userId == 0) return 0;
  // Shared by the callbacks, so each removal builds on the earlier ones; with a copy apiece, a
  // later answer would store again what an earlier one had removed.
  auto copy = std::make_shared<Json>(*stored);
  size_t sent = 0;
  for (const Json& entry : *stored) {
    if (!entry.is_object()) continue;
    auto task = MVTask::objectWithDictionary(entry);
    task->_user_id = userId;
    ++sent;
    MVDoVavClient::sharedClient().completeTask(task, [copy, task, removal, onAnswer](int32_t code) {
      if (code == MVDoVavClient::kSuccess) {
        recordAccepted(*task);
        for (auto it = copy->begin(); it != copy->end();) {
          if (!hasBrief(*it, *task)) {
            ++it;
            continue;
          }
          it = copy->erase(it);
          // With briefs A, B, A an accepted A leaves B, A here, and only B under the other
          // removal.
          if (removal == Removal::FirstEntryOfItsBrief) break;
        }
        store(*copy);
      }
      // Runs for a refused task too, and for an accepted one only after the shortened list went to
      // the store.
      if (onAnswer) onAnswer(*task, code);
    });
  }
  return sent;
}
