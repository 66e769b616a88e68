// SPDX-License-Identifier: GPL-3.0-or-later
// The emitter list as a user meets it over the remote list: the phone row
// with and without a dongle, remembered accessories found and connected
// through the simulated Bluetooth platform, names given before, deleting
// rows, and the way to the scan screen.
#include "emitters/screens/AccessoryScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/DeviceListViewController.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSRingView.h"

namespace emitter_list_test {
namespace {

using List = DeviceListViewController;

// Stands in for the remote list: lays the emitter list over itself as a child.
class Host final : public ui::ViewController {
 public:
  // At `width` (0: the host's own), as the drawer lays it at its width.
  void show(const ui::ViewControllerPtr& list, double width = 0) {
    addChildViewController(list);
    ui::Rect frame = view()->bounds();
    if (width > 0) frame.size.width = width;
    list->view()->setFrame(frame);
    view()->addSubview(list->view());
    list->didMoveToParentViewController(this);
  }
};

class EmitterListTest : public accessory_screens::AccessoryScreenTest {
 protected:
  void TearDown() override {
    list_.reset();
    host_.reset();
    AccessoryScreenTest::TearDown();
  }
  void open(double width = 0) {
    host_ = ui::make<Host>();
    showOnStack(host_);
    list_ = std::dynamic_pointer_cast<List>(ui::Storyboard::instantiate("remote", "device_list"));
    ASSERT_TRUE(list_) << "\"device_list\" of \"remote\" is not the emitter list";
    host_->show(list_, width);
    settle();
  }
  bool listShown() { return list_->view()->superview() != nullptr && list_->parentViewController().get() == host_.get(); }
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    auto& table = *list_->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(List::kNameTag)) : nullptr;
      out.push_back(label ? label->text() : "<no row>");
    }
    return out;
  }
  ui::Button* check(int row) {
    auto cell = list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    return cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(List::kCheckTag)) : nullptr;
  }
  bool checked(int row) {
    auto* b = check(row);
    return b && b->currentImage().sameAs(ui::Image::named(emitters::images::kCheckboxChecked));
  }
  void choose(int row) {
    auto* b = check(row);
    ASSERT_TRUE(b) << "no row " << row;
    ASSERT_TRUE(tap(*b));
    runUntilIdle();
  }
  void plugDongle() {
    audio().simSession()->setOutputPorts({"Headphones"});
    audio().simSession()->postRouteChange(1);
    runUntilIdle();
  }
  size_t grids() {
    size_t n = 0;
    for (const auto& s : stack()) n += s == "deviceTypeList";
    return n;
  }

  std::shared_ptr<Host> host_;
  std::shared_ptr<List> list_;
};

TEST_F(EmitterListTest, NothingStoredShowsOnlyThePhone) {
  open();
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Mobile infrared"});
  EXPECT_FALSE(checked(0));
}

TEST_F(EmitterListTest, ThePhoneRow) {
  struct Row {
    const char* what;
    bool dongle;
    bool currentRemote;
  };
  for (const auto& row : std::vector<Row>{{"no dongle", false, false},
                                          {"dongle, no current remote", true, false},
                                          {"dongle and a current remote", true, true}}) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    addPindle(" Bedroom", "ID-BEDROOM");
    connectDirectly("Bedroom");
    if (row.dongle) plugDongle();
    std::shared_ptr<MVRemote> tv;
    if (row.currentRemote) {
      tv = addRemote("tv-1", 1);
      store()->setCurRemote(tv);
      ASSERT_FALSE(store()->remoteList().empty());
    }
    open();
    const size_t postsBefore = posted("updateRemoteList").size();
    choose(0);
    settle();
    EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(MVAudioIrDevice::getDevice()));
    EXPECT_FALSE(manager()->getBlueDevice()) << "the accessory manager stays open";
    if (!row.dongle) {
      EXPECT_TRUE(listShown());
      EXPECT_EQ(grids(), 0u);
      // The tap is answered: the dongle is not plugged in.
      EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{"Device Not Connected"});
      continue;
    }
    EXPECT_TRUE(toasts(*list_->view()).empty());
    EXPECT_FALSE(listShown());
    if (row.currentRemote) {
      auto posts = posted("updateRemoteList");
      ASSERT_EQ(posts.size(), postsBefore + 1);
      EXPECT_EQ(grids(), 0u);
    } else {
      EXPECT_EQ(posted("updateRemoteList").size(), postsBefore);
      EXPECT_EQ(grids(), 1u);
    }
  }
}

