// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in database standing in for the official server: when it is
// asked, with which page, and how its remotes join the server's. The
// database is a scripted double; the network is simulated.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"
#include "net/LocalIrDbQueries.h"
#include "net/MVNetUtil.h"
#include "net/MVWebServiceFallbacks.h"
#include "net/peer/WebServiceFixture.h"
#include "platform/Reachability.h"
#include "support/OutsideNumbers.h"

namespace webtest {
namespace {

// Has to stay above the paths built from it, because the strings in this file are initialised from
// top to bottom.
const std::string kOfficial = "/iquendarofficial/services/";
const std::string kSearchPath = kOfficial + "remote/search_remote";
const std::string kMatchPath = kOfficial + "remote/match_remote";
const std::string kExactPath = kOfficial + "remote/exact_match_remote";
const std::string kDownloadPath = kOfficial + "remote/download_remote";
// Downloads of user remotes go to this path and not to the official one; FailedDownloads expects
// the 32-letter id here and "123" at kDownloadPath.
const std::string kUserDownloadPath = "/iquendar/services/remote/download_remote";

std::shared_ptr<MVRemote> remoteNamed(const std::string& id) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = id;
  remote->_name = id;
  // Sets an empty key list instead of leaving the keys unset.
  remote->setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  return remote;
}

// "<prefix><from>" ... "<prefix><to - 1>".
std::vector<std::string> ids(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// Writes an expected order as a sum, such as ids("m", 0, 5) + ids("n", 0, 3). The left side is
// taken by value, so it can be extended and returned without changing the caller's list.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A missing list and an empty one both give an empty result, so the tests tell an answer from a
// failure by the recorded events. A null remote, or one without an id, shows as "?" and keeps its
// place in the order.
std::vector<std::string> idsOf(const std::optional<WebRecords<MVRemote>>& remotes) {
  std::vector<std::string> out;
  if (remotes)
    for (const auto& r : *remotes) out.push_back(r && r->_id ? *r->_id : "?");
  return out;
}

// Numbers the remotes from 0, so n = 3 gives "s0" to "s2" for the prefix "s", which ids("s", 0, 3)
// matches.
Json remotesJson(const std::string& prefix, int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) list.push_back(Json{{"id", prefix + std::to_string(i)}, {"name", "server"}});
  return list;
}

// The keyword search cases use extra to send the server's "degree" along with the list.
fakes::ScriptedReply listReply(const std::string& prefix, int n, std::optional<Json> extra = std::nullopt) {
  return fakes::ScriptedReply::v1(inner(0, 0, remotesJson(prefix, n), std::move(extra)));
}

// Breaks off in the middle of the JSON, which the service has to treat as a transport failure.
// Where no built-in answer steps in, the tests expect an event ending in "/1".
fakes::ScriptedReply brokenReply() {
  fakes::ScriptedReply reply = fakes::ScriptedReply::raw(200, "{\"partial\":", "application/json");
  reply.abortMidway = true;
  return reply;
}

// The built-in database as a script: remotes named by prefix ("k" keyword
// search, "m" match, "n" no-screen, "e" exact match, "d" model search),
// paged like the real one; every question is logged.
class ScriptedIrDb : public LocalIrDbQueries {
 public:
  // Holds one text per question in the order asked, such as "match p1" or "noScreen B7". Tests
  // compare the whole log or search it by prefix.
  std::vector<std::string> asked;
  // Cleared by note() at the first question that comes without force, and not set again by later
  // ones. TearDown checks it on the script then in place.
  bool forceAlways = true;
  std::map<std::string, std::string> downloads;  // id -> name of the remote handed out
  std::optional<MVSearchCount> keywordCount;
  int keywordTotal = 0;
  int matchTotal = 0;
  int noScreenTotal = 0;
  int exactTotal = 0;
  // A copy of the question, because the reference passed in cannot be relied on after the call.
  std::optional<MVExactMatchPageInfo> lastExact;
  int modelCount = 0;

