// SPDX-License-Identifier: GPL-3.0-or-later
// The drawer's remote list driven as a user would: its rows, taps, the
// highlighted row after "updateRemoteList", the device line for each kind of
// emitter, swipe actions, renaming, deleting, scene changes and the emitter
// list over the panel.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "emitters/MVSocketIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "family/MVFamilyGroupInfo.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVScene.h"
#include "platform/Ble.h"
#include "platform/NotificationCenter.h"
// Qt's "emit" keyword would eat the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/UserDefaults.h"
#include "remote/PlannerFixture.h"
#include "remote/screens/RemoteListCell.h"
#include "remote/screens/RemoteListViewController.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "tv/MVOttRemote.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

// addRemote() writes this brand number to the machines it stores, and the tests expect such a row
// to be titled "Sony TV".
constexpr const char* kSonyBrand = "33561003f44d374c719506bef4faeba4";

// An emitter of a given type and connection.
class FakeEmitter : public MVIrDevice {
 public:
  // The type number and the connection flag are all the device line gets from this emitter. In the
  // cases below, connected types 0 and 1 read as mobile infrared, 4 as a socket without a name and
  // 3 as an accessory without one; the unconnected ones read "No IR Device".
  FakeEmitter(int64_t type, bool connected) : type_(type), connected_(connected) {}
  // Sending and learning report "no device" through the return value, and the completion is never
  // called.
  int sendIR(int32_t, const Bytes&, MVIrCompletion) override { return kNoDevice; }
  int learnIR(int32_t, MVIrCompletion) override { return kNoDevice; }
  void cancel() override {}
  void close() override {}
  int64_t deviceType() const override { return type_; }
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return connected_; }

 private:
  int64_t type_;
  bool connected_;
};

// A smart socket emitter that names its socket.
class FakeSocketEmitter : public MVSocketIrDevice {
 public:
  // The outlet is created before the body runs, so the name can be written straight into it.
  explicit FakeSocketEmitter(std::string name) : socket_(std::make_shared<MVWiFiSocketOutlet>()) {
    socket_->_name = std::move(name);
  }
  int sendIR(int32_t, const Bytes&, MVIrCompletion) override { return kNoDevice; }
  int learnIR(int32_t, MVIrCompletion) override { return kNoDevice; }
  void cancel() override {}
  void close() override {}
  bool supportLearning() const override { return false; }
  bool isConnected() const override { return true; }
  // Hands out the same outlet on each call. Its name is what the device line is expected to show.
  std::shared_ptr<MVWiFiSocketOutlet> currentDevice() const override { return socket_; }

 private:
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
};

