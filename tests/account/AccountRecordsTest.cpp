// SPDX-License-Identifier: GPL-3.0-or-later
// The reward records, the suggestion, the notices and their cache.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "account/MVDoVavUtil.h"
#include "account/MVNoticeMessage.h"
#include "account/MVSuggestion.h"
#include "account/MVTask.h"
#include "net/MVNetUtil.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

class AccountRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setCurrentClock(clock_);
  }
  void TearDown() override { platform::setCurrentClock(nullptr); }

  Date now() const { return clock_->now(); }
  std::string text(Date d) const { return MVNetUtil::formatDateTime(d); }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::SettableClock> clock_ = std::make_shared<platform::SettableClock>();
};

TEST_F(AccountRecordsTest, TaskTimeReadsTextsAndStoredDatesOnly) {
  struct Case {
    const char* name;
    Json value;
    std::optional<Date> expected;
  };
  const Date start = now();
  const std::vector<Case> cases = {
      {"date text", text(start), start},
      {"stored date", platform::UserDefaults::dateValue(start), start},
      {"text that does not parse", "2016-01-01", std::nullopt},
      {"number", 5, start},  // leaves the earlier value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MVTask task;
    task._time = start;
    task.setObject(c.value, "time");
    EXPECT_EQ(task._time, c.expected);
  }
  // Read back from a pending-list entry, a task keeps the moment it was done.
  MVTask done;
  done._task_id = 2;
  done._time = start;
  auto back = MVTask::objectsWithDictionaryArray(Json::array({done.toDictionary()}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->_time, start);
  // A task without a time writes none; a new task is not submitted.
  const Json json = MVTask().toJsonObject();
  EXPECT_FALSE(json.contains("time"));
  EXPECT_EQ(json["submit"], false);
}

TEST_F(AccountRecordsTest, TasksAreEqualByKindAlone) {
  auto task = [](uint64_t id, const char* brief, int gold) {
    auto t = std::make_shared<MVTask>();
    t->_task_id = id;
    t->_brief = brief;
    t->_gold = gold;
    return t;
  };
  EXPECT_TRUE(task(1, "a", 1)->isEqual(task(1, "b", 5)));
  EXPECT_EQ(task(1, "a", 1)->hash(), task(1, "b", 5)->hash());
  EXPECT_FALSE(task(1, "a", 1)->isEqual(task(2, "a", 1)));
  EXPECT_FALSE(task(1, "a", 1)->isEqual(MVTaskProduct()));
}

TEST_F(AccountRecordsTest, AddressesAndSuggestionsCarryTheirFields) {
  MVTaskUserAddress address;
  address._user_id = 42;
  address._name = "Ann";
  const Json json = address.toJsonObject();
  EXPECT_EQ(json["id"], 0);
  EXPECT_EQ(json["user_id"], 42);
  EXPECT_FALSE(json.contains("postcode"));

  MVSuggestion suggestion;
  EXPECT_EQ(suggestion.toJsonObject()["app_version"], 316);
  auto city = MVTaskCity::objectWithDictionary(Json{{"id", 3}, {"cid", 7}, {"cityID", "330100"}});
  EXPECT_EQ(city->_id, 3);
  EXPECT_EQ(city->_cityID, "330100");
}

TEST_F(AccountRecordsTest, NoticeIsActiveUntilItsEnd) {
  struct Case {
    const char* name;
    std::optional<Date> begin;
    std::optional<Date> end;
    int level;
    bool active;
  };
  const Date t = now();
  const std::vector<Case> cases = {
      {"running", t - 1h, t + 1h, 1, true},
      {"not begun yet", t + 1h, t + 2h, 1, true},
      {"ends now", t - 1h, t, 1, true},
      {"ended", t - 2h, t - 1h, 1, false},
      {"level 0", t - 1h, t + 1h, 0, false},
      {"begins after its end", t + 2h, t + 1h, 1, false},
      {"no begin", std::nullopt, t + 1h, 1, false},
      {"no end", t - 1h, std::nullopt, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MVNoticeMessage notice;
    notice._begin = c.begin;
    notice._end = c.end;
    notice._level = c.level;
    EXPECT_EQ(notice.isActive(t), c.active);
  }
  auto parsed = MVNoticeMessage::objectWithDictionary(
      Json{{"id", "n1"}, {"begin", "2016-01-01 00:00:00"}, {"end", "soon"}, {"lang", "0&&2&x"}});
  EXPECT_TRUE(parsed->_begin);
  EXPECT_FALSE(parsed->_end);
  EXPECT_EQ(parsed->languages(), (std::vector<int32_t>{0, 2, 0}));
}

std::shared_ptr<MVNoticeMessage> notice(const char* id, int type, Date begin, Date end, int level = 1) {
  auto n = std::make_shared<MVNoticeMessage>();
  n->_id = id;
  n->_type = type;
  n->_begin = begin;
  n->_end = end;
  n->_level = level;
  return n;
}

std::vector<std::string> storedIds(const char* key) {
  std::vector<std::string> ids;
  if (auto list = platform::UserDefaults::standard().arrayForKey(key))
    for (const auto& item : *list) ids.push_back(item.value("id", ""));
  return ids;
}

TEST_F(AccountRecordsTest, SavingNoticesSplitsBuyRecordsFromActiveBanners) {
  const Date t = now();
  MVDoVavUtil::saveNoticeMessage({notice("b1", 5, t - 1h, t + 1h), notice("x", 5, t - 2h, t - 1h),
                                  notice("buy-old", 0, t - 2h, t - 1h), notice("o1", 3, t, t + 1h),
                                  notice("zero", 5, t, t + 1h, 0)});
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"b1", "o1"}));
  EXPECT_EQ(storedIds(MVDoVavUtil::kBuyKey), (std::vector<std::string>{"buy-old"}));
  // Stored in the JSON form, dates as text.
  EXPECT_EQ((*platform::UserDefaults::standard().arrayForKey(MVDoVavUtil::kNoticeKey))[0]["begin"], text(t - 1h));

  // Only buy records: the banners stay as they were.
  MVDoVavUtil::saveNoticeMessage({notice("buy-new", 0, t, t + 1h)});
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"b1", "o1"}));
  EXPECT_EQ(storedIds(MVDoVavUtil::kBuyKey), (std::vector<std::string>{"buy-new"}));
  // Nothing active: both lists untouched.
  MVDoVavUtil::saveNoticeMessage({notice("gone", 5, t - 2h, t - 1h)});
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"b1", "o1"}));
  // The lists reach the file.
  platform::UserDefaults reread(dir_.str());
  EXPECT_TRUE(reread.arrayForKey(MVDoVavUtil::kBuyKey).has_value());
}

}  // namespace
