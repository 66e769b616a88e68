// SPDX-License-Identifier: GPL-3.0-or-later
// The learning screen driven as a user would, with the audio dongle learning
// from the simulated input: entry and layout, the pop-ups and their sizes,
// the received signal (quality, protocol, test send), the shop link, the idle
// timer, leaving mid-learn, the table of learned keys and its cells, choosing
// keys in the picker (questions, names, state keys, the temperature wheel),
// and the hand-off to the finishing screen.
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QTextBoundaryFinder>

#include "emitters/MorvekBlueStd.h"
#include "fakes/AudioSignals.h"
#include "irengine/ac/AirEncoder.h"
#include "model/MVRemote.h"
#include "platform/DeviceProfile.h"
#include "platform/ProjectConstants.h"
#include "platform/Strings.h"
// Qt's "emit" keyword would eat the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "remote/screens/DIYButton.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DiyDetailCell.h"
#include "remote/screens/DiyMainCell.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/LearningImageNames.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "support/qt/WordBreaks.h"
#include "ui/kit/Image.h"
#include "ui/kit/Window.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "model/KeyNames.h"
#include "support/KeyNameAlone.h"

namespace learning_screen_test {

namespace img = remote::learning_images;
using Model = remote::DIYLearningModel;

// The two templates steer the branches of the screen. A screen opened on this one reports
// isAirWithScreen() as false, so a chosen key waits for the picker's "OK"; on kAirWithScreen it
// reports true, and state keys such as 800 open a second picker first.
constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
constexpr const char* kAirWithScreen = "c5c0c5cbeb034a29834c43d70737f9b3";

// The default argument gives the tests one shared frame, so the timings fed into the dongle and
// the timings compared with the played samples are the same list as long as neither call names
// other bits.
std::vector<int32_t> necTimings(uint32_t bits = 0x10EF8877) { return fakes::necTimings(bits); }

// The null check comes first so that a view showing nothing fails here, whatever the named picture
// turns out to be.
bool sameImage(const ui::Image& shown, const char* name) {
  return !shown.isNull() && shown.sameAs(ui::Image::named(name));
}

// Builds a signal without any decoding, so a test picks its bytes and quality freely. The
// frequency is fixed at 38000; the other fields keep whatever MVIrData starts with.
std::shared_ptr<MVIrData> signalOf(Bytes bytes, int quality = 0) {
  auto d = std::make_shared<MVIrData>();
  d->_data = std::move(bytes);
  d->_quality = quality;
  d->_freq = 38000;
  return d;
}

// Fixture that holds one screen at a time and drives it by taps. Signals arrive in two ways:
// learn() plays a wave into the dongle and runs the real learning cycle, while receive() hands a
// ready signal straight to the screen. After either, chooseKey() and pickerOk() put the signal on
// a key, and learnedKey() looks up the result.
class LearningScreenTest : public self_made_test::SelfMadeDongleTest {
 protected:
  // The string and custom pickers are shared objects that outlive the screen, so one left open
  // would still be there for the next test. They are hidden and the key picker dismissed while the
  // screen still exists; then the screen is released, and only after that does the base class take
  // down what it stood on.
  void TearDown() override {
    if (screen_ && screen_->keySelectHelper()) screen_->keySelectHelper()->dismiss();
    if (auto p = ui::HQActionSheetStringPicker::sharedPickerView()) p->hide();
    if (auto p = ui::HQActionSheetCustomPicker::sharedPickerView()) p->hide();
    screen_.reset();
    SelfMadeDongleTest::TearDown();
  }

  // The screen for a new remote on a template, pushed on a plain root.
  void openNew(const std::string& templateId = kTvTemplate) {
    // The flag and the model are set before the push, so they are in place when the screen is
    // first shown. Calling this again in one test replaces screen_, and the helpers then work on
    // the new screen.
    screen_ = ui::make<DIYRemoteViewController>();
    screen_->setIsNewRemote(true);
    screen_->setModel(store()->getRemoteModel(templateId));
    showPushed(screen_);
  }
  // The screen editing the store's current remote.
  void openEdit(const std::shared_ptr<MVRemote>& remote) {
    // The edited remote is not passed to the screen; it is read from the store's current item. It
    // must therefore be set before the screen is shown, and with null there the table stays empty,
    // as EntryAndLayout checks.
    store()->setCurRemote(remote);
    screen_ = ui::make<DIYRemoteViewController>();
    screen_->setIsNewRemote(false);
    showPushed(screen_);
  }

  // "Start Learning", then the frame of `timings` played into the dongle.
  void learn(const std::vector<int32_t>& timings = necTimings()) {
    // The tap comes first because the dongle's input has to be listening before the wave is fed.
    // The simulated clock then moves three seconds so the frame can be taken in and decoded, and
    // the last settle() lets the result pop-up come up.
    tap(*screen_->startDiyBtn());
    settle();
    audio_->feed(fakes::squareWavePcm(timings, 50000, 1000000));
    advance(3);
    settle();
  }

  // Dereferences without a check, so a test must know that a pop-up has been made, usually by
  // asserting popupView() first.
  ui::JSPopupView& popup() { return *screen_->popupView(); }
  // The front-most pop-up on the window, if any.
  std::shared_ptr<ui::JSPopupView> frontPopup() {
    // Later subviews lie on top, so the search runs from the back of the list and the first pop-up
    // met is the front-most. Other views on the window, such as alerts of another class, are
    // passed over.
    const auto views = window().subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (auto p = std::dynamic_pointer_cast<ui::JSPopupView>(*it)) return p;
    return nullptr;
  }
  void press(ui::JSPopupView& p, int index) {
    // A negative index turns into a huge size_t and fails here too, instead of reading outside the
    // list. An ASSERT leaves only this helper, not the test that called it, so the steps after a
    // failed press still run.
    ASSERT_LT(static_cast<size_t>(index), p.buttons().size());
    tap(*p.buttons()[static_cast<size_t>(index)]);
    settle();
  }
  ui::View* body(ui::JSPopupView& p) { return p.customView().get(); }
  template <class T>
  T* find(ui::View& root, const std::string& identifier) {
    T* found = nullptr;
    // The guard keeps the first match. If a view carries the identifier but is not a T, the cast
    // gives null and the walk goes on looking, so the result is null only when no view fits both.
    ui::test::detail::walk(root, [&](ui::View& v) {
      if (!found && v.identifier() == identifier) found = dynamic_cast<T*>(&v);
    });
    return found;
  }

  // "Config signal", then the key of `type` chosen in the picker.
  void chooseKey(int32_t type) {
    // Needs the received-signal pop-up to be showing, since its first button opens the picker. On
    // return the row has been tapped but nothing is stored yet: either pickerOk() or one of the
    // state pickers must follow.
    press(popup(), 0);
    auto* picker = screen_->keySelectHelper();
    ASSERT_TRUE(picker);
    const auto& keys = picker->tableView()->keyList();
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i]->_keyType != type) continue;
      // The table has one section and lists the keys in the order of keyList(), so the index in
      // the list is also the row. Only the first key of the type is tapped.
      picker->tableView()->tableView()->tapRow(ui::IndexPath::forRow(static_cast<int>(i), 0));
      settle();
      return;
    }
    FAIL() << "no key " << type << " in the picker";
  }
  // In the key picker button 0 is "OK" and button 1 is "Cancel". The helper reads
  // keySelectHelper() unchecked, so the picker must have been opened before.
  void pickerOk() {
    press(*screen_->keySelectHelper()->popupView(), 0);
  }
  // A received signal handed to the screen as the cycle would hand it.
  void receive(Bytes bytes, int quality = 0) {
    // Skips the dongle and the decoder, which lets a test give quality values and byte strings
    // that a simulated wave would not produce.
    screen_->showReceivedSignal(signalOf(std::move(bytes), quality));
    settle();
  }
  // Learns a signal of `tag` onto the key of `type` through the picker's "OK".
  void assign(int32_t type, uint8_t tag) {
    // The tag becomes the first byte of the signal, so codes assigned one after another can be
    // told apart by their bytes.
    receive(Bytes{tag, 1, 2});
    chooseKey(type);
    pickerOk();
  }
  // Returns the model's own key object, not a copy, so a change made through the pointer is seen
  // by the screen after a reload. User-defined keys can share a type; only the first is found.
  // Null means that no such key was learned.
  std::shared_ptr<MVIrKey> learnedKey(int32_t type) {
    for (const auto& k : screen_->learning().diyKeys())
      if (k->_keyType == type) return k;
    return nullptr;
  }

  std::shared_ptr<DIYRemoteViewController> screen_;
};

