// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory manager as a user meets it, against simulated accessories:
// the empty state and scans, connecting, the download road with its
// refusals and location choices, deleting, renaming, the Pindle switch, the
// alarm, and leaving the screen.
#include "emitters/screens/AccessoryScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/SDRemoteDetailCell.h"
#include "emitters/screens/StandardRemoteViewController.h"
#include "platform/Analytics.h"
#include "platform/MVStringUtil.h"
#include "store/WriteFailure.h"
#include "support/FolderFaults.h"
#include "support/ReportingChild.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"

namespace accessory_manager_test {
namespace {

using Manager = StandardRemoteViewController;

class AccessoryManagerTest : public accessory_screens::AccessoryScreenTest {
 protected:
  void SetUp() override {
    AccessoryScreenTest::SetUp();
    platform::setAnalytics(analytics_);
    bedroom_ = addPindle(" Bedroom", "ID-BEDROOM");
    tv_ = addRemote("tv-1", 1);
    box_ = addRemote("box-1", 5);
    air_ = addRemote("air-1", 2, false, std::string(MVRemoteUtil::kAirNoScreenTemplateId));
    learnedAir_ = addRemote("air-learned", 2);
    uei_ = addRemote("uei-1", 1, true);
  }
  void TearDown() override {
    if (auto picker = ui::HQActionSheetStringPicker::sharedPickerView()) picker->hide();
    screen_.reset();
    AccessoryScreenTest::TearDown();
    platform::setAnalytics(nullptr);
  }