// Runs the list screen alone on a navigation stack, over a store and a simulated Bluetooth
// platform that are fresh for each test. A test stores hubs, remotes and boxes first, then calls
// open(), then acts through taps, swipes or posted notifications. No home screen is present, so
// results are read from the table and from the notifications the list posts. The ASSERT macros in
// void helpers such as open() and tapRow() leave only the helper; the test itself runs on.
class RemoteListTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    // The databases are in the documents folder before the data manager is reset, so the manager
    // made afterwards finds them there.
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    ble_ = std::make_shared<platform::SimBle>();
    // Set before the Bluetooth singleton is reset, so that the one created next works on this
    // simulation.
    platform::setBlePlatform(ble_);
    MorvekBlueStd::resetForTesting();
    registerShellScreens();
  }
  void TearDown() override {
    // The screen goes first, then the accessory, then the singletons, and the loop is drained in
    // between, so queued callbacks run while the Bluetooth platform is still set. The calls also
    // hold when open() or connectPindle() never ran, since resetting an empty pointer does
    // nothing; the device line test relies on that.
    window().setRootViewController(nullptr);
    list_.reset();
    nav_.reset();
    pindle_.reset();
    loop().runUntilIdle();
    MorvekBlueStd::resetForTesting();
    loop().runUntilIdle();
    platform::setBlePlatform(nullptr);
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  void open() {
    // A storyboard that yields another class gives null here, and the assertion below then stops
    // before a stack is built on it.
    list_ = std::dynamic_pointer_cast<RemoteListViewController>(ui::Storyboard::instantiate("remote", "remote_list"));
    ASSERT_TRUE(list_);
    nav_ = ui::make<ui::NavigationController>(list_);
    setRoot(nav_);
    settle();
  }

  static void addHub(int64_t id, const std::string& name) {
    auto group = std::make_shared<MVFamilyGroupInfo>();
    group->_id = id;
    group->_name = name;
    EXPECT_TRUE(store()->saveMVManagerRemote(group));
  }

  // A Sony TV remote in the current scene, named `serial` by the user.
  static std::shared_ptr<MVRemote> addRemote(const std::string& id, const std::string& serial) {
    // One TV template remote with a single key of type 800. The brand and the serial number are
    // written to its machine in a second step, and the remote is read again by id before it is
    // linked to the scene.
    auto remote = planner_test::storeRemote(*store(), id, 1, planner_test::kTvTemplate, {{800, ""}});
    auto machine = remote->machine();
    machine->_brand_number = kSonyBrand;
    machine->_serialnumber = serial;
    EXPECT_TRUE(store()->updateMachine(machine));
    EXPECT_TRUE(store()->addRemoteToScene(store()->getRemote(id), store()->curScene()));
    // Returns the object the store's own list holds, not the one built above, because tests
    // compare it by pointer with what the list shows. This relies on the new item being the last
    // one.
    return std::dynamic_pointer_cast<MVRemote>(store()->remoteList().back());
  }

  static std::shared_ptr<MVOttRemote> addBox(const std::string& name, const std::string& mac) {
    auto box = std::make_shared<MVOttRemote>();
    box->_name = name;
    box->_mac = mac;
    EXPECT_TRUE(store()->addWifiRemote(box, store()->curScene()));
    // The box passed to the store is also the one returned; the delete test expects to meet this
    // same pointer again in the notification.
    return box;
  }

  // The count covers the hubs, one socket row and the scene's items, in that order. Item i
  // therefore stands at row hubs + 1 + i: with two hubs the first item is row 3, and without hubs
  // it is row 1.
  int rows() { return list_->tableView()->numberOfRowsInSection(0); }
  ui::TableViewCellPtr cell(int row) {
    // Brings the row into view before its cell is asked for. The result can still be null, so
    // callers check it.
    list_->tableView()->scrollToRow(ui::IndexPath{0, row}, ui::TableView::ScrollPosition::None, false);
    settle();
    return list_->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
  }
  // The rows whose background is the selection colour.
  std::vector<int> highlighted() {
    std::vector<int> out;
    // Visits the rows through cell(), so the table is left scrolled to its last row. A row without
    // a cell is passed over, not reported.
    for (int row = 0; row < rows(); ++row)
      if (auto c = cell(row); c && c->backgroundColor() == ui::Color::fromRGB255(236, 240, 241)) out.push_back(row);
    return out;
  }
  void tapRow(int row) {
    ASSERT_TRUE(cell(row));
    tap(*cell(row));
    settle();
  }
  // What the last "showRemoteNotification" asked to show; nothing at all
  // when it carried no user info.
  std::optional<std::shared_ptr<MVBaseRemote>> lastShown() {
    auto posts = posted("showRemoteNotification");
    // Two kinds of "nothing" are kept apart: nullopt means no notification was posted, while a
    // null pointer inside the optional means one was posted without a "remote" entry.
    if (posts.empty()) return std::nullopt;
    auto it = posts.back().userInfo.find("remote");
    if (it == posts.back().userInfo.end()) return std::shared_ptr<MVBaseRemote>();
    // The cast needs exactly a shared pointer to the base class; a pointer to a derived class
    // stored in the any would throw.
    return std::any_cast<std::shared_ptr<MVBaseRemote>>(it->second);
  }
  std::string line() { return list_->derviceNameLabel()->text(); }

  // The titles a left swipe on the row reveals.
  std::vector<std::string> swipeRow(int row) {
    auto c = cell(row);
    EXPECT_TRUE(c);
    // A function that returns a value cannot use ASSERT, so the failed expectation is followed by
    // an explicit return.
    if (!c) return {};
    // The actions stay open afterwards, which lets swipeAndTap() pick one of the buttons.
    swipe(*c, 2);
    settle();
    std::vector<std::string> titles;
    for (const auto& b : list_->tableView()->rowActionButtons()) titles.push_back(b->currentTitle());
    return titles;
  }
  // Swipes the row and taps its action `title`.
  void swipeAndTap(int row, const std::string& title) {
    swipeRow(row);
    for (const auto& b : list_->tableView()->rowActionButtons())
      if (b->currentTitle() == title) {
        tap(*b);
        settle();
        // Leaves at once, since the tap may change the very buttons this loop walks.
        return;
      }
    ADD_FAILURE() << "row " << row << " offers no " << title;
  }

  static bool shows(const ui::Image& image, const std::string& name) {
    // The null check comes first, so a missing picture fails instead of being compared.
    return !image.isNull() && image.sameAs(ui::Image::named(name));
  }

 public:
  // Connects the simulated accessory (" Bedroom") through the shared manager.
  void connectPindle() {
    // Public because the device line cases call it through a reference to the base fixture from
    // inside a derived test class, where protected access is not allowed.
    pindle_ = platform::SimPindle::create(ble_->central());
    std::shared_ptr<MVBlueDevice> found;
    auto manager = MorvekBlueStd::getDevice();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      // The scan callback may also deliver null, which must not overwrite a device already found.
      if (d) found = d;
    }), 0);
    loop().runUntilIdle();
    ASSERT_TRUE(found);
    // A result of 0 only says that the attempt began. The connection completes while the loop runs
    // and its clock advances, which is why the device is checked last.
    ASSERT_EQ(manager->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    loop().runUntilIdle();
    loop().advance(600);
    ASSERT_TRUE(manager->getBlueDevice());
  }

 protected:

  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
  std::shared_ptr<RemoteListViewController> list_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(RemoteListTest, AnEmptySceneWithoutHubsOffersTheSocketRow) {
  open();
  // The socket row is there even without hubs or items, so the table is never empty.
  ASSERT_EQ(rows(), 1);
  auto socketRow = cell(0);
  ASSERT_TRUE(socketRow);
  auto* label = dynamic_cast<ui::Label*>(socketRow->viewWithTag(RemoteListViewController::kPlugLabelTag));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Smart Socket");
  tapRow(0);
  auto shown = lastShown();
  // Checks both levels: that something was posted, and that it carried an item.
  ASSERT_TRUE(shown && *shown);
  auto socket = std::dynamic_pointer_cast<MVWiFiSocketOutlet>(*shown);
  ASSERT_TRUE(socket);
  // The row stands for no particular socket, so it hands over an outlet whose name is unset.
  EXPECT_FALSE(socket->_name);
  EXPECT_EQ(list_->selectedRow(), 0);
  EXPECT_TRUE(list_->disConnectBtn()->isHidden());
}