// ---------------------------------------------------------------- entry

TEST_F(LearningScreenTest, EntryAndLayout) {
  openNew();
  EXPECT_EQ(screen_->title(), "Learning your remote");
  EXPECT_EQ(screen_->view()->backgroundColor(), ui::Color::fromRGB255(236, 240, 241));
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  EXPECT_EQ(screen_->modelNameLabel()->text(), store()->getRemoteModel(kTvTemplate)->localeName());
  EXPECT_FALSE(screen_->machineImageView()->image().isNull());
  const auto b = screen_->view()->bounds();
  // The frames below follow from this size. Two buttons with three gaps of 10 give (375 - 30) / 2
  // = 172.5 each, the second starting at 10 + 172.5 + 10 = 192.5. They end 10 above the bottom:
  // 583 + 30 + 10 = 623. The table fills the space between the header, 64 + 44 = 108, and 573.
  ASSERT_EQ(b.size, (ui::Size{375, 623}));
  struct Frame {
    const char* what;
    ui::Rect actual, expected;
  };
  const std::vector<Frame> frames = {
      {"picture", screen_->machineImageView()->frame(), {10, 10, 44, 44}},
      {"header", screen_->headerView()->frame(), {0, 64, 375, 44}},
      {"table", screen_->tableView()->frame(), {0, 108, 375, 465}},
      {"Done", screen_->doneButton()->frame(), {10, 583, 172.5, 30}},
      {"Start", screen_->startDiyBtn()->frame(), {192.5, 583, 172.5, 30}},
      {"Signal Count", screen_->headerLabels()[2]->frame(), {187.5, 0, 93.75, 44}},
  };
  for (const auto& f : frames) EXPECT_EQ(f.actual, f.expected) << f.what;
  std::vector<std::string> header;
  // Four equal columns share the width, 375 / 4 = 93.75 each, which is why the third header label
  // starts at 187.5.
  for (const auto& l : screen_->headerLabels()) header.push_back(l->text());
  EXPECT_EQ(header, (std::vector<std::string>{"Key", "Note", "Signal Count", "Signal Quality"}));
  EXPECT_EQ(screen_->startDiyBtn()->currentTitle(), "Start Learning");
  EXPECT_EQ(screen_->modelNameLabel()->center().y, screen_->machineImageView()->center().y);

  // The column headers in languages that write them long: whole, at a
  // readable size (two lines where one would be small).
  for (const char* language : {"ru", "pl", "de", "en"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language));
    openNew();
    for (const auto& l : screen_->headerLabels()) {
      SCOPED_TRACE(l->text());
      // A header may be drawn on several lines, and the ellipsis could stand on any of them, so
      // the lines are joined before looking for it.
      std::string shown;
      for (const auto& line : l->drawnLines()) shown += line;
      EXPECT_EQ(shown.find("\u2026"), std::string::npos) << shown;
      EXPECT_GE(l->fittedFont().pointSize, 11);
    }
  }
  // The language is a global setting; back to English, because the texts compared from here on and
  // in other tests are the English ones.
  ASSERT_TRUE(platform::setLanguage("en"));

  struct Row {
    const char* name;
    const char* templateId;
    bool airWithScreen;
  };
  for (const auto& row : {Row{"with a display", kAirWithScreen, true}, Row{"TV", kTvTemplate, false}}) {
    SCOPED_TRACE(row.name);
    openNew(row.templateId);
    EXPECT_EQ(screen_->learning().isAirWithScreen(), row.airWithScreen);
  }

  // Edit mode on a remote with learned, user-defined and layout keys.
  auto remote = storeRemote("tv", 1, "", {{5}, {-91, 1, "Lamp"}, {800}, {2001, 0}, {-90, 0}}, std::string(kTvTemplate));
  openEdit(remote);
  // Keys 5, -91 and 800 hold a code and get a section each. The two recipes with zero codes, 2001
  // and -90, are layout keys: they belong to the remote but are not listed as learned.
  EXPECT_EQ(screen_->tableView()->numberOfSections(), 3);
  EXPECT_EQ(screen_->learning().finishCount(), 3) << "the layout keys hold no code";
  // Without a remote as the current item: nothing to show.
  store()->setCurRemote(nullptr);
  // Built by hand instead of through openEdit(), so setIsNewRemote() is never called and the
  // screen runs on the flag's default with no model either.
  screen_ = ui::make<DIYRemoteViewController>();
  showPushed(screen_);
  EXPECT_EQ(screen_->tableView()->numberOfSections(), 0);
  EXPECT_EQ(screen_->modelNameLabel()->text(), "");
}

// ---------------------------------------------------------------- pop-ups

TEST_F(LearningScreenTest, PopUpSizesOnEachDevice) {
  // The heights are fractions of the width. On both phones waiting is 0.6 and received 0.3 of it:
  // 328.125 * 0.6 = 196.875 and 328.125 * 0.3 = 98.4375. The pad is different, with 480 * 0.5 =
  // 240 for waiting, and its no-emitter body is as low as the received one, 480 * 0.3 = 144.
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    double width, waiting, noEmitter, received;
  };
  const std::vector<Case> cases = {
      {"phone", platform::DeviceProfile::phone(), 328.125, 196.875, 196.875, 98.4375},
      {"small phone", platform::DeviceProfile::smallPhone(), 280, 168, 168, 84},
      {"pad", platform::DeviceProfile::pad(), 480, 240, 144, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useProfile(c.profile);
    openNew();
    EXPECT_DOUBLE_EQ(DIYRemoteViewController::popupBodyWidth(), c.width);
    tap(*screen_->startDiyBtn());
    settle();
    ASSERT_TRUE(screen_->popupView());
    EXPECT_EQ(popup().customTitle(), std::optional<std::string>("Receive infrared signals"));
    EXPECT_EQ(body(popup())->frame().size, (ui::Size{c.width, c.waiting}));
    auto* frames = find<ui::ImageView>(*body(popup()), "waitFrames");
    ASSERT_TRUE(frames);
    // The pictures start 10 below the top and are 35 shorter than the body, so they end 25 above
    // its bottom, and the label fills that strip. On the phone: 10 + 161.875 = 171.875, and
    // 171.875 + 25 = 196.875.
    EXPECT_EQ(frames->frame(), (ui::Rect{10, 10, c.width - 20, c.waiting - 35}));
    EXPECT_EQ(frames->animationImages().size(), 3U);
    EXPECT_DOUBLE_EQ(frames->animationDuration(), 1.5);
    auto* label = find<ui::Label>(*body(popup()), "waitLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Waiting for signal...");
    EXPECT_EQ(label->frame().minY(), frames->frame().maxY());
    EXPECT_EQ(label->frame().maxY(), c.waiting);
    // Saves the picture for the phone only. Comparing doubles with == holds here because 328.125
    // has an exact binary form and comes from the same literal in the table.
    if (c.width == 328.125) saveSnapshot("learning-waiting.png");
    press(popup(), 0);  // "Cancel"
    // The tests see two states: 1 while a learn is running and 2 once it has been stopped, here by
    // "Cancel".
    EXPECT_EQ(screen_->learnStatus(), 2);

    // With this flag set, the same tap on "Start Learning" brings the no-emitter pop-up instead of
    // the waiting one. It is cleared again below, or the next device in the list would never reach
    // the waiting pop-up.
    store()->isEarphone = true;
    tap(*screen_->startDiyBtn());
    settle();
    auto noEmitter = screen_->noEmitterPopup();
    ASSERT_TRUE(noEmitter);
    EXPECT_EQ(body(*noEmitter)->frame().size, (ui::Size{c.width, c.noEmitter}));
    press(*noEmitter, 0);
    store()->isEarphone = false;

    receive(Bytes{1, 2, 3});
    EXPECT_EQ(body(popup())->frame().size, (ui::Size{c.width, c.received}));
    press(popup(), 1);
  }
}

