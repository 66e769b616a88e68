// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road on the home screen: a favourite channel added from a TV
// remote's favourites key and heard on the dongle, and a self-made remote
// made from the appliance grid's "DIY" tile with one key learned through the
// dongle, found in the remote list and playing the learned frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/HomeScreenFixture.h"
#include "finding/screens/AddRemoteViewController.h"
#include "finding/screens/DeviceTypeCell.h"
#include "finding/screens/DeviceTypeViewController.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DIYViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "fakes/AudioSignals.h"
#include "remote/screens/SelfMadeScreenFixture.h"

namespace self_made_road_test {

// The TV is stored with this model id, and the self-made remote is later expected to carry the
// same one.
constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
// Matched against the tag of each key view to find the key that opens the favourites grid.
constexpr int kFavoritesKeyTag = 2001;

// An NEC frame (9 ms lead, 32 bits) as the appliance's own remote sends it.
std::vector<int32_t> learnedFrame(uint32_t bits = 0x10EF8877) { return fakes::necTimings(bits); }

// Adds the audio dongle to the home screen fixture. The simulated audio has to outlive the
// screens, so it is installed before the base set-up and removed after the base tear-down.
class SelfMadeRoadTest : public home_test::HomeScreenTest {
 protected:
  // The audio platform and its headphone port are in place before the base set-up runs. The device
  // is attached last, through the store's sender.
  void SetUp() override {
    platform::setAudioPlatform(audio_);
    audio_->simSession()->setOutputPorts({"Headphones"});
    HomeScreenTest::SetUp();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  void TearDown() override {
    HomeScreenTest::TearDown();
    platform::setAudioPlatform(nullptr);
  }

  // Answers null when the top screen is of another type, so a check on the result also proves that
  // the navigation arrived.
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(topViewController());
  }
  // Taps the first view on the chosen side of the bar. A failed ASSERT here ends only this helper,
  // not the test, so callers check the screen they expect next.
  void tapBarItem(bool right) {
    auto bar = nav().navigationBar();
    const auto& views = right ? bar->rightViews() : bar->leftViews();
    ASSERT_FALSE(views.empty());
    tap(*views.front());
    settle();
  }