TEST_F(RemoteListTest, HubsTheSocketRowAndTheItemsEachShowTheirPictureAndTexts) {
  addHub(7, "Home");
  addHub(8, "Office");
  // Remotes and boxes are mixed on purpose: the items must keep the order in which they were
  // added, not be grouped by kind.
  auto tv = addRemote("tv-1", "Living room");
  addBox("Box", "AA:BB:CC:DD:EE:FF");
  addRemote("tv-2", "Bedroom");
  open();
  ASSERT_EQ(rows(), 6);
  saveSnapshot("remote-list.png");
  const std::string tvImage = store()->getMachineImageByType(1);
  struct Row {
    std::string image, title, subtitle;
  };
  const std::vector<Row> expected = {{"img_manager_icon.png", "Home", ""},
                                     {"img_manager_icon.png", "Office", ""},
                                     {"wifiplug_icon.png", "Smart Socket", ""},
                                     {tvImage, "Sony TV", "Living room"},
                                     {"machine_wifibox.png", "Box", "AA:BB:CC:DD:EE:FF"},
                                     {tvImage, "Sony TV", "Bedroom"}};
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    auto c = cell(row);
    ASSERT_TRUE(c);
    EXPECT_EQ(list_->tableView()->rectForRow(ui::IndexPath{0, row}).height(), 54);
    // Rows 0 to 2 are the two hubs and the socket row, whose views are found by tag; from row 3 on
    // the cells are of the list's own class.
    if (row < 3) {
      auto* image = dynamic_cast<ui::ImageView*>(c->viewWithTag(RemoteListViewController::kPlugImageTag));
      auto* label = dynamic_cast<ui::Label*>(c->viewWithTag(RemoteListViewController::kPlugLabelTag));
      ASSERT_TRUE(image && label);
      EXPECT_TRUE(shows(image->image(), expected[row].image));
      EXPECT_EQ(label->text(), expected[row].title);
      continue;
    }
    auto item = std::dynamic_pointer_cast<RemoteListCell>(c);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->reuseIdentifier(), "CellID");
    EXPECT_TRUE(shows(item->typeImageView()->image(), expected[row].image));
    EXPECT_EQ(item->titleLabel()->text(), expected[row].title);
    EXPECT_EQ(item->subtitleLabel()->text(), expected[row].subtitle);
  }
  // A hub shows the disconnect button, a remote hides it again.
  tapRow(1);
  EXPECT_FALSE(list_->disConnectBtn()->isHidden());
  EXPECT_EQ((*lastShown())->localeName(), "Office");
  tapRow(3);
  EXPECT_TRUE(list_->disConnectBtn()->isHidden());
  EXPECT_EQ(*lastShown(), store()->remoteList()[0]);
  // Row 1 was tapped before, so this also proves that the earlier highlight was removed.
  EXPECT_EQ(highlighted(), (std::vector<int>{3}));
  (void)tv;
}

