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

// Checks how tasks, addresses, suggestions and notices turn into JSON and back, and how
// MVDoVavUtil keeps two notice lists in the user defaults: buy records and banners. Each test
// starts from a store in its own temporary folder and a clock the test itself moves, so a notice's
// end is reached by advancing the clock. The later tests write a list, read it through MVDoVavUtil
// and then look at the raw store, because a read may rewrite the list. NoticePickTest adds
// scripted draws to make the weighted pick repeatable.
class AccountRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ only here; the date texts below would otherwise depend
    // on the machine's zone.
    tzset();
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setCurrentClock(clock_);
  }
  // The clock is set for the whole process, so it is taken back before another test can run on
  // this fixture's time.
  void TearDown() override { platform::setCurrentClock(nullptr); }

  Date now() const { return clock_->now(); }
  std::string text(Date d) const { return MVNetUtil::formatDateTime(d); }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::SettableClock> clock_ = std::make_shared<platform::SettableClock>();
};

// Each case begins with a time already set, which tells apart the two ways of not reading one:
// text that does not parse clears the time, while a value of another kind leaves it alone.
// "2016-01-01" fails for want of a time of day.
TEST_F(AccountRecordsTest, TaskTimeReadsTextsAndStoredDatesOnly) {
  struct Case {
    const char* name;
    Json value;
    std::optional<Date> expected;
  };
  // The text case must give back exactly this moment, so it may hold no fraction of a second that
  // the text form drops.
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
  // The dictionary is wrapped in an array because the pending list is read as a whole; the time
  // must survive both conversions.
  auto back = MVTask::objectsWithDictionaryArray(Json::array({done.toDictionary()}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->_time, start);
  // A task without a time writes none; a new task is not submitted.
  const Json json = MVTask().toJsonObject();
  // An unset time is left out of the object altogether, not written as null.
  EXPECT_FALSE(json.contains("time"));
  EXPECT_EQ(json["submit"], false);
}

// Only _task_id decides equality: brief and gold differ between the first two tasks. The hash has
// to follow the same rule, or equal tasks would land in different buckets of a hashed container.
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
  // An object of another type is unequal whatever its fields hold.
  EXPECT_FALSE(task(1, "a", 1)->isEqual(MVTaskProduct()));
}

TEST_F(AccountRecordsTest, AddressesAndSuggestionsCarryTheirFields) {
  MVTaskUserAddress address;
  address._user_id = 42;
  address._name = "Ann";
  const Json json = address.toJsonObject();
  // The unset id is still written, as 0, whereas the unset postcode below has no key at all.
  EXPECT_EQ(json["id"], 0);
  EXPECT_EQ(json["user_id"], 42);
  EXPECT_FALSE(json.contains("postcode"));

  MVSuggestion suggestion;
  EXPECT_EQ(suggestion.toJsonObject()["app_version"], 316);
  auto city = MVTaskCity::objectWithDictionary(Json{{"id", 3}, {"cid", 7}, {"cityID", "330100"}});
  // "id" and "cid" are separate keys: with 3 and 7 given, _id must be 3.
  EXPECT_EQ(city->_id, 3);
  EXPECT_EQ(city->_cityID, "330100");
}

// A notice is active when it has both dates, they are in order, its end has not passed and its
// level is not 0. The end itself still counts, and a begin in the future does not matter. In the
// case that begins after its end, the end is still an hour ahead, so the order of the dates alone
// makes it inactive.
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
  // A date that does not parse leaves the field empty, and without an end the notice could not be
  // active.
  EXPECT_FALSE(parsed->_end);
  // The text is split at each "&": the empty piece between the two signs is skipped and "x" reads
  // as 0, so "0&&2&x" gives three numbers.
  EXPECT_EQ(parsed->languages(), (std::vector<int32_t>{0, 2, 0}));
}

// Builds a notice that is active as long as its dates are; pass level 0 for one that never is.
std::shared_ptr<MVNoticeMessage> notice(const char* id, int type, Date begin, Date end, int level = 1) {
  auto n = std::make_shared<MVNoticeMessage>();
  n->_id = id;
  n->_type = type;
  n->_begin = begin;
  n->_end = end;
  n->_level = level;
  return n;
}