  void open() {
    screen_ = std::dynamic_pointer_cast<Manager>(ui::Storyboard::make("StandardRemoteViewController"));
    ASSERT_TRUE(screen_) << "StandardRemoteViewController is not registered";
    showOnStack(screen_);
  }
  // Connected before the screen opens: its section is open at once.
  void openConnected() {
    rememberNames({"Bedroom"});
    connectDirectly("Bedroom");
    open();
    ASSERT_EQ(states(), std::vector<int64_t>{2});
  }
  std::vector<int64_t> states() {
    std::vector<int64_t> out;
    for (const auto& s : screen_->sectionInfoArray()) out.push_back(s->state);
    return out;
  }
  std::vector<std::string> sectionNames() {
    std::vector<std::string> out;
    for (const auto& s : screen_->sectionInfoArray()) out.push_back(s->device ? s->device->name : "");
    return out;
  }
  // The remote rows of the open section, by name.
  std::vector<std::string> remoteRows() {
    std::vector<std::string> out;
    auto& table = *screen_->tableView();
    const int section = static_cast<int>(screen_->openSectionIndex());
    for (int row = 1; row < table.numberOfRowsInSection(section); ++row) {
      auto cell = std::dynamic_pointer_cast<SDRemoteDetailCell1>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
      out.push_back(cell ? cell->letLable()->text() + (cell->stateLabel()->text().empty() ? "" : " [" + cell->stateLabel()->text() + "]")
                         : "<no row>");
    }
    return out;
  }
  std::shared_ptr<SDRemoteDetailCell2> controlRow() {
    return std::dynamic_pointer_cast<SDRemoteDetailCell2>(screen_->tableView()->cellForRowAtIndexPath(
        ui::IndexPath::forRow(0, static_cast<int>(screen_->openSectionIndex()))));
  }
  void tapAdd() {
    auto row = controlRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(tap(*row->addBtn()));
    settle();
  }
  std::shared_ptr<ui::HQActionSheetStringPicker> picker() {
    auto p = ui::HQActionSheetStringPicker::sharedPickerView();
    return p && p->superview() ? p : nullptr;
  }
  // Chooses the candidate of that name in the string picker.
  void pick(const std::string& name, bool settleAfter = true) {
    auto p = picker();
    ASSERT_TRUE(p) << "no remote picker";
    const auto& rows = *p->data();
    auto it = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(it, rows.end()) << name << " not in " << ::testing::PrintToString(rows);
    spin(*p->pickerView(), 0, static_cast<int>(it - rows.begin()));
    settle();
    ASSERT_TRUE(tap(*p->doneButton()));
    if (settleAfter) settle();
  }
  std::vector<std::string> offered() {
    auto p = picker();
    return p && p->data() ? *p->data() : std::vector<std::string>{};
  }
  // "Edit Name" from the open section's control row, the name shown in it
  // replaced by `typed`, answered OK.
  void renameConnected(const std::string& typed) {
    auto control = controlRow();
    ASSERT_TRUE(control);
    ASSERT_TRUE(tap(*control->editBtn()));
    settle();
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Edit Name");
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Bedroom");
    field->setText(typed);
    ASSERT_TRUE(answerAlert(0));
    settle();
  }
  std::vector<std::string> shownToasts() { return toasts(*screen_->view()); }
  void clearToasts() { advance(2.5); }

  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<platform::SimPindle> bedroom_;
  std::shared_ptr<MVRemote> tv_, box_, air_, learnedAir_, uei_;
  std::shared_ptr<Manager> screen_;
};

TEST_F(AccessoryManagerTest, EmptyStateAndAFirstScan) {
  open();
  EXPECT_EQ(screen_->title(), "Standard remote manager");
  EXPECT_TRUE(screen_->sectionInfoArray().empty());
  ASSERT_TRUE(screen_->tableView()->tableHeaderView());
  saveSnapshot("accessory-manager-empty.png");
  ASSERT_TRUE(screen_->emptyImageButton());
  touchDown(*screen_->emptyImageButton());
  touchUp();
  runUntilIdle();
  EXPECT_FALSE(screen_->tableView()->tableHeaderView());
  EXPECT_EQ(sectionNames(), std::vector<std::string>{"Bedroom"});
  EXPECT_EQ(states(), std::vector<int64_t>{0});
  // Found: the cover goes, the scan goes on and the scan button says so.
  ASSERT_TRUE(screen_->backgroundView());
  EXPECT_FALSE(screen_->backgroundView()->superview());
  EXPECT_FALSE(screen_->scanButton()->isEnabled());
  EXPECT_EQ(screen_->scanButton()->currentTitle(), "Scanning");
  addPindle(" Kitchen", "ID-KITCHEN");
  central().advertise(pindles_.back()->peripheral());
  runUntilIdle();
  EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Kitchen", "Bedroom"}));  // newest on top
  advance(15);
  EXPECT_FALSE(screen_->backgroundView()->superview());
  EXPECT_TRUE(screen_->scanButton()->isEnabled());
  EXPECT_EQ(screen_->scanButton()->currentTitle(), "Start scanning for PinDle");
}

// An accessory found by a scan connects at once, from its header's button
// or from a tap anywhere else on its header, while the scan still runs.
TEST_F(AccessoryManagerTest, AFoundAccessoryConnectsFromItsButtonOrItsRowDuringTheScan) {
  struct Road {
    const char* name;
    std::function<ui::View&(SDSectionHeaderView&)> target;
  };
  const std::vector<Road> roads = {
      {"its connect button", [](SDSectionHeaderView& h) -> ui::View& { return *h.connectBtn(); }},
      {"its row", [](SDSectionHeaderView& h) -> ui::View& { return *h.label(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    manager()->close();
    open();
    touchDown(*screen_->scanButton());
    touchUp();
    runUntilIdle();
    ASSERT_EQ(sectionNames(), std::vector<std::string>{"Bedroom"});
    auto header = screen_->sectionInfoArray()[0]->headerView;
    ASSERT_TRUE(header);
    ASSERT_TRUE(tap(road.target(*header)));
    EXPECT_EQ(states(), std::vector<int64_t>{1});
    waitForLink();
    settle();
    EXPECT_EQ(states(), std::vector<int64_t>{2});
    EXPECT_EQ(devId(), "148228");
    EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
    EXPECT_FALSE(screen_->backgroundView()->superview());
    EXPECT_TRUE(screen_->scanButton()->isEnabled());
    // Connected, the header no longer answers a tap.
    header = screen_->sectionInfoArray()[0]->headerView;
    ASSERT_TRUE(tap(*header->label()));
    EXPECT_EQ(states(), std::vector<int64_t>{2});
  }
}

TEST_F(AccessoryManagerTest, ConnectingAFoundAndARememberedAccessory) {
  rememberNames({"Hall", "Bedroom"});
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry("148228", "tv-1", "1")})));
  open();
  EXPECT_FALSE(screen_->tableView()->tableHeaderView());
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 0}));
  // A name with no accessory: a 15-s search, then the message.
  auto hall = screen_->sectionInfoArray()[0]->headerView;
  ASSERT_TRUE(hall);
  ASSERT_TRUE(tap(*hall->connectBtn()));
  EXPECT_EQ(states(), (std::vector<int64_t>{1, 0}));
  advance(15);
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Failed to search Hall"});
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 0}));
  clearToasts();
  // The remembered accessory: found by its name, connected, ready.
  ASSERT_TRUE(tap(*screen_->sectionInfoArray()[1]->headerView->connectBtn()));
  waitForLink();
  settle();
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(screen_->openSectionIndex(), 1);
  EXPECT_EQ(devId(), "148228");
  EXPECT_EQ(remoteRows(), std::vector<std::string>{name("tv-1")});
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  EXPECT_EQ(emitters::localBlueDeviceNames(), (std::vector<std::string>{"Hall", "Bedroom"}));
  EXPECT_EQ(posted("updateTitleNotification").size(), 1u);
  auto events = analytics_->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "Pindle配置OK");

  saveSnapshot("accessory-manager-connected.png");
  // The link drops: not found, with the try-again row.
  central().dropLink(bedroom_->peripheral());
  runUntilIdle();
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), 1u);
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 3}));
  auto tryAgain = screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
  auto* notFound = dynamic_cast<SDRemoteDetailCell3*>(tryAgain.get());
  ASSERT_TRUE(notFound) << "no not-found row";
  saveSnapshot("accessory-manager-not-found.png");
  EXPECT_EQ(notFound->reconnectBtn()->tag(), 101);
  touchDown(*notFound->reconnectBtn());
  touchUp();
  runUntilIdle();
  // A full scan: the list is rebuilt from what answers.
  EXPECT_EQ(sectionNames(), std::vector<std::string>{"Bedroom"});
  EXPECT_EQ(states(), std::vector<int64_t>{0});
}