TEST_F(RemoteListTest, UpdateRemoteListHighlightsTheNamedItem) {
  addHub(7, "Home");
  addHub(8, "Office");
  addRemote("a", "A");
  addRemote("b", "B");
  auto third = addRemote("c", "C");
  open();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The pointer is cast to the base class because an any remembers the exact type put into it.
  center.post("updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(third))}});
  settle();
  // Two hubs and the socket row come first, so the third item is at 2 + 1 + 2 = 5.
  EXPECT_EQ(list_->selectedRow(), 5);
  EXPECT_EQ(highlighted(), (std::vector<int>{5}));
  EXPECT_EQ(*lastShown(), third);

  // The current item without "remoteChanged" only reloads.
  store()->setCurRemote(third);
  // The tap moves the selection to row 3 and posts once, but nothing here answers by changing the
  // store's current remote, so `third` stays current. Naming it again must then neither post nor
  // move the selection back to row 5.
  const size_t shownBefore = posted("showRemoteNotification").size();
  tapRow(3);
  ASSERT_EQ(posted("showRemoteNotification").size(), shownBefore + 1);
  center.post("updateRemoteList", {}, {{"showRemote", std::any(std::static_pointer_cast<MVBaseRemote>(third))}});
  settle();
  EXPECT_EQ(list_->selectedRow(), 3);
  EXPECT_EQ(posted("showRemoteNotification").size(), shownBefore + 1);

  // An item the list does not hold is shown with nothing highlighted.
  auto stranger = planner_test::storeRemote(*store(), "stranger", 1, planner_test::kTvTemplate, {{800, ""}});
  center.post("updateRemoteList", {}, {{"showRemote", std::any(stranger)}, {"remoteChanged", std::any(true)}});
  settle();
  EXPECT_EQ(list_->selectedRow(), RemoteListViewController::kNoRow);
  EXPECT_TRUE(highlighted().empty());
  EXPECT_EQ(*lastShown(), std::static_pointer_cast<MVBaseRemote>(stranger));

  // An unknown kind of value counts as no item: the first item is shown.
  center.post("updateRemoteList", {}, {{"showRemote", std::any(std::string("tv-1"))}});
  settle();
  EXPECT_EQ(list_->selectedRow(), 3);
  EXPECT_EQ(*lastShown(), store()->remoteList()[0]);
}

TEST_F(RemoteListTest, TheDeviceLineNamesTheCurrentEmitter) {
  struct Case {
    const char* name;
    // Runs after the reset and before open(), so the screen meets the emitter when it first loads.
    std::function<void(RemoteListTest&)> arrange;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"accessory with a remembered name",
       [](RemoteListTest& t) {
         t.connectPindle();
         store()->irSender()->useBlueStdDevice();
         auto& defaults = platform::UserDefaults::standard();
         // Names are kept by the accessory's identifier, and a remembered one wins over the name
         // the accessory gives itself.
         EXPECT_TRUE(defaults.setDictionary("ScanDeviceName", Json{{"6F1C3A52-0B7D-5E94-8A21-3C4D5E6F7A8B", "Kitchen"}}));
       },
       "Current Device:Kitchen"},
      {"accessory without one",
       [](RemoteListTest& t) {
         // The accessory calls itself " Bedroom"; the line must show it without the leading space.
         t.connectPindle();
         store()->irSender()->useBlueStdDevice();
       },
       "Current Device:Bedroom"},
      {"accessory with a malformed list of names",
       [](RemoteListTest& t) {
         t.connectPindle();
         store()->irSender()->useBlueStdDevice();
         // An array where a dictionary belongs must be ignored, leaving the accessory's own name.
         EXPECT_TRUE(platform::UserDefaults::standard().setObject("ScanDeviceName", Json::array({"Kitchen"})));
       },
       "Current Device:Bedroom"},
      {"accessory connected, the dongle in use",
       [](RemoteListTest& t) {
         t.connectPindle();
         // The accessory stays connected, yet the line follows the emitter the sender uses.
         store()->irSender()->setDevice(std::make_shared<FakeEmitter>(0, true));
       },
       "Current Device:Mobile infrared"},
      {"smart socket",
       [](RemoteListTest&) { store()->irSender()->setDevice(std::make_shared<FakeSocketEmitter>("Desk plug")); },
       "Current Device:Desk plug"},
      {"socket emitter that does not name its socket",
       [](RemoteListTest&) { store()->irSender()->setDevice(std::make_shared<FakeEmitter>(4, true)); },
       "Current Device:"},
      {"audio dongle",
       [](RemoteListTest&) { store()->irSender()->setDevice(std::make_shared<FakeEmitter>(0, true)); },
       "Current Device:Mobile infrared"},
      {"unplugged dongle",
       [](RemoteListTest&) { store()->irSender()->setDevice(std::make_shared<FakeEmitter>(0, false)); },
       "No IR Device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh fixture. The framework's own SetUp and TearDown enclose the loop, so
    // the calls stay paired.
    TearDown();
    SetUp();
    // TearDown does not touch the user defaults; without this, "Kitchen" from the first case would
    // name the accessory in the second.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObjectForKey("ScanDeviceName"));
    c.arrange(*this);
    open();
    EXPECT_EQ(line(), c.expected);
  }
}

TEST_F(RemoteListTest, UpdateRemoteListRefreshesTheDeviceLineExceptForTheAccessory) {
  open();
  auto& center = platform::NotificationCenter::defaultCenter();
  struct Case {
    std::shared_ptr<MVIrDevice> device;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::make_shared<FakeSocketEmitter>("Desk plug"), "Current Device:Desk plug"},
      // An accessory in use that names no accessory: the socket before it
      // is no longer named.
      {std::make_shared<FakeEmitter>(3, true), "Current Device:"},
      {std::make_shared<FakeEmitter>(1, true), "Current Device:Mobile infrared"},
      {std::make_shared<FakeEmitter>(3, false), "No IR Device"},
  };
  // One screen serves all the cases, so a name left over from the case before would show up in the
  // next.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    store()->irSender()->setDevice(cases[i].device);
    center.post("updateRemoteList", {}, {{"remoteChanged", std::any(true)}});
    settle();
    EXPECT_EQ(line(), cases[i].expected);
  }
}