// Reads the raw list instead of asking MVDoVavUtil, whose reads drop inactive entries and would
// change what is being checked. A missing key and an empty list both give no ids.
std::vector<std::string> storedIds(const char* key) {
  std::vector<std::string> ids;
  if (auto list = platform::UserDefaults::standard().arrayForKey(key))
    for (const auto& item : *list) ids.push_back(item.value("id", ""));
  return ids;
}

// Type 0 goes to the buy list even when it has ended, as "buy-old" has; other types go to the
// banner list only while active. So "x" (ended) and "zero" (level 0) are stored nowhere.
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
  // The buy list is replaced, not added to: "buy-old" is gone.
  EXPECT_EQ(storedIds(MVDoVavUtil::kBuyKey), (std::vector<std::string>{"buy-new"}));
  // Nothing active: both lists untouched.
  MVDoVavUtil::saveNoticeMessage({notice("gone", 5, t - 2h, t - 1h)});
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"b1", "o1"}));
  // The lists reach the file.
  platform::UserDefaults reread(dir_.str());
  // A second store opened on the same folder sees only what was written to disk, not the first
  // one's memory.
  EXPECT_TRUE(reread.arrayForKey(MVDoVavUtil::kBuyKey).has_value());
}

// Stores the notices' JSON forms as the banner list, as a fetch would.
void storeBanners(const std::vector<std::shared_ptr<MVNoticeMessage>>& notices) {
  // Writes past saveNoticeMessage and its filter, so inactive notices can be put in the store too.
  Json list = Json::array();
  for (const auto& n : notices) list.push_back(n->toJsonObject());
  EXPECT_TRUE(platform::UserDefaults::standard().setArray(MVDoVavUtil::kNoticeKey, list));
}

class NoticePickTest : public AccountRecordsTest {
 protected:
  // The draw source holds a pointer to this fixture and must be gone before the fixture is; the
  // base class then takes back the clock.
  void TearDown() override {
    MVDoVavUtil::setDrawSource(nullptr);
    AccountRecordsTest::TearDown();
  }
  // Scripts the draws; a pick that asks for more than given fails the test.
  void script(std::vector<int> draws) {
    draws_ = std::move(draws);
    used_ = 0;
    MVDoVavUtil::setDrawSource([this]() {
      // The failure does not stop the test, so a value is still needed: 0 lies under every
      // positive threshold and lets the pick end instead of asking again.
      if (used_ >= draws_.size()) {
        ADD_FAILURE() << "more draws than scripted";
        return 0;
      }
      return draws_[used_++];
    });
  }
  std::vector<int> draws_;
  size_t used_ = 0;
};

// A candidate's threshold is its share of the level total in percent: levels 1 and 3 give 25 and
// 75. A draw below it accepts, any other moves on to the next candidate, wrapping at the end. With
// draws 30, 80, 10, n0 refuses (30), n1 refuses (80) and n0 accepts (10). Levels 2 and -2 add up
// to 0, so nothing is picked.
TEST_F(NoticePickTest, WeightedPickWalksTheCandidatesWithOneDrawPerVisit) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    std::vector<int> draws;
    const char* picked;  // nullptr: none
  };
  const std::vector<Case> cases = {
      // Levels 1 and 3: thresholds 25 and 75.
      {"first accepted at once", {1, 3}, {10}, "n0"},
      {"first refused, second accepted", {1, 3}, {30, 70}, "n1"},
      {"both refused, first accepted after the wrap", {1, 3}, {30, 80, 10}, "n0"},
      {"a draw equal to the threshold refuses", {1, 3}, {25, 74}, "n1"},
      {"single candidate without a draw", {4}, {}, "n0"},
      {"no positive total", {0, 0}, {}, nullptr},
      {"levels cancelling out", {2, -2}, {}, nullptr},
      {"none stored", {}, {}, nullptr},
  };
  const Date t = now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<MVNoticeMessage>> stored;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      auto n = notice(("n" + std::to_string(i)).c_str(), 5, t - 1h, t + 1h, 1);
      n->_level = c.levels[i];  // level 0 would never be stored by a fetch; written here directly
      stored.push_back(n);
    }
    // Clears the previous case's banners. In the first case there is no such key yet, and removing
    // it must still report success.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey(MVDoVavUtil::kNoticeKey));
    if (!stored.empty()) storeBanners(stored);
    script(c.draws);
    auto picked = MVDoVavUtil::getRandomNoticeMessageOfType(5);
    if (c.picked) {
      ASSERT_TRUE(picked);
      EXPECT_EQ(picked->_id, c.picked);
    } else {
      EXPECT_FALSE(picked);
    }
    // Too few draws is a failure as well: the lone candidate must be picked without asking for
    // one.
    EXPECT_EQ(used_, c.draws.size());
  }
}

