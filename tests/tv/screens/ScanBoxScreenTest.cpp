// SPDX-License-Identifier: GPL-3.0-or-later
// Box scanning as a user meets it: the scan button and its eight seconds,
// the boxes listed, the version check of a selected row, the add button that
// skips it, boxes already in the remote list, and the help link. The box
// service runs over a scripted transport on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "fakes/ScriptedBoxTransport.h"
#include "model/MVScene.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "tv/MVBoxService.h"
#include "tv/MVOttRemote.h"
#include "tv/screens/ScanBoxViewController.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace scan_box_test {

using Scan = ScanBoxViewController;
using testing_support::text;

// Plays a user's part on the scan screen, pushed on a real navigation stack, while a scripted
// transport stands in for the boxes. Most tests go through scanFinding, which taps the button,
// queues the replies and then moves the clock to the end of the scan; rows can be read only after
// that. What a tap did is then read from the toasts, the remote list, the posted notifications and
// the stored defaults. The data manager, box service and analytics are process-wide, so SetUp
// replaces them before the screen exists and TearDown puts them back.
class ScanBoxScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    registerShellScreens();
    platform::setAnalytics(analytics_);
    MVBoxService::resetForTesting(MVBoxService::create(MVBoxService::Config(), transport_));
    auto store = MVDataManager::sharedManager();
    auto scene = std::make_shared<MVScene>();
    // The scene's id is the outer key under which an added box is expected in "wifiRemotes".
    scene->_id = "living";
    store->setCurScene(scene);
    store->setRemoteList(std::vector<MVDataManager::RemoteItem>{});
    // The scan screen pushed over a first screen.
    root_ = ui::make<ui::PlaceholderViewController>("root", "test");
    nav_ = ui::make<ui::NavigationController>(root_);
    setRoot(nav_);
    scan_ = std::dynamic_pointer_cast<Scan>(ui::Storyboard::instantiate("box", "scan"));
    // A fatal failure in SetUp makes gtest skip the test body, so no test meets a null scan_.
    ASSERT_TRUE(scan_) << "\"scan\" of \"box\" is not the scan screen";
    nav_->push(scan_, false);
    settle();
  }
  void TearDown() override {
    // The screens are let go first and the loop drained while the service and the store are still
    // in place, so work left pending cannot run against the next test's state.
    window().setRootViewController(nullptr);
    nav_.reset();
    scan_.reset();
    root_.reset();
    loop().runUntilIdle();
    MVBoxService::resetForTesting();
    MVDataManager::resetForTesting();
    platform::setAnalytics(nullptr);
  }

  // A scan in which each box answers "<name>#<version>" from its address.
  void scanFinding(const std::vector<std::tuple<std::string, std::string, std::string>>& boxes) {
    // A fatal failure here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(tap(*scan_->scanButton()));
    // Ids start above the connections the transport already holds, so a second scan in one test
    // does not reuse them. With none held, three boxes get 500, 501 and 502.
    MVBoxTransport::ConnId conn = 500 + static_cast<MVBoxTransport::ConnId>(transport_->conns.size());
    for (const auto& [name, version, address] : boxes) {
      transport_->accept(conn, address);
      transport_->reply(conn, text(name + "#" + version));
      ++conn;
    }
    advance(Scan::kScanSeconds);
    settle();
  }
  ui::TableViewCellPtr cell(int row) {
    return scan_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  }
  std::string labelText(int row, int tag) {
    auto c = cell(row);
    auto* label = c ? dynamic_cast<ui::Label*>(c->viewWithTag(tag)) : nullptr;
    return label ? label->text() : "<none>";
  }
  // The pointer is borrowed from the cell and owns nothing; null means no such row or no button in
  // it.
  ui::Button* addButton(int row) {
    auto c = cell(row);
    return c ? dynamic_cast<ui::Button*>(c->viewWithTag(Scan::kAddTag)) : nullptr;
  }
  // The remote list can hold other kinds of remote; the cast keeps the boxes, in list order.
  std::vector<std::shared_ptr<MVOttRemote>> boxesInList() {
    std::vector<std::shared_ptr<MVOttRemote>> boxes;
    for (const auto& item : MVDataManager::sharedManager()->remoteList())
      if (auto box = std::dynamic_pointer_cast<MVOttRemote>(item)) boxes.push_back(box);
    return boxes;
  }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<testing_support::ScriptedBoxTransport> transport_ =
      std::make_shared<testing_support::ScriptedBoxTransport>();
  std::shared_ptr<ui::PlaceholderViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
  // Held here as well as by the navigation stack, so the screen outlives a pop and can be pushed
  // again.
  std::shared_ptr<Scan> scan_;
};