TEST_F(AccessoryManagerTest, DownloadRefusalsAndCandidates) {
  openConnected();
  struct Row {
    const char* what;
    std::string pick;
    const char* toast;
  };
  // Held already: the TV. The other candidates are offered, minus none.
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "tv-1", "1")})));
  screen_->updateStandardRemote();
  settle();
  tapAdd();
  const auto names = offered();
  EXPECT_EQ(std::count(names.begin(), names.end(), name("tv-1")), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), name("box-1")), 1);
  picker()->hide();
  settle();
  for (const auto& row : std::vector<Row>{
           {"uei", name("uei-1"), "This remote couldn't download to PinDle"},
           {"learned air conditioner", name("air-learned"),
            "Download learned air conditioning remote by other users is currently not supported"}}) {
    SCOPED_TRACE(row.what);
    tapAdd();
    pick(row.pick);
    EXPECT_EQ(shownToasts(), std::vector<std::string>{row.toast});
    EXPECT_TRUE(bedroom_->store().empty());
    clearToasts();
  }
  // Everything held: nothing to offer.
  Json all = Json::array();
  int loc = 1;
  for (const char* id : {"tv-1", "box-1", "air-1", "air-learned", "uei-1"})
    all.push_back(entry(devId(), id, std::to_string(loc++)));
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", all));
  screen_->updateStandardRemote();
  settle();
  tapAdd();
  EXPECT_FALSE(picker());
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"No remote to download"});
}

TEST_F(AccessoryManagerTest, AFreeLocationDownloadsAtOnce) {
  openConnected();
  bedroom_->delayReplies(1000);
  tapAdd();
  pick(name("tv-1"), false);
  // Pending: the last row shows the download, and add answers that it runs.
  EXPECT_TRUE(screen_->importData());
  EXPECT_EQ(remoteRows(), std::vector<std::string>{name("tv-1") + " [Downloading]"});
  saveSnapshot("accessory-manager-downloading.png");
  tapAdd();
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Downloading data, please wait"});
  waitForLink();
  settle();
  EXPECT_FALSE(screen_->importData());
  ASSERT_TRUE(bedroom_->store().count(1));
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "tv-1", "1")}));
  EXPECT_EQ(remoteRows(), std::vector<std::string>{name("tv-1")});
}

