// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory's location picker as a user meets it: the remembered
// accessories, the location chosen from the remote's type, the prompt when it
// is in use, the key-map screen, the download into the simulated accessory
// and what is recorded; and the section headers and rows the accessory
// screens share.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include <memory>
#include <string>
#include <vector>

#include "emitters/screens/SDRemoteDetailCell.h"
#include "emitters/screens/SDSectionHeaderView.h"
#include "emitters/screens/SelectStandardRemoteViewController.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "emitters/screens/AccessoryScreenFixture.h"
#include "emitters/screens/StoredKeyCodes.h"
#include "emitters/KeyMapDrawing.h"
#include "irengine/MVLocalIrDb.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSPopupView.h"

namespace location_picker_test {
namespace {

using Picker = SelectStandardRemoteViewController;
using accessory_screens::AccessoryScreenTest;

// ---------------------------------------------------------------- headers and rows

class RecordingHeaderDelegate : public SDSectionHeaderViewDelegate, public SDRemoteDetailCell2Delegate {
 public:
  // Both callbacks append instead of overwriting, so a test can compare the whole sequence of
  // presses, including their order and any press that should not have been reported.
  void standardRemoteConnect(int64_t section) override { sections.push_back(section); }
  void standardSwitch(bool on) override { switches.push_back(on); }
  std::vector<int64_t> sections;
  std::vector<bool> switches;
};

class SectionRowsTest : public ui::test::AppHarness {};

// Each row fills a fresh header from its own section info, so no look carries over from the state
// before. The loop covers the look; the part after it covers which section the connect button
// reports.
TEST_F(SectionRowsTest, HeaderLookByState) {
  namespace img = emitters::images;
  struct Row {
    int64_t state;
    // One name means a still image and two mean an animation of exactly those frames in that
    // order; the checks below branch on this size.
    std::vector<const char*> frames;  // the image, or the animation's frames
    const char* stateText;
    bool connectShown;
  };
  // States 0 and 3 must look alike, and so must 2 and 5. The connect button shows in 0 and 3
  // alone: the other states are connecting, connected or downloading.
  const std::vector<Row> rows = {
      {0, {img::kBtNotConnected}, "", true},
      {1, {img::kBtNotConnected, img::kBtConnecting}, "Connecting device", false},
      {2, {img::kBtConnected}, "", false},
      {3, {img::kBtNotConnected}, "", true},
      {4, {img::kBtUpload, img::kBtDone}, "Downloading data", false},
      {5, {img::kBtConnected}, "", false},
  };
  // One delegate serves every header in this test. The final list holds just the two presses made
  // on the fresh header, which also proves that filling a header reports no press.
  auto delegate = std::make_shared<RecordingHeaderDelegate>();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    SectionInfo info;
    info.state = row.state;
    info.device = std::make_shared<MVBlueDevice>();
    info.device->name = "Bedroom";
    auto header = std::make_shared<SDSectionHeaderView>(ui::Rect(0, 0, 375, 44));
    // Besides dressing the header, fill() stores it in info.headerView. The picker tests below
    // rely on that link to reach a section's header and tap it.
    SDSectionHeaderView::fill(header, info, 7, delegate);
    EXPECT_EQ(info.headerView, header);
    EXPECT_EQ(header->label()->text(), "Bedroom");
    EXPECT_EQ(header->stateLabel()->text(), row.stateText);
    EXPECT_EQ(header->connectBtn()->isHidden(), !row.connectShown);
    auto icon = header->leftImageView();
    if (row.frames.size() == 1) {
      EXPECT_FALSE(icon->isAnimating());
      EXPECT_TRUE(icon->image().sameAs(ui::Image::named(row.frames[0])));
    } else {
      EXPECT_TRUE(icon->isAnimating());
      EXPECT_DOUBLE_EQ(icon->animationDuration(), 2.0);
      // An ASSERT and not an EXPECT, because the loop after it indexes both frames and must not
      // run on a shorter list.
      ASSERT_EQ(icon->animationImages().size(), 2u);
      for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(icon->animationImages()[i].sameAs(ui::Image::named(row.frames[i])));
    }
    EXPECT_EQ(header->section(), 7);
  }
  // The connect button names the section last set, and before any the
  // largest signed 64-bit value.
  auto fresh = std::make_shared<SDSectionHeaderView>(ui::Rect(0, 0, 375, 44));
  EXPECT_EQ(fresh->connectBtn()->currentTitle(), " Connect ");
  // The delegate is set but no section yet, so the first press reports kNoIndex; the second, after
  // setSection(3), reports 3.
  fresh->setDelegate(delegate);
  fresh->connectBtn()->sendActionsForControlEvents(ui::control_event::TouchUpInside);
  fresh->setSection(3);
  fresh->connectBtn()->sendActionsForControlEvents(ui::control_event::TouchUpInside);
  EXPECT_EQ(delegate->sections, (std::vector<int64_t>{kNoIndex, 3}));
}

// The picture shows what a press would do, not the present state. The cell starts switched on and
// shows the disable picture; the first press reports false and swaps to the enable picture, the
// second reports true and swaps back.
TEST_F(SectionRowsTest, PindleButtonNamesTheNextPress) {
  auto delegate = std::make_shared<RecordingHeaderDelegate>();
  auto cell = std::make_shared<SDRemoteDetailCell2>();
  cell->setDelegate(delegate);
  EXPECT_TRUE(cell->pindle());
  EXPECT_TRUE(cell->pindleBtn()->currentImage().sameAs(ui::Image::named(emitters::images::kPindleDisable)));
  cell->pindleBtn()->sendActionsForControlEvents(ui::control_event::TouchUpInside);
  EXPECT_TRUE(cell->pindleBtn()->currentImage().sameAs(ui::Image::named(emitters::images::kPindleEnable)));
  cell->pindleBtn()->sendActionsForControlEvents(ui::control_event::TouchUpInside);
  EXPECT_TRUE(cell->pindleBtn()->currentImage().sameAs(ui::Image::named(emitters::images::kPindleDisable)));
  EXPECT_EQ(delegate->switches, (std::vector<bool>{false, true}));
}

// The same cell is laid out twice, during and after the download, because the fault to catch is
// room left reserved once the state text and the animation have gone.
TEST_F(SectionRowsTest, RemoteRowTakesNoRoomAfterItsDownload) {
  auto cell = std::make_shared<SDRemoteDetailCell1>();
  cell->setFrame(ui::Rect(0, 0, 375, 44));
  cell->importData(true);
  // Frames are read only after a forced layout, since importData() changes what the row shows and
  // the widths follow from the layout pass.
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->stateLabel()->text(), "Downloading");
  EXPECT_DOUBLE_EQ(cell->stateLabel()->frame().width(), 60);
  EXPECT_DOUBLE_EQ(cell->rightImageView()->frame().width(), 33);
  EXPECT_TRUE(cell->rightImageView()->isAnimating());
  cell->importData(false);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->stateLabel()->text(), "");
  EXPECT_DOUBLE_EQ(cell->stateLabel()->frame().width(), 0);
  EXPECT_DOUBLE_EQ(cell->rightImageView()->frame().width(), 0);
  // With the state label and the image at zero width the name gets the rest of the row: more than
  // 375 - 50 - 12 - 5 = 308 points.
  EXPECT_GT(cell->letLable()->frame().width(), 375 - 50 - 12 - 5);
}