TEST_F(RemoteListTest, OnlyRemoteRowsOfferSwipeActions) {
  addHub(7, "Home");
  addRemote("tv-1", "One");
  addBox("Box", "01");
  open();
  // Row 0 is the hub, row 1 the socket, row 2 the remote and row 3 the box. Only the remote can be
  // renamed.
  const std::vector<std::vector<std::string>> offered = {{}, {}, {"Delete", "Rename"}, {"Delete"}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(swipeRow(row), offered[row]);
    // Closes the actions so that the next row's titles are not mixed with these.
    list_->tableView()->hideRowActions();
  }
  // A swipe neither selects nor shows anything.
  EXPECT_EQ(list_->selectedRow(), RemoteListViewController::kNoRow);
  EXPECT_TRUE(posted("showRemoteNotification").empty());
}

TEST_F(RemoteListTest, RenameStoresTheTrimmedSerialNumber) {
  addRemote("tv-1", "Old");
  open();
  // Each pass renames the same remote again: outer spaces go but inner ones stay, blanks alone
  // give an empty name, and 300 characters are kept in full.
  for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
           {"  Kids' room  ", "Kids' room"}, {"   ", ""}, {std::string(300, 'x'), std::string(300, 'x')}}) {
    SCOPED_TRACE(stored);
    swipeAndTap(1, "Rename");
    settle();
    auto alert = frontOverlay<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Rename");
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->returnKeyType(), ui::TextField::ReturnKey::Done);
    typeText(*alert->textFields()[0], typed);
    ASSERT_TRUE(answerAlert("OK"));
    settle();
    // Compared as an optional, so an emptied name must be stored as an empty string and not be
    // left unset.
    EXPECT_EQ(store()->getRemote("tv-1")->machine()->_serialnumber, std::optional<std::string>(stored));
    auto row = std::dynamic_pointer_cast<RemoteListCell>(cell(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitleLabel()->text(), stored);
    EXPECT_EQ(row->titleLabel()->text(), "Sony TV");
  }
  // The long name's line shrinks exactly to its written smallest size (0.6
  // of 12 points), below the size other text keeps, and is cut at its tail;
  // the title above it keeps its own (0.5 of 20 points).
  {
    auto row = std::dynamic_pointer_cast<RemoteListCell>(cell(1));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->subtitleLabel()->hasWrittenMinimum());
    EXPECT_DOUBLE_EQ(row->subtitleLabel()->fittedFont().pointSize, 12 * 0.6);
    const auto lines = row->subtitleLabel()->drawnLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().ends_with("\u2026")) << lines.front();
    EXPECT_DOUBLE_EQ(row->titleLabel()->smallestPointSize(), 20 * 0.5);
  }
  // Cancel changes nothing.
  swipeAndTap(1, "Rename");
  settle();
  typeText(*frontOverlay<ui::AlertController>()->textFields()[0], "Other");
  ASSERT_TRUE(answerAlert("Cancel"));
  settle();
  // The long name from the last pass of the loop must still be stored.
  EXPECT_EQ(store()->getRemote("tv-1")->machine()->_serialnumber, std::optional<std::string>(std::string(300, 'x')));
}