// Reading one type prunes the whole list but keeps active banners of other types; deleting narrows
// the list to the deleted banner's type.
TEST_F(NoticePickTest, ReadingPrunesAndDeletingKeepsOnlyTheTypesActiveBanners) {
  const Date t = now();
  auto future = notice("future", 5, t + 1h, t + 2h);
  auto other = notice("other", 3, t - 1h, t + 1h);
  auto keep = notice("keep", 5, t - 1h, t + 3h);
  auto expiring = notice("expiring", 5, t - 1h, t + 30min);
  auto zero = notice("zero", 5, t - 1h, t + 1h, 0);
  storeBanners({future, other, keep, expiring, zero});
  // Entries that are not notices leave the store at the next read too.
  Json list = *platform::UserDefaults::standard().arrayForKey(MVDoVavUtil::kNoticeKey);
  list.push_back("junk");
  // Type and level would pass; only the dates, which do not parse, make this entry inactive.
  list.push_back(Json{{"id", "bad-date"}, {"type", 5}, {"level", 1}, {"begin", "yesterday"}, {"end", "tomorrow"}});
  EXPECT_TRUE(platform::UserDefaults::standard().setArray(MVDoVavUtil::kNoticeKey, list));

  auto ids = [](const std::vector<std::shared_ptr<MVNoticeMessage>>& notices) {
    std::vector<std::string> out;
    for (const auto& n : notices) out.push_back(n->_id.value_or(""));
    return out;
  };
  // A begin in the future is still active; level 0 never is.
  EXPECT_EQ(ids(MVDoVavUtil::getAllNoticeMessageOfType(5)), (std::vector<std::string>{"future", "keep", "expiring"}));
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"future", "other", "keep", "expiring"}));

  // An expired notice leaves the store at the next read of any type.
  clock_->advance(1h);
  // "expiring" ended half an hour ago. "other" ends at this very moment and so is still active.
  EXPECT_EQ(ids(MVDoVavUtil::getAllNoticeMessageOfType(3)), (std::vector<std::string>{"other"}));
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"future", "other", "keep"}));
  // The prune reaches the file.
  EXPECT_EQ(platform::UserDefaults(dir_.str()).arrayForKey(MVDoVavUtil::kNoticeKey)->size(), 3u);

  // Deleting a banner: the store keeps the type's banners only, this one marked.
  auto shown = MVDoVavUtil::getAllNoticeMessageOfType(5).front();
  MVDoVavUtil::deleteNoticeMessage(shown);
  // "other" has not ended but is of type 3, so deleting a type 5 banner drops it.
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"future", "keep"}));
  EXPECT_TRUE((*platform::UserDefaults::standard().arrayForKey(MVDoVavUtil::kNoticeKey))[0]["deleted"]);
  // No draws are scripted here. If the marked banner still took part, twenty picks would almost
  // surely show it.
  for (int i = 0; i < 20; ++i) {
    auto picked = MVDoVavUtil::getRandomNoticeMessageOfType(5);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->_id, "keep");
  }
  // Ids are compared exactly: another case names another notice.
  auto upper = notice("KEEP", 5, t, t + 3h);
  MVDoVavUtil::deleteNoticeMessage(upper);
  // The earlier marked "future" does not outlast this second deletion, and "keep" stays unmarked,
  // as the next pick shows.
  EXPECT_EQ(storedIds(MVDoVavUtil::kNoticeKey), (std::vector<std::string>{"keep"}));
  ASSERT_TRUE(MVDoVavUtil::getRandomNoticeMessageOfType(5));
  MVDoVavUtil::deleteNoticeMessage(MVDoVavUtil::getRandomNoticeMessageOfType(5));
  EXPECT_FALSE(MVDoVavUtil::getRandomNoticeMessageOfType(5));
}

}  // namespace