TEST_F(LearningScreenTest, TheReceivedSignal) {
  openNew();
  learn();
  ASSERT_TRUE(screen_->popupView());
  EXPECT_EQ(popup().customTitle(), std::optional<std::string>("Infrared signal detected"));
  EXPECT_EQ(*popup().buttonTitles(), (std::vector<std::string>{"Config signal", "Cancel"}));
  auto* protocol = find<ui::Label>(*body(popup()), "protocolLabel");
  ASSERT_TRUE(protocol);
  EXPECT_EQ(protocol->text(), "Protocol:uPD6121G");
  saveSnapshot("learning-received.png");
  // Kept to compare after the second learn: a burst that matches no template must leave the id of
  // the last infrared as it was after the recognised frame.
  const auto lastId = screen_->learning().lastInfrared()->_id;

  // "Test" plays the learned frame once.
  audio_->clearPlayed();
  ASSERT_TRUE(screen_->testButton());
  tap(*screen_->testButton());
  advance(2);
  const auto played = audio_->played();
  // The list was cleared just before the tap, so exactly one entry means that the frame went out
  // once and was not repeated.
  ASSERT_EQ(played.size(), 1U);
  const auto d = fakes::demodulateCarrier(played[0].samples);
  const auto nec = necTimings();
  // The last entry of the frame is left out: nothing follows it that would mark its end in the
  // recording, so one run fewer is enough.
  ASSERT_GE(d.runs.size(), nec.size() - 1);
  // Converts a timing to samples at 48 for each 1000 units, in whole numbers: 1000 becomes 48 and
  // 560 becomes 26. Three samples either way allow for the rounding and for the demodulator
  // finding an edge slightly early or late.
  for (size_t k = 0; k + 1 < nec.size(); ++k) EXPECT_NEAR(d.runs[k], nec[k] * 48 / 1000, 3) << "run " << k;
  press(popup(), 1);

  // A short burst no template covers.
  learn({2400, 2400, 2400, 2400, 2400, 2400, 2400});
  protocol = find<ui::Label>(*body(popup()), "protocolLabel");
  ASSERT_TRUE(protocol);
  // With no protocol found the label keeps its bare prefix, while the pop-up itself still appears
  // and the signal can still be assigned or tested.
  EXPECT_EQ(protocol->text(), "Protocol:");
  EXPECT_EQ(screen_->learning().lastInfrared()->_id, lastId);
  // In earphone mode the test sends nothing.
  store()->isEarphone = true;
  audio_->clearPlayed();
  tap(*screen_->testButton());
  advance(2);
  EXPECT_TRUE(audio_->played().empty());

  // The quality pictures.
  struct Row {
    int quality;
    const char* picture;
  };
  // Quality 0 and 1 have pictures of their own, and the other values tried, even -1 and 3, show
  // the error picture. The table cells treat such values differently, as the Cells test shows.
  for (const auto& r : {Row{0, img::kReceivedOk}, Row{1, img::kReceivedWarning}, Row{2, img::kReceivedError},
                        Row{3, img::kReceivedError}, Row{-1, img::kReceivedError}}) {
    SCOPED_TRACE(r.quality);
    // Closes the pop-up of the round before, in the first round the one left by the unrecognised
    // burst, so that popup() below is the one made for this quality.
    press(popup(), 1);
    receive(Bytes{1, 2}, r.quality);
    auto* picture = find<ui::ImageView>(*body(popup()), "receivedQuality");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(sameImage(picture->image(), r.picture));
  }
}

TEST_F(LearningScreenTest, NoEmitterPopUpAndItsShopLink) {
  struct Row {
    int32_t lang;
    std::string_view url;
  };
  // Languages 0 and 1 lead to the Chinese shop; 2, 5 and the undefined -1 stand for the rest and
  // lead to the international one.
  for (const auto& r : {Row{0, project::kAccessoryShopUrlChina}, Row{1, project::kAccessoryShopUrlChina},
                        Row{2, project::kAccessoryShopUrlInternational}, Row{5, project::kAccessoryShopUrlInternational},
                        Row{-1, project::kAccessoryShopUrlInternational}}) {
    SCOPED_TRACE(r.lang);
    // Set before the screen is opened, so that the pop-up made later finds the language of this
    // round.
    store()->setCurLang(r.lang);
    openNew();
    store()->isEarphone = true;
    tap(*screen_->startDiyBtn());
    settle();
    auto p = screen_->noEmitterPopup();
    ASSERT_TRUE(p);
    if (r.lang == 0) saveSnapshot("learning-no-emitter.png");
    EXPECT_EQ(p->customTitle(), std::optional<std::string>("Notice"));
    auto* text = find<ui::Label>(*body(*p), "noEmitterText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(),
              "Sorry, Morvek cannot reach a learning interface on this computer. Please get the PinDle accessory to "
              "learn.");
    auto link = screen_->shopButton();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->currentTitle(), std::string(r.url));
    EXPECT_EQ(link->frame().minY(), text->frame().maxY() + 10);
    // Underlined: one line under each drawn line of the address, in full.
    const auto drawn = link->titleLabel()->drawnLines();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().find("\u2026"), std::string::npos) << "not cut";
    int underlines = 0;
    for (const auto& v : link->subviews()) underlines += v->identifier() == "shopLinkUnderline" ? 1 : 0;
    // A long address wraps, and each drawn line needs its own underline view, so the two counts
    // must agree: an address on two lines has two underlines.
    EXPECT_EQ(underlines, static_cast<int>(drawn.size()));
    // The list of opened addresses grows over the rounds. Comparing with the earlier size shows
    // that this one touch opened one address, and a link that answered to both touch-down and
    // touch-up would give two.
    const size_t before = openedUrls().size();
    touchDown(*link);
    touchUp();
    settle();
    ASSERT_EQ(openedUrls().size(), before + 1);
    EXPECT_EQ(openedUrls().back(), std::string(r.url));
    press(*p, 0);
    EXPECT_FALSE(frontPopup());
    store()->isEarphone = false;
  }
}

// ---------------------------------------------------------------- lifetime

TEST_F(LearningScreenTest, IdleTimerWhileShown) {
  // The application object is shared by all tests, so the flag is put into a known state before
  // the screen changes it.
  auto& app = ui::Application::sharedApplication();
  app.setIdleTimerDisabled(false);
  openNew();
  EXPECT_TRUE(app.isIdleTimerDisabled());
  // The screen keeps the device awake for 120 seconds: after 119 the idle timer is still off, and
  // one second later it is on again although the screen is still showing.
  advance(119);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  advance(1);
  EXPECT_FALSE(app.isIdleTimerDisabled());
  openNew();
  EXPECT_TRUE(app.isIdleTimerDisabled());
  // This time the clock has not moved, so it is leaving the screen, not the 120 seconds running
  // out, that gives the idle timer back.
  nav_->pop(false);
  settle();
  EXPECT_FALSE(app.isIdleTimerDisabled());
}