// ---------------------------------------------------------------- the picker

class LocationPickerTest : public AccessoryScreenTest {
 protected:
  // The base fixture comes first, as the accessory and the remotes are added through it. The
  // accessory's name has a leading space, while the tests remember, connect and list it as
  // "Bedroom". The number after each id is the remote's type, from which the picker chooses the
  // location: 1 goes to location 1, 5 to 2, 6 to 4, and 2 asks when location 3 is in use. The UEI
  // remote is also of type 1 and differs by its last flag.
  void SetUp() override {
    AccessoryScreenTest::SetUp();
    bedroom_ = addPindle(" Bedroom", "ID-BEDROOM");
    tv_ = addRemote("tv-1", 1);
    air_ = addRemote("air-1", 2, false, std::string(MVRemoteUtil::kAirNoScreenTemplateId));
    box_ = addRemote("box-1", 5);
    other_ = addRemote("light-1", 6);
    uei_ = addRemote("uei-1", 1, true);
  }
  // The picker is released before the base fixture is taken down, so it does not outlive what it
  // was shown on. Two tests also call this by hand, with SetUp(), to start each round afresh.
  void TearDown() override {
    picker_.reset();
    AccessoryScreenTest::TearDown();
  }

  // The picker for `remote`, made by name as the remote menu does.
  void open(const std::shared_ptr<MVRemote>& remote) {
    picker_ = std::dynamic_pointer_cast<Picker>(ui::Storyboard::make("SelectStandardRemoteViewController"));
    ASSERT_TRUE(picker_) << "SelectStandardRemoteViewController is not registered";
    // The remote is set before the screen is shown because the picker acts on it while opening:
    // with an accessory already connected, the key map or the location question is up by the time
    // open() returns.
    picker_->setRemote(remote);
    showOnStack(picker_);
  }
  // Null whenever another screen is on top, so the tests use this both to reach the key map and to
  // check that it did not open.
  std::shared_ptr<ShowSDRemoteMapViewController> keyMap() {
    return std::dynamic_pointer_cast<ShowSDRemoteMapViewController>(topViewController());
  }
  // Done on the key map; the download then runs (unless `wait` is false).
  void tapDone(bool wait = true) {
    auto bar = nav().navigationBar();
    ASSERT_EQ(bar->rightViews().size(), 1u);
    ASSERT_TRUE(tap(*bar->rightViews().front()));
    settle();
    if (!wait) return;
    waitForLink();
    settle();
  }
  std::vector<std::string> sectionNames() {
    std::vector<std::string> names;
    for (const auto& s : picker_->sectionInfoArray()) names.push_back(s->device ? s->device->name : "<none>");
    return names;
  }
  std::vector<int64_t> states() {
    std::vector<int64_t> out;
    for (const auto& s : picker_->sectionInfoArray()) out.push_back(s->state);
    return out;
  }
  // The picker can keep its pop-up after it is dismissed, so having a superview decides whether
  // the question is on screen. Null therefore means "not being asked". The button belongs to the
  // pop-up; fetch it anew after each time the question is asked.
  ui::Button* locationButton(int location) {
    auto popup = picker_->popupView();
    if (!popup || !popup->superview()) return nullptr;
    return dynamic_cast<ui::Button*>(popup->viewWithTag(Picker::kLocationButtonTag + location));
  }

