// SPDX-License-Identifier: GPL-3.0-or-later
// The health centre as a user meets it: opened from the hub's page, the
// meter's id from the hub record or asked of the simulated hub, the members
// and readings from a loopback blood-pressure service, the list of readings
// and the two charts with their pop tips.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeWebServer.h"
#include "hub/MVManometerClient.h"
#include "hub/screens/HealthCenterViewController.h"
#include "ui/widgets/LoadFailureView.h"
#include "hub/screens/MVManagerViewController.h"
#include "hub/screens/UserHealthsChartViewController.h"
#include "hub/screens/UserHealthsViewController.h"
#include "net/ServiceEndpoints.h"
#include "platform/HttpClient.h"
#include "support/AnsweredHttpClient.h"
#include "support/TempDir.h"
#include "tests/hub/screens/HubScreensFixture.h"
#include "ui/kit/Storyboard.h"

namespace hub_screens {
namespace {

const std::string kManometerBase = "/smarthome/shmv/manometer/";
constexpr const char* kHeadPicture = "img_family_default_head.png";

// The last measuring time is passed on unchecked, so a test can give one that is no date.
Json memberObject(int64_t id, const std::string& nick, const std::string& lastTime) {
  return {{"id", id}, {"nick", nick}, {"portrait", kHeadPicture}, {"device", "meter-1"}, {"last_time", lastTime}};
}

// Reading n (1-based): values that tell the readings apart.
Json readingObject(int n) {
  // The text takes 19 characters and its end mark. Reading 3 is 113 over 73 with pulse 63, on 3
  // March at 08:13. n is used as the day, so it may not go past 31.
  char time[32];
  std::snprintf(time, sizeof time, "2016-03-%02d 08:%02d:00", n, 10 + n);
  return {{"user_id", 5}, {"high", 110 + n}, {"low", 70 + n}, {"heart_beat", 60 + n}, {"time", time}};
}

// The true asks for the reply in enciphered form.
fakes::ScriptedReply servedList(Json data) {
  return fakes::ScriptedReply::v2({{"errcode", 10000}, {"data", std::move(data)}}, true);
}

// Joins two simulated partners: hub_ answers the question for the meter's id over messaging, and
// server_ gives members and readings over HTTP. A test chooses with knownHub() whether the id is
// already there, opens the page with openCentre(), then waits for the requests and looks at the
// views.
class HealthCentreTest : public HubScreensTest {
 protected:
  void SetUp() override {
    // Pinned before the base class sets anything up, since the expected times of day are those of
    // UTC+8.
    zone_ = std::make_unique<testing_support::ScopedEnv>("TZ", "CST-8");
    tzset();
    HubScreensTest::SetUp();
    platform::setHttpClient(http_);
    ASSERT_TRUE(server_.start());
    // The address is stored before the shared client is dropped below, so that the client made
    // next takes the loopback server.
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("ServiceEndpoints",
                                                 Json{{"manometer", server_.baseUrl() + kManometerBase}}));
    MVManometerClient::resetForTesting();
  }
  void TearDown() override {
    // The page goes first, then the fixture, the HTTP client and the server it talks to. The
    // shared client still holds this server's address and is dropped too. The zone comes last and
    // needs tzset() to take effect.
    centre_.reset();
    HubScreensTest::TearDown();
    platform::setHttpClient(nullptr);
    http_.reset();  // closes the kept-alive connections, so the server stops at once
    server_.stop();
    MVManometerClient::resetForTesting();
    zone_.reset();
    tzset();
  }

  // The hub made current and kept in the known-hub list, as after adding it.
  std::shared_ptr<MVManager> knownHub(const std::optional<std::string>& device) {
    auto hub = chooseHub();
    hub->_device = device;
    EXPECT_TRUE(platform::UserDefaults::standard().setObject("kMorvekManagerList", Json::array({hub->toDictionary()})));
    return hub;
  }