TEST_F(AccessoryManagerTest, ALocationInUseOffersTheLocations) {
  openConnected();
  addRemote("tv-2", 1);
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "tv-1", "1")})));
  screen_->updateStandardRemote();
  settle();
  tapAdd();
  pick(name("tv-2"));
  EXPECT_FALSE(screen_->popupView());
  advance(0.5);
  EXPECT_FALSE(screen_->popupView());
  advance(0.2);
  auto popup = screen_->popupView();
  ASSERT_TRUE(popup && popup->superview());
  EXPECT_EQ(popup->customTitle(), std::optional<std::string>("This location is used by TV, please select another one"));
  saveSnapshot("accessory-manager-locations.png");
  auto* tvButton = dynamic_cast<ui::Button*>(popup->viewWithTag(Manager::kLocationButtonTag + 1));
  ASSERT_TRUE(tvButton);
  touchDown(*tvButton);
  touchUp();
  waitForLink();
  settle();
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "tv-2", "1")}));
  EXPECT_EQ(remoteRows(), std::vector<std::string>{name("tv-2")});
}

TEST_F(AccessoryManagerTest, AnAirConditionerWhoseLocationIsTaken) {
  struct Row {
    const char* what;
    int button;  // 0 default, 1 X, 2 cancel
    bool connected;
    Json list;
    const char* toast;
  };
  for (const auto& row : std::vector<Row>{
           {"default location", 0, true, Json::array({Json{{"standard_id", "148228"}, {"controller_id", "air-1"}, {"map_id", "3"}}}), nullptr},
           {"X location", 1, true,
            Json::array({Json{{"standard_id", "148228"}, {"controller_id", "air-old"}, {"map_id", "3"}},
                         Json{{"standard_id", "148228"}, {"controller_id", "air-1"}, {"map_id", "4"}}}),
            nullptr},
           {"cancel", 2, true, Json::array({Json{{"standard_id", "148228"}, {"controller_id", "air-old"}, {"map_id", "3"}}}), nullptr},
           {"not connected", 0, false, Json::array({Json{{"standard_id", "148228"}, {"controller_id", "air-old"}, {"map_id", "3"}}}),
            "PinDle not connected"}}) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    EXPECT_TRUE(defaults().removeObjectForKey("StandardRemoteList"));
    openConnected();
    EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "air-old", "3")})));
    tapAdd();
    pick(name("air-1"));
    auto sheet = frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "This location is used by Air Cond, please select another one");
    if (!row.connected) {
      manager()->close();
      runUntilIdle();
    }
    ASSERT_TRUE(chooseSheet(row.button));
    settle();
    if (row.toast) { EXPECT_EQ(shownToasts(), std::vector<std::string>{row.toast}); }
    waitForLink();
    settle();
    EXPECT_EQ(standardRemoteList(), row.list);
  }
}

TEST_F(AccessoryManagerTest, ARefusedDownloadLeavesNoPendingRow) {
  openConnected();
  bedroom_->refuse(19, 5);
  tapAdd();
  pick(name("tv-1"));
  for (int i = 0; i < 20 && screen_->importData(); ++i) advance(0.1);
  EXPECT_FALSE(screen_->importData());
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Add remote failed"});
  EXPECT_TRUE(remoteRows().empty());
  EXPECT_EQ(standardRemoteList(), Json::array());
  clearToasts();
  tapAdd();
  EXPECT_TRUE(picker());
}

// An air conditioner sent by its protocol needs an image the accessory
// holds; with none shipped, the failure says why.
TEST_F(AccessoryManagerTest, AnAirConditionerWithoutAnImageSaysWhyItWasNotAdded) {
  addRemote("air-proto", 2, false, std::string(MVRemoteUtil::kAirWithScreenTemplateId), 7);
  openConnected();
  tapAdd();
  pick(name("air-proto"));
  for (int i = 0; i < 20 && screen_->importData(); ++i) advance(0.1);
  EXPECT_FALSE(screen_->importData());
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Add remote failed"});
  auto hud = ui::ProgressHUD::HUDForView(screen_->view().get());
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->detailsLabelText(), "This remote couldn't download to PinDle");
  EXPECT_TRUE(bedroom_->store().empty());
  EXPECT_TRUE(remoteRows().empty());
  EXPECT_EQ(standardRemoteList(), Json::array());
}

