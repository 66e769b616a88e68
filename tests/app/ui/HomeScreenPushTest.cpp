// SPDX-License-Identifier: GPL-3.0-or-later
// The home screen's push actions, its daily notice load against a loopback
// task service, and the notice banner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Loopback.h"
#include "HomeScreenFixture.h"
#include "fakes/FakeWebServer.h"

namespace home_test {
namespace {

constexpr int64_t kWaitMs = 10000;
// This prefix is also part of the endpoint that pointTaskServiceAt() stores, so the address given
// to the client and the path scripted on the server stay in step.
const std::string kBasePath = "/mqir/mvtt/";
const std::string kNoticePath = kBasePath + "common/load_messges";

// ------------------------------------------------------------------ push actions

TEST_F(HomeScreenTest, PushTypeOneReturnsToTheHomeScreenAfterASecondAndShowsTheSocketTab) {
  // With a remote in the store, the checks at the end show that the push picks the socket tab even
  // though there is a remote to show.
  addRemote("tv01", 1);
  launch();
  settle();
  // Two pages lie over home, so the push has to take the stack from three screens down to one, not
  // just go back a single step.
  nav().push(ui::make<ADViewController>(), false);
  nav().push(ui::make<ADViewController>(), false);
  settle();
  ASSERT_EQ(stack().size(), 3u);

  postPush(Json{{"type", 1}});
  // The two steps add up to exactly one second: at 0.999 the stack must be untouched, and the last
  // 0.001 reaches the limit.
  advance(0.999);
  EXPECT_EQ(stack().size(), 3u) << "nothing happens before the second is over";
  advance(0.001);
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
  EXPECT_EQ(tabNames(), std::vector<std::string>{"SocketViewController"});
  EXPECT_EQ(home().menuBtnImageName(), RemoteHomeViewController::kSocketMenuImage);
  // The store still holds tv01, but the defaults must name no last-used remote once the socket tab
  // is shown.
  EXPECT_EQ(lastUseRemoteId(), std::nullopt);
}

TEST_F(HomeScreenTest, PushTypeIsANumberOrATextThatBeginsWithAnInteger) {
  launch();
  settle();
  // Type 3 opens the socket advertisement page after a second.
  struct Case {
    const char* name;
    Json payload;
    bool opens;
  };
  // Text counts up to the end of its leading integer, after blanks and a sign, so " +3 ads" gives
  // 3, while "three" gives nothing. A number loses its fraction, so 3.7 also gives 3. A list or
  // object is not searched for a 3 inside it.
  const std::vector<Case> cases = {
      {"number", Json{{"type", 3}}, true},
      {"text", Json{{"type", "3"}}, true},
      {"text with more after the integer", Json{{"type", " +3 ads"}}, true},
      {"fraction", Json{{"type", 3.7}}, true},
      {"another number", Json{{"type", 4}}, false},
      {"text without an integer", Json{{"type", "three"}}, false},
      {"bool", Json{{"type", true}}, false},
      {"list", Json{{"type", Json::array({3})}}, false},
      {"object", Json{{"type", Json{{"value", 3}}}}, false},
      {"null", Json{{"type", nullptr}}, false},
      {"no type", Json{{"url", "https://example.com"}}, false},
      {"not an object", Json::array({Json{{"type", 3}}}), false},
      {"a bare number", Json(3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    postPush(c.payload);
    advance(0.999);
    EXPECT_EQ(stack().size(), 1u);
    advance(0.001);
    settle();
    if (c.opens) {
      auto page = std::dynamic_pointer_cast<ADViewController>(topViewController());
      ASSERT_TRUE(page);
      // The push and the page number their types differently: push type 3 opens the page of type
      // 2.
      EXPECT_EQ(page->type(), 2);
      // All cases share one home screen, so an opened page has to go before the next case expects
      // a stack of one.
      nav().popToRoot(false);
      settle();
    } else {
      EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
    }
  }
}

TEST_F(HomeScreenTest, PushTypeTwoOpensOnlyWebAddresses) {
  launch();
  settle();
  // The opener would open any of these schemes: the screen chooses.
  urlOpener().setOpenableSchemes({"http", "https", "tel", "ftp", "javascript"});
  struct Case {
    const char* name;
    Json payload;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https", Json{{"type", 2}, {"url", "https://example.com/offer?id=7"}}, true},
      {"http", Json{{"type", "2"}, {"url", "http://example.com"}}, true},
      {"upper-case scheme", Json{{"type", 2}, {"url", "HTTPS://example.com/"}}, true},
      {"telephone", Json{{"type", 2}, {"url", "tel:10086"}}, false},
      {"ftp", Json{{"type", 2}, {"url", "ftp://example.com/file"}}, false},
      {"script", Json{{"type", 2}, {"url", "javascript:alert(1)"}}, false},
      {"a number", Json{{"type", 2}, {"url", 12345}}, false},
      {"a list", Json{{"type", 2}, {"url", Json::array({"https://example.com"})}}, false},
      {"no url", Json{{"type", 2}}, false},
      {"no host", Json{{"type", 2}, {"url", "https://"}}, false},
      {"a blank inside", Json{{"type", 2}, {"url", "https://exa mple.com"}}, false},
      {"no slashes", Json{{"type", 2}, {"url", "https:example.com"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list of opened addresses grows from case to case, so each case checks only the
    // difference.
    const size_t before = openedUrls().size();
    postPush(c.payload);
    // Unlike types 1 and 3, this type needs no advance() of a second before its effect is checked.
    settle();
    ASSERT_EQ(openedUrls().size(), before + (c.opened ? 1 : 0));
    if (c.opened) {
      EXPECT_EQ(openedUrls().back(), c.payload["url"].get<std::string>());
    }
    EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
  }
}

// ------------------------------------------------------------------ notices

class HomeNoticeLoadTest : public HomeScreenTest {
 protected:
  // The base comes first because it prepares the defaults and the store, and the server must be
  // running before its address is written into those defaults.
  void SetUp() override {
    HomeScreenTest::SetUp();
    ASSERT_TRUE(server_.start());
    pointTaskServiceAt(server_.baseUrl());
    server_.setDefault(kNoticePath, fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", Json::array()}}));
  }
  // The base closes the screen and takes the HTTP client out of the platform before this fixture
  // gives up its own pointer to it.
  void TearDown() override {
    HomeScreenTest::TearDown();
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
  }
  // The address is synchronized to the file because relaunch() reads the defaults from there
  // again. The shared client is reset so that one set up for the earlier address is not kept.
  void pointTaskServiceAt(const std::string& origin) {
    EXPECT_TRUE(defaults().setObject("ServiceEndpoints", Json{{"task", origin + kBasePath}}));
    EXPECT_TRUE(defaults().synchronize());
    MVDoVavClient::resetForTesting();
  }
  // An empty date removes the key, which stands for a launch that has never loaded notices.
  void setLoadTime(std::optional<Date> date) {
    if (date) {
      EXPECT_TRUE(defaults().setDate(RemoteHomeViewController::kNoticeTimeKey, *date));
    } else {
      EXPECT_TRUE(defaults().removeObjectForKey(RemoteHomeViewController::kNoticeTimeKey));
    }
    EXPECT_TRUE(defaults().synchronize());
  }
  std::optional<Date> loadTime() { return defaults().dateForKey(RemoteHomeViewController::kNoticeTimeKey); }
  // Waits (bounded, for the loopback reply) until the load time is `date`.
  bool waitForLoadTime(Date date) {
    // Exact equality works because the settable clock stands still until passTime() moves it. A
    // stored time already equal to the date ends the wait at once, so callers first make the two
    // differ.
    return loop().runUntil([&] { return loadTime() == date; }, kWaitMs);
  }
  // Counting on the client's side by the end of the address includes requests to a port where
  // nothing listens. The list is cumulative until a test clears it.
  size_t noticeRequests() const {
    size_t n = 0;
    for (const auto& url : http_->sent)
      if (url.ends_with("common/load_messges")) ++n;
    return n;
  }

  fakes::FakeWebServer server_;
};

TEST_F(HomeNoticeLoadTest, NoticesAreRequestedOncePerUtcDay) {
  passTime(std::chrono::hours(10));  // 10:00 UTC
  const Date today = now();
  using std::chrono::hours;
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    std::optional<Date> loaded;
    bool requested;
  };
  // The calendar day decides, not the hours passed. With now at 10:00, ten hours and a millisecond
  // back is 23:59:59.999 of yesterday and asks again, while ten hours back is 00:00 today and does
  // not.
  const std::vector<Case> cases = {
      {"never loaded", std::nullopt, true},
      {"loaded just before midnight", today - hours(10) - milliseconds(1), true},
      {"loaded a week ago", today - hours(24 * 7), true},
      {"loaded at midnight", today - hours(10), false},
      {"loaded a moment ago", today, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setLoadTime(c.loaded);
    http_->sent.clear();
    const size_t served = server_.requestCount();
    relaunch();
    // The request is already recorded when relaunch() returns; only the reply has to be waited
    // for.
    EXPECT_EQ(noticeRequests(), c.requested ? 1u : 0u);
    if (c.requested) {
      ASSERT_TRUE(waitForLoadTime(today)) << "the completion stores the time of the load";
      EXPECT_EQ(server_.requestCount(), served + 1);
      EXPECT_EQ(server_.requests().back().path, kNoticePath);
      // Stored for the next process.
      platform::UserDefaults fresh(documents().string());
      EXPECT_EQ(fresh.dateForKey(RemoteHomeViewController::kNoticeTimeKey), today);
    } else {
      EXPECT_EQ(loadTime(), c.loaded);
    }
  }

  // After a load, the same day asks nothing; the next day asks again.
  http_->sent.clear();
  relaunch();
  EXPECT_EQ(noticeRequests(), 0u);
  // Only 14 hours have passed since the load at 10:00, yet the date has changed, so one request is
  // due.
  passTime(std::chrono::hours(14));  // 00:00 UTC of the next day
  relaunch();
  EXPECT_EQ(noticeRequests(), 1u);
  EXPECT_TRUE(waitForLoadTime(now()));
}

TEST_F(HomeNoticeLoadTest, AFailedLoadStillStoresTheTime) {
  struct Case {
    const char* name;
    bool serviceUp;
  };
  const std::vector<Case> cases = {
      {"the service refuses", true},
      {"nothing listens", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This also makes now() differ from the stored time, so the wait below can end only when this
    // case's load has stored its own.
    passTime(std::chrono::hours(24));  // a new day
    if (c.serviceUp) {
      pointTaskServiceAt(server_.baseUrl());
      server_.enqueue(kNoticePath, fakes::ScriptedReply::v2({{"errcode", 16001}}));
    } else {
      pointTaskServiceAt("http://127.0.0.1:" + std::to_string(testing_support::unusedLoopbackPort()));
    }
    http_->sent.clear();
    relaunch();
    ASSERT_EQ(noticeRequests(), 1u);
    ASSERT_TRUE(waitForLoadTime(now()));
    // The same day asks no more.
    relaunch();
    // The list was not cleared after the first relaunch, so a count still at one means the second
    // sent nothing.
    EXPECT_EQ(noticeRequests(), 1u);
  }
}

// ------------------------------------------------------------------ the banner

std::shared_ptr<MVNoticeMessage> notice(const std::string& id, int32_t type) {
  // The fake seam selects by type and deletes by id, so notices in one test need distinct ids.
  auto n = std::make_shared<MVNoticeMessage>();
  n->_id = id;
  n->_type = type;
  n->_level = 1;
  return n;
}

TEST_F(HomeScreenTest, NoticeBannerShowsAtEachSwitchUntilClosed) {
  auto banner = notice("n5", 5);
  // The notice of type 0 stands first, so the banner is found only if the screen asks for type 5.
  seam_->notices = {notice("n0", 0), banner};
  auto a = addRemote("a01", 1);
  auto b = addRemote("b01", 1);
  auto box = addBox("AA:BB:CC:DD:EE:01", "Living box");
  launch();
  settle();
  ASSERT_EQ(seam_->shown.size(), 1u) << "the start item shows the banner";
  EXPECT_EQ(seam_->shown[0].notice, banner);
  struct Case {
    const char* name;
    std::shared_ptr<MVBaseRemote> item;
    bool banner;
  };
  const std::vector<Case> cases = {
      {"a remote", a, true},           {"another remote", b, true}, {"a set-top box", box, true},
      {"a socket", socket("11:22"), true}, {"a hub", hub("Home"), true}, {"nothing", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = seam_->shown.size();
    showItem(c.item);
    settle();
    EXPECT_EQ(seam_->shown.size() - before, c.banner ? 1u : 0u);
  }
  for (int32_t type : seam_->asked) EXPECT_EQ(type, 5);

  // Closing deletes that notice: it is not offered again.
  seam_->shown.back().close();
  ASSERT_EQ(seam_->deleted.size(), 1u);
  EXPECT_EQ(seam_->deleted[0], banner);
  // The fake has marked n5 as deleted and holds no other notice of type 5, so showing the same
  // remote that raised a banner in the loop must now add none.
  const size_t before = seam_->shown.size();
  showItem(a);
  settle();
  EXPECT_EQ(seam_->shown.size(), before);
  EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
}

TEST_F(HomeScreenTest, FollowingTheBannerLinkDeletesTheNoticeAndOpensItsPage) {
  auto banner = notice("n5", 5);
  seam_->notices = {banner};
  addRemote("a01", 1);
  launch();
  settle();
  ASSERT_EQ(seam_->shown.size(), 1u);
  seam_->shown[0].link();
  settle();
  ASSERT_EQ(seam_->deleted.size(), 1u);
  EXPECT_EQ(seam_->deleted[0], banner);
  auto page = std::dynamic_pointer_cast<ADViewController>(topViewController());
  ASSERT_TRUE(page);
  // The page holds the very notice that was just deleted; deletion only marks it, and the shared
  // pointer keeps it alive.
  EXPECT_EQ(page->message(), banner);
  EXPECT_EQ(stack().size(), 2u);
}

}  // namespace
}  // namespace home_test
