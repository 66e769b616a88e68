// SPDX-License-Identifier: GPL-3.0-or-later
// The set-top box service over a scripted transport on the virtual clock:
// the frames it writes, how it reads each reply, which completion hears of a
// reply, a time-out or a broken connection (once, and only the latest
// operation), discovery answers, event datagrams and the categories.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScriptedBoxTransport.h"
#include "platform/ManualRunLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"
#include "tv/MVBoxService.h"

namespace box_service_test {

using testing_support::appRecord;
using testing_support::concat;
using testing_support::header;
using testing_support::statusReply;
using testing_support::stringItem;
using testing_support::text;
using testing_support::tinyPng;
using testing_support::u4;

// What one completion call received.
struct Call {
  MVBoxResult object;
  bool flag = false;
};

class BoxServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults::resetForTesting(dir_.str());
    platform::setMainQueue(loop_);
    platform::setImageDecoder(std::make_shared<platform::PngHeaderDecoder>());
    platform::NotificationCenter::resetForTesting();
    service_ = MVBoxService::create(MVBoxService::Config(), transport_);
    auto box = std::make_shared<MVBoxServer>();
    box->name = "Living";
    box->version = "1.0.7";
    box->address = "127.0.0.2";
    service_->setServer(box);
  }
  void TearDown() override {
    service_.reset();
    loop_->runUntilIdle();
    platform::setImageDecoder(nullptr);
    platform::setMainQueue(nullptr);
  }

  // A completion that records into `calls`.
  MVBoxCompletion recorder(std::vector<Call>& calls) {
    return [&calls](const MVBoxResult& object, bool flag) { calls.push_back({object, flag}); };
  }
  // The latest command connection, connected.
  MVBoxTransport::ConnId connectLatest() {
    const auto conn = transport_->lastConn();
    transport_->connected(conn);
    return conn;
  }
  void advance(int64_t ms) { loop_->advance(ms); }

  testing_support::TempDir dir_;
  std::shared_ptr<platform::ManualRunLoop> loop_ = std::make_shared<platform::ManualRunLoop>();
  std::shared_ptr<testing_support::ScriptedBoxTransport> transport_ =
      std::make_shared<testing_support::ScriptedBoxTransport>();
  std::shared_ptr<MVBoxService> service_;
};