  // The hub's page, then its health-centre entry.
  void openCentre() {
    auto home = std::dynamic_pointer_cast<MVManagerViewController>(ui::Storyboard::make("MVManagerViewController"));
    ASSERT_TRUE(home);
    show(home);
    home->healthCenterAction();
    pump();
    centre_ = std::dynamic_pointer_cast<HealthCenterViewController>(nav_->topViewController());
    ASSERT_TRUE(centre_);
  }

  // Runs the main queue until `n` requests were answered and their callbacks ran.
  bool waitForRequests(size_t n) {
    const bool ok = loop().runUntil([&] { return http_->handledUnder(server_.baseUrl()) >= n; }, 10000);
    pump();
    return ok;
  }

  std::vector<std::string> toastsOf(const ui::ViewControllerPtr& page) { return toasts(*page->view()); }
  // The page ends on a note of what failed, over all of it, and on how to
  // try again.
  void expectFailureNote(const ui::ViewControllerPtr& page, const std::string& failure) {
    auto note = LoadFailureView::shownOver(*page->view());
    ASSERT_TRUE(note) << "no failure note";
    // Being among the subviews is not enough: the note must be visible and cover the whole page.
    EXPECT_TRUE(ui::test::isShown(*note));
    EXPECT_EQ(note->frame(), page->view()->bounds());
    EXPECT_EQ(note->failureLabel()->text(), failure);
    EXPECT_EQ(note->retryLabel()->text(), "重新打开此页面可再试一次");
    EXPECT_GT(note->failureLabel()->frame().height(), 0);
  }

  // The member's page of the first row, with `readings` answered.
  std::shared_ptr<UserHealthsViewController> openMember(const fakes::ScriptedReply& readings) {
    server_.enqueue(kManometerBase + "getMeasureDataByUserId", readings);
    const size_t before = server_.requestCount();
    auto* table = centre_->tableView().get();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(cell);
    if (!cell || !tap(*cell)) return nullptr;
    pump();
    EXPECT_TRUE(waitForRequests(before + 1));
    return std::dynamic_pointer_cast<UserHealthsViewController>(nav_->topViewController());
  }

  void tapSegment(ui::SegmentedControl& control, int index) {
    // The segment's frame is relative to the control, while tapAt() takes a point on the screen,
    // so it is converted first.
    const ui::Rect r = control.convertRect(control.segmentFrame(index), nullptr);
    tapAt(r.center());
    pump();
  }

