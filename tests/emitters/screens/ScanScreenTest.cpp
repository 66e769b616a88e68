// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory scan screen as a user meets it: the remembered accessories,
// a scan with its turning mask, the names given before, connecting a found
// or a remembered accessory, the grid opened once, and a dropped link.
#include "emitters/screens/AccessoryScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/ScanPindleViewController.h"
#include "emitters/screens/StandardRemoteViewController.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSRingView.h"

namespace scan_screen_test {
namespace {

using Scan = ScanPindleViewController;

// Plays the scan screen through touches and simulated time, then reads back its rows, toasts,
// notifications and link state. A test first adds simulated accessories and remembered names, then
// open() builds the screen from the storyboard and puts it on the stack. names(), connectButton()
// and scan() read screen_, so they need open() first; the test that compares two screens makes its
// own instead. scan() returns while the scan is still running, and advance() carries it to its
// end.
class ScanScreenTest : public accessory_screens::AccessoryScreenTest {
 protected:
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the screen alive while the
    // base class takes the stage down.
    screen_.reset();
    AccessoryScreenTest::TearDown();
  }
  void open() {
    // The cast gives null both for a name the storyboard does not make and for a controller of
    // another type, so one check covers both.
    screen_ = std::dynamic_pointer_cast<Scan>(ui::Storyboard::make("ScanPindleViewController"));
    ASSERT_TRUE(screen_) << "ScanPindleViewController is not registered";
    showOnStack(screen_);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& d : screen_->deviceList()) out.push_back(d->name);
    return out;
  }
  // Null when the row has no cell or the tagged view is not a button. The pointer owns nothing, so
  // a test looks the button up again once the list may have been redrawn.
  ui::Button* connectButton(int row) {
    auto cell = screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    return cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(Scan::kConnectTag)) : nullptr;
  }
  void scan() {
    touchDown(*screen_->scanBtn());
    touchUp();
    runUntilIdle();
  }
  size_t grids() {
    size_t n = 0;
    // Counts the grids instead of looking for one, so that a second push shows up as 2.
    for (const auto& s : stack()) n += s == "deviceTypeList";
    return n;
  }

  std::shared_ptr<Scan> screen_;
};

// A plain scan runs its 15 s: one that found no accessory says so at its
// end; one that found an accessory lists it without a word.
TEST_F(ScanScreenTest, AScanThatFindsNothingSaysSoAtItsEnd) {
  struct Row {
    const char* screen;
    bool accessory;
    // The complete list of toasts expected after the scan; an empty list means that the screen
    // must stay silent.
    std::vector<std::string> said;
  };
  const Row rows[] = {
      {"ScanPindleViewController", false, {"Device not found"}},
      {"ScanPindleViewController", true, {}},
      {"StandardRemoteViewController", false, {"Device not found"}},
      {"StandardRemoteViewController", true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.screen) + (row.accessory ? " with an accessory" : " with none"));
    // Each row gets a fresh stage. The framework's own SetUp() ran before the first row and its
    // TearDown() follows the last, so the calls stay in pairs.
    TearDown();
    SetUp();
    if (row.accessory) addPindle(" Bedroom", "ID-BEDROOM");
    auto shown = ui::Storyboard::make(row.screen);
    ASSERT_TRUE(shown);
    showOnStack(shown);
    // The two screens start a scan from different controls. Only the cast that fits the row's
    // screen succeeds, and a null start means that neither did.
    ui::View* start = nullptr;
    if (auto scan = std::dynamic_pointer_cast<Scan>(shown)) start = scan->scanBtn().get();
    if (auto manager = std::dynamic_pointer_cast<StandardRemoteViewController>(shown))
      start = manager->emptyImageButton().get();
    ASSERT_TRUE(start);
    touchDown(*start);
    touchUp();
    runUntilIdle();
    // Looks on both sides of the 15 s end: nothing is said at 14 s, and at 14 + 1.5 = 15.5 s the
    // message is there if nothing was found.
    advance(14);
    EXPECT_EQ(toasts(*shown->view()), std::vector<std::string>{});
    advance(1.5);
    EXPECT_EQ(toasts(*shown->view()), row.said);
  }
}

TEST_F(ScanScreenTest, RememberedNamesAreListedWithNoneConnected) {
  addPindle(" Bedroom", "ID-BEDROOM");
  // The accessory is connected before the screen opens, so the kNoIndex below shows that a link
  // made elsewhere does not mark its remembered row.
  connectDirectly("Bedroom");
  rememberNames({"Kitchen", "Bedroom"});
  open();
  EXPECT_EQ(screen_->title(), "Morvek PinDle Standard Remote");
  EXPECT_EQ(names(), (std::vector<std::string>{"Kitchen", "Bedroom"}));
  EXPECT_EQ(screen_->connectedIndex(), kNoIndex);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    auto* button = connectButton(row);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), " Connect ");
    EXPECT_DOUBLE_EQ(button->borderWidth(), 1);
  }
}