  // The accessory's own side: tests read what really arrived from its store(), keyed by location,
  // and make it fail through it.
  std::shared_ptr<platform::SimPindle> bedroom_;
  std::shared_ptr<MVRemote> tv_, air_, box_, other_, uei_;
  std::shared_ptr<Picker> picker_;
};

// Kitchen is listed first on purpose: the connected accessory is then section 1, so a
// connectIndex() that merely defaulted to 0 would be noticed.
TEST_F(LocationPickerTest, AFreeLocationOpensTheKeyMapAndTheDownloadIsRecorded) {
  rememberNames({"Kitchen", "Bedroom"});
  connectDirectly("Bedroom");
  open(tv_);
  EXPECT_EQ(picker_->title(), "Select PinDle");
  EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Kitchen", "Bedroom"}));
  EXPECT_EQ(picker_->connectIndex(), 1);
  auto map = keyMap();
  ASSERT_TRUE(map) << "the key-map screen did not open";
  ASSERT_TRUE(map->liteRemote());
  EXPECT_EQ(map->liteRemote()->storeLoc, 1);
  saveSnapshot("picker-keymap.png");
  tapDone();
  // Stored in location 1 of the accessory, recorded, and back at the root once.
  ASSERT_TRUE(bedroom_->store().count(1));
  // This is the remote's type, which for a TV happens to equal its location; the record below
  // keeps the location as the string "1".
  EXPECT_EQ(bedroom_->store().at(1).type, 1);
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "tv-1", "1")}));
  EXPECT_EQ(stack(), std::vector<std::string>{"RootScreen"});
  // After a successful download the picker lets go of its remote. Kitchen stays at state 0 while
  // Bedroom ends in 5, the connected look after a download, and not in 2.
  EXPECT_FALSE(picker_->remote());
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 5}));
}