TEST_F(AccessoryManagerTest, DeletingARemote) {
  openConnected();
  // The same remote in two locations, and an entry whose remote is gone.
  EXPECT_TRUE(defaults().setObject("StandardRemoteList",
                       Json::array({entry(devId(), "gone", "2"), entry(devId(), "tv-1", "4"), entry(devId(), "tv-1", "1")})));
  screen_->updateStandardRemote();
  settle();
  EXPECT_EQ(remoteRows(), (std::vector<std::string>{name("tv-1"), name("tv-1")}));
  const int section = static_cast<int>(screen_->openSectionIndex());
  // The accessory refuses: the row stays.
  bedroom_->refuse(17, 5);
  ASSERT_TRUE(deleteRow(*screen_->tableView(), ui::IndexPath::forRow(2, section)));
  waitForLink();
  EXPECT_EQ(shownToasts(), std::vector<std::string>{"Remove remote failed"});
  EXPECT_EQ(remoteRows().size(), 2u);
  clearToasts();
  // Accepted: the first entry for the remote (location 4) goes, on the
  // accessory and in the list.
  TearDown();
  SetUp();
  openConnected();
  EXPECT_TRUE(defaults().setObject("StandardRemoteList",
                       Json::array({entry(devId(), "gone", "2"), entry(devId(), "tv-1", "4"), entry(devId(), "tv-1", "1")})));
  screen_->updateStandardRemote();
  settle();
  ASSERT_TRUE(deleteRow(*screen_->tableView(), ui::IndexPath::forRow(2, section)));
  waitForLink();
  settle();
  const auto commands = bedroom_->commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 17), 1);
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "gone", "2"), entry(devId(), "tv-1", "1")}));
  EXPECT_EQ(remoteRows(), std::vector<std::string>{name("tv-1")});
  // The entry of the gone remote still holds its location.
  EXPECT_TRUE(emitters::StandardRemoteList::isLocationInUse(devId(), 2));

}

// A download or a delete the accessory took while the data folder takes no
// change: said where it was made, with the folder's reason; the window shows
// what the list holds, and a restart finds the same list.
TEST_F(AccessoryManagerTest, ADownloadOrADeleteTheFolderRefusesIsSaidAndShownAsStored) {
  for (const auto& f : testing_support::storeFaultCases()) {
    for (const bool download : {true, false}) {
      SCOPED_TRACE(std::string(f.name) + (download ? ", a download" : ", a delete"));
      TearDown();
      SetUp();
      openConnected();
      const Json stored = Json::array({entry(devId(), "box-1", "2")});
      ASSERT_TRUE(defaults().setObject("StandardRemoteList", stored));
      screen_->updateStandardRemote();
      settle();
      const std::vector<std::string> before = remoteRows();
      ASSERT_EQ(before, std::vector<std::string>{name("box-1")});
      {
        const testing_support::ScopedStoreFault fault(documents(), f.fault);
        if (download) {
          tapAdd();
          pick(name("tv-1"));
          for (int i = 0; i < 20 && screen_->importData(); ++i) advance(0.1);
          EXPECT_TRUE(bedroom_->store().count(1)) << "the accessory took it";
          EXPECT_EQ(shownToasts(), std::vector<std::string>{"Add remote failed"});
        } else {
          ASSERT_TRUE(deleteRow(*screen_->tableView(), ui::IndexPath::forRow(1, static_cast<int>(screen_->openSectionIndex()))));
          for (int i = 0; i < 20 && shownToasts().empty(); ++i) advance(0.1);
          EXPECT_EQ(shownToasts(), std::vector<std::string>{"Remove remote failed"});
        }
        auto hud = ui::ProgressHUD::HUDForView(screen_->view().get());
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->detailsLabelText(), storeWriteFaultText(f.said, {}));
        EXPECT_FALSE(screen_->importData());
        EXPECT_EQ(remoteRows(), before) << "not shown as done";
        EXPECT_EQ(standardRemoteList(), stored);
      }
      // The folder takes changes again; another setting is written, and
      // the next start reads the list the window showed.
      EXPECT_TRUE(defaults().setInteger("Interval", 700));
      platform::UserDefaults::resetForTesting(documents().string());
      EXPECT_EQ(standardRemoteList(), stored);
      screen_->updateStandardRemote();
      settle();
      EXPECT_EQ(remoteRows(), before);
    }
  }
}