TEST_F(ScanScreenTest, AScanListsFindsNewestFirstUnderTheirGivenNames) {
  addPindle(" Bedroom", "ID-BEDROOM");
  addPindle(" Kitchen", "ID-KITCHEN");
  // Only the kitchen accessory has a given name, so one scan shows both cases: "Study" replaces
  // its own name, while the bedroom one is listed under its own, without the leading space.
  EXPECT_TRUE(defaults().setObject(emitters::kScanDeviceNameKey, Json{{"ID-KITCHEN", "Study"}}));
  // "Hall" is in no later list: the finds of a scan take the place of the remembered names.
  rememberNames({"Hall"});
  open();
  scan();
  EXPECT_EQ(screen_->scanLabel()->text(), "Scanning");
  ASSERT_TRUE(screen_->maskImageView());
  EXPECT_TRUE(screen_->maskImageView()->superview());
  EXPECT_TRUE(screen_->maskImageView()->hasAnimation("transform.rotation"));
  EXPECT_FALSE(screen_->scanBtn()->isUserInteractionEnabled());
  EXPECT_EQ(names(), (std::vector<std::string>{"Study", "Bedroom"}));
  saveSnapshot("scan-scanning.png");
  // The scan adds the newly found identifier to the stored names and leaves the given "Study" as
  // it was.
  EXPECT_EQ(emitters::getScanDeviceNames(), (Json{{"ID-KITCHEN", "Study"}, {"ID-BEDROOM", "Bedroom"}}));
  advance(15);
  EXPECT_EQ(screen_->scanLabel()->text(), "Scan");
  EXPECT_FALSE(screen_->maskImageView()->superview());
  EXPECT_TRUE(screen_->scanBtn()->isUserInteractionEnabled());
}

TEST_F(ScanScreenTest, AConnectionOpensTheGridOnceAndADropShowsTheError) {
  auto bedroom = addPindle(" Bedroom", "ID-BEDROOM");
  open();
  scan();
  ASSERT_EQ(names(), std::vector<std::string>{"Bedroom"});
  auto* button = connectButton(0);
  ASSERT_TRUE(button);
  ASSERT_TRUE(tap(*button));
  // The row counts as connecting from the tap on, before the link is up.
  EXPECT_EQ(screen_->connectingIndex(), 0);
  ASSERT_TRUE(screen_->ringView());
  EXPECT_TRUE(screen_->ringView()->superview());
  waitForLink();
  settle();
  EXPECT_EQ(grids(), 1u);
  EXPECT_EQ(screen_->connectedIndex(), 0);
  // The connected accessory has also become the device that the sender sends through.
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{"Bedroom"});
  EXPECT_EQ(posted("updateTitleNotification").size(), 1u);
  // Redrawing the list pushes nothing more.
  screen_->tableView()->reloadData();
  settle();
  EXPECT_EQ(grids(), 1u);

  central().dropLink(bedroom->peripheral());
  runUntilIdle();
  settle();
  EXPECT_EQ(grids(), 1u);
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Connection failed"});
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 1u);
  // The row moves from the connected index to the error index, so row 0 now shows the error image
  // in place of its button title.
  EXPECT_EQ(screen_->connectedIndex(), kNoIndex);
  EXPECT_EQ(screen_->connecterrorIndex(), 0);
  saveSnapshot("scan-dropped.png");
  auto* error = connectButton(0);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->currentImage().sameAs(ui::Image::named(emitters::images::kStandardError)));
}

TEST_F(ScanScreenTest, ARememberedNameScansForItsAccessory) {
  addPindle(" Bedroom", "ID-BEDROOM");
  addPindle(" Bedroom", "ID-BEDROOM-2");
  rememberNames({"Hall", "Bedroom"});
  open();
  // Not found: the name in the message, the row back to "Connect".
  ASSERT_TRUE(tap(*connectButton(0)));
  EXPECT_EQ(screen_->connectingIndex(), 0);
  // The search for a remembered name ends after the same 15 s as a plain scan.
  advance(15);
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Failed to search for Hall"});
  EXPECT_EQ(screen_->connectingIndex(), kNoIndex);
  EXPECT_EQ(connectButton(0)->currentTitle(), " Connect ");
  advance(3);
  // Found: the first accessory of that name is connected.
  ASSERT_TRUE(tap(*connectButton(1)));
  waitForLink();
  settle();
  ASSERT_TRUE(manager()->getBlueDevice());
  EXPECT_EQ(manager()->getBlueDevice()->identifier, "ID-BEDROOM");
  EXPECT_EQ(grids(), 1u);
  // The index is the row in the remembered list, where "Bedroom" comes second.
  EXPECT_EQ(screen_->connectedIndex(), 1);
}

TEST_F(ScanScreenTest, RefusedScansNameTheReason) {
  struct Row {
    int state;
    const char* text;
  };
  open();
  for (const auto& row : std::vector<Row>{{2, "No Bluetooth LE"},
                                          {3, "No permission to use Bluetooth"},
                                          {4, "Bluetooth is not enabled, please enable it"}}) {
    SCOPED_TRACE(row.text);
    central().setState(row.state);
    // Lets the new state reach the screen before the tap that is to be refused.
    runUntilIdle();
    scan();
    EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{row.text});
    // The label still reads "Scan", so the refused tap has left no scan running.
    EXPECT_EQ(screen_->scanLabel()->text(), "Scan");
    // The next row expects exactly one text, so this message must be gone by then.
    advance(3);
  }
}

TEST_F(ScanScreenTest, LeavingWhileTheAccessoryIsTheEmitterButUnconnected) {
  auto bedroom = addPindle(" Bedroom", "ID-BEDROOM");
  open();
  connectDirectly("Bedroom");
  manager()->close();
  nav().pop(false);
  settle();
  // The count covers the whole test: closing the link and leaving the screen together post one
  // notification, not one each.
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 1u);
}

}  // namespace
}  // namespace scan_screen_test