// A scan that cannot start (Bluetooth off) leaves the picker as on entry:
// the remembered accessories listed, no cover over them.
TEST_F(LocationPickerTest, ARefusedScanLeavesTheRememberedAccessoriesListed) {
  rememberNames({"Kitchen", "Bedroom"});
  open(tv_);
  ASSERT_EQ(sectionNames(), (std::vector<std::string>{"Kitchen", "Bedroom"}));
  // Bluetooth goes off only after the picker has listed its sections, so the refusal meets a
  // filled table and any loss of rows would show.
  central().setState(platform::kBleStatePoweredOff);
  runUntilIdle();
  touchDown(*picker_->scanButton());
  touchUp();
  runUntilIdle();
  settle();
  EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Kitchen", "Bedroom"}));
  EXPECT_EQ(states(), (std::vector<int64_t>{0, 0}));
  EXPECT_FALSE(picker_->backgroundView() && picker_->backgroundView()->superview());
  EXPECT_EQ(toasts(*picker_->view()), std::vector<std::string>{"Bluetooth is not enabled, please enable it"});
}

// Three TV remotes of the built-in data set downloaded as a user does, each
// to the TV's location: every label of the key map names a key whose code
// the accessory then holds at that location. The many-in-one URC22B puts its
// channel keys and its rewind and forward on one rocker by the priority
// lists: the accessory keeps the channel keys there.
TEST_F(LocationPickerTest, TheKeyMapLabelsTheKeysTheAccessoryStores) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  struct Row {
    // Only the labels worth pinning by hand are given; an empty map leaves a remote to the general
    // comparison with the stored codes.
    const char* id;
    const char* name;
    std::map<int32_t, std::string> someLabels;  // location -> label
  };
  const std::vector<Row> rows = {
      {"700101d001300000", "URC22B", {{6, "Channel up"}, {7, "Channel down"}}},
      {"700100a500d00000", "Grundig TVP 763", {}},
      {"700100e800f00000", "LG MKJ39170805", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto found = MVLocalIrDb::getIrDb()->downloadReomte(std::string(row.id), std::nullopt, 2);
    // This returns from the whole test, not just from the row, so the remaining remotes are not
    // tried either.
    if (!found) GTEST_SKIP() << "the data set was made from the seed remotes";
    ASSERT_TRUE(store()->saveCompletedRemote(found));
    ASSERT_TRUE(store()->addRemoteToScene(found, store()->curScene()));
    // The picker is given the remote as the store returns it by id, after saving and adding it to
    // the scene, and not the object the data set handed out.
    auto remote = store()->getRemote(*found->_id);
    ASSERT_TRUE(remote);
    open(remote);
    // The first remote finds location 1 free and goes straight to the key map. The second and
    // third find it recorded for the one before, so the question must be answered first with the
    // TV button.
    if (auto* button = locationButton(1)) {  // taken by the remote before
      touchDown(*button);
      touchUp();
      settle();
    }
    auto map = keyMap();
    ASSERT_TRUE(map) << "the key-map screen did not open";
    std::map<int32_t, std::string> labels;
    // A drawn label carries only its text and its point, so its location is found by matching that
    // point exactly against the table of places. A label at a point that is in no place is
    // dropped.
    for (const auto& label : map->makeDrawing().all<KeyMapDrawing::Label>())
      for (const auto& place : KeyMapDrawing::labelPlaces())
        if (place.textPoint == label.textPoint) labels[place.location] = label.text;
    for (const auto& [location, text] : row.someLabels) EXPECT_EQ(labels[location], text) << location;
    tapDone();
    ASSERT_TRUE(bedroom_->store().count(1));
    const auto stored = accessory_screens::storedCodes(bedroom_->store().at(1).image);
    // Guards the loop below: were the points to stop matching, `labels` would be nearly empty and
    // the loop would pass without checking anything.
    EXPECT_GE(labels.size(), 5u);
    for (const auto& [location, text] : labels) {
      SCOPED_TRACE("location " + std::to_string(location) + " \"" + text + "\"");
      ASSERT_TRUE(stored.count(location)) << "nothing stored there";
      // Several key types of one remote can send the same code, so the stored code is turned into
      // the set of all labels it could stand for. The drawn label has to be one of them.
      std::set<std::string> sending;
      for (const int32_t type : accessory_screens::typesSending(*remote, stored.at(location)))
        sending.insert(KeyMapDrawing::keyLabel(type, location, 1, nullptr));
      EXPECT_TRUE(sending.contains(text)) << "the accessory holds the code of another key there";
    }
    advance(3);
  }
}