TEST_F(EmitterListTest, ARememberedAccessoryIsFoundAndConnected) {
  auto bedroom = addPindle(" Bedroom", "ID-BEDROOM");
  rememberNames({"Bedroom"});
  open();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Mobile infrared", "Bedroom"}));
  saveSnapshot("emitter-list.png");
  choose(1);
  saveSnapshot("emitter-list-connecting.png");
  ASSERT_TRUE(list_->ringView());
  EXPECT_TRUE(check(1)->isHidden());
  // The link comes up (1) before the accessory is ready (2): nothing yet.
  for (int i = 0; i < 3; ++i) advance(0.1);
  EXPECT_TRUE(listShown());
  EXPECT_EQ(posted("updateTitleNotification").size(), 0u);
  waitForLink();
  settle();
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  ASSERT_EQ(posted("updateTitleNotification").size(), 1u);
  EXPECT_EQ(std::any_cast<std::string>(posted("updateTitleNotification")[0].userInfo.at("type")), "remote");
  EXPECT_EQ(grids(), 1u);
  EXPECT_FALSE(listShown());
  EXPECT_EQ(list_->connectIndex(), 1);

  // A later drop while the accessory is the emitter.
  central().dropLink(bedroom->peripheral());
  runUntilIdle();
  EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{"Connect failed"});
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 1u);
  EXPECT_EQ(grids(), 1u);
}

TEST_F(EmitterListTest, ATapOnARowsNameChoosesAsItsCheckDoes) {
  // The name of a row is as much the row as its check: a tap on it answers
  // at once (the accessory looked for, the phone chosen), never nothing.
  auto bedroom = addPindle(" Bedroom", "ID-BEDROOM");
  rememberNames({"Bedroom"});
  open();
  auto name = [&](int row) -> ui::Label* {
    auto cell = list_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    return cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(List::kNameTag)) : nullptr;
  };
  ASSERT_TRUE(name(1));
  ASSERT_TRUE(tap(*name(1)));
  runUntilIdle();
  EXPECT_TRUE(list_->ringView()) << "the accessory is looked for at once";
  waitForLink();
  settle();
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  EXPECT_FALSE(listShown());

  plugDongle();
  open();
  ASSERT_TRUE(name(0));
  ASSERT_TRUE(tap(*name(0)));
  runUntilIdle();
  EXPECT_NE(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager())) << "the phone chosen by its name";
  (void)bedroom;
}

TEST_F(EmitterListTest, AccessoryNotFoundOrBluetoothUnusable) {
  struct Row {
    int centralState;  // 5 powered on
    const char* text;
  };
  rememberNames({"Bedroom"});
  for (const auto& row : std::vector<Row>{{5, "Device not found"},
                                          {2, "No Bluetooth LE"},
                                          {3, "No permission to use Bluetooth"},
                                          {4, "Bluetooth is not enabled, please enable it"}}) {
    SCOPED_TRACE(row.text);
    TearDown();
    SetUp();
    rememberNames({"Bedroom"});
    central().setState(row.centralState);
    open();
    runUntilIdle();
    choose(1);
    if (row.centralState == 5) advance(15.5);  // the whole scan
    EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{row.text});
    EXPECT_FALSE(check(1)->isHidden());
    EXPECT_FALSE(list_->ringView());
    EXPECT_TRUE(listShown());
  }
}

// A remembered accessory that advertises a name the read-only folder could
// not keep (renamed while the folder refused the new name) cannot be
// matched by its row's name: the tap is answered at once with the folder's
// reason, and the scan goes on to its end.
TEST_F(EmitterListTest, ATapOnARememberedAccessoryIsAnsweredAtOnceOnAReadOnlyFolder) {
  addPindle(" Study", "ID-BEDROOM");
  rememberNames({"Bedroom"});
  plugDongle();
  open();
  ASSERT_TRUE(checked(0));
  testing_support::ScopedStoreFault fault(documents(), testing_support::StoreFault::readOnly);
  choose(1);
  advance(0.5);
  EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{storeWriteFaultText(StoreWriteFault::readOnly)});
  EXPECT_TRUE(list_->ringView()) << "the scan ended";
  advance(15.5);
  EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{"Device not found"});
  EXPECT_FALSE(list_->ringView());
  EXPECT_TRUE(checked(0)) << "the dongle, still in use, is not checked";
  EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{"Bedroom"});
}

TEST_F(EmitterListTest, NamesGivenBeforeAndTheConnectedAccessory) {
  addPindle(" Bedroom", "ID-BEDROOM");
  EXPECT_TRUE(defaults().setObject(emitters::kScanDeviceNameKey, Json{{"ID-BEDROOM", "Study"}}));
  rememberNames({"Study"});
  open();
  // Found as " Bedroom", matched under its given name.
  choose(1);
  waitForLink();
  settle();
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));

  // Showing the list again while that accessory is connected but another
  // emitter is current makes the accessory the emitter again.
  sender()->useAudioIrDevice();
  list_.reset();
  open();
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  EXPECT_TRUE(checked(1));
}

