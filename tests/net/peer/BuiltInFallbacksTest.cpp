// SPDX-License-Identifier: GPL-3.0-or-later
// The web client's fallbacks wired to the real built-in database over the
// small fixture tables: what reaches the screen offline.
#include <memory>
#include <string>
#include <vector>

#include "finding/MVMatchPageInfo.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "model/MVMachine.h"
#include "net/LocalIrDbQueries.h"
#include "net/MVNetUtil.h"
#include "net/MVWebServiceFallbacks.h"
#include "net/peer/WebServiceFixture.h"
#include "platform/Reachability.h"
#include "support/IrDbFixture.h"

namespace webtest {
namespace {

using irdbtest::id0;
using irdbtest::id7;

// Runs the web service offline, with its fallbacks answering from an MVLocalIrDb over fixture
// tables, and records in heard_ what the delegate is told. Each test calls the service as a screen
// would, then compares the recorded events and remotes and the number of requests that reached the
// fake server. The tables must be in place before the database is built, and both must outlast the
// installed fallbacks.
class BuiltInFallbacksTest : public WebServiceTest {
 protected:
  void SetUp() override {
    WebServiceTest::SetUp();
    platform::setReachability(net_);
    tables_ = std::make_unique<ir::ScopedIrDbTables>(irdbtest::fixtureTables());
    db_ = std::make_unique<MVLocalIrDb>();
    // The queries get a bare pointer and don't own the database; db_ has to stay alive as long as
    // the service may use them.
    MVWebServiceFallbacks::install(service(), std::make_shared<MVLocalIrDbQueries>(db_.get()));
    screen_->answers = answersFor(heard_);
    service().setDelegate(screen_);
  }
  void TearDown() override {
    // First, because the installed fallbacks still point into db_. The rest is undone in the
    // reverse order of SetUp.
    MVWebService::resetForTesting();
    db_.reset();
    tables_.reset();
    platform::setReachability(nullptr);
    WebServiceTest::TearDown();
  }

  // Starts as unreachable and is not switched on by any test here.
  std::shared_ptr<platform::SimReachability> net_ = std::make_shared<platform::SimReachability>(false);
  std::unique_ptr<ir::ScopedIrDbTables> tables_;
  std::unique_ptr<MVLocalIrDb> db_;
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
  std::shared_ptr<MVWebServiceDelegate> screen_ = std::make_shared<MVWebServiceDelegate>();
};

TEST_F(BuiltInFallbacksTest, OfflineOfficialDownloadYieldsACompleteNamedRemote) {
  const std::string id = id7(1, irdbtest::kSonyId, 1);
  service().downloadOfficialRemote(id, std::nullopt);
  // Checked before the loop has run, so the fallback has to answer within the call itself.
  ASSERT_EQ(heard_->events, std::vector<std::string>{"download"});
  auto remote = heard_->remote;
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->_id, id);
  auto machine = remote->machine();
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->_machineType, 1);
  ASSERT_TRUE(machine->brand());
  EXPECT_EQ(machine->brand()->_brand_en, "Sony");
  auto keys = remote->keys();
  ASSERT_TRUE(keys);
  EXPECT_FALSE(keys->empty());
  // Complete means that each key brings its codes along; a remote with a bare list of keys could
  // not send anything.
  for (const auto& key : *keys) {
    auto codes = key->infrareds();
    ASSERT_TRUE(codes);
    EXPECT_FALSE(codes->empty());
  }
  ASSERT_TRUE(remote->_name);
  EXPECT_FALSE(remote->_name->empty());
  EXPECT_EQ(remote->_name, remote->localeName());
  // Lets any queued work finish first, so that a request started late would still be counted.
  loop_->runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(BuiltInFallbacksTest, OfflineMatchAndUnknownDownload) {
  struct Case {
    const char* name;
    std::function<void(MVWebService&)> call;
    std::vector<std::string> events;
    std::vector<std::string> ids;
    bool sent;
  };
  auto tvMatch = std::make_shared<MVMatchPageInfo>();
  // No brand is set, so the match runs over all of them. The page size of 10 exceeds the five
  // expected remotes, so one page holds the whole result.
  tvMatch->_machineType = 1;
  tvMatch->_match_type = 0;
  tvMatch->_page_size = 10;
  // The ids are compared in order, so the rows pin the ranking as well as the content. The unknown
  // id is sent even though the network is reported as unreachable.
  const std::vector<Case> cases = {
      {"TV match over all brands", [&](auto& s) { s.matchOfficialRemote(tvMatch); }, {"match"},
       {id7(1, irdbtest::kSonyId, 1), id7(1, irdbtest::kNamelessId, 1), id0(1, 0, 0, irdbtest::kSony),
        id0(1, 0, 1, irdbtest::kSony), id0(1, 1, 0, irdbtest::kAcme)},
       false},
      // Not in the tables: the request goes to the server, which fails it.
      {"unknown official id", [](auto& s) { s.downloadOfficialRemote("999", "u1"); }, {"failed 12/1"}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // heard_ is shared by the rows. Without this reset the failing row would still see the remotes
    // of the match before it.
    heard_->events.clear();
    heard_->remotes.reset();
    const size_t sentBefore = server_.requestCount();
    c.call(service());
    // A fallback has answered by now; a failure arrives only after the server's reply, so it has
    // to be waited for.
    if (c.sent) {
      ASSERT_TRUE(waitForEvents(heard_));
    }
    loop_->runUntilIdle();
    EXPECT_EQ(heard_->events, c.events);
    std::vector<std::string> got;
    if (heard_->remotes)
      for (const auto& r : *heard_->remotes) got.push_back(r->_id.value_or("?"));
    EXPECT_EQ(got, c.ids);
    // Counted from the figure taken before the call, so a row is judged by its own requests alone.
    EXPECT_EQ(server_.requestCount(), sentBefore + (c.sent ? 1 : 0));
  }
}

}  // namespace
}  // namespace webtest