TEST_F(ScanBoxScreenTest, OpensReadyToScan) {
  EXPECT_EQ(scan_->title(), "WiFi盒子");
  EXPECT_EQ(scan_->scanLabel()->text(), "扫描");
  EXPECT_TRUE(scan_->scanButton()->isEnabled());
  EXPECT_FALSE(scan_->coverView()->isHidden());
  EXPECT_FALSE(scan_->probingView());
  EXPECT_FALSE(scan_->helpButton());
  // Opening the screen sends nothing; the search datagram waits for the button.
  EXPECT_TRUE(transport_->datagrams.empty());
  // Cancel goes back.
  ASSERT_TRUE(nav_->navigationBar());
  scan_->cancelAction();
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:root"});
}

TEST_F(ScanBoxScreenTest, ScanRunsEightSecondsAndListsTheBoxes) {
  ASSERT_TRUE(tap(*scan_->scanButton()));
  EXPECT_FALSE(scan_->scanButton()->isEnabled());
  EXPECT_EQ(scan_->scanLabel()->text(), "正在扫描");
  EXPECT_TRUE(scan_->coverView()->isHidden());
  ASSERT_TRUE(scan_->probingView());
  EXPECT_EQ(scan_->probingView()->frame(), scan_->scanButton()->frame());
  ASSERT_TRUE(scan_->helpButton());
  EXPECT_EQ(scan_->helpButton()->currentTitle(), "未找到您的设备？");
  EXPECT_EQ(scan_->tableView()->tableFooterView()->frame().height(), Scan::kFooterHeight);
  ASSERT_EQ(transport_->datagrams.size(), 1u);
  EXPECT_EQ(transport_->datagrams[0].data, text("MorvekTv"));

  transport_->accept(501, "127.0.0.2");
  // One reply ends in a newline and the next does not; both must give a clean row.
  transport_->reply(501, text("Living#1.0.7\n"));
  transport_->accept(502, "127.0.0.3");
  transport_->reply(502, text("Study#1.0.6"));
  advance(7.9);
  EXPECT_FALSE(scan_->scanButton()->isEnabled());
  // Both replies are in by now, yet the rows are held back until the full eight seconds have
  // passed.
  EXPECT_EQ(scan_->tableView()->numberOfRowsInSection(0), 0);
  // Half-way the picture has turned two turns of four.
  advance(0.1);
  settle();
  EXPECT_TRUE(scan_->scanButton()->isEnabled());
  EXPECT_EQ(scan_->scanLabel()->text(), "扫描");
  EXPECT_FALSE(scan_->probingView());
  ASSERT_EQ(scan_->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(labelText(0, Scan::kNameTag), "Living");
  EXPECT_EQ(labelText(0, Scan::kAddressTag), "127.0.0.2");
  EXPECT_EQ(labelText(1, Scan::kNameTag), "Study");
  ASSERT_TRUE(addButton(1));
  EXPECT_EQ(addButton(1)->currentTitle(), "添加");
  EXPECT_EQ(addButton(1)->borderColor(), ui::Color::lightGrayColor());
  saveSnapshot("scan-found.png");

  // A second scan empties the list before anything answers.
  ASSERT_TRUE(tap(*scan_->scanButton()));
  EXPECT_EQ(scan_->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(scan_->boxList().empty());
  EXPECT_EQ(transport_->datagrams.size(), 2u);
  saveSnapshot("scan-running.png");
}

TEST_F(ScanBoxScreenTest, NothingFoundStillEndsTheScanAndOffersHelp) {
  scanFinding({});
  EXPECT_TRUE(scan_->scanButton()->isEnabled());
  EXPECT_EQ(scan_->scanLabel()->text(), "扫描");
  EXPECT_EQ(scan_->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(scan_->helpButton());
  ASSERT_TRUE(tap(*scan_->helpButton()));
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"placeholder:root", "scan", "boxHelper"}));
}

// Only a version equal to the client's 1.0.7 is added: 1.0.8 and 1.0.6 are both refused with a
// toast naming the two versions.
TEST_F(ScanBoxScreenTest, SelectingChecksTheVersion) {
  scanFinding({{"New", "1.0.8", "127.0.0.2"}, {"Old", "1.0.6", "127.0.0.3"}, {"Right", "1.0.7", "127.0.0.4"}});
  ASSERT_EQ(scan_->tableView()->numberOfRowsInSection(0), 3);
  struct Row {
    int row;
    const char* toast;
  };
  for (const Row& row : {Row{0, "服务器版本: 1.0.8: 客户端版本: 1.0.7"}, Row{1, "服务器版本: 1.0.6: 客户端版本: 1.0.7"}}) {
    SCOPED_TRACE(row.row);
    scan_->tableView()->tapRow(ui::IndexPath::forRow(row.row, 0));
    EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{row.toast});
    EXPECT_TRUE(boxesInList().empty());
    // Lets the toast run out, so that the next row's check finds its own toast alone.
    advance(2.5);
  }
  EXPECT_TRUE(toasts(*nav_->view()).empty());

  // Measured before the tap, since the title grows from "添加" to "已添加".
  const double narrow = addButton(2)->frame().width();
  scan_->tableView()->tapRow(ui::IndexPath::forRow(2, 0));
  settle();
  EXPECT_GT(addButton(2)->frame().width(), narrow) << "the button fits its new title";
  const auto boxes = boxesInList();
  ASSERT_EQ(boxes.size(), 1u);
  // For a box found by scanning, _mac holds the network address.
  EXPECT_EQ(boxes[0]->_mac, "127.0.0.4");
  EXPECT_EQ(boxes[0]->_name, "Right");
  EXPECT_EQ(addButton(2)->currentTitle(), "已添加");
  EXPECT_EQ(posted("updateRemoteList").size(), 1u);
  // Adding by selecting the row records no analytics event, unlike the add button.
  EXPECT_TRUE(analytics_->events().empty());
  const auto stored = platform::UserDefaults::standard().objectForKey("wifiRemotes");
  ASSERT_TRUE(stored);
  // Stored as scene id, then address, then name. The extra parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(*stored, (Json{{"living", {{"127.0.0.4", "Right"}}}}));
}