TEST_F(EmitterListTest, DeletingRows) {
  addPindle(" Bedroom", "ID-BEDROOM");
  connectDirectly("Bedroom");
  rememberNames({"Kitchen", "Bedroom"});
  open();
  // Another accessory's row only leaves the remembered names.
  ASSERT_TRUE(deleteRow(*list_->tableView(), ui::IndexPath::forRow(1, 0)));
  settle();
  EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{"Bedroom"});
  EXPECT_TRUE(manager()->getBlueDevice());
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 0u);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Mobile infrared", "Bedroom"}));
  // The connected accessory's row closes it.
  ASSERT_TRUE(deleteRow(*list_->tableView(), ui::IndexPath::forRow(1, 0)));
  settle();
  EXPECT_TRUE(emitters::localBlueDeviceNames().empty());
  EXPECT_FALSE(manager()->getBlueDevice());
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 1u);
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Mobile infrared"});
}

TEST_F(EmitterListTest, NothingIsDeletedWhileConnecting) {
  addPindle(" Bedroom", "ID-BEDROOM");
  rememberNames({"Bedroom", "Kitchen"});
  open();
  choose(1);
  ASSERT_TRUE(list_->ringView());
  ASSERT_TRUE(deleteRow(*list_->tableView(), ui::IndexPath::forRow(2, 0)));
  EXPECT_EQ(toasts(*list_->view()), std::vector<std::string>{"Connecting device, please wait"});
  EXPECT_EQ(emitters::localBlueDeviceNames(), (std::vector<std::string>{"Bedroom", "Kitchen"}));
}

TEST_F(EmitterListTest, TheFooterLeadsToTheScanScreen) {
  open();
  ASSERT_TRUE(list_->scanButton());
  EXPECT_EQ(list_->scanButton()->currentTitle(), "Scan for PinDle");
  ASSERT_TRUE(tap(*list_->scanButton()));
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"RootScreen", "Host", "ScanPindleViewController"}));
  EXPECT_FALSE(listShown());
}

TEST_F(EmitterListTest, TheFooterButtonLiesWithinTheDrawer) {
  // The home screen's drawer is narrower than the window.
  const double drawer = 0.7 * platform::deviceProfile().width;
  for (const char* code : {"en", "zh-Hans"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(platform::setLanguage(code));
    open(drawer);
    list_->view()->layoutIfNeeded();
    auto& button = *list_->scanButton();
    const ui::Rect inList = button.convertRect(button.bounds(), list_->view().get());
    EXPECT_TRUE(list_->view()->bounds().contains(inList)) << inList;
    EXPECT_EQ(testing_support::cutTexts(*list_->view()), std::vector<std::string>{});
    window().setRootViewController(nullptr);
    runUntilIdle();
  }
  platform::setLanguage("en");
}

// In the drawer, a left swipe on an accessory's row moves only that row to
// show its Delete; the list stays in place and every other name whole.
TEST_F(EmitterListTest, ASwipeInTheDrawerMovesOnlyItsRow) {
  rememberNames({"Kitchen", "Bedroom"});
  open(0.7 * platform::deviceProfile().width);
  auto& table = *list_->tableView();
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"Mobile infrared", "Kitchen", "Bedroom"}));
  for (const int row : {1, 0}) {
    SCOPED_TRACE("row " + std::to_string(row));
    auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    pan(*cell, {{-40, 0}, {-80, 0}, {-120, 0}});
    settle();
    EXPECT_EQ(table.contentOffset().x, 0) << "the whole list moved sideways";
    EXPECT_EQ(table.rowActionButtons().size(), row == 0 ? 0u : 1u);
    for (int other = 0; other < table.numberOfRowsInSection(0); ++other) {
      if (other == row && row != 0) continue;
      auto shown = table.cellForRowAtIndexPath(ui::IndexPath::forRow(other, 0));
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->frame().minX(), 0) << "row " << other;
    }
    table.hideRowActions();
    settle();
  }
  EXPECT_EQ(testing_support::cutTexts(*list_->view()), std::vector<std::string>{});
}

TEST_F(EmitterListTest, TheStripClosesTheList) {
  open();
  ASSERT_TRUE(tap(*list_->headerView()));
  settle();
  EXPECT_FALSE(listShown());
}

}  // namespace
}  // namespace emitter_list_test
