// SPDX-License-Identifier: GPL-3.0-or-later
// The pending reward tasks: kept, read back and submitted to a loopback task
// service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/NotSubmitTaskList.h"
#include "net/MVDoVavClient.h"
#include "net/ServiceEndpoints.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"
#include "support/LoopbackServiceFixture.h"

namespace {

// Drives the list of unsubmitted reward tasks through its static append, tasks and submit calls,
// with a loopback server answering the completion requests. Tasks go into user defaults under one
// key, a submission sends them with a user id, and the code in each answer decides whether entries
// leave the list and an analytics event is recorded. The submit helper runs the event loop until
// the answers are in, so the checks after it see the final list. The defaults, the task client and
// the analytics sink are shared by the process, which is why the fixture sets them up around each
// test.
constexpr int64_t kWaitMs = 10000;
const std::string kCompletePath = "/mqir/mvtt/task/complete_task";

class NotSubmitTaskListTest : public testing_support::LoopbackServiceTest {
 protected:
  void SetUp() override {
    startServer([](const ServiceEndpoints& at) { return Json{{"task", at.task}}; });
    platform::setAnalytics(analytics_);
    MVDoVavClient::resetForTesting();
  }
  // The client and the recorder are released before the base class takes down what SetUp started
  // first.
  void TearDown() override {
    MVDoVavClient::resetForTesting();
    platform::setAnalytics(nullptr);
    LoopbackServiceTest::TearDown();
  }

  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  static MVTask task(uint64_t id, const char* brief, int32_t gold) {
    MVTask t;
    t._task_id = id;
    t._brief = brief;
    t._gold = gold;
    return t;
  }

  // Submits and waits for every answer; the codes in arrival order.
  std::vector<int32_t> submit(int64_t userId, NotSubmitTaskList::Removal removal) {
    std::vector<int32_t> codes;
    // The callback writes into the local vector by reference, so the loop has to run here, while
    // the vector is alive.
    const size_t sent = NotSubmitTaskList::submit(userId, removal, [&](const MVTask&, int32_t code) {
      EXPECT_TRUE(loop_->isMainThread());
      codes.push_back(code);
    });
    // With nothing sent the condition holds from the start. Otherwise the wait ends at the last
    // expected answer or after kWaitMs, and the equality check below turns a timeout into a
    // failure.
    loop_->runUntil([&] { return codes.size() >= sent; }, kWaitMs);
    EXPECT_EQ(codes.size(), sent);
    return codes;
  }

  // The briefs still kept, in order.
  std::vector<std::string> keptBriefs() {
    std::vector<std::string> briefs;
    // A task kept without a brief shows up as "?" instead of being dropped, so the length still
    // matches the list.
    for (const auto& t : NotSubmitTaskList::tasks()) briefs.push_back(t->_brief.value_or("?"));
    return briefs;
  }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
};

TEST_F(NotSubmitTaskListTest, AppendedTasksAreKeptWithTheirTimeAsAStoredDate) {
  EXPECT_FALSE(defaults().objectForKey(NotSubmitTaskList::kKey));
  MVTask first = task(1, "首次任务大礼包", 12);
  // Only the first task gets a time. It comes from the loop's clock, and the exact comparisons
  // below require the stored date to lose no precision.
  first._time = loop_->clock()->now();
  NotSubmitTaskList::append(first);
  NotSubmitTaskList::append(task(2, "注册送金币", 300));

  const auto list = defaults().arrayForKey(NotSubmitTaskList::kKey);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(platform::UserDefaults::dateFromValue((*list)[0]["time"]), first._time);
  // Synchronised: a fresh store reads the same list from the file.
  platform::UserDefaults::resetForTesting(dir_.str());
  const auto tasks = NotSubmitTaskList::tasks();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0]->_time, first._time);
  EXPECT_EQ(tasks[1]->_task_id, 2u);
  EXPECT_EQ(tasks[1]->_gold, 300);
}

TEST_F(NotSubmitTaskListTest, EveryTaskIsSentWithTheGivenUserId) {
  NotSubmitTaskList::append(task(1, "a", 1));
  NotSubmitTaskList::append(task(3, "b", 2));
  // A default reply serves both requests, so it does not matter which one reaches the server
  // first.
  server_.setDefault(kCompletePath, fakes::ScriptedReply::v2({{"errcode", 10000}}));
  EXPECT_EQ(submit(42, NotSubmitTaskList::Removal::EveryEntryOfItsBrief), (std::vector<int32_t>{10000, 10000}));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<uint64_t> ids;
  for (const auto& r : requests) {
    EXPECT_EQ(r.path, kCompletePath);
    ASSERT_TRUE(r.v2Params);
    EXPECT_EQ((*r.v2Params)["user_id"], 42);
    ids.push_back((*r.v2Params)["task_id"].get<uint64_t>());
  }
  // Arrival order is not part of the contract, so the ids are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 3}));
  EXPECT_TRUE(keptBriefs().empty());
}