  std::shared_ptr<platform::SimAudio> audio_ = std::make_shared<platform::SimAudio>();
};

// The parts run in one test because each uses what the one before left: the list is counted with
// the TV already in it, and the remote made in the middle is the one edited at the end. Lookups
// are asserted before use, since the next step dereferences them.
TEST_F(SelfMadeRoadTest, AFavouriteChannelIsAddedAndPlayedAndASelfMadeRemoteIsSaved) {
  auto recipes = self_made_test::digitKeys();
  // Eleven keys in all: the digits 0 to 9 and Power (type 800), with one code each.
  recipes.push_back({800});
  auto tv = self_made_test::storeRemote(*store(), "tv", 1, "", recipes, std::string(kTvTemplate));
  launch();
  settle();
  store()->setCurRemote(tv);
  showItem(tv);
  settle();
  auto tab = remoteTab();
  ASSERT_TRUE(tab && tab->layoutViewController());

  // The favourites key opens the grid of the shown remote.
  remote::KeyButton* favourites = nullptr;
  // The walk goes on after a match, so the test for null keeps the first key found.
  ui::test::detail::walk(*tab->layoutViewController()->view(), [&](ui::View& v) {
    if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == kFavoritesKeyTag && !favourites)
      favourites = b;
  });
  ASSERT_TRUE(favourites);
  tap(*favourites);
  settle();
  auto grid = top<FavoriatesCollectionviewController>();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->remote(), tab->layoutViewController()->remote());

  // "12" named "News".
  tap(*grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  settle();
  auto add = top<AddFavoriateViewController>();
  ASSERT_TRUE(add);
  typeText(*add->channelNumTextfield(), "12");
  typeText(*add->customName(), "News");
  tapBarItem(true);
  // Compares with the earlier pointer: saving must return to the same grid, not open a new one.
  ASSERT_EQ(top<FavoriatesCollectionviewController>(), grid);
  ASSERT_EQ(grid->macroKeys()->size(), 1U);
  EXPECT_EQ(grid->macroKeys(), tab->layoutViewController()->layout()->macroKeyContainer())
      << "the engine's own list";

  // Touching it plays the codes of keys 1 and 2.
  audio_->clearPlayed();
  // The same cell opened the add screen while the list was empty; now it holds the favourite, so
  // the tap plays it.
  tap(*grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  advance(3);
  const auto played = audio_->played();
  // One buffer for each digit of "12".
  ASSERT_EQ(played.size(), 2U);
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    const auto d = fakes::demodulateCarrier(played[i].samples);
    // Buffer 0 must hold key 1 and buffer 1 key 2, each with code 0. Their second spaces differ
    // (slot 2 gives 640 µs, slot 3 gives 960 µs), so swapped digits would fail.
    const auto frames = self_made_test::playedFrames(static_cast<int32_t>(i + 1), 0);
    ASSERT_EQ(d.runs.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_NEAR(d.runs[k], frames[k], 1) << "run " << k;
  }
  tapBarItem(false);  // Return
  EXPECT_EQ(topViewController(), home().shared_from_this());

  // The appliance grid's "DIY" tile.
  const size_t listBefore = store()->remoteList().size();
  nav().push(ui::Storyboard::instantiate("remote", "add_remote"), false);
  settle();
  auto adding = top<AddRemoteViewController>();
  ASSERT_TRUE(adding);
  std::shared_ptr<DeviceTypeViewController> types;
  // The appliance grid is a child of the add screen rather than a pushed screen, so it is looked
  // up among the children and not with top().
  for (const auto& child : adding->viewControllers())
    if (auto t = std::dynamic_pointer_cast<DeviceTypeViewController>(child)) types = t;
  ASSERT_TRUE(types);
  auto& collection = *types->collectionView();
  std::shared_ptr<DeviceTypeCell> diyTile;
  for (int section = 0; section < collection.numberOfSections() && !diyTile; ++section)
    for (int i = 0; i < collection.numberOfItemsInSection(section) && !diyTile; ++i) {
      const auto ip = ui::IndexPath::forItem(i, section);
      // An item outside the visible area may have no cell yet, so each one is scrolled into view
      // and laid out before its cell is asked for.
      collection.scrollRectToVisible(collection.frameForItem(ip), false);
      collection.layoutIfNeeded();
      auto c = std::dynamic_pointer_cast<DeviceTypeCell>(collection.cellForItemAtIndexPath(ip));
      if (c && c->nameLabel()->text() == "DIY") diyTile = c;
    }
  ASSERT_TRUE(diyTile);
  tap(*diyTile);
  settle();
  auto diy = top<DIYViewController>();
  ASSERT_TRUE(diy);
  // Nothing is chosen on this screen; the finished screen is later expected to report machine type
  // 1.
  tap(*diy->nextButton());
  settle();
  auto learning = top<DIYRemoteViewController>();
  ASSERT_TRUE(learning);
  // One frame learned through the dongle onto Power.
  tap(*learning->startDiyBtn());
  settle();
  audio_->feed(fakes::squareWavePcm(learnedFrame(), 50000, 1000000));
  advance(3);
  settle();
  ASSERT_TRUE(learning->popupView());
  tap(*learning->popupView()->buttons().at(0));  // "Config signal"
  settle();
  auto* picker = learning->keySelectHelper();
  ASSERT_TRUE(picker);
  const auto& keys = picker->tableView()->keyList();
  const auto power = std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k->_keyType == 800; });
  ASSERT_NE(power, keys.end());
  // The rows of section 0 follow the order of keyList, so the distance from its beginning is the
  // row: a key at index 5 is tapped at row 5.
  picker->tableView()->tableView()->tapRow(ui::IndexPath::forRow(static_cast<int>(power - keys.begin()), 0));
  settle();
  tap(*picker->popupView()->buttons().at(0));  // "OK"
  settle();
  tap(*learning->doneButton());
  settle();
  std::shared_ptr<ui::JSPopupView> confirm;
  // The confirmation is a subview of the window, not a screen on the navigation stack. Later
  // matches overwrite earlier ones, which leaves the front-most pop-up.
  for (const auto& v : window().subviews())
    if (auto p = std::dynamic_pointer_cast<ui::JSPopupView>(v)) confirm = p;
  ASSERT_TRUE(confirm);
  // "OK" is the second button here, while in the signal and picker pop-ups the button tapped is
  // the first.
  tap(*confirm->buttons().at(1));  // "OK"
  settle();
  auto finished = top<FinishedViewController>();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(finished->isNewRemote());
  EXPECT_EQ(finished->machineType(), 1);
  ASSERT_EQ(finished->diyKeys().size(), 1U);
  typeText(*finished->brandNameTextField(), "Acme");
  typeText(*finished->remoteModelTextField(), "X-1");
  finished->tapHandler();
  settle();
  tap(*finished->doneButton());
  settle();

  // Back at the home screen with the new remote in the list.
  EXPECT_EQ(topViewController(), home().shared_from_this());
  const auto& list = store()->remoteList();
  ASSERT_EQ(list.size(), listBefore + 1);
  std::shared_ptr<MVRemote> made;
  // The typed model is stored as the machine's serial number. The TV has "RC-tv" there, so "X-1"
  // picks out only the new remote.
  for (const auto& item : list)
    if (auto r = std::dynamic_pointer_cast<MVRemote>(item); r && r->machine() && r->machine()->_serialnumber == "X-1")
      made = r;
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->machine()->brand());
  EXPECT_EQ(made->machine()->brand()->_brand_en, std::optional<std::string>("Acme"));
  EXPECT_EQ(made->_model_id, std::optional<std::string>(kTvTemplate));
  // Stored with its one learned code on Power, which plays it when pressed
  // on the home screen.
  auto powerCodes = [this](const std::optional<std::string>& id) {
    // Asks the store again by id on each call, so the same helper serves before and after the
    // edit.
    auto stored = store()->getRemote(id);
    std::vector<std::shared_ptr<MVInfrared>> codes;
    // An unknown remote gives an empty list, which fails the caller's size check instead of
    // dereferencing null.
    if (!stored) return codes;
    // Absent keys count as none, and a Power key without codes leaves the result unchanged.
    for (const auto& k : stored->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
      if (k->_keyType == 800) codes = k->infrareds().value_or(codes);
    return codes;
  };
  ASSERT_EQ(powerCodes(made->_id).size(), 1U);
  store()->setCurRemote(made);
  showItem(made);
  settle();
  auto shown = remoteTab();
  ASSERT_TRUE(shown && shown->layoutViewController());
  remote::KeyButton* powerKey = nullptr;
  ui::test::detail::walk(*shown->layoutViewController()->view(), [&](ui::View& v) {
    if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == 800 && !powerKey) powerKey = b;
  });
  ASSERT_TRUE(powerKey);
  audio_->clearPlayed();
  tap(*powerKey);
  advance(2);
  const auto heard = audio_->played();
  ASSERT_EQ(heard.size(), 1U);
  const auto runs = fakes::demodulateCarrier(heard[0].samples).runs;
  const auto frame = learnedFrame();
  // The last timing of the frame is not compared, so the recording may be one run shorter than the
  // frame.
  ASSERT_GE(runs.size(), frame.size() - 1);
  // Converts µs to frames at 48 kHz: the 9000 µs lead becomes 9000 * 48 / 1000 = 432 frames. The
  // tolerance is 3 frames, against 1 for the stored digit codes, as this code was itself learned
  // from sampled audio.
  for (size_t k = 0; k + 1 < frame.size(); ++k) EXPECT_NEAR(runs[k], frame[k] * 48 / 1000, 3) << "run " << k;

  // "Edit IR": a second frame learned onto Power replaces the first.
  shown->showMenuHandler();
  settle();
  auto menu = frontPopupMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(choosePopupMenuItem(RemoteShowViewController::kEditIR));
  settle();
  auto editor = top<DIYRemoteViewController>();
  ASSERT_TRUE(editor);
  // The same screen class serves new and existing remotes; this flag tells the two apart.
  EXPECT_FALSE(editor->isNewRemote());
  tap(*editor->startDiyBtn());
  settle();
  // The bits differ from those of the first frame; with equal ones, a replaced code could not be
  // told from an untouched one.
  audio_->feed(fakes::squareWavePcm(learnedFrame(0x20DF10EF), 50000, 1000000));
  advance(3);
  settle();
  ASSERT_TRUE(editor->popupView());
  tap(*editor->popupView()->buttons().at(0));  // "Config signal"
  settle();
  auto* editPicker = editor->keySelectHelper();
  ASSERT_TRUE(editPicker);
  const auto& editKeys = editPicker->tableView()->keyList();
  const auto editPower = std::find_if(editKeys.begin(), editKeys.end(), [](const auto& k) { return k->_keyType == 800; });
  ASSERT_NE(editPower, editKeys.end());
  editPicker->tableView()->tableView()->tapRow(ui::IndexPath::forRow(static_cast<int>(editPower - editKeys.begin()), 0));
  settle();
  tap(*editPicker->popupView()->buttons().at(0));  // "OK"
  settle();
  // This question did not come up in the first round, when Power had no code yet.
  ASSERT_TRUE(answerAlert("Replace"));
  settle();
  // Copied while the editor is still open, to be compared with the database after the save.
  const auto newBlob = editor->learning().lastInfrared()->_infraredValue;
  tap(*editor->doneButton());
  settle();
  std::shared_ptr<ui::JSPopupView> editConfirm;
  for (const auto& v : window().subviews())
    if (auto p = std::dynamic_pointer_cast<ui::JSPopupView>(v)) editConfirm = p;
  ASSERT_TRUE(editConfirm);
  tap(*editConfirm->buttons().at(1));  // "OK"
  settle();
  auto editFinished = top<FinishedViewController>();
  ASSERT_TRUE(editFinished);
  EXPECT_TRUE(editFinished->remoteKeyChanged());
  // Brand and model are left alone this time; only the key's code has changed.
  tap(*editFinished->doneButton());
  settle();
  // Read back from the database: exactly the new code.
  const auto replaced = powerCodes(made->_id);
  // Exactly one code shows that the new one took the old one's place and was not added beside it.
  ASSERT_EQ(replaced.size(), 1U);
  EXPECT_EQ(replaced[0]->_infraredValue, newBlob);
  EXPECT_TRUE(misuses().empty());
}

}  // namespace self_made_road_test