TEST_F(LearningScreenTest, LeavingMidLearnStopsTheEmitter) {
  openNew();
  tap(*screen_->startDiyBtn());
  settle();
  // Silence keeps the learn waiting: the input has to be running with nothing decoded at the
  // moment the screen is left, or the test would not catch it mid-learn.
  audio_->feedSilence(1);
  advance(0.5);
  EXPECT_TRUE(audio_->inputRunning());
  nav_->pop(false);
  settle();
  // The fixture still holds the popped screen, so its state can be read after it has left the
  // navigation stack.
  EXPECT_EQ(screen_->learnStatus(), 2);
  // Long enough for a waiting learn to time out and start over. The count of input queues would
  // then be 2, so 1 proves that leaving ended the cycle instead of only hiding it.
  advance(40);
  EXPECT_FALSE(audio_->inputRunning());
  EXPECT_EQ(audio_->inputQueuesMade(), 1) << "no retry";
  EXPECT_TRUE(screen_->learning().diyKeys().empty());
  // The emitter is free: a key press plays at once.
  audio_->clearPlayed();
  auto code = std::make_shared<MVInfrared>();
  code->_infraredValue = self_made_test::codeBlob(800, 0);
  code->_freq = 38000;
  store()->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{code});
  advance(1);
  EXPECT_EQ(audio_->played().size(), 1U);
}

TEST_F(LearningScreenTest, FinishingAfterABackgroundTapStopsTheLearn) {
  openNew();
  // At least one key is needed, because with none "Done" shows a toast and never offers the
  // hand-off.
  assign(801, 1);
  tap(*screen_->startDiyBtn());
  settle();
  advance(1.5);
  // A tap on the dimmed background closes the waiting pop-up; learning goes on.
  tapAt(ui::Point{5, 5});
  settle();
  // Closing the pop-up this way is not the same as "Cancel", which sets status 2. The learn is
  // still alive, so it is the hand-off below that has to stop it.
  EXPECT_EQ(screen_->learnStatus(), 1);
  tap(*screen_->doneButton());
  settle();
  auto confirm = frontPopup();
  ASSERT_TRUE(confirm);
  press(*confirm, 1);
  settle();
  auto finished = std::dynamic_pointer_cast<FinishedViewController>(topViewController());
  ASSERT_TRUE(finished);
  EXPECT_EQ(screen_->learnStatus(), 2);
  // A frame arriving now would open the received-signal pop-up over the finishing screen if the
  // learn were still listening. Neither the top screen nor the handed keys may change.
  audio_->feed(fakes::squareWavePcm(necTimings(), 50000, 1000000));
  advance(3);
  EXPECT_EQ(finished, topViewController());
  EXPECT_FALSE(frontPopup()) << "no dialog";
  EXPECT_EQ(finished->diyKeys().size(), 1U);
  // Back on the learning screen: the key handed on is listed again, and the
  // picker offers the catalogue again.
  nav_->pop(false);
  settle();
  EXPECT_EQ(screen_->learning().diyKeys().size(), 1U);
  EXPECT_EQ(screen_->tableView()->numberOfSections(), 1);
  receive(Bytes{1, 2});
  press(popup(), 0);
  // More than one entry means that the catalogue is back, since the learned key 801 alone would
  // make a list of one.
  EXPECT_GT(screen_->keySelectHelper()->tableView()->keyList().size(), 1U);
}

// ---------------------------------------------------------------- table and cells

TEST_F(LearningScreenTest, TableOfLearnedKeys) {
  auto remote = storeRemote("tv", 1, "", {{5, 2}, {800, 1}, {-91, 0, "Lamp"}}, std::string(kTvTemplate));
  // Power's code carries a state; all blobs 96 bytes.
  openEdit(remote);
  auto& table = *screen_->tableView();
  // A user-defined key is listed even with no code: "Lamp" has zero codes but still gets its
  // section, unlike the layout keys of the other tests.
  ASSERT_EQ(table.numberOfSections(), 3);
  auto power = learnedKey(800);
  auto codes = Model::codesOf(power);
  // Function type 0 on the Power key is what the detail row later reads out as "Power On".
  codes[0]->_functionType = 0;
  power->setInfrareds(codes);
  // The stored remote is no air conditioner: give Power a state description
  // by its own key type; give every code 96 bytes.
  for (const auto& k : screen_->learning().diyKeys())
    for (const auto& c : Model::codesOf(k)) c->_infraredValue = Bytes(96, 7);
  // Only one of the two codes of key 5 is bad, so the error picture on the key's row shows that
  // the worst quality wins. The remark goes on the other code, which lets the two detail rows
  // differ.
  Model::codesOf(learnedKey(5))[1]->_quality = 2;
  Model::codesOf(learnedKey(5))[0]->_remarks = "A";
  // The codes were changed directly in the model, and the table does not know of it until it is
  // told to reload.
  table.reloadData();
  settle();

  auto main = [&](int section) {
    return std::dynamic_pointer_cast<DiyMainCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, section)));
  };
  // Rows: picture, title only for a user-defined key, count, worst quality.
  auto digit = main(0);
  ASSERT_TRUE(digit);
  EXPECT_EQ(digit->keyImageBtn()->currentTitle(), "");
  EXPECT_EQ(digit->introLabel()->text(), testing_support::nameAlone(learnedKey(5)));
  // The count column says something only when there is nothing: a key with codes leaves it empty,
  // one without says "No codes".
  EXPECT_EQ(digit->siginalCountLabel()->text(), "");
  EXPECT_TRUE(sameImage(digit->qualityImageView()->image(), img::kKeyQualityError));
  EXPECT_TRUE(sameImage(digit->accessoryImgView()->image(), img::kArrowRight));
  EXPECT_EQ(digit->column(3)->frame().width(), 93.75);
  auto lamp = main(2);
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->keyImageBtn()->currentTitle(), "Lamp");
  EXPECT_EQ(lamp->siginalCountLabel()->text(), "No codes");
  // A key without a code has no quality to show.
  EXPECT_TRUE(lamp->qualityImageView()->image().isNull());

  // Opening, closing, moving the open section. A touch on the key's picture
  // goes to the row.
  tap(*digit->keyImageBtn());
  settle();
  // An open section has the key's own row plus one for each code, 1 + 2 = 3; closed, it has just
  // the first. Code rows therefore start at row 1.
  EXPECT_EQ(table.numberOfRowsInSection(0), 3);
  EXPECT_TRUE(sameImage(main(0)->accessoryImgView()->image(), img::kArrowDown));
  auto detail = [&](int section, int row) {
    return std::dynamic_pointer_cast<DiyDetailCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, section)));
  };
  ASSERT_TRUE(detail(0, 1));
  EXPECT_EQ(detail(0, 1)->siginalLengthLabel()->text(), "A length 96");
  // A code without a remark keeps the space that would follow it, so the text starts with a blank.
  EXPECT_EQ(detail(0, 2)->siginalLengthLabel()->text(), " length 96");
  EXPECT_TRUE(sameImage(detail(0, 2)->siginalImageView()->image(), img::kCodeError));
  saveSnapshot("learning-open-table.png");
  table.tapRow(ui::IndexPath::forRow(0, 1));
  settle();
  // One section is open at a time: tapping the second key closes the first and opens its own 1 + 1
  // rows. Tapping the open key again closes it.
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(table.numberOfRowsInSection(1), 2);
  ASSERT_TRUE(detail(1, 1));
  EXPECT_EQ(detail(1, 1)->siginalLengthLabel()->text(), "Power On length 96");
  table.tapRow(ui::IndexPath::forRow(0, 1));
  settle();
  EXPECT_EQ(table.numberOfRowsInSection(1), 1);

  // Deleting on touch-down: the code goes, the key stays with "No codes".
  table.tapRow(ui::IndexPath::forRow(0, 1));
  settle();
  // The button works on the way down, so the deletion has happened before touchUp(), which only
  // ends the touch so that the next one starts cleanly.
  touchDown(*detail(1, 1)->delBtn());
  touchUp();
  settle();
  EXPECT_TRUE(Model::codesOf(learnedKey(800)).empty());
  EXPECT_EQ(table.numberOfSections(), 3);
  EXPECT_EQ(main(1)->siginalCountLabel()->text(), "No codes");
  EXPECT_TRUE(main(1)->qualityImageView()->image().isNull()) << "no tick once its last code is gone";
  EXPECT_TRUE(screen_->learning().checkKeyIrChanged());

  // Only the key that still holds a code is counted; all three are handed on.
  tap(*screen_->doneButton());
  settle();
  auto confirm = frontPopup();
  ASSERT_TRUE(confirm);
  auto* message = dynamic_cast<ui::Label*>(confirm->customView().get());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), "Finished 1 group signal");
  press(*confirm, 1);
  settle();
  auto finished = std::dynamic_pointer_cast<FinishedViewController>(topViewController());
  ASSERT_TRUE(finished);
  std::vector<int32_t> handed;
  for (const auto& k : finished->diyKeys()) handed.push_back(k->_keyType);
  // Count and hand-off differ on purpose: only key 5 still holds a code and is counted, but Power
  // and Lamp go along empty, in the order of the table.
  EXPECT_EQ(handed, (std::vector<int32_t>{5, 800, -91}));
  // The finishing screen tells the same count as the prompt.
  EXPECT_EQ(finished->groupLabel()->text(), "Received 1 group of signals");
}