TEST_F(AccessoryManagerTest, RenamingTheAccessory) {
  struct Row {
    const char* typed;
    const char* toast;  // nullptr: accepted
  };
  const std::vector<Row> rows = {
      {"   ", "Please input a name"},
      {"卧室灯光", nullptr},  // four three-byte characters
      {"卧室灯光亮", "The device name is too long, up to four Chinese characters or 13 English letters"},
      {"ABCDEFGHIJKLM", nullptr},
      {"ABCDEFGHIJKLMN", "The device name is too long, up to four Chinese characters or 13 English letters"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    TearDown();
    SetUp();
    openConnected();
    renameConnected(row.typed);
    if (row.toast) {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{row.toast});
      EXPECT_EQ(bedroom_->advertisedName(), " Bedroom");
      continue;
    }
    waitForLink();
    settle();
    const std::string name = mvstring::trim(row.typed);
    EXPECT_EQ(bedroom_->advertisedName(), " " + name);
    EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{name});
    EXPECT_EQ(emitters::getScanDeviceNames()["ID-BEDROOM"], Json(name));
    // A new scan ran and found it under its new name.
    EXPECT_EQ(sectionNames(), std::vector<std::string>{name});
  }
}

// This program run again as the session that renames the accessory and is
// killed: "<report fd>;<the settings' folder>". It says "d" once the rename
// and the reconnection are confirmed on the screen, then waits to be killed.
constexpr const char* kRenamingSessionVariable = "MORVEK_RENAMING_SESSION";

// Renamed (OK) and connected again ("Connect") in the accessory manager, the
// session killed at once: the next start lists the accessory under its new
// name, remembered and as a scan finds it, with no quit in between.
TEST_F(AccessoryManagerTest, ARenameAndAReconnectionOutliveAKill) {
  const std::string renamed = "Kinderzimmer";
  if (const char* word = std::getenv(kRenamingSessionVariable)) {
    const std::string text(word);
    const int report = std::atoi(text.substr(0, text.find(';')).c_str());
    platform::UserDefaults::resetForTesting(text.substr(text.find(';') + 1));
    openConnected();
    renameConnected(renamed);
    waitForLink();
    settle();
    ASSERT_EQ(sectionNames(), std::vector<std::string>{renamed});
    ASSERT_TRUE(tap(*screen_->sectionInfoArray()[0]->headerView->connectBtn()));
    waitForLink();
    settle();
    ASSERT_EQ(states(), std::vector<int64_t>{2});
    // Said; what is left of this process is its temporary folder.
    std::filesystem::remove_all(folder());
    [[maybe_unused]] const ssize_t n = ::write(report, "d", 1);
    for (int round = 0; round < 600; ++round) ::poll(nullptr, 0, 100);
    std::_Exit(1);
  }
  rememberNames({"Bedroom"});
  ASSERT_TRUE(emitters::setScanDeviceNames(Json{{"ID-BEDROOM", "Bedroom"}}));
  testing_support::ReportingChild session;
  ASSERT_TRUE(session.start(kRenamingSessionVariable, ";" + documents().string()));
  ASSERT_EQ(session.nextWord(120000), 'd') << "the session renamed and connected the accessory";
  session.kill();

  // The next start reads what the killed session left.
  platform::UserDefaults::resetForTesting(documents().string());
  EXPECT_EQ(emitters::localBlueDeviceNames(), std::vector<std::string>{renamed});
  EXPECT_EQ(emitters::getScanDeviceNames()["ID-BEDROOM"], Json(renamed));
  open();
  EXPECT_EQ(sectionNames(), std::vector<std::string>{renamed}) << "remembered";
  touchDown(*screen_->scanButton());
  touchUp();
  runUntilIdle();
  EXPECT_EQ(sectionNames(), std::vector<std::string>{renamed}) << "as a scan finds it";
}