  std::shared_ptr<MVRemote> downloadReomte(const std::optional<std::string>& remoteId,
                                           const std::optional<std::string>& userId, int language) override {
    asked.push_back("download " + remoteId.value_or("-") + "|" + userId.value_or("-") + "|" +
                    std::to_string(language));
    auto it = downloads.find(remoteId.value_or(""));
    if (it == downloads.end()) return nullptr;
    // Builds a new remote for each call, so a name the service gives it afterwards does not change
    // the script. An id that is not listed gets a null pointer.
    auto remote = remoteNamed(it->first);
    remote->_name = it->second;
    return remote;
  }
  std::optional<MVSearchCount> getKeywordSearchCount(const MVSearchPageInfo&, bool force) override {
    note("keywordCount", force);
    return keywordCount;
  }
  Remotes getKeywordSearchRemotes(const MVSearchPageInfo& info, bool force) override {
    note("keyword p" + std::to_string(info._page_index), force);
    return page("k", keywordTotal, info._page_index, info._page_size);
  }
  Remotes getMatchRemotes(const MVMatchPageInfo& info, bool force) override {
    note("match p" + std::to_string(info._page_index), force);
    return page("m", matchTotal, info._page_index, info._page_size);
  }
  Remotes getExactMatchRemotes(const MVExactMatchPageInfo& info, bool force) override {
    note("exact", force);
    lastExact = info;
    // This question is answered without regard to paging: the first 100 remotes come back at once,
    // so a total of 2 or 4 is returned whole.
    return page("e", exactTotal, 0, 100);
  }
  int getModelSearchCount(const MVMatchPageInfo&, bool force) override {
    note("modelCount", force);
    // The same number also limits getModelSearchRemotes, so the count and the pages cannot
    // disagree.
    return modelCount;
  }
  Remotes getModelSearchRemotes(const MVMatchPageInfo& info, bool force) override {
    note("model p" + std::to_string(info._page_index), force);
    return page("d", modelCount, info._page_index, info._page_size);
  }
  Remotes getNoScreenAirRemotes(const std::optional<std::string>& brandNumber) override {
    // This question has no force argument, so it is logged directly and leaves forceAlways alone.
    // A missing brand shows as "-".
    asked.push_back("noScreen " + brandNumber.value_or("-"));
    return page("n", noScreenTotal, 0, 100);
  }

  bool askedFor(const std::string& prefix) const {
    // rfind with position 0 matches only at the start of the text. "keyword p" therefore finds any
    // keyword page but not "keywordCount".
    return std::any_of(asked.begin(), asked.end(), [&](const auto& a) { return a.rfind(prefix, 0) == 0; });
  }

 private:
  void note(std::string what, bool force) {
    if (!force) forceAlways = false;
    asked.push_back(std::move(what));
  }
  // Cuts one page out of the total. With 45 remotes and size 30, page 1 runs from 30 to 45 and
  // holds 15; page 2 would start at 60 and gives nothing. A page without remotes is a missing
  // list, not an empty one.
  static Remotes page(const std::string& prefix, int total, int index, int size) {
    const int from = index * size;
    const int to = std::min(total, from + size);
    if (from >= to) return std::nullopt;
    WebRecords<MVRemote> out;
    for (const auto& id : ids(prefix, from, to)) out.push_back(remoteNamed(id));
    return out;
  }
};

class FallbacksTest : public WebServiceTest {
 protected:
  // The base class comes first because it provides the service that the database and the delegate
  // are then attached to. The delegate's answers are recorded in heard_, which the tests read.
  void SetUp() override {
    WebServiceTest::SetUp();
    platform::setReachability(net_);
    MVWebServiceFallbacks::install(service(), db_);
    screen_->answers = answersFor(heard_);
    service().setDelegate(screen_);
  }
  void TearDown() override {
    EXPECT_TRUE(db_->forceAlways);
    // The reachability is set through a free function and not on the service, so it has to be
    // taken back here and not left for the next test.
    platform::setReachability(nullptr);
    WebServiceTest::TearDown();
  }

  void setOnline(bool online) { net_->setReachable(online); }
  // A fresh database script and a fresh ear for the next case.
  void freshCase() {
    *db_ = ScriptedIrDb();
    heard_->events.clear();
    heard_->remotes.reset();
    heard_->remote.reset();
    // The service carries this index from one keyword search to the next, so a case left with 2
    // would start the following one on the wrong built-in page. -1 is the value the keyword cases
    // start from.
    service().setLocalSearchPageIndex(-1);
  }
  // The "data" of the last request the server saw.
  Json lastSentData() const {
    // Gives a null value when nothing was sent or when the last request carried no envelope, so a
    // comparison with real data fails instead of reading a missing field.
    auto requests = server_.requests();
    if (requests.empty() || !requests.back().envelopeRequest) return Json();
    return (*requests.back().envelopeRequest)["data"];
  }
  // The language expected in the download questions, with 0 when there is no shared manager.
  static int language() {
    auto store = MVDataManager::sharedManager();
    return store ? store->curLang() : 0;
  }