// Whether `text` shows whole on at most `maxLines` lines of `width` at
// `font` within `height`, broken anywhere between two characters, a line
// ending between two letters with its hyphen: every way of breaking it is
// tried.
bool holdsOnLines(const std::string& text, const ui::Font& font, double width, double height, int maxLines) {
  // Half a point of tolerance keeps a room that is a hair too low from losing a line: with a line
  // height of 11 and a room of 21.6, (21.6 + 0.5) / 11 gives 2 lines. A room lower than one line
  // gives 0, and then nothing fits.
  const int lines = std::min(maxLines, static_cast<int>(std::floor((height + 0.5) / font.lineHeight())));
  const QString q = QString::fromStdString(text);
  // Holds every spot where a line may begin or end: 0, then each boundary up to the end of the
  // text. Going by graphemes keeps a letter together with its combining marks. For an empty text
  // only the 0 remains.
  std::vector<qsizetype> places{0};
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, q);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) places.push_back(at);
  const auto fits = [&](size_t from, size_t to) {
    // Spaces at a break are trimmed, as they take no room at the edge of a line. A hyphen is added
    // before measuring because it is drawn too: a piece that fits only without it does not count
    // as fitting.
    QString line = q.mid(places[from], places[to] - places[from]).trimmed();
    if (testing_support::takesAHyphen(q, static_cast<int>(places[to]))) line += '-';
    return ui::textWidth(line.toStdString(), font) <= width;
  };
  // A std::function, because the lambda has to call itself. It asks whether the text from this
  // place on can be shown on the lines left, first trying to put all of it on one.
  std::function<bool(size_t, int)> rest = [&](size_t from, int left) {
    if (left <= 0) return false;
    if (fits(from, places.size() - 1)) return true;
    // Tries ever longer pieces as the next line and hands the remainder on with one line fewer.
    // For "abc" on two lines it tries "a" with "bc", then "ab" with "c". The loop ends at the
    // first piece too wide, since longer ones would be wider still.
    for (size_t to = from + 1; to + 1 < places.size() && fits(from, to); ++to)
      if (rest(to, left - 1)) return true;
    return false;
  };
  return rest(0, lines);
}

// The expectation is worked out apart from the cell: holdsOnLines() decides from the room alone
// whether a name can be shown whole, and the cell must then show it whole or cut to match. The
// texts drawn are read back from the labels.
TEST_F(LearningScreenTest, KeyAndNameColumnsShowLongNamesWholeOrCutInTheMiddle) {
  // Remotes whose names run long in Russian and Polish: the collection's
  // names read in the language (a TV/VCR switch, a video recorder's key,
  // a picture mode key) and names users gave, one long word or several.
  // Each name shows on one line, else on its column's lines (between words
  // where they hold it, else a word broken where it must, between two
  // letters with a hyphen), else on one line
  // cut in the middle; a cut keeps its start and its end. A name is cut
  // only where no way of breaking it over the lines at the smallest size
  // holds it.
  const std::vector<self_made_test::KeyRecipe> keys = {
      {-101, 1, "Tv/Vcr"},          {-102, 1, "Vcr"},
      {-103, 1, "Picture mode +"},  {-104, 1, "Teletext/Mix"},
      {-105, 1, "Timer recording"}, {-106, 1, "Search forward"},
      {-107, 1, "Stop-"},           {-108, 1, "Start+"},
      {-91, 1, "Видеомагнитофон"},  {-92, 1, "Телевизор в спальне"},
      {-93, 1, "Przełączanie"},     {-94, 1, "Wzmacniacz dźwięku salon"},
      {-95, 1, "IndexSearchForward"}, {-96, 1, "Wzmacniaczdźwiękusalonowegoprzedpokojuzkuchnią"},
  };
  const ui::Font largest = ui::Font::system(17);
  for (const char* language : {"ru", "pl"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language));
    // Each language gets a remote with a name of its own, so the second round does not run into
    // the one stored by the first.
    openEdit(storeRemote(std::string("wide-") + language, 1, "", keys, std::string(kTvTemplate)));
    ui::TableView& table = *screen_->tableView();
    ASSERT_EQ(table.numberOfSections(), static_cast<int>(keys.size()));
    size_t whole = 0;
    size_t cut = 0;
    size_t hyphenated = 0;
    for (int section = 0; section < table.numberOfSections(); ++section) {
      // With this many keys not all rows are on screen, and a row must be visible before its cell
      // can be asked for and its labels have been laid out.
      table.scrollToRow(ui::IndexPath::forRow(0, section), ui::TableView::ScrollPosition::Middle, false);
      settle();
      const auto cell =
          std::dynamic_pointer_cast<DiyMainCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, section)));
      ASSERT_TRUE(cell);
      // Named as the remote's other screens name it ("Vcr" beside the user's
      // own "Видеомагнитофон" keeps its stored name).
      const auto& listed = screen_->learning().diyKeys();
      // A name can depend on the other keys of the remote, so the names are worked out over the
      // whole list. The sections follow the order of diyKeys(), which is why the section number
      // serves as the index.
      const std::string name = mvkeynames::RemoteKeyNames(listed).nameOf(listed[static_cast<size_t>(section)]);
      // What differs between the two columns: the name may shrink to 9 points on two lines, the
      // title on the key picture to 8 points on three, and the title's room is the button less its
      // insets. The labels are held by reference, so the cell has to stay alive while this is
      // used.
      struct Column {
        const char* what;
        const ui::Label& label;
        ui::Rect room;
        double smallest;
        int lines;
      };
      const ui::Button& button = *cell->keyImageBtn();
      const std::vector<Column> columns = {
          {"name", *cell->introLabel(), cell->introLabel()->bounds(), 9, 2},
          {"key", *button.titleLabel(), button.bounds().inset(button.titleEdgeInsets()), 8, 3}};
      for (const Column& c : columns) {
        SCOPED_TRACE(std::string(c.what) + ": " + name);
        const std::vector<std::string> lines = c.label.drawnLines();
        ASSERT_FALSE(lines.empty());

        // Measured at the smallest size allowed, where most fits. If even that fails, the cell has
        // no choice but to cut the name.
        const bool room = holdsOnLines(name, largest.withSize(c.smallest), c.room.width(), c.room.height(), c.lines);
        if (room) {
          ++whole;
          EXPECT_TRUE(testing_support::showsWholeWithHyphens(c.label.text(), name)) << c.label.text();
          EXPECT_TRUE(testing_support::showsWholeWithHyphens(lines, name))
              << lines.size() << " lines, the first " << lines.front();
          // A word broken between two letters ends its line in a hyphen.
          const std::optional<std::string> wrong = testing_support::lineHyphenatedWrongly(lines, name);
          EXPECT_FALSE(wrong.has_value()) << wrong.value_or("");
          if (lines.size() > 1 && lines.front().ends_with('-')) ++hyphenated;
          EXPECT_LE(lines.size(), static_cast<size_t>(c.lines));
          // The tiny allowance covers rounding in the fitted size, so a font of exactly the
          // smallest size does not fail.
          EXPECT_GE(c.label.fittedFont().pointSize, c.smallest - 1e-9);
        } else {
          ++cut;
          ASSERT_EQ(lines.size(), 1u) << lines.front();
          const std::string& shown = lines.front();
          // A position in bytes. The ellipsis takes three bytes in UTF-8, so the kept end of the
          // name begins at ellipsis + 3.
          const size_t ellipsis = shown.find("\u2026");
          ASSERT_NE(ellipsis, std::string::npos) << shown;
          EXPECT_GT(ellipsis, 0u) << shown;
          EXPECT_LT(ellipsis + 3, shown.size()) << shown << ": the end is kept";
          // Both kept parts are compared with the name itself, so a cut that changed or lost
          // letters anywhere but at the ellipsis would fail.
          EXPECT_TRUE(name.starts_with(shown.substr(0, ellipsis))) << shown;
          EXPECT_TRUE(name.ends_with(shown.substr(ellipsis + 3))) << shown;
        }
      }
    }
    // These counts show that each branch was really taken. Without them a change in widths could
    // leave one branch unvisited and the test would still pass.
    EXPECT_GT(whole, 0u);
    EXPECT_GT(cut, 0u) << "a name too long for its column";
    EXPECT_GT(hyphenated, 0u) << "a name whose word its column breaks between two letters";
    // The column headers keep their readable size beside the rows.
    for (const auto& l : screen_->headerLabels()) EXPECT_GE(l->fittedFont().pointSize, 11) << l->text();
  }
  ASSERT_TRUE(platform::setLanguage("en"));
}