TEST_F(AccessoryManagerTest, PindleSwitchAndAlarm) {
  openConnected();
  auto control = controlRow();
  ASSERT_TRUE(control);
  // The alarm's white pictures are seen: on a tinted key, before, during
  // (each frame) and after the alarm.
  auto alarmSeen = [this](const char* when) {
    SCOPED_TRACE(when);
    settle();
    EXPECT_EQ(testing_support::whitePicturesOnLight(window()), std::vector<std::string>{});
  };
  alarmSeen("before");
  ASSERT_TRUE(tap(*control->pindleBtn()));
  waitForLink();
  EXPECT_EQ(bedroom_->pindleOn(), std::optional<bool>(false));
  // The alarm: on, animated, off by itself after 5 s.
  control = controlRow();
  ASSERT_TRUE(tap(*control->leftImageView()));
  runUntilIdle();
  EXPECT_TRUE(screen_->inAlarm());
  advance(0.5);
  EXPECT_EQ(bedroom_->alarm(), std::optional<bool>(true));
  EXPECT_TRUE(controlRow()->leftImageView()->isAnimating());
  alarmSeen("during, first frame");
  advance(0.7);
  alarmSeen("during, second frame");
  advance(0.7);
  alarmSeen("during, third frame");
  advance(3.6);
  EXPECT_FALSE(screen_->inAlarm());
  EXPECT_EQ(bedroom_->alarm(), std::optional<bool>(false));
  EXPECT_FALSE(controlRow()->leftImageView()->isAnimating());
  alarmSeen("after");
  // Leaving with the alarm on switches it off.
  ASSERT_TRUE(tap(*controlRow()->leftImageView()));
  advance(0.5);
  EXPECT_EQ(bedroom_->alarm(), std::optional<bool>(true));
  nav().pop(false);
  settle();
  advance(0.5);
  EXPECT_EQ(bedroom_->alarm(), std::optional<bool>(false));
}

TEST_F(AccessoryManagerTest, LeavingWhileTheAccessoryIsTheEmitterButUnconnected) {
  openConnected();
  manager()->close();
  runUntilIdle();
  const size_t before = posted("kCurrentDeviceDisconectedNotification").size();
  nav().pop(false);
  settle();
  EXPECT_EQ(posted("kCurrentDeviceDisconectedNotification").size(), before + 1);
}


// Every text of the screen's rows and buttons reads whole in every language
// the settings offer (written smaller or on two lines where the row has the
// room): the control row's buttons, a section's Connect button and its
// connecting state, the not-found row, and the scan button's two titles.
TEST_F(AccessoryManagerTest, TheRowsAndButtonsReadWholeInEveryLanguage) {
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    TearDown();
    SetUp();
    ASSERT_TRUE(platform::setLanguage(code));
    rememberNames({"Bedroom", "Hall"});
    EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry("148228", "tv-1", "1")})));
    connectDirectly("Bedroom");
    open();
    ASSERT_EQ(states(), (std::vector<int64_t>{2, 0}));
    auto whole = [this](const char* what) {
      SCOPED_TRACE(what);
      settle();
      EXPECT_EQ(testing_support::cutTexts(window()), std::vector<std::string>{});
      EXPECT_EQ(testing_support::unreadableTexts(window()), std::vector<std::string>{});
    };
    whole("the control row, a remote row and a Connect button");
    auto row = std::dynamic_pointer_cast<SDRemoteDetailCell1>(
        screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row);
    row->importData(true);
    whole("a remote row downloading");
    row->importData(false);
    // Connecting the other one.
    ASSERT_TRUE(tap(*screen_->sectionInfoArray()[1]->headerView->connectBtn()));
    ASSERT_EQ(states(), (std::vector<int64_t>{0, 1}));
    whole("a section connecting");
    advance(15);
    settle();
    // The first one found and its link lost: the not-found row.
    ASSERT_TRUE(tap(*screen_->sectionInfoArray()[0]->headerView->connectBtn()));
    waitForLink();
    settle();
    ASSERT_EQ(states(), (std::vector<int64_t>{2, 0}));
    central().dropLink(bedroom_->peripheral());
    runUntilIdle();
    ASSERT_EQ(states(), (std::vector<int64_t>{3, 0}));
    whole("the not-found row");
    // A scan that finds one: the scan goes on, its button says so.
    touchDown(*screen_->scanButton());
    touchUp();
    runUntilIdle();
    ASSERT_FALSE(screen_->scanButton()->isEnabled());
    whole("scanning");
    advance(15);
    whole("the scan ended");
  }
  platform::setLanguage("en");
}

// A choice of emitter made while the screen is covered (the dongle taken
// after the accessory dropped): the screen shows the accessory as not
// connected when it comes back, without being left.
TEST_F(AccessoryManagerTest, TheEmitterInUseChosenWhileCoveredShowsAtOnce) {
  openConnected();
  nav().push(ui::make<accessory_screens::RootScreen>(), false);
  settle();
  central().dropLink(bedroom_->peripheral());
  runUntilIdle();
  sender()->useAudioIrDevice();
  runUntilIdle();
  nav().pop(false);
  settle();
  EXPECT_EQ(states(), std::vector<int64_t>{0});
  EXPECT_EQ(screen_->openSectionIndex(), kNoIndex);
}