// Two downloads one after the other, each from the remote's menu: the second
// works as the first did.
TEST_F(LocationPickerTest, ASecondDownloadWorksAsTheFirst) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  struct Row {
    const char* what;
    std::shared_ptr<MVRemote> remote;
    int location;
  };
  // The third row returns to location 1, which the first filled, so it meets the location
  // question; the first two find their locations free.
  const std::vector<Row> rows = {{"first, a TV", tv_, 1}, {"second, a set-top box", box_, 2}, {"the TV again", tv_, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    open(row.remote);
    if (auto* button = locationButton(row.location)) {
      // Its location is taken: the pop-up's keys show their pictures.
      const QImage shot(QString::fromStdString(saveSnapshot("picker-second.png").string()));
      // Screenshot pixels per window unit, so that the button's frame can be looked up in the
      // image: a shot 750 pixels wide of a window 375 wide gives 2.
      const double k = shot.width() / window().bounds().width();
      const ui::Rect r = button->convertRect(button->bounds(), nullptr);
      std::set<QRgb> colours;
      for (int y = static_cast<int>(r.y() * k); y < static_cast<int>(r.maxY() * k); ++y)
        for (int x = static_cast<int>(r.x() * k); x < static_cast<int>(r.maxX() * k); ++x) colours.insert(shot.pixel(x, y));
      // Lightness runs from 0 to 255, so dividing by 64 sorts it into four bands, 0 to 3. A blank
      // key falls into one band even with slight shading; a picture on it needs at least two.
      std::set<int> lightness;
      for (QRgb c : colours) lightness.insert(QColor(c).lightness() / 64);
      EXPECT_GE(lightness.size(), 2U) << "the location key shows no picture";
      touchDown(*button);
      touchUp();
      settle();
    }
    auto map = keyMap();
    ASSERT_TRUE(map) << "the key-map screen did not open";
    tapDone();
    EXPECT_TRUE(bedroom_->store().count(row.location));
    EXPECT_EQ(stack(), std::vector<std::string>{"RootScreen"});
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(toasts(*nav().view()).empty()) << toasts(*nav().view()).front();
    advance(3);
  }
  // The repeated TV leaves one entry, replaced where it stood. Had the old one been removed and
  // the new one appended, the set-top box would come first.
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "tv-1", "1"), entry(devId(), "box-1", "2")}));
}