TEST_F(LearningScreenTest, Cells) {
  auto mainCell = ui::make<DiyMainCell>();
  auto detailCell = ui::make<DiyDetailCell>();
  struct Row {
    int quality;
    const char* keyPicture;   // after a first setter call with 0
    const char* codePicture;
  };
  // After the first call with 0 the values 3 and -1 leave the good picture in place, while 1 and 2
  // change it. This is where the cells part from the received-signal pop-up, which shows an error
  // for 3 and -1.
  for (const auto& r : {Row{0, img::kKeyQualityOk, img::kCodeOk}, Row{1, img::kKeyQualityWarning, img::kCodeWarning},
                        Row{2, img::kKeyQualityError, img::kCodeError}, Row{3, img::kKeyQualityOk, img::kCodeOk},
                        Row{-1, img::kKeyQualityOk, img::kCodeOk}}) {
    SCOPED_TRACE(r.quality);
    mainCell->setQualityImage(0);
    detailCell->setSiginalImage(0);
    mainCell->setQualityImage(r.quality);
    detailCell->setSiginalImage(r.quality);
    EXPECT_TRUE(sameImage(mainCell->qualityImageView()->image(), r.keyPicture));
    EXPECT_TRUE(sameImage(detailCell->siginalImageView()->image(), r.codePicture));
  }
  mainCell->withDetail(true);
  EXPECT_TRUE(sameImage(mainCell->accessoryImgView()->image(), img::kArrowDown));
  mainCell->withDetail(false);
  EXPECT_TRUE(sameImage(mainCell->accessoryImgView()->image(), img::kArrowRight));
  // The picture button must not take touches itself, or a tap on it would never reach the row that
  // opens the section.
  EXPECT_FALSE(mainCell->keyImageBtn()->isUserInteractionEnabled());
  EXPECT_EQ(mainCell->selectionStyle(), ui::TableViewCell::SelectionStyle::None);
  // A reused cell shows no picture of the key before.
  mainCell->prepareForReuse();
  detailCell->prepareForReuse();
  EXPECT_TRUE(mainCell->qualityImageView()->image().isNull());
  EXPECT_TRUE(mainCell->accessoryImgView()->image().isNull());
  EXPECT_TRUE(detailCell->siginalImageView()->image().isNull());

  // The delete button tells its delegate once per touch-down.
  struct Counter : DiyDetailCellDelegate {
    int removed = 0;
    void diyDetailCellSiginalDidRemove(DiyDetailCell&) override { ++removed; }
  };
  auto counter = std::make_shared<Counter>();
  detailCell->setDelegate(counter);
  // Two touch-downs with a touch-up between them make 2 removals; a button that also listened to
  // the touch-up would give 3.
  detailCell->delBtn()->sendActionsForControlEvents(ui::control_event::TouchDown);
  detailCell->delBtn()->sendActionsForControlEvents(ui::control_event::TouchUpInside);
  detailCell->delBtn()->sendActionsForControlEvents(ui::control_event::TouchDown);
  EXPECT_EQ(counter->removed, 2);

  // DIYButton: picture above the title.
  auto button = ui::make<DIYButton>(ui::Rect(0, 0, 100, 50));
  button->setImage(ui::Image::named(img::kCodeOk));
  button->setTitle("Key");
  // The button is in no window, so nothing lays it out unless it is asked to.
  button->layoutSubviews();
  // The picture is a 40-point square in the middle, (100 - 40) / 2 = 30 from the left. The title
  // takes the lowest 15 points, 35 to 50, so it overlaps the picture by 5.
  EXPECT_EQ(button->imageView()->frame(), (ui::Rect{30, 0, 40, 40}));
  EXPECT_EQ(button->titleLabel()->frame(), (ui::Rect{0, 35, 100, 15}));
}

// ---------------------------------------------------------------- choosing keys

TEST_F(LearningScreenTest, AssigningThroughThePickerAndTheQuestions) {
  openNew();
  receive(Bytes{1, 1, 1});
  chooseKey(800);
  saveSnapshot("learning-key-picker.png");
  pickerOk();
  auto power = learnedKey(800);
  ASSERT_TRUE(power);
  EXPECT_EQ(Model::codesOf(power).size(), 1U);
  // The title changes from "Start Learning" once a key has been learned.
  EXPECT_EQ(screen_->startDiyBtn()->currentTitle(), "Learning next key");
  EXPECT_EQ(screen_->tableView()->numberOfSections(), 1);

  // The learned key is last in the picker and tinted; one code + "Add".
  receive(Bytes{2, 2, 2});
  press(popup(), 0);
  const auto& keys = screen_->keySelectHelper()->tableView()->keyList();
  ASSERT_FALSE(keys.empty());
  // Compares pointers: the entry is the learned key itself and not a fresh catalogue key of the
  // same type, so a second code chosen here lands on the key that already has the first.
  EXPECT_EQ(keys.back(), power);
  EXPECT_TRUE(screen_->keySelectHelper()->tableView()->highlightKeyWithId()) << "learned keys tinted";
  for (const auto& k : keys) EXPECT_NE(k->_keyType == 800 && k != power, true) << "800 listed once";
  screen_->keySelectHelper()->tableView()->tableView()->tapRow(
      ui::IndexPath::forRow(static_cast<int>(keys.size() - 1), 0));
  settle();
  pickerOk();
  auto question = frontAlert();
  ASSERT_TRUE(question);
  // The tags tell the questions apart: 101 when the key holds one code, 102 when it holds two
  // already, 103 for the name of a user-defined key.
  EXPECT_EQ(question->tag(), 101);
  EXPECT_EQ(question->title(), "Notice");
  EXPECT_EQ(question->message(), "The key already contains the signal");
  ASSERT_TRUE(answerAlert("Add"));
  settle();
  ASSERT_EQ(Model::codesOf(power).size(), 2U);
  // Adding a second code gives both a remark, "A" for the old one and "B" for the new, so that the
  // detail rows can be told apart.
  EXPECT_EQ(Model::codesOf(power)[0]->_remarks, std::optional<std::string>("A"));
  EXPECT_EQ(Model::codesOf(power)[1]->_remarks, std::optional<std::string>("B"));

  // Two codes: "Replace existing key?" + "OK" leaves one new code.
  receive(Bytes{3, 3, 3});
  chooseKey(800);
  pickerOk();
  question = frontAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->tag(), 102);
  EXPECT_EQ(question->message(), "Replace existing key?");
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  ASSERT_EQ(Model::codesOf(power).size(), 1U);
  // The bytes show which code survived: neither of the two earlier ones, only the signal received
  // last.
  EXPECT_EQ(Model::codesOf(power)[0]->_infraredValue, (Bytes{3, 3, 3}));

  // A user-defined key: named in the prompt, a key of its own each time.
  receive(Bytes{4, 4, 4});
  chooseKey(-91);
  auto prompt = frontAlert();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->tag(), 103);
  EXPECT_EQ(prompt->title(), "Enter the key name");
  ASSERT_TRUE(prompt->textFieldAtIndex(0));
  EXPECT_EQ(prompt->textFieldAtIndex(0)->returnKeyType(), ui::TextField::ReturnKey::Done);
  // The blanks around the name are there to be trimmed; the key must end up as plain "Lamp".
  typeText(*prompt->textFieldAtIndex(0), "  Lamp  ");
  ASSERT_TRUE(answerAlert("OK"));
  settle();
  pickerOk();
  auto lamp = learnedKey(-91);
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->_displayText, std::optional<std::string>("Lamp"));
  EXPECT_FALSE(lamp->_controller_id);

  // The chosen key stays chosen until the picker's "Cancel"; then "OK"
  // with no key chosen makes nothing.
  receive(Bytes{5, 5, 5});
  press(popup(), 0);
  press(*screen_->keySelectHelper()->popupView(), 1);
  // "Cancel" clears the choice. Had it been kept, the "OK" in the next round would put the signal
  // on the key chosen before.
  EXPECT_FALSE(screen_->learning().configSelectedKey());
  receive(Bytes{6, 6, 6});
  press(popup(), 0);
  pickerOk();
  // Power and Lamp. The signals 5 and 6 reached no key, one cancelled and one confirmed with
  // nothing chosen.
  EXPECT_EQ(screen_->learning().diyKeys().size(), 2U);
}