TEST_F(BoxServiceTest, CommandFrames) {
  struct Row {
    const char* name;
    std::function<void(MVBoxService&)> send;
    Bytes frame;
    size_t firstRead;
  };
  const std::vector<Row> rows = {
      {"key 26", [](MVBoxService& s) { s.clickKey(26, nullptr); }, Bytes{5, 0, 0, 0, 4, 0, 0, 0, 0x1A, 0, 0, 0}, 12},
      {"click", [](MVBoxService& s) { s.clickCursorWithBlock(nullptr); }, Bytes{0x0B, 0, 0, 0, 0, 0, 0, 0}, 12},
      {"cursor 12.7, -3.9", [](MVBoxService& s) { s.moveCursorWithOffset(12.7, -3.9, nullptr); },
       Bytes{0x0A, 0, 0, 0, 8, 0, 0, 0, 0x0C, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}, 12},
      {"cursor NaN, 1e12", [](MVBoxService& s) { s.moveCursorWithOffset(std::nan(""), 1e12, nullptr); },
       concat({u4(10), u4(8), u4(0), u4(2147483647)}), 12},
      {"cursor -1e12", [](MVBoxService& s) { s.moveCursorWithOffset(-1e12, -0.5, nullptr); },
       concat({u4(10), u4(8), u4(0x80000000), u4(0)}), 12},
      {"version", [](MVBoxService& s) { s.fetchServerVersionWithBlock(nullptr); },
       concat({u4(8), u4(13), text("getstbversion")}), 8},
      {"app list", [](MVBoxService& s) { s.fetchAppList(nullptr); }, concat({u4(1), u4(10), text("getAppList")}), 8},
      {"name", [](MVBoxService& s) { s.fetchOttNameWithBlock(nullptr); }, concat({u4(6), u4(10), text("getstbname")}),
       8},
      {"install", [](MVBoxService& s) { s.installAppWithUrl("http://a/b.apk", "Tv", 9, nullptr); },
       concat({u4(2), stringItem("install:http://a/b.apk,Tv")}), 12},
      {"uninstall", [](MVBoxService& s) { s.uninstallAppWithPackage("com.tv", nullptr); },
       concat({u4(3), stringItem("uninstall:com.tv")}), 12},
      {"open", [](MVBoxService& s) { s.openAppWithPackage("com.tv", nullptr); }, concat({u4(4), stringItem("open:com.tv")}),
       12},
      {"vod", [](MVBoxService& s) { s.vodWithChannel(5, nullptr); }, concat({u4(7), u4(4), u4(5)}), 12},
      {"move app", [](MVBoxService& s) { s.moveAppPositionFrom(1, 3, nullptr); }, concat({u4(9), u4(8), u4(1), u4(3)}),
       12},
      {"set name", [](MVBoxService& s) { s.setOttName("书房", nullptr); }, concat({u4(12), stringItem("setOttName:书房")}),
       12},
      {"snapshot", [](MVBoxService& s) { s.takeSnapshotWithBlock(nullptr); }, concat({u4(13), stringItem("takeSnapshot")}),
       12},
      {"video", [](MVBoxService& s) { s.playVoveVideo("{\"id\":1}", nullptr); },
       concat({u4(19), stringItem("openvideo:{\"id\":1}")}), 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.send(*service_);
    const auto conn = connectLatest();
    advance(1000);  // the version check writes once the connection is judged
    auto& c = transport_->conn(conn);
    EXPECT_EQ(c.host, "127.0.0.2");
    EXPECT_EQ(c.port, 7772);
    ASSERT_EQ(c.writes.size(), 1u);
    EXPECT_EQ(c.writes[0], row.frame);
    ASSERT_FALSE(c.reads.empty());
    EXPECT_EQ(c.reads[0], row.firstRead);
  }
}

TEST_F(BoxServiceTest, StatusWordAndEveryCommandOnItsOwnConnection) {
  struct Row {
    uint32_t status;
    bool flag;
  };
  MVBoxTransport::ConnId previous = 0;
  for (const Row& row : {Row{0, false}, Row{5, true}, Row{1, true}}) {
    SCOPED_TRACE(row.status);
    std::vector<Call> calls;
    service_->openAppWithPackage("com.tv", recorder(calls));
    const auto conn = connectLatest();
    EXPECT_NE(conn, previous);
    if (previous) {
      EXPECT_TRUE(transport_->conn(previous).closed);
    }
    transport_->reply(conn, statusReply(row.status));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].object));
    EXPECT_EQ(calls[0].flag, row.flag);
    EXPECT_TRUE(transport_->conn(conn).closed);
    EXPECT_EQ(service_->lastCMD(), MVBoxService::kOpOpenApp);
    previous = conn;
  }
}