TEST_F(LocationPickerTest, ALocationInUseAsksFirst) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  // The TV's entry is put second, so the location must be found by its value and not by its
  // position in the list. Only this record marks the location as used; the accessory's own store
  // is still empty.
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "box-old", "2"), entry(devId(), "tv-old", "1")})));
  open(tv_);
  EXPECT_FALSE(keyMap());
  auto popup = picker_->popupView();
  ASSERT_TRUE(popup && popup->superview());
  EXPECT_EQ(popup->customTitle(), std::optional<std::string>("This location is used by TV, please select another one"));
  saveSnapshot("picker-locations.png");
  // The card and its four keys lie inside the window, and the title is drawn whole.
  EXPECT_EQ(testing_support::cutTexts(*popup), std::vector<std::string>{});
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    ui::Button* key = locationButton(i);
    ASSERT_TRUE(key);
    // Converting to no view gives window coordinates, which is what the comparison with the
    // window's width needs.
    const ui::Rect r = key->convertRect(key->bounds(), nullptr);
    EXPECT_GE(r.x(), 0.0);
    EXPECT_LE(r.maxX(), window().bounds().width());
  }
  // The TV button: the occupied location itself, replaced.
  ui::Button* tvButton = locationButton(1);
  ASSERT_TRUE(tvButton);
  touchDown(*tvButton);
  touchUp();
  settle();
  auto map = keyMap();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->liteRemote()->storeLoc, 1);
  tapDone();
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "box-old", "2"), entry(devId(), "tv-1", "1")}));
}

// The location question closed unanswered (a tap beside it) leaves the
// remote still to download: a tap on the connected accessory asks again, and
// the download then reaches the accessory.
TEST_F(LocationPickerTest, ATapOnTheConnectedAccessoryAsksAgainForTheLocation) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "tv-old", "1")})));
  open(tv_);
  ASSERT_TRUE(locationButton(1));
  picker_->popupView()->dismiss();
  settle();
  EXPECT_FALSE(locationButton(1));
  EXPECT_FALSE(keyMap());
  auto header = picker_->sectionInfoArray()[0]->headerView;
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->connectBtn()->isHidden()) << "connected";
  // The connect button is hidden while connected, so the tap goes to the header itself, by way of
  // its name label.
  ASSERT_TRUE(tap(*header->label()));
  settle();
  ui::Button* tvButton = locationButton(1);
  ASSERT_TRUE(tvButton) << "the question is asked again";
  touchDown(*tvButton);
  touchUp();
  settle();
  ASSERT_TRUE(keyMap());
  tapDone();
  ASSERT_TRUE(bedroom_->store().count(1));
  EXPECT_EQ(bedroom_->store().at(1).type, 1);
  EXPECT_EQ(standardRemoteList(), Json::array({entry(devId(), "tv-1", "1")}));
  EXPECT_EQ(stack(), std::vector<std::string>{"RootScreen"});
}

// The first choice of the sheet replaces the remote in the default location, the second keeps it
// and uses the extra one, X.
TEST_F(LocationPickerTest, AnAirConditionerChoosesTheDefaultOrX) {
  struct Row {
    const char* what;
    int index;
    int sent;
    int stored;
    Json list;
  };
  for (int round = 0; round < 2; ++round) {
    const bool toDefault = round == 0;
    SCOPED_TRACE(toDefault ? "default" : "X");
    // Each round needs an untouched accessory and record. Tearing down what the framework set up
    // and setting up again keeps the calls paired, as the framework tears down the last round.
    TearDown();
    SetUp();
    rememberNames({"Bedroom"});
    connectDirectly("Bedroom");
    EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "air-old", "3")})));
    open(air_);
    auto sheet = frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "This location is used by Air Cond, please select another one");
    ASSERT_TRUE(chooseSheet(toDefault ? 0 : 1));
    settle();
    auto map = keyMap();
    ASSERT_TRUE(map);
    // The default is passed on as location 0 yet ends up in location 3 of the accessory and in the
    // record; X is 4 throughout.
    EXPECT_EQ(map->liteRemote()->storeLoc, toDefault ? 0 : 4);
    tapDone();
    EXPECT_TRUE(bedroom_->store().count(toDefault ? 3 : 4));
    EXPECT_EQ(standardRemoteList(),
              toDefault ? Json::array({entry(devId(), "air-1", "3")})
                        : Json::array({entry(devId(), "air-old", "3"), entry(devId(), "air-1", "4")}));
  }
}

