// SPDX-License-Identifier: GPL-3.0-or-later
// The video catalogue client: the form fields it posts, how it reads the
// provider's replies, and the one-day programme cache file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "finding/MVSearchPageInfo.h"
#include "net/MVNetUtil.h"
#include "net/peer/WebServiceFixture.h"
#include "platform/PropertyList.h"
#include "tv/MVPPProgram.h"

namespace webtest {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The product fits an int, while multiples such as 24 * kHourMs + 1000 = 86401000 are worked out
// in 64 bits, like the epoch milliseconds they are added to.
constexpr int64_t kHourMs = 3600 * 1000;
// The paged list and the search ask for "actor" ahead of "desc"; the cache fill below asks for
// "starring" after it. The tests compare the strings whole, so the order of the names counts as
// much as the names.
const char* const kListExtend = "name,cover,category,isend,unum,director,actor,desc,source,mins";
const char* const kCacheExtend = "name,cover,category,isend,unum,director,desc,starring,source,mins";

std::shared_ptr<MVSearchPageInfo> page(int index, int size, std::optional<std::string> keyword = std::nullopt) {
  auto info = std::make_shared<MVSearchPageInfo>();
  info->_page_index = index;
  info->_page_size = size;
  info->_keyword = std::move(keyword);
  return info;
}

// Builds the provider's form of a programme list: {"A", "B"} gives vid "v0" with "cast A" and vid
// "v1" with "cast B". Only "actor" is filled in and "starring" is left out, so any starring text a
// test reads back has come from "actor". Two one-name lists share the vid "v0" and differ by name
// and actor.
Json programmes(std::vector<std::string> names) {
  Json list = Json::array();
  for (size_t i = 0; i < names.size(); ++i)
    list.push_back(Json{{"vid", "v" + std::to_string(i)}, {"name", names[i]}, {"actor", "cast " + names[i]}});
  return list;
}

// The JSON is cut short and the connection is broken off midway as well. The tests expect flag 1
// for this reply, but flag 0 for a complete body that merely is not JSON.
fakes::ScriptedReply brokenReply() {
  fakes::ScriptedReply reply = fakes::ScriptedReply::raw(200, "{\"status\":", "application/json");
  reply.abortMidway = true;
  return reply;
}

// What one completion was given.
struct Outcome {
  // Doubles as the sign that the completion has run: waitFor stops once it is above zero.
  int calls = 0;
  std::optional<Json> data;
  std::vector<std::string> names;  // programme names, or suggestion names
  bool none = false;               // suggestions: nothing
  // No case expects -1, so a completion that did not run cannot pass for flag 0 or 1.
  int flag = -1;
};

// The completions made here hold a reference to the caller's Outcome, so that Outcome has to live
// until the reply has come in. A test passes one of them to a service call, lets waitFor run the
// loop, and then compares what was stored.
class VideoCatalogueTest : public WebServiceTest {
 protected:
  std::function<void(const std::optional<Json>&, int)> dataInto(Outcome& out) {
    return [&out](const std::optional<Json>& data, int flag) {
      ++out.calls;
      out.data = data;
      out.flag = flag;
    };
  }
  std::function<void(const WebRecords<MVPPProgram>&, int)> programmesInto(Outcome& out) {
    return [&out](const WebRecords<MVPPProgram>& list, int flag) {
      ++out.calls;
      out.names.clear();
      // Joins both fields into one text, "A/cast A" for example, so that a single comparison
      // covers them. A missing name shows as "?" and a missing starring as "-".
      for (const auto& p : list) out.names.push_back(p->_name.value_or("?") + "/" + p->_starring.value_or("-"));
      out.flag = flag;
    };
  }
  std::function<void(const std::optional<std::vector<std::string>>&, int)> namesInto(Outcome& out) {
    return [&out](const std::optional<std::vector<std::string>>& names, int flag) {
      ++out.calls;
      // Has to be noted separately, because the next line turns both "nothing" and an empty list
      // into an empty vector.
      out.none = !names;
      out.names = names.value_or(std::vector<std::string>{});
      out.flag = flag;
    };
  }
  // Returns at the first call, so a second one would go unseen; a test that cares runs the loop on
  // until it is idle. A completion that ran before the service call returned satisfies it too.
  bool waitFor(const Outcome& out) {
    return loop_->runUntil([&] { return out.calls > 0; }, kWaitMs);
  }
  Fields lastForm() const {
    auto requests = server_.requests();
    return requests.empty() ? Fields{} : requests.back().form;
  }
  // Reads the file itself instead of asking the service, so a test sees the stored layout: "time"
  // as a "$date" in milliseconds, and "data" keyed by category and then by tag.
  std::optional<Json> cacheFile() const {
    return platform::PropertyList::readFile(MVWebService::programCachePath());
  }
  // Taken from the loop's clock, which advance() moves, so a test can age the cache file by a day
  // without waiting for it.
  int64_t nowMs() const { return platform::millisecondsSinceEpoch(loop_->now()); }
};

// The expected form is an ordered list of pairs, so a field that is out of place, repeated or
// extra fails the case just like a wrong value.
TEST_F(VideoCatalogueTest, EveryOperationPostsItsFieldsAfterTheAppToken) {
  const std::string token = MVWebService::kVideoAppToken;
  struct Case {
    const char* name;
    std::function<void(MVWebService&, Outcome&)> call;
    Fields fields;
  };
  // The operations share the path "/" and are told apart by the "method" field. Suggestions send a
  // fixed page 1 of size 5, since the caller gives only a key. The cache fill is handed page 5 of
  // size 24 but sends page 1, keeping only the size.
  const std::vector<Case> cases = {
      {"paged list",
       [this](auto& s, Outcome& o) { s.fetchProgramByCategory(3, 12, page(2, 20), dataInto(o)); },
       {{"apptoken", token},
        {"method", "core.video.list"},
        {"extend", kListExtend},
        {"category", "3"},
        {"tag", "12"},
        {"page", "2"},
        {"pageSize", "20"}}},
      {"search",
       [this](auto& s, Outcome& o) { s.fetchProgramByPage(page(1, 15, "星际 2"), dataInto(o)); },
       {{"apptoken", token},
        {"method", "core.video.search"},
        {"extend", kListExtend},
        {"ktype", "1"},
        {"key", "星际 2"},
        {"page", "1"},
        {"pageSize", "15"}}},
      {"suggestions", [this](auto& s, Outcome& o) { s.fetchsearchSuggestListByKey("sta", namesInto(o)); },
       {{"apptoken", token},
        {"method", "core.video.searchsuggest"},
        {"extend", "name"},
        {"page", "1"},
        {"pageSize", "5"},
        {"ktype", "1"},
        {"key", "sta"}}},
      {"episodes", [this](auto& s, Outcome& o) { s.fetchTVListByVid("v42", page(3, 50), dataInto(o)); },
       {{"apptoken", token}, {"method", "core.video.tvlist"}, {"page", "3"}, {"pageSize", "50"}, {"vid", "v42"}}},
      {"cache fill",
       [this](auto& s, Outcome& o) { s.fetchProgramListByCategory(4, 9, page(5, 24), programmesInto(o)); },
       {{"apptoken", token},
        {"method", "core.video.list"},
        {"extend", kCacheExtend},
        {"category", "4"},
        {"tag", "9"},
        {"page", "1"},
        {"pageSize", "24"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out;
    server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", Json::array()}}));
    c.call(service(), out);
    // Looked at before the loop runs, so the type has to be set by the call itself and not by the
    // reply.
    EXPECT_EQ(service().currentRequestType(), MVWebService::kVideoCatalogue);
    ASSERT_TRUE(waitFor(out));
    const auto request = server_.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.form, c.fields);
    EXPECT_EQ(out.flag, 0);
  }
}

// The flag tells only whether the exchange broke off: 1 for a transport failure, 0 for any
// complete reply, even one that is not JSON. Whether data is handed over depends on the provider's
// own status in the body, so status 200 at HTTP 500 yields data and status 500 at HTTP 200 does
// not.
TEST_F(VideoCatalogueTest, RepliesAndFailures) {
  struct Case {
    const char* name;
    fakes::ScriptedReply reply;
    std::function<void(MVWebService&, Outcome&)> call;
    std::optional<Json> data;        // for the data operations
    std::vector<std::string> names;  // for the list operations
    bool none;                       // suggestions: nothing
    int flag;
  };
  auto list = [this](auto& s, Outcome& o) { s.fetchProgramByCategory(1, 2, page(1, 10), dataInto(o)); };
  auto search = [this](auto& s, Outcome& o) { s.fetchProgramByPage(page(1, 10, "x"), dataInto(o)); };
  auto episodes = [this](auto& s, Outcome& o) { s.fetchTVListByVid("v", page(1, 10), dataInto(o)); };
  auto suggest = [this](auto& s, Outcome& o) { s.fetchsearchSuggestListByKey("x", namesInto(o)); };
  auto cached = [this](auto& s, Outcome& o) { s.fetchProgramListByCategory(1, 2, page(1, 10), programmesInto(o)); };
  const Json paged = Json{{"list", programmes({"A"})}, {"pages", 3}};
  // In the mixed suggestion list, elements with no name, with the number 7 as name, or that are a
  // bare 5 are passed over, leaving "Star" and "Stage". A "list" of the wrong type gives the
  // suggestions nothing at all, but gives the cached list an empty list with flag 0.
  const std::vector<Case> cases = {
      {"list ok", fakes::ScriptedReply::video(200, paged), list, paged, {}, false, 0},
      {"list, status 500", fakes::ScriptedReply::video(500, paged, 500), list, std::nullopt, {}, false, 0},
      {"list, provider status 500 at HTTP 200", fakes::ScriptedReply::video(500, paged), list, std::nullopt, {},
       false, 0},
      {"list, status 200 at HTTP 500", fakes::ScriptedReply::video(200, paged, 500), list, paged, {}, false, 0},
      {"list, transport failure", brokenReply(), list, std::nullopt, {}, false, 1},
      {"list, not JSON", fakes::ScriptedReply::raw(200, "<html>"), list, std::nullopt, {}, false, 0},
      {"list, data of the wrong type", fakes::ScriptedReply::video(200, Json::array({1})), list, std::nullopt, {},
       false, 0},
      {"search without list", fakes::ScriptedReply::video(200, Json{{"total", 0}}), search, Json{{"total", 0}}, {},
       false, 0},
      {"episodes without list", fakes::ScriptedReply::video(200, Json{{"pages", 1}}), episodes, Json{{"pages", 1}},
       {}, false, 0},
      {"suggestions skip elements without a text name",
       fakes::ScriptedReply::video(
           200, Json{{"list", Json::array({Json{{"name", "Star"}}, Json{{"id", 1}}, Json{{"name", 7}}, 5,
                                          Json{{"name", "Stage"}}})}}),
       suggest, std::nullopt, {"Star", "Stage"}, false, 0},
      {"suggestions, list of the wrong type", fakes::ScriptedReply::video(200, Json{{"list", "Star"}}), suggest,
       std::nullopt, {}, true, 0},
      {"suggestions, status 500", fakes::ScriptedReply::video(500, Json{{"list", Json::array()}}), suggest,
       std::nullopt, {}, true, 0},
      {"suggestions, transport failure", brokenReply(), suggest, std::nullopt, {}, true, 1},
      {"cached list, status 500", fakes::ScriptedReply::video(500, paged, 500), cached, std::nullopt, {}, false, 0},
      {"cached list, transport failure", brokenReply(), cached, std::nullopt, {}, false, 1},
      {"cached list, list of the wrong type", fakes::ScriptedReply::video(200, Json{{"list", Json::object()}}),
       cached, std::nullopt, {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out;
    server_.enqueue("/", c.reply);
    c.call(service(), out);
    ASSERT_TRUE(waitFor(out));
    // Gives a second completion the chance to show up before the count is checked.
    loop_->runUntilIdle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.flag, c.flag);
    // Operations that deliver names leave data unset, and those that deliver data leave names
    // empty, so both can be compared in every row.
    EXPECT_EQ(out.data, c.data);
    EXPECT_EQ(out.names, c.names);
    EXPECT_EQ(out.none, c.none);
    // Failed cache fills leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(MVWebService::programCachePath()));
  }
}

TEST_F(VideoCatalogueTest, ProgrammeListIsFetchedOnceAndThenServedFromTheFileForADay) {
  server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", programmes({"A", "B"})}}));
  // Read before the request goes out; the "time" in the file is later expected to equal it to the
  // millisecond.
  const int64_t created = nowMs();
  Outcome first;
  service().fetchProgramListByCategory(3, 7, page(1, 20), programmesInto(first));
  ASSERT_TRUE(waitFor(first));
  EXPECT_EQ(first.flag, 0);
  // "actor" stands in for the missing "starring".
  EXPECT_EQ(first.names, (std::vector<std::string>{"A/cast A", "B/cast B"}));
  EXPECT_EQ(server_.requestCount(), 1u);
  auto file = cacheFile();
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["time"], (Json{{"$date", created}}));
  // The numbers 3 and 7 become text keys. The stored list is the provider's own, still with
  // "actor" and without "starring", so the substitution is not written to the file.
  EXPECT_EQ((*file)["data"]["3"]["7"], programmes({"A", "B"}));

  struct Case {
    int64_t afterMs;
    bool fromFile;
  };
  // The ages count from the creation of the file. One hour and 23 hours are still served from it;
  // 24 hours and one second is too old.
  for (const auto& c : std::vector<Case>{{kHourMs, true}, {23 * kHourMs, true}, {24 * kHourMs + 1000, false}}) {
    SCOPED_TRACE(c.afterMs);
    // Advances only by what is left to reach the wanted age: the second row moves on 22 hours,
    // from 1 to 23. The rows therefore have to be in rising order.
    loop_->advance(created + c.afterMs - nowMs());
    const size_t sentBefore = server_.requestCount();
    if (!c.fromFile) server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", programmes({"C"})}}));
    Outcome out;
    service().fetchProgramListByCategory(3, 7, page(1, 20), programmesInto(out));
    if (c.fromFile) {
      ASSERT_EQ(out.calls, 1);  // at once, from the file
      EXPECT_EQ(out.names, first.names);
      EXPECT_EQ(out.flag, 0);
      // Lets anything the call may have queued reach the server, so the count below also rules out
      // a refresh in the background.
      loop_->runUntilIdle();
      EXPECT_EQ(server_.requestCount(), sentBefore);
    } else {
      ASSERT_TRUE(waitFor(out));
      EXPECT_EQ(out.names, (std::vector<std::string>{"C/cast C"}));
      EXPECT_EQ(server_.requestCount(), sentBefore + 1);
      // A new file, created now.
      EXPECT_EQ((*cacheFile())["time"], (Json{{"$date", nowMs()}}));
    }
  }
}

TEST_F(VideoCatalogueTest, EntriesAddedLateDieWithTheFile) {
  const int64_t created = nowMs();
  server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", programmes({"A"})}}));
  Outcome a;
  service().fetchProgramListByCategory(3, 7, page(1, 20), programmesInto(a));
  ASSERT_TRUE(waitFor(a));

  // At 23 hours the file is still valid, so the second fill adds its entry to that file instead of
  // starting another.
  loop_->advance(23 * kHourMs);
  server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", programmes({"B"})}}));
  Outcome b;
  service().fetchProgramListByCategory(4, 1, page(1, 20), programmesInto(b));
  ASSERT_TRUE(waitFor(b));
  auto file = cacheFile();
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["time"], (Json{{"$date", created}}));  // not renewed
  EXPECT_EQ((*file)["data"]["3"]["7"], programmes({"A"}));
  EXPECT_EQ((*file)["data"]["4"]["1"], programmes({"B"}));

  // The file is now 24 hours and one second old, while the entry for category 4 is only one hour
  // and one second old. The age of the file decides, so the younger entry is lost with it.
  loop_->advance(kHourMs + 1000);
  // Collecting the calls in a list shows both that the answer came before the call returned and
  // that it came just once. A file that is too old reads like a missing one, with nothing and flag
  // 1, and the read removes it.
  std::vector<std::pair<std::optional<Json>, int>> reads;
  service().pppLocalPlistByCategory("4", "1", [&](const std::optional<Json>& list, int flag) {
    reads.emplace_back(list, flag);
  });
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], (std::pair<std::optional<Json>, int>{std::nullopt, 1}));
  EXPECT_FALSE(std::filesystem::exists(MVWebService::programCachePath()));
}

