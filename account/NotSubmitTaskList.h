// SPDX-License-Identifier: GPL-3.0-or-later
// The reward tasks done while nobody could be credited, kept in the user
// default "NotSubmitTaskList": a list of task dictionaries ("user_id",
// "task_id" and "gold" numbers, "brief" text, "time" a stored date, "submit"
// a boolean), appended at the end, absent until the first task is kept.
//
// Submitting sends every entry with MVDoVavClient::completeTask under the
// given user id. Every answer works on the same copy of the list, read when
// the submission began: an accepted task records its two analytics events,
// its entry (or entries) are removed from that copy, and the copy is stored
// back and synchronised. A refused task leaves the list as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "account/MVTask.h"

class NotSubmitTaskList {
 public:
  static constexpr const char* kKey = "NotSubmitTaskList";

  // Which entries an accepted task takes with it.
  enum class Removal {
    EveryEntryOfItsBrief,  // after a login
    FirstEntryOfItsBrief,  // after a sign-up
  };
  // One answer: the task sent and the service's code.
  using Answer = std::function<void(const MVTask& task, int32_t code)>;

  // The kept tasks in list order (entries that are not dictionaries are skipped).
  static std::vector<std::shared_ptr<MVTask>> tasks();
  // Appends the task's dictionary and synchronises.
  static void append(const MVTask& task);
  // Sends every kept task with `userId` and answers each on the main queue.
  // Returns how many were sent: none without a list, and none for user id 0
  // (nobody to credit: the list stays for a later submission).
  static size_t submit(int64_t userId, Removal removal, Answer onAnswer = nullptr);
};