TEST_F(RemoteListTest, DeleteShowsTheNextItemOfTheSameKind) {
  auto first = addRemote("tv-1", "One");
  auto box1 = addBox("Box 1", "01");
  auto second = addRemote("tv-2", "Two");
  auto box2 = addBox("Box 2", "02");
  open();
  // The rows are socket, tv-1, Box 1, tv-2, Box 2. Without tv-1, Box 2 moves up to row 3 and tv-2
  // to row 2; once both are deleted, Box 1 is left at row 1. The row numbers below follow these
  // shifts.
  ASSERT_EQ(rows(), 5);
  // Deleting the first remote shows the next remote even behind a box.
  swipeAndTap(1, "Delete");
  settle();
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(*lastShown(), std::static_pointer_cast<MVBaseRemote>(second));
  // Deleting a box shows the first remaining box.
  swipeAndTap(3, "Delete");
  settle();
  EXPECT_EQ(*lastShown(), std::static_pointer_cast<MVBaseRemote>(box1));
  // With no remote left, the first item.
  swipeAndTap(2, "Delete");
  settle();
  EXPECT_EQ(*lastShown(), std::static_pointer_cast<MVBaseRemote>(box1));
  // The only item gone, nothing is shown.
  swipeAndTap(1, "Delete");
  settle();
  EXPECT_EQ(rows(), 1);
  // A null pointer inside the optional: the list did post, but without an item. A plain nullopt
  // would mean that it stayed silent.
  EXPECT_EQ(lastShown(), std::optional<std::shared_ptr<MVBaseRemote>>(std::shared_ptr<MVBaseRemote>()));
  EXPECT_TRUE(store()->remoteList().empty());
  // Nothing left to delete: the socket row offers nothing.
  EXPECT_TRUE(swipeRow(0).empty());
  (void)first;
  (void)box2;
}