TEST_F(LearningScreenTest, ALearnedAirConditionerCodeShowsItsProtocol) {
  openNew(kAirWithScreen);
  for (const int protocol : {27, 694}) {
    SCOPED_TRACE("protocol " + std::to_string(protocol));
    ir::air_state s;
    s.protocol = static_cast<uint16_t>(protocol);
    s.power = 1;
    s.mode = 4;
    s.temp = 24;
    s.current_key = 811;
    const ir::IrTimingArray signal = ir::air_timings(s);
    // Guards the loop below: only the first count entries are filled in, and with none there would
    // be no wave to play.
    ASSERT_GT(signal.count, 0);
    // The encoder writes spaces as negative durations; the wave takes lengths.
    std::vector<int32_t> lengths;
    for (int i = 0; i < signal.count; ++i) lengths.push_back(std::abs(signal.entries[static_cast<size_t>(i)]));
    learn(lengths);
    auto* label = find<ui::Label>(*body(popup()), "protocolLabel");
    ASSERT_TRUE(label);
    // rfind() with position 0 can match only at the start, so this checks the beginning of the
    // label and leaves the rest of the protocol's name open.
    EXPECT_EQ(label->text().rfind("Protocol:AC_", 0), 0u) << label->text();
    press(popup(), 1);
  }
}

TEST_F(LearningScreenTest, StateKeysOfTheAirConditionerWithADisplay) {
  openNew(kAirWithScreen);
  ASSERT_TRUE(screen_->learning().isAirWithScreen());
  // Power: "Power On" twice replaces, with the toast.
  for (int round = 0; round < 2; ++round) {
    // The first byte differs between the rounds, 1 and then 2, so the second signal is not a
    // repeat of the first.
    receive(Bytes{static_cast<uint8_t>(round + 1), 9});
    chooseKey(800);
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && ui::test::isShown(*picker));
    EXPECT_EQ(picker->data(), (std::optional<std::vector<std::string>>{{"Power On", "Power Off"}}));
    EXPECT_FALSE(picker->title());
    // "Done" without turning the wheel takes the row already selected, "Power On", which is stored
    // as function type 0.
    tap(*picker->doneButton());
    settle();
    EXPECT_FALSE(ui::test::isShown(*screen_->keySelectHelper()->popupView())) << "the key picker closes";
  }
  auto power = learnedKey(800);
  ASSERT_TRUE(power);
  // The same state chosen twice leaves one code. Replacing is decided by the state and done
  // without a question, and the single toast comes from the second round, as the first had nothing
  // to replace.
  ASSERT_EQ(Model::codesOf(power).size(), 1U);
  EXPECT_EQ(Model::codesOf(power)[0]->_functionType, 0);
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"The learned signal has been replaced"});
  advance(3);

  // Wind amount "Auto" stores 4.
  receive(Bytes{7, 9});
  chooseKey(833);
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  spin(*picker->pickerView(), 0, 0);
  tap(*picker->doneButton());
  settle();
  ASSERT_TRUE(learnedKey(833));
  // The stored value is not the row number: "Auto" stands in row 0 but is kept as 4.
  EXPECT_EQ(Model::codesOf(learnedKey(833))[0]->_functionType, 4);

  // Cancelling the mode picker, then the key picker's "OK": function type 0.
  receive(Bytes{8, 9});
  chooseKey(832);
  tap(*ui::HQActionSheetStringPicker::sharedPickerView()->cancelButton());
  settle();
  pickerOk();
  ASSERT_TRUE(learnedKey(832));
  // Cancelling the state picker leaves the key picker open with its key still chosen, so its "OK"
  // stores the signal after all, with type 0 as no state was picked.
  EXPECT_EQ(Model::codesOf(learnedKey(832))[0]->_functionType, 0);

  // The temperature wheel: 20 Hot remembered and shown again.
  receive(Bytes{10, 9});
  chooseKey(811);
  auto wheel = ui::HQActionSheetCustomPicker::sharedPickerView();
  ASSERT_TRUE(wheel && ui::test::isShown(*wheel));
  auto& pv = *wheel->pickerView();
  EXPECT_EQ(pv.numberOfComponents(), 2);
  EXPECT_EQ(pv.numberOfRowsInComponent(0), 16);
  EXPECT_EQ(pv.numberOfRowsInComponent(1), 2);
  EXPECT_EQ(screen_->widthForComponent(pv, 0), 60);
  EXPECT_EQ(screen_->widthForComponent(pv, 1), 260);
  // Row 4 of the first wheel is 20 degrees and row 1 of the second is Hot. The code carries them
  // as remark "20" and function type 3, neither of them being the row number.
  spin(pv, 0, 4);
  spin(pv, 1, 1);
  saveSnapshot("learning-temperature-wheel.png");
  tap(*wheel->doneButton());
  settle();
  receive(Bytes{11, 9});
  chooseKey(811);
  wheel = ui::HQActionSheetCustomPicker::sharedPickerView();
  // The wheel comes back on the rows used last, so "Done" without turning it means 20 Hot again.
  EXPECT_EQ(wheel->pickerView()->selectedRowInComponent(0), 4);
  EXPECT_EQ(wheel->pickerView()->selectedRowInComponent(1), 1);
  tap(*wheel->doneButton());
  settle();
  auto hot = learnedKey(811);
  ASSERT_TRUE(hot);
  const auto codes = Model::codesOf(hot);
  ASSERT_EQ(codes.size(), 1U) << "20 Hot replaced by 20 Hot";
  EXPECT_EQ(codes[0]->_remarks, std::optional<std::string>("20"));
  EXPECT_EQ(codes[0]->_functionType, 3);
  EXPECT_EQ(codes[0]->_keyType, 811);
  // The bytes are those of the second signal, so the older code was replaced and not the newer one
  // dropped.
  EXPECT_EQ(codes[0]->_infraredValue, (Bytes{11, 9}));
}