TEST_F(BoxServiceTest, AppListReadsRecordsUntilTheEndHeader) {
  // The end header first: an empty list.
  std::vector<Call> calls;
  service_->fetchAppList(recorder(calls));
  auto conn = connectLatest();
  transport_->reply(conn, header(2));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(std::get<MVBoxAppList>(calls[0].object).empty());
  EXPECT_FALSE(calls[0].flag);

  // Two records, then the end; later reads have a second each.
  calls.clear();
  service_->fetchAppList(recorder(calls));
  conn = connectLatest();
  const Bytes first = appRecord(7, "com.tv", "Main", "电视", tinyPng());
  const Bytes second = appRecord(1, "com.music", "Play", "Music", Bytes{1, 2, 3});
  transport_->reply(conn, header(static_cast<uint32_t>(first.size())));
  EXPECT_EQ(transport_->conn(conn).reads.back(), first.size());
  transport_->reply(conn, first);
  advance(900);
  transport_->reply(conn, header(static_cast<uint32_t>(second.size())));
  transport_->reply(conn, second);
  transport_->reply(conn, header(2));
  ASSERT_EQ(calls.size(), 1u);
  const auto& apps = std::get<MVBoxAppList>(calls[0].object);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0]->flag, 7);
  EXPECT_EQ(apps[0]->package, "com.tv");
  EXPECT_EQ(apps[0]->activity, "Main");
  EXPECT_EQ(apps[0]->name, "电视");
  ASSERT_TRUE(apps[0]->logo);
  EXPECT_EQ(apps[0]->logo->width, 2);
  EXPECT_FALSE(apps[1]->logo) << "a logo that does not decode leaves the app without one";
  EXPECT_EQ(service_->packageList(), (std::vector<std::string>{"com.tv", "com.music"}));
  EXPECT_TRUE(transport_->conn(conn).closed);

  // A later read that takes more than a second fails the list once.
  calls.clear();
  service_->fetchAppList(recorder(calls));
  conn = connectLatest();
  transport_->reply(conn, header(static_cast<uint32_t>(first.size())));
  advance(1000);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].object));
  EXPECT_FALSE(calls[0].flag);
  EXPECT_TRUE(transport_->conn(conn).closed);
  advance(20000);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BoxServiceTest, NameAndVersionReplies) {
  std::vector<Call> calls;
  service_->fetchOttNameWithBlock(recorder(calls));
  auto conn = connectLatest();
  transport_->reply(conn, header(6));
  EXPECT_EQ(transport_->conn(conn).reads.back(), 6u);
  transport_->reply(conn, text("书房"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<std::string>(calls[0].object), "书房");
  EXPECT_FALSE(calls[0].flag);

  struct Row {
    const char* body;
    std::optional<std::string> version;
  };
  for (const Row& row : {Row{"1.0.7#x", "1.0.7"}, Row{"1.0.8#", "1.0.8"}, Row{"1.0.7", std::nullopt}}) {
    SCOPED_TRACE(row.body);
    calls.clear();
    service_->fetchServerVersionWithBlock(recorder(calls));
    conn = connectLatest();
    advance(1000);
    const Bytes body = text(row.body);
    transport_->reply(conn, header(static_cast<uint32_t>(body.size())));
    transport_->reply(conn, body);
    EXPECT_TRUE(transport_->conn(conn).closed);
    if (row.version) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(std::get<std::string>(calls[0].object), *row.version);
      EXPECT_TRUE(calls[0].flag);
    } else {
      EXPECT_TRUE(calls.empty()) << "a version without \"#\" reports nothing";
    }
    // Nothing later reaches the completion again.
    advance(30000);
    EXPECT_EQ(calls.size(), row.version ? 1u : 0u);
  }
}

TEST_F(BoxServiceTest, VersionCheckJudgesTheConnectionAfterASecond) {
  // Not accepted within the second (or refused at once): unreachable.
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    std::vector<Call> calls;
    service_->fetchServerVersionWithBlock(recorder(calls));
    const auto conn = transport_->lastConn();
    if (refused) transport_->drop(conn);
    advance(999);
    EXPECT_TRUE(calls.empty());
    advance(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].object));
    EXPECT_FALSE(calls[0].flag);
    EXPECT_TRUE(transport_->conn(conn).writes.empty());
  }
  // No current box: at once, and nothing is connected.
  service_->setServer(nullptr);
  std::vector<Call> calls;
  const auto before = transport_->conns.size();
  service_->fetchServerVersionWithBlock(recorder(calls));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].flag);
  EXPECT_EQ(transport_->conns.size(), before);
  // The list reports at once too; other commands send nothing.
  calls.clear();
  service_->fetchAppList(recorder(calls));
  service_->clickKey(26, recorder(calls));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(transport_->conns.size(), before);
}

TEST_F(BoxServiceTest, OnlyTheLatestOperationHearsAndEachCompletionRunsOnce) {
  // A second operation before the first reply: the first reply calls nothing.
  std::vector<Call> first, second;
  service_->clickKey(19, recorder(first));
  const auto firstConn = connectLatest();
  service_->fetchAppList(recorder(second));
  const auto secondConn = connectLatest();
  EXPECT_TRUE(transport_->conn(firstConn).closed);
  transport_->reply(firstConn, statusReply(1));
  EXPECT_TRUE(first.empty());
  // The older read's time-out reports nothing; the latest's its failure, once.
  advance(9999);
  EXPECT_TRUE(second.empty());
  advance(1);
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_FALSE(second[0].flag);
  EXPECT_TRUE(transport_->conn(secondConn).closed);

  // A version success, then time passes: the completion ran once.
  std::vector<Call> version;
  service_->fetchServerVersionWithBlock(recorder(version));
  auto conn = connectLatest();
  advance(1000);
  transport_->reply(conn, header(7));
  transport_->reply(conn, text("1.0.7#x"));
  advance(60000);
  EXPECT_EQ(version.size(), 1u);

  // Cursor moves and clicks clear the slot too.
  std::vector<Call> moves;
  service_->moveCursorWithOffset(4, 0, recorder(moves));
  conn = connectLatest();
  transport_->reply(conn, statusReply(1));
  advance(60000);
  EXPECT_EQ(moves.size(), 1u);
}