TEST_F(ScanBoxScreenTest, AddButtonAddsWithoutTheCheck) {
  // 1.0.8 is a version that selecting the row would refuse.
  scanFinding({{"New", "1.0.8", "127.0.0.2"}});
  ui::Button* add = addButton(0);
  ASSERT_TRUE(add);
  ASSERT_TRUE(tap(*add));
  settle();
  EXPECT_EQ(add->currentTitle(), "已添加");
  const auto boxes = boxesInList();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->_mac, "127.0.0.2");
  EXPECT_EQ(boxes[0]->_category, 1);
  ASSERT_EQ(analytics_->events().size(), 1u);
  EXPECT_EQ(analytics_->events()[0].name, "添加OTT盒子");
  EXPECT_EQ(*platform::UserDefaults::standard().objectForKey("wifiRemotes"), (Json{{"living", {{"127.0.0.2", "New"}}}}));
  EXPECT_TRUE(toasts(*nav_->view()).empty());
  saveSnapshot("scan-added.png");
}

TEST_F(ScanBoxScreenTest, AKnownBoxIsShownNotAddedAgain) {
  auto known = std::make_shared<MVOttRemote>();
  // Upper case here and lower case in the scan: the two must match as one address.
  known->_mac = "FE80::A";
  known->_name = "Living";
  MVDataManager::sharedManager()->remoteList().push_back(known);
  for (bool byButton : {false, true}) {
    SCOPED_TRACE(byButton);
    if (byButton) {
      // The first pass popped the screen, so the second pushes the same one again.
      nav_->push(scan_, false);
      settle();
    }
    // The version differs from the client's, but a known box is shown without a version toast.
    scanFinding({{"Living", "1.0.8", "fe80::a"}});
    ASSERT_TRUE(addButton(0));
    EXPECT_EQ(addButton(0)->currentTitle(), "已添加");
    // Posted notifications add up over both passes, so the check is for one more than before.
    const size_t before = posted("showRemoteNotification").size();
    if (byButton) {
      ASSERT_TRUE(tap(*addButton(0)));
    } else {
      scan_->tableView()->tapRow(ui::IndexPath::forRow(0, 0));
    }
    settle();
    const auto shown = posted("showRemoteNotification");
    ASSERT_EQ(shown.size(), before + 1);
    const auto it = shown.back().userInfo.find("remote");
    ASSERT_NE(it, shown.back().userInfo.end());
    // The very object from the list must be passed on, not a copy. any_cast needs this exact
    // pointer type and throws on another, even a pointer to a base class.
    EXPECT_EQ(std::any_cast<std::shared_ptr<MVOttRemote>>(it->second), known);
    EXPECT_EQ(stack(), std::vector<std::string>{"placeholder:root"});
    EXPECT_EQ(boxesInList().size(), 1u);
    EXPECT_TRUE(toasts(*nav_->view()).empty());
  }
  EXPECT_TRUE(analytics_->events().empty());
}

TEST_F(ScanBoxScreenTest, FindParentCellLooksThreeLevelsUp) {
  scanFinding({{"Living", "1.0.7", "127.0.0.2"}});
  ui::Button* add = addButton(0);
  ASSERT_TRUE(add);
  EXPECT_EQ(Scan::findParentCell(add), cell(0).get());
  // A view deeper than three levels gets the third ancestor.
  auto a = ui::make<ui::View>(ui::Rect{});
  auto b = ui::make<ui::View>(ui::Rect{});
  auto c = ui::make<ui::View>(ui::Rect{});
  auto d = ui::make<ui::View>(ui::Rect{});
  a->addSubview(b);
  b->addSubview(c);
  c->addSubview(d);
  // From d the three steps are c, b and a.
  EXPECT_EQ(Scan::findParentCell(d.get()), a.get());
  // With no parent to climb to, the search stops at the view it was given.
  EXPECT_EQ(Scan::findParentCell(a.get()), a.get());
  // A button that is in no cell adds nothing.
  ui::Button loose;
  scan_->btnAddBoxHandler(loose);
  EXPECT_TRUE(boxesInList().empty());
}

}  // namespace scan_box_test