TEST_F(RemoteListTest, ADeleteStartedWhileOneRunsDoesNothing) {
  addRemote("tv-1", "One");
  addRemote("tv-2", "Two");
  addRemote("tv-3", "Three");
  open();
  // The home screen's answer to the first delete asks for a second one.
  int reentered = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, "showRemoteNotification",
                                                            [this, &reentered](const platform::Notification&) {
                                                              // Only the first notification asks again, so the
                                                              // test cannot recurse without end even if the nested
                                                              // delete were carried out.
                                                              if (reentered++ == 0) list_->deleteRow(1);
                                                            });
  swipeAndTap(1, "Delete");
  // The observer refers to a local counter and must be gone before the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // A nested delete that ran would post a notification of its own and make this 2. One of three
  // remotes is gone, leaving two items and the socket row.
  EXPECT_EQ(reentered, 1);
  EXPECT_EQ(store()->remoteList().size(), 2u);
  EXPECT_EQ(rows(), 3);
}

TEST_F(RemoteListTest, ChangeSceneRetitlesClearsTheSelectionAndShowsTheFirstItem) {
  addRemote("tv-1", "One");
  addRemote("tv-2", "Two");
  open();
  tapRow(2);
  ASSERT_EQ(list_->selectedRow(), 2);
  // The store's scene is not changed, only the notification is posted, so the title expected below
  // is that of the scene already current.
  platform::NotificationCenter::defaultCenter().post("changeScene");
  settle();
  auto titles = posted("updateTitleNotification");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("type")), "scene");
  EXPECT_EQ(std::any_cast<std::string>(titles.back().userInfo.at("title")), store()->curScene()->localeName());
  // The first item is shown without being selected, unlike after "updateRemoteList", where its row
  // is highlighted as well.
  EXPECT_EQ(list_->selectedRow(), RemoteListViewController::kNoRow);
  EXPECT_TRUE(highlighted().empty());
  EXPECT_EQ(*lastShown(), store()->remoteList()[0]);
}

TEST_F(RemoteListTest, TheFooterOpensTheEmitterListOverThePanelOnce) {
  open();
  tap(*list_->footerView());
  settle();
  auto chooser = list_->deviceListViewController();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->parentViewController().get(), list_.get());
  EXPECT_EQ(chooser->view()->superview(), list_->view().get());
  EXPECT_EQ(chooser->view()->frame(), list_->view()->bounds());
  // Takes the chooser off the panel by hand but keeps the pointer. The call to deviceChanged()
  // must then leave the list with the same controller instead of a second one.
  chooser->view()->removeFromSuperview();
  chooser->removeFromParentViewController();
  list_->deviceChanged();
  EXPECT_EQ(list_->deviceListViewController(), chooser);
}

TEST_F(RemoteListTest, TheHeaderOpensTheAddRemoteScreen) {
  open();
  tap(*list_->headerView());
  settle();
  // The stack is listed from the root up, so the new screen comes last.
  EXPECT_EQ(stack(), (std::vector<std::string>{"remote_list", "add_remote"}));
}

}  // namespace