TEST_F(BoxServiceTest, BrokenConnectionsAndMalformedRepliesFailOnce) {
  struct Row {
    const char* name;
    std::function<void(MVBoxService&, MVBoxCompletion)> start;
    std::function<void(testing_support::ScriptedBoxTransport&, MVBoxTransport::ConnId)> breakIt;
  };
  using T = testing_support::ScriptedBoxTransport;
  const std::vector<Row> rows = {
      {"refused", [](MVBoxService& s, MVBoxCompletion c) { s.clickKey(4, c); },
       [](T& t, MVBoxTransport::ConnId conn) { t.drop(conn); }},
      {"not connected in 3 s", [](MVBoxService& s, MVBoxCompletion c) { s.clickKey(4, c); }, nullptr},
      {"closed before the reply", [](MVBoxService& s, MVBoxCompletion c) { s.fetchOttNameWithBlock(c); },
       [](T& t, MVBoxTransport::ConnId conn) {
         t.connected(conn);
         t.reply(conn, header(4));
         t.drop(conn);
       }},
      {"32 MiB announced", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppList(c); },
       [](T& t, MVBoxTransport::ConnId conn) {
         t.connected(conn);
         t.reply(conn, header(32u * 1024u * 1024u));
       }},
      {"32 MiB name", [](MVBoxService& s, MVBoxCompletion c) { s.fetchOttNameWithBlock(c); },
       [](T& t, MVBoxTransport::ConnId conn) {
         t.connected(conn);
         t.reply(conn, header(32u * 1024u * 1024u));
       }},
      {"record cut short", [](MVBoxService& s, MVBoxCompletion c) { s.fetchAppList(c); },
       [](T& t, MVBoxTransport::ConnId conn) {
         t.connected(conn);
         t.reply(conn, header(6));
         t.reply(conn, Bytes{1, 0, 0, 0, 9, 0});
       }},
      {"short status", [](MVBoxService& s, MVBoxCompletion c) { s.clickKey(4, c); },
       [](T& t, MVBoxTransport::ConnId conn) {
         t.connected(conn);
         t.reply(conn, Bytes{0, 0, 0, 0});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Call> calls;
    row.start(*service_, recorder(calls));
    const auto conn = transport_->lastConn();
    if (row.breakIt) row.breakIt(*transport_, conn);
    advance(3000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].object));
    EXPECT_FALSE(calls[0].flag);
    EXPECT_FALSE(transport_->isConnected(conn));
    advance(60000);
    EXPECT_EQ(calls.size(), 1u);
  }
}

TEST_F(BoxServiceTest, DiscoveryCollectsAnswersForEightSeconds) {
  std::vector<Call> calls;
  service_->fetchBoxList(recorder(calls));
  ASSERT_EQ(transport_->datagrams.size(), 1u);
  EXPECT_EQ(transport_->datagrams[0].data, text("MorvekTv"));
  EXPECT_EQ(transport_->datagrams[0].host, "255.255.255.255");
  EXPECT_EQ(transport_->datagrams[0].port, 7771);
  EXPECT_TRUE(transport_->listening);

  // Two connections open together; each is read and closed on its own.
  transport_->accept(101, "127.0.0.2");
  transport_->accept(102, "127.0.0.3");
  transport_->accept(103, "127.0.0.4");
  transport_->accept(104, "127.0.0.5");
  EXPECT_EQ(transport_->conn(101).reads, std::vector<size_t>{4096});
  transport_->reply(101, text("Living#1.0.7\n"));
  transport_->reply(102, text("Study# 1.0.6 #extra"));
  transport_->reply(103, text("NoHash"));
  transport_->reply(104, Bytes{'B', 0xFF, '#', '1'});
  EXPECT_TRUE(transport_->conn(101).closed);
  EXPECT_TRUE(transport_->conn(102).closed);
  advance(7999);
  EXPECT_TRUE(calls.empty());
  transport_->accept(105, "127.0.0.6");  // left unanswered: closed at the end
  advance(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].flag);
  const auto& boxes = std::get<MVBoxServerList>(calls[0].object);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->name, "Living");
  EXPECT_EQ(boxes[0]->version, "1.0.7");
  EXPECT_EQ(boxes[0]->address, "127.0.0.2");
  EXPECT_EQ(boxes[1]->name, "Study");
  EXPECT_EQ(boxes[1]->version, "1.0.6");
  EXPECT_EQ(boxes[1]->address, "127.0.0.3");
  EXPECT_FALSE(transport_->listening);
  EXPECT_TRUE(transport_->conn(105).closed);

  // A later connection is not taken; a new discovery starts from an empty list.
  transport_->accept(106, "127.0.0.7");
  EXPECT_TRUE(transport_->conn(106).closed);
  service_->fetchBoxList(recorder(calls));
  EXPECT_TRUE(service_->boxList().empty());
}