// The connected accessory stands between two others. Only Kitchen, before it, is listed: the
// refusal comes at Bedroom, and Hall after it is not reached. With no section for the connected
// accessory, connectIndex() stays kNoIndex.
TEST_F(LocationPickerTest, AUeiRemoteStopsTheListing) {
  rememberNames({"Kitchen", "Bedroom", "Hall"});
  connectDirectly("Bedroom");
  open(uei_);
  EXPECT_EQ(sectionNames(), std::vector<std::string>{"Kitchen"});
  EXPECT_EQ(toasts(*picker_->view()), std::vector<std::string>{"uei code remote can't download to pindle"});
  EXPECT_FALSE(keyMap());
  EXPECT_EQ(picker_->connectIndex(), kNoIndex);
}

TEST_F(LocationPickerTest, OtherTypesAreCheckedAtOpenButNotAfterAConnectionHere) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  // This record stays in place for both halves of the test. The first opening finds it and asks;
  // the second, connecting from the picker, goes to location 4 without asking although the entry
  // is still there.
  EXPECT_TRUE(defaults().setObject("StandardRemoteList", Json::array({entry(devId(), "x-old", "4")})));
  open(other_);
  EXPECT_FALSE(keyMap());
  ASSERT_TRUE(locationButton(4));
  picker_->popupView()->dismiss();
  settle();

  // Now connected from the picker itself: straight to location 4.
  manager()->close();
  // The sender is moved off the accessory as well, so that the later check of sender()->device()
  // shows the picker's connection switching it back.
  sender()->useAudioIrDevice();
  nav().popToRoot(false);
  settle();
  open(other_);
  EXPECT_EQ(states(), std::vector<int64_t>{0});
  auto header = picker_->sectionInfoArray()[0]->headerView;
  ASSERT_TRUE(header);
  ASSERT_TRUE(tap(*header->connectBtn()));  // known by name only: scans first
  settle();
  EXPECT_EQ(states(), std::vector<int64_t>{1});
  saveSnapshot("picker-connecting.png");
  waitForLink();
  settle();
  EXPECT_EQ(states(), std::vector<int64_t>{2});
  EXPECT_EQ(sender()->device(), std::static_pointer_cast<MVIrDevice>(manager()));
  EXPECT_EQ(posted("updateTitleNotification").size(), 1u);
  auto map = keyMap();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->liteRemote()->storeLoc, 4);
}