// No accessory in range: a scan that ends having found nothing, however it
// ends, leaves the screen as on entry, the remembered accessories listed and
// connectable.
class NothingInRangeTest : public accessory_screens::AccessoryScreenTest {
 protected:
  void TearDown() override {
    screen_.reset();
    AccessoryScreenTest::TearDown();
  }
  void open() {
    screen_ = std::dynamic_pointer_cast<Manager>(ui::Storyboard::make("StandardRemoteViewController"));
    ASSERT_TRUE(screen_);
    showOnStack(screen_);
  }
  std::vector<std::string> sectionNames() {
    std::vector<std::string> out;
    for (const auto& s : screen_->sectionInfoArray()) out.push_back(s->device ? s->device->name : "");
    return out;
  }
  std::vector<int64_t> states() {
    std::vector<int64_t> out;
    for (const auto& s : screen_->sectionInfoArray()) out.push_back(s->state);
    return out;
  }
  // The section headers drawn in the window, by their names.
  std::vector<std::string> shownHeaders() {
    std::vector<std::string> out;
    for (const auto& s : screen_->sectionInfoArray()) {
      auto header = s->headerView;
      out.push_back(header && header->window() ? header->label()->text() : "<no header>");
    }
    return out;
  }
  std::shared_ptr<Manager> screen_;
};

TEST_F(NothingInRangeTest, AScanThatFindsNothingLeavesTheRememberedAccessoriesListed) {
  struct Row {
    const char* name;
    std::function<void()> scan;
    std::vector<std::string> toasts;
  };
  const std::vector<Row> rows{
      {"the scan runs its time",
       [this] {
         touchDown(*screen_->scanButton());
         touchUp();
         advance(15);
       },
       {"Device not found"}},
      {"a tap on the cover ends it",
       [this] {
         touchDown(*screen_->scanButton());
         touchUp();
         advance(1);
         ASSERT_TRUE(screen_->backgroundView()->superview());
         ASSERT_TRUE(tap(*screen_->backgroundView()));
       },
       {}},
      {"Bluetooth is off: no scan starts",
       [this] {
         central().setState(platform::kBleStatePoweredOff);
         runUntilIdle();
         touchDown(*screen_->scanButton());
         touchUp();
       },
       {"Bluetooth is not enabled, please enable it"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    rememberNames({"Bedroom", "Hall"});
    open();
    ASSERT_EQ(sectionNames(), (std::vector<std::string>{"Bedroom", "Hall"}));

    row.scan();
    runUntilIdle();
    settle();

    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Bedroom", "Hall"}));
    EXPECT_EQ(states(), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(shownHeaders(), (std::vector<std::string>{"Bedroom", "Hall"}));
    EXPECT_FALSE(screen_->tableView()->tableHeaderView());
    EXPECT_FALSE(screen_->backgroundView() && screen_->backgroundView()->superview());
    EXPECT_EQ(toasts(*screen_->view()), row.toasts);
    EXPECT_EQ(emitters::localBlueDeviceNames(), (std::vector<std::string>{"Bedroom", "Hall"}));
    advance(3);

    // In range again: the listed accessory connects from its row.
    central().setState(platform::kBleStatePoweredOn);
    auto bedroom = addPindle(" Bedroom", "ID-BEDROOM");
    auto header = screen_->sectionInfoArray()[0]->headerView;
    ASSERT_TRUE(header);
    ASSERT_TRUE(tap(*header->connectBtn()));
    waitForLink();
    settle();
    EXPECT_EQ(states(), (std::vector<int64_t>{2, 0}));
    EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  }
}

// With nothing remembered the empty-list picture comes back, to scan again.
TEST_F(NothingInRangeTest, AScanThatFindsNothingWithNothingRememberedShowsTheEmptyList) {
  open();
  ASSERT_TRUE(screen_->tableView()->tableHeaderView());
  touchDown(*screen_->emptyImageButton());
  touchUp();
  advance(15);
  settle();
  EXPECT_TRUE(screen_->sectionInfoArray().empty());
  ASSERT_TRUE(screen_->tableView()->tableHeaderView());
  EXPECT_EQ(screen_->tableView()->tableHeaderView()->identifier(), "noPindleHeader");
}

}  // namespace
}  // namespace accessory_manager_test