TEST_F(BoxServiceTest, EventsFromTheCurrentBox) {
  int posts = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "updateAppListNofity", [&](const platform::Notification&) { ++posts; });
  const Bytes installed = concat({u4(241), u4(0), appRecord(3, "com.new", "Go", "New", tinyPng())});
  // Another address: ignored, not acknowledged.
  transport_->datagram(installed, "127.0.0.9");
  EXPECT_TRUE(service_->boxAppList().empty());
  EXPECT_TRUE(transport_->datagrams.empty());

  transport_->datagram(installed, "127.0.0.2");
  transport_->datagram(concat({u4(241), u4(0), appRecord(1, "com.old", "Go", "Old", {})}), "127.0.0.2");
  EXPECT_EQ(service_->packageList(), (std::vector<std::string>{"com.old", "com.new"}));
  ASSERT_EQ(transport_->datagrams.size(), 2u);
  EXPECT_EQ(transport_->datagrams[0].data, (Bytes{1, 1, 1, 1}));
  EXPECT_EQ(transport_->datagrams[0].host, "127.0.0.2");
  EXPECT_EQ(transport_->datagrams[0].port, 7774);
  EXPECT_EQ(posts, 2);

  struct Row {
    const char* name;
    Bytes datagram;
    std::vector<std::string> packages;
    size_t acks;
    int posts;
  };
  const std::vector<Row> rows = {
      {"truncated 241", concat({u4(241), u4(0), u4(1)}), {"com.old", "com.new"}, 2, 2},
      {"unknown code", concat({u4(7), stringItem("com.new")}), {"com.old", "com.new"}, 2, 2},
      {"242 of an unknown package", concat({u4(242), stringItem("com.none")}), {"com.old", "com.new"}, 3, 2},
      {"truncated 242", concat({u4(242), u4(9)}), {"com.old", "com.new"}, 4, 2},
      {"242 of a known package", concat({u4(242), stringItem("com.new")}), {"com.old"}, 5, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    transport_->datagram(row.datagram, "127.0.0.2");
    EXPECT_EQ(service_->packageList(), row.packages);
    EXPECT_EQ(transport_->datagrams.size(), row.acks);
    EXPECT_EQ(posts, row.posts);
  }
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(BoxServiceTest, CategoriesAndSettings) {
  EXPECT_EQ(MVBoxService::mapCategory(22), "聚合");
  EXPECT_EQ(MVBoxService::mapCategory(0), "热门应用");
  EXPECT_EQ(MVBoxService::mapCategory(20), "手柄");
  EXPECT_FALSE(MVBoxService::mapCategory(7));
  EXPECT_EQ(MVBoxService::appCategoryCode().size(), 15u);
  EXPECT_EQ(MVBoxService::appCategoryTitle().size(), 15u);

  EXPECT_EQ(transport_->eventPort, 7773) << "the event socket is bound at creation";
  const auto defaults = MVBoxService::Config::fromUserDefaults();
  EXPECT_EQ(defaults.discoveryAddress, "255.255.255.255");
  EXPECT_EQ(defaults.answerPort, 7770);
  EXPECT_TRUE(platform::UserDefaults::standard().setObject(
      "BoxNetwork", Json{{"discoveryAddress", "127.255.255.255"},
                         {"ports", {{"discovery", 17771}, {"answer", 17770}, {"command", "x"}, {"ack", 70000}}}}));
  const auto set = MVBoxService::Config::fromUserDefaults();
  EXPECT_EQ(set.discoveryAddress, "127.255.255.255");
  EXPECT_EQ(set.discoveryPort, 17771);
  EXPECT_EQ(set.answerPort, 17770);
  EXPECT_EQ(set.commandPort, 7772);
  EXPECT_EQ(set.ackPort, 7774);
  EXPECT_EQ(set.eventPort, 7773);
}

}  // namespace box_service_test