  fakes::FakeWebServer server_;
  std::shared_ptr<testing_support::AnsweredHttpClient> http_ = std::make_shared<testing_support::AnsweredHttpClient>();
  std::unique_ptr<testing_support::ScopedEnv> zone_;
  std::shared_ptr<HealthCenterViewController> centre_;
};

TEST_F(HealthCentreTest, AKnownMeterLoadsTheMembersAtOnce) {
  knownHub(std::string("meter-9"));
  // A row with a bad date and an unknown picture. It must still be listed, with the bare caption
  // and no image.
  Json mother = memberObject(6, "妈妈", "bad");
  mother["portrait"] = "no-such-picture.png";
  server_.enqueue(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00"), mother}));
  openCentre();
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(stack().back(), "HealthCenterViewController");
  EXPECT_EQ(centre_->title(), "家人健康");
  // With the id known, no order goes to the hub.
  EXPECT_EQ(hub_->orderCount(), 0u);
  EXPECT_EQ(server_.requests()[0].v2Params, (Json{{"device", "meter-9"}}));
  ASSERT_EQ(centre_->userList().size(), 2u);
  auto first = std::dynamic_pointer_cast<HealthCenterCell>(centre_->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nameLabel()->text(), "爸爸");
  EXPECT_EQ(first->lastTimeLabel()->text(), "最后测量2016-03-01");
  EXPECT_TRUE(first->userImageView()->image().sameAs(ui::Image::named(kHeadPicture)));
  EXPECT_EQ(first->frame().height(), HealthCenterViewController::kRowHeight);
  auto second = std::dynamic_pointer_cast<HealthCenterCell>(
      centre_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->lastTimeLabel()->text(), "最后测量");
  EXPECT_TRUE(second->userImageView()->image().isNull());
  saveSnapshot("health-centre.png");
  // Longer than the 20 seconds after which a silent hub is reported, so a wait left running would
  // show its toast here.
  advance(25);
  EXPECT_TRUE(toastsOf(centre_).empty());
}

TEST_F(HealthCentreTest, TheHubTellsTheMeterWhichIsKept) {
  knownHub(std::nullopt);
  hub_->setMeterId("AC:DE:48:00:11:22");
  // The hub answers on its own, but under the id of another order.
  hub_->setAnswerCommandId("another");
  // A default and not a queued reply, so an early request would be answered and would show in the
  // count below.
  server_.setDefault(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00")}));
  openCentre();
  ASSERT_EQ(hub_->orderCount(), 1u);
  const auto order = hub_->lastOrder();
  EXPECT_EQ(order.to, kHubOwner);
  EXPECT_EQ(order.taskType(), 4u);
  EXPECT_EQ(order.commandType(), 1u);
  // The answer to another order changes nothing; an empty meter id is no answer.
  EXPECT_FALSE(centre_->receive());
  EXPECT_EQ(server_.requestCount(), 0u);
  // From here the answers carry the order's own id. The empty meter id alone now makes the first
  // of them useless.
  hub_->setAnswerCommandId(std::nullopt);
  hub_->setMeterId("");
  hub_->answer(order);
  pump();
  EXPECT_FALSE(centre_->receive());
  hub_->setMeterId("AC:DE:48:00:11:22");
  // The same order is answered a second time. The page must still be waiting after the useless
  // answer, or the good one would come too late.
  hub_->answer(order);
  pump();
  EXPECT_TRUE(centre_->receive());
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(server_.requests()[0].v2Params, (Json{{"device", "AC:DE:48:00:11:22"}}));
  EXPECT_EQ(centre_->userList().size(), 1u);
  advance(25);
  EXPECT_TRUE(toastsOf(centre_).empty());
  // A new start reads the meter id back.
  MVDataManager::resetForTesting();
  // The manager is built anew from the settings, so the id found here was really stored and not
  // just held in memory. The connected state is not brought back.
  const auto hubs = MVDataManager::sharedManager()->getMVManagerList();
  ASSERT_EQ(hubs.size(), 1u);
  EXPECT_EQ(hubs[0]->_device, "AC:DE:48:00:11:22");
  EXPECT_FALSE(hubs[0]->_connected);
}

TEST_F(HealthCentreTest, AnAnswerWithoutAUsableMeterIdIsNoAnswer) {
  knownHub(std::nullopt);
  // The hub keeps quiet, so the only answers are those made by reply() below.
  hub_->setSilent(true);
  server_.setDefault(kManometerBase + "get_users", servedList(Json::array()));
  openCentre();
  ASSERT_EQ(hub_->orderCount(), 1u);
  const std::string commandId = hub_->lastOrder().commandId();
  // The hub's reply to the query, with `taskObj` as given (absent for a discarded value).
  auto reply = [&](const Json& taskObj) {
    Json content = {{"commandId", commandId}, {"taskType", 4}, {"commandType", 1}};
    // A discarded value is no JSON at all and here means that the key is left out, which differs
    // from a null.
    if (!taskObj.is_discarded()) content["taskObj"] = taskObj;
    platform::im::Message message;
    message.to = kMe;
    message.userData = Json{{"morvekMessageType", 1}, {"commandId", commandId}}.dump();
    platform::im::Body body;
    body.kind = 1;
    body.text = content.dump();
    message.body = body;
    hub_->client()->sendMessage(message, nullptr);
    pump();
  };
  struct Case {
    const char* name;
    Json taskObj;
  };
  const std::vector<Case> unusable = {{"absent", Json(Json::value_t::discarded)},
                                      {"null", nullptr},
                                      {"empty text", ""},
                                      {"object", Json{{"id", "m"}}},
                                      {"array", Json::array({"m"})}};
  // The rows share one page and one order: after each useless answer the page must still be
  // waiting and must have asked the service nothing.
  for (const auto& c : unusable) {
    SCOPED_TRACE(c.name);
    reply(c.taskObj);
    EXPECT_FALSE(centre_->receive());
    EXPECT_EQ(server_.requestCount(), 0u);
  }
  // A number is accepted and sent on as the text "123456".
  reply(123456);
  EXPECT_TRUE(centre_->receive());
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(server_.requests()[0].v2Params, (Json{{"device", "123456"}}));
}

TEST_F(HealthCentreTest, FailuresShowTheirToasts) {
  struct Case {
    const char* name;
    bool sendFails;
    bool silent;
    std::vector<std::string> atOnce;
    std::vector<std::string> after20s;
    std::string note;  // what the page ends on
  };
  // A failed send shows its toast at once and the timeout toast later as well, yet the note keeps
  // the first reason. A silent hub gives only the timeout. The send that fails goes first and
  // reaches no hub, so the order counts of 1 and 2 below hold for the second row.
  const std::vector<Case> cases = {
      {"send fails", true, false, {"网络请求失败"}, {"网络请求超时！"}, "网络请求失败"},
      {"hub silent", false, true, {}, {"网络请求超时！"}, "网络请求超时！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    knownHub(std::nullopt);
    hub_->setSilent(c.silent);
    std::shared_ptr<platform::MessagingClient> client = platform::MessagingDevice::shared().client();
    // Without a messaging client the order cannot be sent. The old client is kept aside and put
    // back at the end of the row.
    if (c.sendFails) platform::MessagingDevice::shared().setClient(nullptr);
    openCentre();
    EXPECT_EQ(toastsOf(centre_), c.atOnce);
    EXPECT_EQ(hub_->orderCount(), c.sendFails ? 0u : 1u);
    // At 19 seconds the first toast has long gone and the timeout is not yet due; 1.5 seconds more
    // pass the 20-second mark while its toast still shows.
    advance(19);  // a toast shows for 2 s
    EXPECT_TRUE(toastsOf(centre_).empty());
    advance(1.5);
    EXPECT_EQ(toastsOf(centre_), c.after20s);
    EXPECT_EQ(server_.requestCount(), 0u);
    expectFailureNote(centre_, c.note);
    if (!c.sendFails) {
      // Opening the page again asks the hub again.
      nav_->popToRoot(false);
      pump();
      openCentre();
      EXPECT_EQ(hub_->orderCount(), 2u);
      EXPECT_FALSE(LoadFailureView::shownOver(*centre_->view())) << "no note while it waits";
    }
    if (c.sendFails) platform::MessagingDevice::shared().setClient(client);
    // Lets the last toast run out before the next row looks for its own.
    advance(5);
  }
}

TEST_F(HealthCentreTest, RefusedMembersOrReadingsShowTheFailureToast) {
  knownHub(std::string("meter-9"));
  server_.enqueue(kManometerBase + "get_users", fakes::ScriptedReply::v2({{"errcode", 10002}}));
  openCentre();
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(toastsOf(centre_), std::vector<std::string>{"获取家人健康数据失败！"});
  EXPECT_TRUE(centre_->userList().empty());
  // The toast fades but the note stays, so the empty page keeps its explanation.
  expectFailureNote(centre_, "获取家人健康数据失败！");

  // A second visit of the same hub lists the member; its readings are refused.
  advance(3);
  server_.enqueue(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00")}));
  nav_->popToRoot(false);
  pump();
  openCentre();
  // The second request of the whole test, since the refused one counts too.
  ASSERT_TRUE(waitForRequests(2));
  // This time the service fails by status. It ends in the same words as a refusal by errcode.
  auto page = openMember(fakes::ScriptedReply::raw(500, "{}", "application/json"));
  ASSERT_TRUE(page);
  EXPECT_EQ(toastsOf(page), std::vector<std::string>{"获取家人健康数据失败！"});
  EXPECT_TRUE(page->dataList().empty());
  expectFailureNote(page, "获取家人健康数据失败！");
}

TEST_F(HealthCentreTest, ReadingsListedWithTheirWording) {
  knownHub(std::string("meter-9"));
  server_.enqueue(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00")}));
  openCentre();
  ASSERT_TRUE(waitForRequests(1));
  // The first reading again with only the upper pressure raised to 150, so the changed wording and
  // colour of its row come from that value.
  Json high = readingObject(1);
  high["high"] = 150;
  auto page = openMember(servedList({readingObject(1), high, readingObject(3)}));
  ASSERT_TRUE(page);
  EXPECT_EQ(server_.requests()[1].v2Params, (Json{{"user_id", 5}, {"page_index", 0}, {"page_size", 10}}));
  ASSERT_EQ(page->dataList().size(), 3u);
  struct Row {
    int index;
    const char* time;
    const char* high;
    const char* low;
    const char* pulse;
    const char* title;
    ui::Color color;
  };
  // The rows keep the order served, and the time loses its seconds. 111 and 113 are normal, while
  // 150 is said to be high and shown in red.
  const std::vector<Row> rows = {
      {0, "2016 03/01 08:11", "111", "71", "61", "正常血压", UserHealthsViewController::normalColor()},
      {1, "2016 03/01 08:11", "150", "71", "61", "高压偏高", ui::Color::redColor()},
      {2, "2016 03/03 08:13", "113", "73", "63", "正常血压", UserHealthsViewController::normalColor()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    auto cell = std::dynamic_pointer_cast<UserHealthCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r.index, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->timeLabel()->text(), r.time);
    EXPECT_EQ(cell->highLabel()->text(), r.high);
    EXPECT_EQ(cell->lowLabel()->text(), r.low);
    EXPECT_EQ(cell->heartBeatLabel()->text(), r.pulse);
    EXPECT_EQ(cell->titleLabel()->text(), r.title);
    EXPECT_EQ(cell->titleLabel()->textColor(), r.color);
    EXPECT_EQ(cell->frame().height(), UserHealthsViewController::kRowHeight);
  }
  saveSnapshot("health-member-list.png");

  // The title's segments switch between the table and the charts.
  auto segment = page->showSegment();
  EXPECT_EQ(segment->sectionTitles(), (std::vector<std::string>{"列表", "图表"}));
  EXPECT_EQ(segment->frame().size, (ui::Size{100, 30}));
  EXPECT_TRUE(page->chartView()->isHidden());
  // Table and charts change places: one is hidden whenever the other shows, and going back
  // restores the first state.
  tapSegment(*segment, 1);
  EXPECT_TRUE(page->tableView()->isHidden());
  EXPECT_FALSE(page->chartView()->isHidden());
  tapSegment(*segment, 0);
  EXPECT_FALSE(page->tableView()->isHidden());
  EXPECT_TRUE(page->chartView()->isHidden());
}

TEST_F(HealthCentreTest, ChartsPlotTheLatestSevenOrAllWithPopTips) {
  knownHub(std::string("meter-9"));
  server_.enqueue(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00")}));
  openCentre();
  ASSERT_TRUE(waitForRequests(1));
  // Nine readings, two more than the short view takes, so the two segments must give different
  // counts.
  Json nine = Json::array();
  for (int n = 1; n <= 9; ++n) nine.push_back(readingObject(n));
  auto page = openMember(servedList(nine));
  ASSERT_TRUE(page);
  tapSegment(*page->showSegment(), 1);
  auto charts = page->chartViewController();
  ASSERT_TRUE(charts);
  EXPECT_EQ(charts->nickNameLabel()->text(), "爸爸");
  EXPECT_TRUE(charts->headImageView()->image().sameAs(ui::Image::named(kHeadPicture)));
  EXPECT_EQ(charts->timeSegment()->sectionTitles(), (std::vector<std::string>{"近7次", "全部"}));

  auto pressure = charts->mmHgChartView();
  auto pulse = charts->bmpChartView();
  ASSERT_TRUE(pressure && pulse);
  EXPECT_EQ(pressure->colors(), (std::vector<ui::Color>{ui::LineChartView::red(), ui::LineChartView::green()}));
  EXPECT_EQ(pressure->horizonCount(), 8);
  EXPECT_EQ(pressure->range().min, 30);
  EXPECT_EQ(pressure->range().max, 240);
  EXPECT_EQ(pulse->colors(), (std::vector<ui::Color>{ui::LineChartView::darkGreen()}));
  EXPECT_EQ(pulse->horizonCount(), 5);
  EXPECT_EQ(pulse->range().min, 30);
  EXPECT_EQ(pulse->range().max, 270);
  EXPECT_EQ(pressure->values().size(), 2u);
  EXPECT_EQ(pulse->values().size(), 1u);
  // Each reading gives one point per line. The pressure chart has two lines, so 2 x 7 = 14, and
  // the pulse chart has one, so 7.
  EXPECT_EQ(pressure->pointViews().size(), 14u);
  EXPECT_EQ(pulse->pointViews().size(), 7u);
  EXPECT_EQ(pressure->xLabels().front(), "03/01\n08:11");
  EXPECT_EQ(pressure->visibleXLabels().size(), 7u);

  tapSegment(*charts->timeSegment(), 1);
  // The charts are asked for again after the switch, because the page may have made new ones.
  pressure = charts->mmHgChartView();
  pulse = charts->bmpChartView();
  // Now all nine: 2 x 9 = 18 points and 9.
  EXPECT_EQ(pressure->pointViews().size(), 18u);
  ASSERT_EQ(pulse->pointViews().size(), 9u);
  EXPECT_EQ(pressure->xLabels().back(), "03/09\n08:19");
  // Nine labels do not fit side by side, so some are left out while every point is drawn.
  EXPECT_LT(pressure->visibleXLabels().size(), 9u);

  // Reading 9 is 110 + 9, 70 + 9 and 60 + 9. The tip shows the whole reading, so both charts must
  // give this same text.
  const std::string ninth = "高压119 低压79\n心率69 正常";
  // The tag is made from the line and the place in it, both from 0: the first line's ninth point.
  ui::View* highPoint = pressure->viewWithTag(ui::LineChartView::pointTag(0, 8));
  ASSERT_TRUE(highPoint);
  ASSERT_TRUE(tap(*highPoint));
  settle();
  ASSERT_EQ(charts->visiblePopTipViews().size(), 1u);
  // Kept in a variable so that the tip can still be looked at after the page has dropped it.
  auto firstTip = charts->visiblePopTipViews()[0];
  EXPECT_EQ(firstTip->label().text(), ninth);
  EXPECT_EQ(firstTip->superview(), charts->view().get());
  saveSnapshot("health-charts-pop-tip.png");

  ui::View* pulsePoint = pulse->viewWithTag(ui::LineChartView::pointTag(0, 8));
  ASSERT_TRUE(pulsePoint);
  // A tap in the other chart must close the first tip, since the two charts share one tip between
  // them.
  ASSERT_TRUE(tap(*pulsePoint));
  settle();
  EXPECT_TRUE(firstTip->isDismissed());
  EXPECT_EQ(firstTip->superview(), nullptr);
  ASSERT_EQ(charts->visiblePopTipViews().size(), 1u);
  EXPECT_EQ(charts->visiblePopTipViews()[0]->label().text(), ninth);
}

TEST_F(HealthCentreTest, NoReadingsNoRowsAndNoPoints) {
  knownHub(std::string("meter-9"));
  server_.enqueue(kManometerBase + "get_users", servedList({memberObject(5, "爸爸", "2016-03-01 08:30:00")}));
  openCentre();
  ASSERT_TRUE(waitForRequests(1));
  // An empty list is a good answer, unlike a refusal: no toast appears, and both charts exist but
  // have no points.
  auto page = openMember(servedList(Json::array()));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
  auto charts = page->chartViewController();
  ASSERT_TRUE(charts->mmHgChartView());
  EXPECT_TRUE(charts->mmHgChartView()->pointViews().empty());
  EXPECT_TRUE(charts->bmpChartView()->pointViews().empty());
  EXPECT_TRUE(toastsOf(page).empty());
}

}  // namespace
}  // namespace hub_screens