  std::shared_ptr<platform::SimReachability> net_ = std::make_shared<platform::SimReachability>(false);
  // Shared with the service through install(). freshCase assigns a new script into this same
  // object, so the service goes on asking the one the tests look at.
  std::shared_ptr<ScriptedIrDb> db_ = std::make_shared<ScriptedIrDb>();
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
  std::shared_ptr<MVWebServiceDelegate> screen_ = std::make_shared<MVWebServiceDelegate>();
};

// With the default size of 30, the 45 built-in remotes used by most keyword cases make one full
// page and one of 15.
std::shared_ptr<MVSearchPageInfo> searchPage(int index, int size = 30) {
  auto info = std::make_shared<MVSearchPageInfo>();
  info->_keyword = "sony";
  info->_page_index = index;
  info->_page_size = size;
  return info;
}

std::shared_ptr<MVMatchPageInfo> matchPage(int machineType, int matchType, Json brands, int index = 0,
                                           int size = 30) {
  auto info = std::make_shared<MVMatchPageInfo>();
  info->_machineType = machineType;
  info->_match_type = matchType;
  info->_brand_numbers = std::move(brands);
  info->_page_index = index;
  info->_page_size = size;
  return info;
}

TEST(ShiftedServerPage, IsTheRestOfThePagesAfterTheBuiltInResults) {
  struct Case {
    int page, size, count, expected;
  };
  // The expected values follow (page * size - count) / size, cut towards zero and not below 0.
  // Page 3 of 30 with 45 built in gives (90 - 45) / 30 = 1; page 0 would give -45 / 30 = -1 and is
  // held at 0.
  const std::vector<Case> cases = {
      {2, 30, 45, 0}, {3, 30, 45, 1}, {0, 30, 45, 0}, {1, 30, 12, 0},
      {2, 10, 4, 1},  {5, 10, 0, 5},  {1, 30, 0, 1},  {4, 7, 30, 0},  // (28 - 30) / 7 truncates to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << "x" << c.size << " - " << c.count);
    EXPECT_EQ(MVWebServiceFallbacks::shiftedServerPage(c.page, c.size, c.count), c.expected);
  }
}

// ---------------------------------------------------------------- keyword search

TEST_F(FallbacksTest, OfflineKeywordSearchServesTheBuiltInPagesThenShiftsTheServerPage) {
  struct Case {
    int page;
    size_t builtIn;                // remotes answered before the call returns (0: sent)
    std::optional<int> sentIndex;  // "page_index" sent to the server
  };
  // The 45 built-in remotes fill page 0 and half of page 1, and that short page is not topped up
  // by the server. Page 2 lies beyond them and becomes server page (60 - 45) / 30 = 0; page 3
  // becomes (90 - 45) / 30 = 1.
  const std::vector<Case> cases = {{0, 30, std::nullopt}, {1, 15, std::nullopt}, {2, 0, 0}, {3, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    freshCase();
    setOnline(false);
    db_->keywordCount = MVSearchCount{45, 2};
    db_->keywordTotal = 45;
    const size_t sentBefore = server_.requestCount();
    // A full server page of a higher degree: the reply is taken as it is.
    if (c.sentIndex) server_.enqueue(kSearchPath, listReply("s", 30, Json{{"degree", 9}}));
    service().searchOfficialRemote(searchPage(c.page));
    // A built-in answer has to be there as soon as the call returns, so the events are checked
    // before the loop runs. Only afterwards does the loop run idle, to prove that no request was
    // queued as well.
    if (!c.sentIndex) {
      ASSERT_EQ(heard_->events, std::vector<std::string>{"search"});
      EXPECT_EQ(idsOf(heard_->remotes), ids("k", c.page * 30, c.page * 30 + static_cast<int>(c.builtIn)));
      loop_->runUntilIdle();
      EXPECT_EQ(server_.requestCount(), sentBefore);
      continue;
    }
    // A page passed on to the server must not have been answered from the database first.
    EXPECT_TRUE(heard_->events.empty());
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(server_.requestCount(), sentBefore + 1);
    EXPECT_EQ(lastSentData()["page_index"], *c.sentIndex);
    EXPECT_EQ(lastSentData()["keyword"], "sony");
    EXPECT_EQ(heard_->events, std::vector<std::string>{"search"});
    EXPECT_EQ(idsOf(heard_->remotes), ids("s", 0, 30));
  }
}

TEST_F(FallbacksTest, OnlineKeywordSearchGoesToTheServerUnchanged) {
  setOnline(true);
  db_->keywordCount = MVSearchCount{45, 2};
  db_->keywordTotal = 45;
  server_.enqueue(kSearchPath, listReply("s", 30, Json{{"degree", 9}}));
  service().searchOfficialRemote(searchPage(0));
  // Checked before the loop runs, so it covers what the call itself asked: online, it takes no
  // built-in page.
  EXPECT_FALSE(db_->askedFor("keyword p"));
  ASSERT_TRUE(waitForEvents(heard_));
  // Compares the whole data, so the page index has to go out as the caller gave it, without the
  // shift used offline.
  EXPECT_EQ(lastSentData(), searchPage(0)->toJsonObject());
  EXPECT_EQ(idsOf(heard_->remotes), ids("s", 0, 30));
}

TEST_F(FallbacksTest, KeywordSearchReplyJoinsABuiltInPageByDegree) {
  struct Case {
    const char* name;
    int serverRemotes;
    int serverDegree;  // the built-in degree is 3
    std::vector<std::string> result;
    int pageIndexAfter;
  };
  // Only a full page whose degree is not below the built-in 3 is left alone, and then the index
  // stays at -1. Otherwise built-in page 0 joins: in front when the server's degree is lower,
  // behind when it is higher. Using it moves the index on to 1, since -1 counts as page 0.
  const std::vector<Case> cases = {
      {"full page, equal degree", 30, 3, ids("s", 0, 30), -1},
      {"full page, lower degree", 30, 1, ids("k", 0, 30) + ids("s", 0, 30), 1},
      {"short page, higher degree", 10, 5, ids("s", 0, 10) + ids("k", 0, 30), 1},
      {"no server remotes", 0, 7, ids("k", 0, 30), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(true);
    db_->keywordCount = MVSearchCount{45, 3};
    db_->keywordTotal = 45;
    server_.enqueue(kSearchPath, listReply("s", c.serverRemotes, Json{{"degree", c.serverDegree}}));
    service().searchOfficialRemote(searchPage(0));
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(heard_->events, std::vector<std::string>{"search"});
    EXPECT_EQ(idsOf(heard_->remotes), c.result);
    EXPECT_EQ(service().localSearchPageIndex(), c.pageIndexAfter);
  }
}

TEST_F(FallbacksTest, KeywordSearchTransportFailureUsesTheNextBuiltInPage) {
  setOnline(true);
  db_->keywordCount = MVSearchCount{45, 3};
  db_->keywordTotal = 45;
  struct Case {
    std::vector<std::string> result;  // empty: the failure is reported
    int pageIndexAfter;
  };
  // -1 counts as 0; every page used moves the index on; past the end the
  // failure is reported and the index stays.
  const std::vector<Case> cases = {{ids("k", 0, 30), 1}, {ids("k", 30, 45), 2}, {{}, 2}};
  // freshCase is left out on purpose in this loop, because the index has to carry over. The same
  // page 0 is asked for three times, and the service's index, not the requested page, picks the
  // built-in page: first 30 remotes, then the remaining 15, then none.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    heard_->events.clear();
    heard_->remotes.reset();
    server_.enqueue(kSearchPath, brokenReply());
    service().searchOfficialRemote(searchPage(0));
    ASSERT_TRUE(waitForEvents(heard_));
    if (cases[i].result.empty()) {
      EXPECT_EQ(heard_->events, std::vector<std::string>{"failed 17/1"});
    } else {
      EXPECT_EQ(heard_->events, std::vector<std::string>{"search"});
      EXPECT_EQ(idsOf(heard_->remotes), cases[i].result);
    }
    EXPECT_EQ(service().localSearchPageIndex(), cases[i].pageIndexAfter);
  }
}

// ---------------------------------------------------------------- match

TEST_F(FallbacksTest, MatchOfOfficialRemotes) {
  struct Case {
    const char* name;
    bool online;
    std::shared_ptr<MVMatchPageInfo> info;
    int matches, noScreen;
    std::vector<std::string> events;
    std::vector<std::string> result;
    bool sent;
  };
  const Json oneBrand = Json::array({"B7"});
  const Json twoBrands = Json::array({"B7", "B8"});
  // Machine type 2 with a single brand is answered by the database even online. The no-screen
  // remotes go in after the first five matches, giving m0 to m4, n0 to n2, m5 to m7; with 3
  // matches they follow all of them. With two brands or another machine type they are left out,
  // and online the two-brand question goes to the server.
  const std::vector<Case> cases = {
      {"one-brand air conditioner, 8 matches and 3 no-screen", true, matchPage(2, 1, oneBrand), 8, 3, {"match"},
       ids("m", 0, 5) + ids("n", 0, 3) + ids("m", 5, 8), false},
      {"one-brand air conditioner, no matches", true, matchPage(2, 1, oneBrand), 0, 3, {"match"}, ids("n", 0, 3),
       false},
      {"one-brand air conditioner, nothing at all", false, matchPage(2, 1, oneBrand), 0, 0, {"failed 19/1"}, {},
       false},
      {"one-brand air conditioner, 3 matches", true, matchPage(2, 1, oneBrand), 3, 2, {"match"},
       ids("m", 0, 3) + ids("n", 0, 2), false},
      {"two brands offline: no insertion", false, matchPage(2, 1, twoBrands), 4, 3, {"match"}, ids("m", 0, 4),
       false},
      {"TV of one brand offline", false, matchPage(1, 1, oneBrand), 2, 3, {"match"}, ids("m", 0, 2), false},
      {"two brands online", true, matchPage(2, 1, twoBrands), 4, 3, {"match"}, ids("s", 0, 30), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(c.online);
    db_->matchTotal = c.matches;
    db_->noScreenTotal = c.noScreen;
    const size_t sentBefore = server_.requestCount();
    if (c.sent) server_.enqueue(kMatchPath, listReply("s", 30));
    service().matchOfficialRemote(c.info);
    if (c.sent) {
      EXPECT_TRUE(heard_->events.empty());
      ASSERT_TRUE(waitForEvents(heard_));
      EXPECT_EQ(server_.requestCount(), sentBefore + 1);
      EXPECT_EQ(lastSentData(), c.info->toJsonObject());
      // The server page holds the full 30 remotes, so the database is not asked after the reply
      // either.
      EXPECT_FALSE(db_->askedFor("match p"));
    } else {
      loop_->runUntilIdle();
      EXPECT_EQ(server_.requestCount(), sentBefore);
    }
    EXPECT_EQ(heard_->events, c.events);
    EXPECT_EQ(idsOf(heard_->remotes), c.result);
    // The no-screen question is expected for exactly these rows, including those without any
    // match. Every row sets a brand list, so it can be read here without a check.
    const bool oneBrandAir = c.info->_machineType == 2 && c.info->_brand_numbers->size() == 1;
    EXPECT_EQ(db_->askedFor("noScreen B7"), oneBrandAir);
  }
}

TEST_F(FallbacksTest, ABrandNumberNoIntegerHoldsAsksForNoBrand) {
  // The brand the built-in database is asked for no-screen air conditioners
  // ("-": none, as for a brand that is neither text nor number).
  const std::vector<std::string> expected = {
      "0", "-1", "2147483647", "2147483648", "4294967296", "-4294967298", "1", "-", "-", "42",
  };
  // Each round passes one outside number as the only brand, together with the brand text the
  // database should be asked for. Being offline with machine type 2 and one brand sends the
  // question to the database.
  testing_support::forEachOutsideNumber(expected, [&](const Json& number, const std::string& brand, size_t) {
    freshCase();
    setOnline(false);
    db_->matchTotal = 2;
    service().matchOfficialRemote(matchPage(2, 1, Json::array({number})));
    loop_->runUntilIdle();
    ASSERT_FALSE(db_->asked.empty());
    // The no-screen question comes after the one for the matches, so it is the last entry in the
    // log.
    EXPECT_EQ(db_->asked.back(), "noScreen " + brand);
  });
}

TEST_F(FallbacksTest, ShortMatchReplyGetsTheBuiltInPageForTheShiftedIndex) {
  struct Case {
    const char* name;
    int serverRemotes, page, size, matches;
    std::vector<std::string> result;
    std::vector<std::string> asked;
  };
  // A short reply is followed by a whole built-in page and is not cut to the requested size: 4
  // server remotes and m10 to m19 make 14. Page 2 asks for built-in page 1, and page 0 asks for
  // page 0. When the database has nothing, the server's remotes are delivered as they came.
  const std::vector<Case> cases = {
      {"4 of 10 on page 2", 4, 2, 10, 40, ids("s", 0, 4) + ids("m", 10, 20), {"match p1"}},
      {"none on page 0", 0, 0, 10, 3, ids("m", 0, 3), {"match p0"}},
      {"full page", 10, 0, 10, 40, ids("s", 0, 10), {}},
      {"short page, nothing built in", 4, 0, 10, 0, ids("s", 0, 4), {"match p0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(true);
    db_->matchTotal = c.matches;
    server_.enqueue(kMatchPath, listReply("s", c.serverRemotes));
    service().matchOfficialRemote(matchPage(1, 0, Json(), c.page, c.size));
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(heard_->events, std::vector<std::string>{"match"});
    EXPECT_EQ(idsOf(heard_->remotes), c.result);
    // Compares the complete log, so a question for a count or for no-screen remotes would fail the
    // case too. After a full page the log has to be empty.
    EXPECT_EQ(db_->asked, c.asked);
  }
}

TEST_F(FallbacksTest, MatchTransportFailureIsAnsweredOnlyForTheLatestRequest) {
  setOnline(true);
  struct Case {
    const char* name;
    bool anotherRequestFollows;
    int matches;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"latest, built-in has remotes", false, 5, {"match"}},
      {"latest, built-in has none", false, 0, {"failed 19/1"}},
      {"replaced by a video request", true, 5, {"failed 19/1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    db_->matchTotal = c.matches;
    server_.enqueue(kMatchPath, brokenReply());
    service().matchOfficialRemote(matchPage(1, 0, Json(), 0, 30));
    // Sent before the loop has run, so the match is no longer the latest request when its failure
    // arrives. The failure is still reported, but the database is not asked, although it holds 5
    // remotes.
    if (c.anotherRequestFollows) service().fetchsearchSuggestListByKey("tv", nullptr);
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(heard_->events, c.events);
    // Whether the database was asked depends only on the request still being the latest; the row
    // in which it has no remotes expects the question as well.
    EXPECT_EQ(db_->askedFor("match p"), !c.anotherRequestFollows);
  }
}

// ---------------------------------------------------------------- exact match

TEST_F(FallbacksTest, ExactMatchBeforeSending) {
  struct Case {
    const char* name;
    bool online;
    int source;
    int builtIn;
    std::vector<std::string> events;
    bool sent;
  };
  // Remote source 2 is answered by the database even when online, and offline the source makes no
  // difference to that. Only the last row reaches the server.
  const std::vector<Case> cases = {
      {"offline", false, 0, 4, {"exact"}, false},
      {"offline, nothing built in", false, 0, 0, {"failed 20/1"}, false},
      {"online, remote source 2", true, 2, 3, {"exact"}, false},
      {"online", true, 0, 4, {"exact"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(c.online);
    db_->exactTotal = c.builtIn;
    auto info = std::make_shared<MVExactMatchPageInfo>();
    info->_machineType = 1;
    info->_remote_source = c.source;
    const size_t sentBefore = server_.requestCount();
    if (c.sent) {
      server_.enqueue(kExactPath, fakes::ScriptedReply::v1(inner(0, 1000, remotesJson("s", 30))));
      service().exactMatchOfficialRemote(info);
      ASSERT_TRUE(waitForEvents(heard_));
      EXPECT_EQ(idsOf(heard_->remotes), ids("s", 0, 30));
      EXPECT_FALSE(db_->askedFor("exact"));  // 30 server remotes need no help
    } else {
      service().exactMatchOfficialRemote(info);
      // Read before the loop runs, so the built-in answer must already be there. With nothing
      // built in, ids("e", 0, 0) is empty and matches the missing list.
      EXPECT_EQ(idsOf(heard_->remotes), ids("e", 0, c.builtIn));
      loop_->runUntilIdle();
    }
    EXPECT_EQ(heard_->events, c.events);
    EXPECT_EQ(server_.requestCount(), sentBefore + (c.sent ? 1 : 0));
  }
}

TEST_F(FallbacksTest, ShortExactMatchReplyMarksTheServerCodesAsTriedBeforeAskingTheBuiltInDatabase) {
  setOnline(true);
  db_->exactTotal = 2;
  // Twelve remotes are fewer than the 30 that need no help, so this reply makes the service turn
  // to the database.
  Json remotes = remotesJson("s", 12);
  // The server's codes are 7 and 0 for key type 800, 9 for key type 801, and 1 for key type 800 in
  // the second remote. The 0 and the repeated pair must not appear among the marks that are passed
  // on.
  remotes[0]["keys"] = Json::array(
      {Json{{"id", "k1"}, {"keyType", 800}, {"infrareds", Json::array({Json{{"id", "i1"}, {"ir_mark", 7}},
                                                                      Json{{"id", "i2"}, {"ir_mark", 0}}})}},
       Json{{"id", "k2"}, {"keyType", 801}, {"infrareds", Json::array({Json{{"id", "i3"}, {"ir_mark", 9}}})}}});
  remotes[1]["keys"] = Json::array(
      {Json{{"id", "k3"}, {"keyType", 800}, {"infrareds", Json::array({Json{{"id", "i4"}, {"ir_mark", 1}}})}}});
  server_.enqueue(kExactPath, fakes::ScriptedReply::v1(inner(0, 1000, remotes)));
  auto info = std::make_shared<MVExactMatchPageInfo>();
  info->_machineType = 1;
  // The caller has already tried code 1 for key type 800, the same pair that the second server
  // remote brings.
  auto tried = std::make_shared<MVMatchedIrMark>();
  tried->_key_type = 800;
  tried->_ir_mark = 1;
  info->_wrongMarks = std::vector<std::shared_ptr<MVMatchedIrMark>>{tried};
  service().exactMatchOfficialRemote(info);
  ASSERT_TRUE(waitForEvents(heard_));
  EXPECT_EQ(heard_->events, std::vector<std::string>{"exact"});
  EXPECT_EQ(idsOf(heard_->remotes), ids("s", 0, 12) + ids("e", 0, 2));
  ASSERT_TRUE(db_->lastExact && db_->lastExact->_wrongMarks);
  std::vector<std::pair<int, int>> marks;
  for (const auto& m : *db_->lastExact->_wrongMarks) marks.emplace_back(m->_key_type, m->_ir_mark);
  // The caller's own mark stays first, followed by the server's in the order of its remotes and
  // keys. Mark 0 is dropped, and 800/1 is listed once although it comes from both sides.
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{800, 1}, {800, 7}, {801, 9}}));
}

TEST_F(FallbacksTest, ExactMatchTransportFailure) {
  setOnline(true);
  struct Case {
    int builtIn;
    std::vector<std::string> events;
  };
  // With 3 built-in remotes the broken exchange ends as an ordinary answer; the failure is
  // reported only when the database has none.
  for (const auto& c : std::vector<Case>{{3, {"exact"}}, {0, {"failed 20/1"}}}) {
    SCOPED_TRACE(c.builtIn);
    freshCase();
    db_->exactTotal = c.builtIn;
    server_.enqueue(kExactPath, brokenReply());
    service().exactMatchOfficialRemote(std::make_shared<MVExactMatchPageInfo>());
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(heard_->events, c.events);
    EXPECT_EQ(idsOf(heard_->remotes), ids("e", 0, c.builtIn));
  }
}

// ---------------------------------------------------------------- model search

TEST_F(FallbacksTest, ModelSearchAsksTheBuiltInDatabaseFirst) {
  struct Case {
    const char* name;
    int count, page;
    std::vector<std::string> result;  // built-in answer; empty: sent
    int sentIndex;
  };
  // With 45 built in, page 2 is sent as (60 - 45) / 30 = 0 and page 3 as (90 - 45) / 30 = 1. With
  // none built in, page 2 goes out as 2. The sent index is not compared in the rows answered by
  // the database.
  const std::vector<Case> cases = {
      {"built-in page 0", 45, 0, ids("d", 0, 30), 0},
      {"built-in page 1", 45, 1, ids("d", 30, 45), 0},
      {"beyond the built-in results", 45, 2, {}, 0},
      {"further beyond", 45, 3, {}, 1},
      {"nothing built in", 0, 2, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(true);  // not looked at
    db_->modelCount = c.count;
    const size_t sentBefore = server_.requestCount();
    // The model search posts to the same path as the match, but its reply is delivered as "model".
    // An answer is queued only for the rows that send, so none is left over for the next row.
    if (c.result.empty()) server_.enqueue(kMatchPath, listReply("s", 3));
    service().searchOfficialRemoteModel(matchPage(1, 1, Json::array({"B7"}), c.page, 30));
    if (!c.result.empty()) {
      EXPECT_EQ(heard_->events, std::vector<std::string>{"model"});
      EXPECT_EQ(idsOf(heard_->remotes), c.result);
      loop_->runUntilIdle();
      EXPECT_EQ(server_.requestCount(), sentBefore);
      continue;
    }
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(lastSentData()["page_index"], c.sentIndex);
    // A model-search reply gets nothing from the built-in database.
    EXPECT_EQ(heard_->events, std::vector<std::string>{"model"});
    EXPECT_EQ(idsOf(heard_->remotes), ids("s", 0, 3));
    EXPECT_FALSE(db_->askedFor("match p"));
  }
}

// ---------------------------------------------------------------- downloads

TEST_F(FallbacksTest, OfflineOfficialDownloadIsAnsweredBeforeTheCallReturnsWithAGeneratedName) {
  setOnline(false);
  db_->downloads["123"] = "built-in";
  service().downloadOfficialRemote("123", "u1");
  ASSERT_EQ(heard_->events, std::vector<std::string>{"download"});
  ASSERT_TRUE(heard_->remote);
  EXPECT_EQ(heard_->remote->_id, "123");
  EXPECT_NE(heard_->remote->_name, "built-in");
  // On this road the scripted name is replaced by the remote's own localeName(), while the id is
  // kept.
  EXPECT_EQ(heard_->remote->_name, heard_->remote->localeName());
  // The database is asked exactly once, with the id, the user id and the current language.
  EXPECT_EQ(db_->asked, std::vector<std::string>{"download 123|u1|" + std::to_string(language())});
  loop_->runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
  // The download is recorded in the analytics even though no request was sent.
  ASSERT_FALSE(analytics_->events().empty());
}

TEST_F(FallbacksTest, FailedDownloads) {
  struct Case {
    const char* name;
    bool online;
    std::string id;
    std::string path;
    fakes::ScriptedReply reply;
    bool builtInHasIt;
    std::vector<std::string> events;
    bool asked;
  };
  const std::string userId(32, 'c');
  // The reported reason follows the reply: 1 for a transport failure, 2 for a server failure, 12
  // for result 3 and 13 for result 2. User remotes report 11 in front and do not ask the database,
  // though it holds the id. Official ones ask it in every row and report 12 only if it has
  // nothing. Offline without a built-in copy, the request is still sent and its result is
  // reported.
  const std::vector<Case> cases = {
      {"user remote, result 3", true, userId, kUserDownloadPath, fakes::ScriptedReply::v1(inner(0, 3)), true,
       {"failed 11/12"}, false},
      {"user remote, result 2", true, userId, kUserDownloadPath, fakes::ScriptedReply::v1(inner(0, 2)), true,
       {"failed 11/13"}, false},
      {"user remote, server failure", true, userId, kUserDownloadPath, fakes::ScriptedReply::v1(inner(-1)), true,
       {"failed 11/2"}, false},
      {"user remote, transport failure", true, userId, kUserDownloadPath, brokenReply(), true, {"failed 11/1"},
       false},
      {"official, result 3, built in", true, "123", kDownloadPath, fakes::ScriptedReply::v1(inner(0, 3)), true,
       {"download"}, true},
      {"official, result 3, not built in", true, "123", kDownloadPath, fakes::ScriptedReply::v1(inner(0, 3)), false,
       {"failed 12/12"}, true},
      {"official, transport failure, built in", true, "123", kDownloadPath, brokenReply(), true, {"download"}, true},
      {"official, offline, not built in, result 2", false, "123", kDownloadPath,
       fakes::ScriptedReply::v1(inner(0, 2)), false, {"failed 12/13"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshCase();
    setOnline(c.online);
    if (c.builtInHasIt) db_->downloads[c.id] = "built-in";
    server_.enqueue(c.path, c.reply);
    service().downloadRemote(c.id, std::string("u1"));
    ASSERT_TRUE(waitForEvents(heard_));
    EXPECT_EQ(heard_->events, c.events);
    EXPECT_EQ(db_->askedFor("download"), c.asked);
    if (c.asked) {
      // Looks at the last question only, so the check holds whether the database was asked once or
      // more often.
      EXPECT_EQ(db_->asked.back(), "download " + c.id + "|u1|" + std::to_string(language()));
    }
    if (c.events.front() == "download") {
      ASSERT_TRUE(heard_->remote);
      EXPECT_EQ(heard_->remote->_name, "built-in");  // no generated name on this road
    }
  }
}

// ---------------------------------------------------------------- receivers

TEST_F(FallbacksTest, FallbackAnswersReachTheRequestsOwnReceiver) {
  struct Case {
    const char* name;
    bool online;
    std::function<void(MVWebService&, WebServiceAnswers)> call;
    std::string event;
  };
  // Set once for all the rows, because the loop below does not call freshCase; each row switches
  // the network and clears the screen's events.
  db_->keywordCount = MVSearchCount{45, 2};
  db_->keywordTotal = 45;
  db_->downloads["123"] = "built-in";
  db_->matchTotal = 3;
  const std::vector<Case> cases = {
      {"offline keyword search", false, [](auto& s, auto a) { s.searchOfficialRemote(searchPage(0), a); },
       "search"},
      {"offline download", false, [](auto& s, auto a) { s.downloadOfficialRemote("123", "u1", a); }, "download"},
      {"failed download", true,
       [this](auto& s, auto a) {
         // Queued inside the call, so only the rows that really send a request leave a reply
         // waiting at the server.
         server_.enqueue(kDownloadPath, fakes::ScriptedReply::v1(inner(0, 3)));
         s.downloadOfficialRemote("123", "u1", a);
       },
       "download"},
      {"match transport failure", true,
       [this](auto& s, auto a) {
         server_.enqueue(kMatchPath, brokenReply());
         s.matchOfficialRemote(matchPage(1, 0, Json()), a);
       },
       "match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setOnline(c.online);
    heard_->events.clear();
    // A receiver of its own for each row, passed with the call. The answer has to arrive here, and
    // the delegate installed in SetUp must hear nothing, whether the answer comes at once or after
    // a failed request.
    auto own = std::make_shared<Heard>();
    c.call(service(), answersFor(own));
    ASSERT_TRUE(waitForEvents(own));
    EXPECT_EQ(own->events, std::vector<std::string>{c.event});
    EXPECT_TRUE(heard_->events.empty());
  }
}

}  // namespace
}  // namespace webtest