TEST_F(NotSubmitTaskListTest, AnAcceptedTaskTakesItsEntriesAndIsRecorded) {
  struct Case {
    const char* name;
    uint64_t taskId;
    NotSubmitTaskList::Removal removal;
    size_t kept;  // of two entries of one brief, one accepted and one refused
    platform::AnalyticsEvent event;
  };
  // One acceptance among two equal entries separates the removal modes: EveryEntryOfItsBrief also
  // drops the refused twin and keeps 0, while FirstEntryOfItsBrief keeps 1. The expected event
  // follows the task id, 2 for the sign-up and 1 for the gift.
  const std::vector<Case> cases = {
      {"after a login, sign-up task", 2, NotSubmitTaskList::Removal::EveryEntryOfItsBrief, 0,
       {"做任务", "完成注册任务", "task_mainpage_doing_register_done"}},
      {"after a sign-up, sign-up task", 2, NotSubmitTaskList::Removal::FirstEntryOfItsBrief, 1,
       {"做任务", "完成注册任务", "task_mainpage_doing_register_done"}},
      {"after a login, gift task", 1, NotSubmitTaskList::Removal::EveryEntryOfItsBrief, 0,
       {"做任务", "领取到大礼包", "task_mainpage_doing_big_gift_done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two entries of one brief, and one that is no task (never sent, never removed).
    EXPECT_TRUE(defaults().setObject(NotSubmitTaskList::kKey, Json::array({"junk"})));
    NotSubmitTaskList::append(task(c.taskId, "same", 5));
    NotSubmitTaskList::append(task(c.taskId, "same", 5));
    // One acceptance; the other request meets a refusal.
    server_.enqueue(kCompletePath, fakes::ScriptedReply::v2({{"errcode", 10000}}));
    server_.enqueue(kCompletePath, fakes::ScriptedReply::v2({{"errcode", 10901}}));
    // The recorder collects over all cases, so each case compares with the count it started from.
    const size_t before = analytics_->events().size();
    auto codes = submit(9, c.removal);
    // Either twin may draw the acceptance, so only the set of codes is fixed.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{10000, 10901}));
    const auto list = defaults().arrayForKey(NotSubmitTaskList::kKey);
    ASSERT_TRUE(list);
    // The extra one is the junk element: with 1 task kept the raw list holds 2 elements, while
    // tasks() reports 1.
    ASSERT_EQ(list->size(), c.kept + 1);
    EXPECT_EQ(list->front(), "junk");
    EXPECT_EQ(NotSubmitTaskList::tasks().size(), c.kept);
    const auto events = analytics_->events();
    // Two answers give one event, so the refusal records nothing.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back(), c.event);
  }
}

TEST_F(NotSubmitTaskListTest, NothingIsSentWithoutAListOrForUserZero) {
  EXPECT_EQ(NotSubmitTaskList::submit(9, NotSubmitTaskList::Removal::EveryEntryOfItsBrief), 0u);
  // Submitting without a list must not create an empty one under the key.
  EXPECT_FALSE(defaults().objectForKey(NotSubmitTaskList::kKey));
  NotSubmitTaskList::append(task(2, "注册送金币", 300));
  EXPECT_EQ(NotSubmitTaskList::submit(0, NotSubmitTaskList::Removal::FirstEntryOfItsBrief), 0u);
  // Draining the loop gives a request sent by mistake the chance to show up before the count is
  // read.
  loop_->runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_EQ(keptBriefs(), std::vector<std::string>{"注册送金币"});
}

TEST_F(NotSubmitTaskListTest, RefusedOrUnansweredTasksStay) {
  NotSubmitTaskList::append(task(2, "注册送金币", 300));
  NotSubmitTaskList::append(task(1, "首次任务大礼包", 9));
  server_.enqueue(kCompletePath, fakes::ScriptedReply::v2({{"errcode", 10901}}));
  server_.enqueue(kCompletePath, fakes::ScriptedReply::raw(500, "down"));
  auto codes = submit(9, NotSubmitTaskList::Removal::EveryEntryOfItsBrief);
  std::sort(codes.begin(), codes.end());
  // The refusal reports its own errcode, 10901, while the HTTP 500 with a body that is no envelope
  // is reported as 16005. Neither may remove an entry, even in the mode that removes the most.
  EXPECT_EQ(codes, (std::vector<int32_t>{10901, 16005}));
  EXPECT_EQ(keptBriefs(), (std::vector<std::string>{"注册送金币", "首次任务大礼包"}));
  EXPECT_TRUE(analytics_->events().empty());
}

}  // namespace