// The finishing count is the keys that will send something: a number key
// whose two signals were deleted is no longer counted, nor are the layout
// keys that hold no code; every key is still handed on.
TEST_F(LearningScreenTest, FinishingCountLeavesOutAKeyWhoseSignalsWereDeleted) {
  auto remote =
      storeRemote("tv", 1, "", {{1, 2}, {5, 1}, {2001, 0}, {-90, 0}}, std::string(kTvTemplate));
  openEdit(remote);
  auto& table = *screen_->tableView();
  ASSERT_EQ(table.numberOfSections(), 2);
  // Opens the prompt, reads it and cancels, which leaves the screen as it was, so it can be called
  // again after each change. It reports problems as text because an ASSERT may not be used in a
  // function that returns a value.
  auto prompt = [&]() -> std::string {
    tap(*screen_->doneButton());
    settle();
    auto confirm = frontPopup();
    if (!confirm) return "<no prompt>";
    auto* message = dynamic_cast<ui::Label*>(confirm->customView().get());
    const std::string text = message ? message->text() : "<no message>";
    press(*confirm, 0);  // "Cancel"
    settle();
    return text;
  };
  EXPECT_EQ(prompt(), "Finished 2 group signals");

  // The number key 1's two signals deleted, one after the other.
  table.tapRow(ui::IndexPath::forRow(0, 0));
  settle();
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);
  for (int left : {1, 0}) {
    // Row 1 both times: once the first code is gone the second moves up into its place. The cell
    // is fetched anew in each round, since the table changes after a deletion.
    auto detail = std::dynamic_pointer_cast<DiyDetailCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(detail);
    touchDown(*detail->delBtn());
    touchUp();
    settle();
    EXPECT_EQ(Model::codesOf(learnedKey(1)).size(), static_cast<size_t>(left));
  }
  EXPECT_EQ(prompt(), "Finished 1 group signal");
  // Keys 1, 5, 2001 and -90: the emptied key and the layout keys are still handed on, though only
  // key 5 is counted.
  EXPECT_EQ(screen_->learning().handOffKeys().size(), 4U);
}

// ---------------------------------------------------------------- hand-off

TEST_F(LearningScreenTest, HandOffToTheFinishingScreen) {
  openNew();
  tap(*screen_->doneButton());
  settle();
  // With no key learned, "Done" answers with a toast and no prompt opens.
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"Learn at least one key"});
  EXPECT_FALSE(frontPopup());
  advance(3);

  auto remote = storeRemote("tv", 1, "", {{5}, {6}, {7}, {2001, 0}, {-90, 0}}, std::string(kTvTemplate));
  openEdit(remote);
  assign(801, 1);
  tap(*screen_->doneButton());
  settle();
  auto confirm = frontPopup();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->customTitle(), std::optional<std::string>("Notice"));
  auto* message = dynamic_cast<ui::Label*>(confirm->customView().get());
  ASSERT_TRUE(message);
  // Three stored keys with a code and the newly learned 801 make 4; 2001 and -90 add nothing.
  EXPECT_EQ(message->text(), "Finished 4 group signals") << "the layout keys hold no code";
  press(*confirm, 0);  // "Cancel"
  EXPECT_EQ(topViewController(), screen_);
  EXPECT_FALSE(screen_->learning().configSelectedKey());
  tap(*screen_->doneButton());
  settle();
  press(*frontPopup(), 1);
  settle();
  auto finished = std::dynamic_pointer_cast<FinishedViewController>(topViewController());
  ASSERT_TRUE(finished);
  std::vector<int32_t> types;
  for (const auto& k : finished->diyKeys()) types.push_back(k->_keyType);
  // The new key goes behind the stored learned ones but ahead of the layout keys, although these
  // were in the remote before it.
  EXPECT_EQ(types, (std::vector<int32_t>{5, 6, 7, 801, 2001, -90}));
  EXPECT_EQ(finished->groupLabel()->text(), "Received 4 groups of signals");
  EXPECT_TRUE(finished->remoteKeyChanged());
  EXPECT_EQ(finished->machineType(), 1);
  EXPECT_FALSE(finished->isNewRemote());
  ASSERT_TRUE(finished->model());
  EXPECT_EQ(finished->model()->_id, std::optional<std::string>(kTvTemplate));
}

// ---------------------------------------------------------------- the accessory, end to end

class AccessoryLearningTest : public LearningScreenTest {
 protected:
  // The order matters: the simulated Bluetooth must be installed before the device object is reset
  // and used, and the accessory must exist before the scan, or there is nothing to find. Last, the
  // sender is switched from the dongle to the connected accessory, which the learning then goes
  // through.
  void SetUp() override {
    LearningScreenTest::SetUp();
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    MorvekBlueStd::resetForTesting();
    pindle_ = platform::SimPindle::create(ble_->central(), {});
    std::shared_ptr<MVBlueDevice> found;
    ASSERT_EQ(MorvekBlueStd::getDevice()->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      // The callback can also come without a device, and such a call must not wipe the one already
      // found.
      if (d) found = d;
    }), 0);
    runUntilIdle();
    ASSERT_TRUE(found);
    ASSERT_EQ(MorvekBlueStd::getDevice()->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    runUntilIdle();
    advance(0.6);
    store()->irSender()->useBlueStdDevice();
    ASSERT_TRUE(store()->isConnected());
  }
  void TearDown() override {
    // The screen goes first, while the accessory it may be using is still there. Work left over by
    // the device reset is then run to its end before the Bluetooth platform is taken away under
    // it.
    LearningScreenTest::TearDown();
    MorvekBlueStd::resetForTesting();
    runUntilIdle();
    platform::setBlePlatform(nullptr);
  }
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
};

TEST_F(AccessoryLearningTest, PowerOnLearnedOnAnAirConditionerWithADisplayIsStored) {
  openNew(kAirWithScreen);
  // The accessory's answer is prepared before the tap, so it is ready when the learn begins. It
  // carries the frame and the frequency 38000 that the stored code is checked for at the end.
  pindle_->scriptLearn(2000, 38000, platform::SimPindle::encodeLearnedTimings(necTimings()));
  tap(*screen_->startDiyBtn());
  settle();
  advance(3);
  settle();
  ASSERT_TRUE(screen_->popupView());
  ASSERT_EQ(popup().customTitle(), std::optional<std::string>("Infrared signal detected"));
  chooseKey(800);
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  ASSERT_TRUE(picker && ui::test::isShown(*picker));
  // Choosing the state is enough to store the code on the key; no "OK" in the key picker is needed
  // before "Done" on the screen.
  tap(*picker->doneButton());  // "Power On"
  settle();
  tap(*screen_->doneButton());
  settle();
  auto confirm = frontPopup();
  ASSERT_TRUE(confirm);
  press(*confirm, 1);
  auto finished = std::dynamic_pointer_cast<FinishedViewController>(topViewController());
  ASSERT_TRUE(finished);
  typeText(*finished->brandNameTextField(), "Acme");
  typeText(*finished->remoteModelTextField(), "AC-1");
  finished->tapHandler();
  settle();
  tap(*finished->doneButton());
  settle();
  std::shared_ptr<MVInfrared> stored;
  for (const auto& item : store()->getAllRemotes()) {
    // The remote is found again by the model name typed on the finishing screen, which ends up as
    // the machine's serial number. Remotes without a machine are skipped.
    if (!item->machine() || item->machine()->_serialnumber != "AC-1") continue;
    for (const auto& k : item->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
      if (k->_keyType == 800 && k->infrareds() && !k->infrareds()->empty()) stored = k->infrareds()->front();
  }
  // Fails when the remote was not saved, and also when it was saved with a Power key that has lost
  // its code, since the loop takes only keys with at least one.
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->_functionType, 0);
  EXPECT_EQ(stored->_freq, 38000);
}

}  // namespace learning_screen_test