TEST_F(LocationPickerTest, AFailedDownloadLeavesTheSectionUnconnected) {
  struct Row {
    const char* what;
    // Applied after the key map has opened and just before Done, so that only the download meets
    // the fault.
    std::function<void(platform::SimPindle&)> fault;
  };
  // The second row drops two replies, one for the first sending and one for the repeat; dropping a
  // single one would let the repeat succeed.
  const std::vector<Row> rows = {
      {"refused by the accessory", [](platform::SimPindle& p) { p.refuse(19, 5); }},
      {"no reply, sent again, no reply (time-out)", [](platform::SimPindle& p) { p.dropReplies(19, 2); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    rememberNames({"Bedroom"});
    connectDirectly("Bedroom");
    open(tv_);
    ASSERT_TRUE(keyMap());
    row.fault(*bedroom_);
    tapDone(false);
    // Moves on in steps of 0.5 until the section is back at 0, with at most 500 steps, 250 in all,
    // so that a download that never gives up fails the checks below and does not hang.
    for (int i = 0; i < 500 && states() != std::vector<int64_t>{0}; ++i) advance(0.5);
    EXPECT_EQ(states(), std::vector<int64_t>{0});
    EXPECT_EQ(toasts(*picker_->view()), std::vector<std::string>{"Add remote failed"});
    EXPECT_EQ(standardRemoteList(), Json::array());
    // After a failure the user stays on the picker, where a success would have returned to the
    // root.
    EXPECT_EQ(stack(), (std::vector<std::string>{"RootScreen", "SelectStandardRemoteViewController"}));
  }
}

// The key map done for an air conditioner sent by its protocol: with no
// image of it shipped, nothing is stored and the failure says why.
TEST_F(LocationPickerTest, AnAirConditionerWithoutAnImageSaysWhyItWasNotAdded) {
  auto air = addRemote("air-proto", 2, false, std::string(MVRemoteUtil::kAirWithScreenTemplateId), 7);
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  open(air);
  ASSERT_TRUE(keyMap());
  tapDone(false);
  for (int i = 0; i < 50 && states() != std::vector<int64_t>{0}; ++i) advance(0.1);
  EXPECT_TRUE(bedroom_->store().empty());
  EXPECT_EQ(toasts(*picker_->view()), std::vector<std::string>{"Add remote failed"});
  // The toast gives the general failure and the HUD's details label the particular reason, so the
  // two are checked separately.
  auto hud = ui::ProgressHUD::HUDForView(picker_->view().get());
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->detailsLabelText(), "This remote couldn't download to PinDle");
  EXPECT_EQ(standardRemoteList(), Json::array());
}

TEST_F(LocationPickerTest, MappingEndsWithoutAConnectedSection) {
  rememberNames({"Bedroom"});
  connectDirectly("Bedroom");
  open(tv_);
  ASSERT_TRUE(keyMap());
  // The list is rebuilt while the key map is shown and the accessory is gone.
  manager()->close();
  // Called directly to rebuild the sections under the open key map. The section that was connected
  // when the key map opened is then gone, and Done has to cope with connectIndex() being kNoIndex.
  picker_->updateStandardRemote();
  EXPECT_EQ(picker_->connectIndex(), kNoIndex);
  tapDone(false);
  EXPECT_TRUE(bedroom_->store().empty());
  EXPECT_EQ(states(), std::vector<int64_t>{0});
  // Said, with the reason, and not left to look like a download that worked.
  EXPECT_EQ(toasts(*picker_->view()), std::vector<std::string>{"Add remote failed"});
  auto hud = ui::ProgressHUD::HUDForView(picker_->view().get());
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->detailsLabelText(), "PinDle not connected");
  EXPECT_EQ(stack(), (std::vector<std::string>{"RootScreen", "SelectStandardRemoteViewController"}));
}

TEST_F(LocationPickerTest, ReturningToTheApplicationRebuildsTheSections) {
  rememberNames({"Bedroom"});
  // Without a remote there is nothing to download, so the picker only lists the accessories and
  // the later connection brings up no question or key map.
  open(nullptr);
  EXPECT_EQ(states(), std::vector<int64_t>{0});
  connectDirectly("Bedroom");
  // The connection was made outside the picker; this notification is what makes it rebuild, taking
  // the section from 0 to 2.
  platform::NotificationCenter::defaultCenter().post("UpdateStandardRemoteConnected");
  settle();
  EXPECT_EQ(states(), std::vector<int64_t>{2});
  EXPECT_EQ(picker_->connectIndex(), 0);
}

// With no names remembered, the table's header holds the placeholder, and its image button starts
// the scan. The two accessories found must replace the placeholder as sections.
TEST_F(LocationPickerTest, NothingRememberedShowsThePlaceholderUntilAScanFinds) {
  addPindle(" Kitchen", "ID-KITCHEN");
  open(tv_);
  auto header = picker_->tableView()->tableHeaderView();
  ASSERT_TRUE(header);
  ASSERT_TRUE(picker_->emptyImageButton());
  touchDown(*picker_->emptyImageButton());
  touchUp();
  settle();
  ASSERT_TRUE(picker_->backgroundView());
  runUntilIdle();
  EXPECT_FALSE(picker_->tableView()->tableHeaderView());
  EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Bedroom", "Kitchen"}));
  // Found: the cover is gone while the scan goes on.
  EXPECT_FALSE(picker_->backgroundView()->superview());
  EXPECT_FALSE(picker_->scanButton()->isEnabled());
  // Long enough for the scan to end by itself, which is when the scan button becomes usable again;
  // the cover must not come back at that point.
  advance(16);
  EXPECT_FALSE(picker_->backgroundView()->superview());
  EXPECT_TRUE(picker_->scanButton()->isEnabled());
}

}  // namespace
}  // namespace location_picker_test