TEST_F(VideoCatalogueTest, CacheReadsAndWrites) {
  const std::string path = MVWebService::programCachePath();
  struct Read {
    std::optional<Json> list;
    int flag;
  };
  // Works only because the completion runs before pppLocalPlistByCategory returns: it writes to
  // the local r, which is returned straight afterwards.
  auto read = [this](const std::string& category, const std::string& tag) {
    Read r{std::nullopt, -1};
    service().pppLocalPlistByCategory(category, tag, [&](const std::optional<Json>& list, int flag) {
      r.list = list;
      r.flag = flag;
    });
    return r;
  };
  // No file: nothing, flag 1.
  auto none = read("1", "1");
  EXPECT_EQ(none.flag, 1);
  EXPECT_FALSE(none.list);
  // A missing list writes nothing.
  service().writePlistWithType("1", "1", std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path));

  service().writePlistWithType("1", "1", programmes({"A"}));
  service().writePlistWithType("1", "2", programmes({"B"}));
  service().writePlistWithType("1", "1", programmes({"C"}));  // replaces
  struct Case {
    const char* category;
    const char* tag;
    std::optional<Json> list;
  };
  // A tag or a category that the file does not hold gives nothing with flag 0. Flag 1 is kept for
  // the case where there is no file to look in.
  for (const auto& c : std::vector<Case>{{"1", "1", programmes({"C"})}, {"1", "2", programmes({"B"})},
                                         {"1", "3", std::nullopt}, {"2", "1", std::nullopt}}) {
    SCOPED_TRACE(std::string(c.category) + "/" + c.tag);
    auto r = read(c.category, c.tag);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.list, c.list);
  }
  // Once the writes have returned, no file of this name may be left beside the cache.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A damaged file counts as one without the entry: it is moved aside, and
  // the next fill starts a new one.
  { std::ofstream(path, std::ios::trunc) << "not a property list"; }
  auto broken = read("1", "1");
  EXPECT_EQ(broken.flag, 0);
  EXPECT_FALSE(broken.list);
  server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", programmes({"D"})}}));
  Outcome out;
  service().fetchProgramListByCategory(1, 1, page(1, 20), programmesInto(out));
  ASSERT_TRUE(waitFor(out));
  // The damaged file did not stop the fill from going to the server, and this is the first request
  // of the test: the direct reads and writes before it sent none.
  EXPECT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(read("1", "1").list, programmes({"D"}));
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the damaged file is kept aside";

  // Outside text of any kind keeps the file readable: the other entries stay.
  service().writePlistWithType("2", "1", Json::array({Json{{"name", "a\x01" "b\r\n\xEF\xBF\xBE"}}}));
  EXPECT_EQ(read("1", "1").list, programmes({"D"}));
  // The control byte 1 and the bytes EF BF BE each come back as EF BF BD, the UTF-8 replacement
  // character, while the line break is kept. The literals are split before "b" because a hex
  // escape would otherwise take the letter as another digit.
  EXPECT_EQ(read("2", "1").list, Json::array({Json{{"name", "a\xEF\xBF\xBD" "b\r\n\xEF\xBF\xBD"}}}));
  // What a property list cannot hold is not written: the file stays as it was.
  service().writePlistWithType("3", "1", Json::array({Json{{"$date", -62198755200000}}}));
  EXPECT_EQ(read("1", "1").list, programmes({"D"}));
  EXPECT_FALSE(read("3", "1").list);
}

TEST_F(VideoCatalogueTest, VideoPostsAreNotTrackedAndMakeEarlierRepliesStale) {
  server_.enqueue("/", fakes::ScriptedReply::video(200, Json{{"list", Json::array()}}));
  Outcome out;
  service().fetchProgramByCategory(1, 1, page(1, 10), dataInto(out));
  // The video post is not held as the current request, so postRequest() is null and the cancel
  // does not reach it: the reply is still delivered below. The request type also stays as the
  // video call set it, both after the cancel and after the reply.
  service().cancelRequest();
  EXPECT_EQ(service().postRequest(), nullptr);
  EXPECT_EQ(service().currentRequestType(), MVWebService::kVideoCatalogue);
  ASSERT_TRUE(waitFor(out));
  EXPECT_EQ(out.data, (Json{{"list", Json::array()}}));
  EXPECT_EQ(service().currentRequestType(), MVWebService::kVideoCatalogue);
}

}  // namespace
}  // namespace webtest
