// SPDX-License-Identifier: GPL-3.0-or-later
// The remote screen driven as a user would: taps reaching the emitter through
// the store, the no-emitter count and help pop-up, the not-tested question,
// vibration, the Volume repeat, edit-mode drags, drops and saving, the
// favourites key, the smart-socket banner and the grid.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "app/screens/ShellScreens.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "account/MVUser.h"
#include "emitters/AudioIrWaveform.h"
#include "emitters/MVAudioIrDevice.h"
#include "fakes/AudioSignals.h"
#include "fakes/ScriptedEmitter.h"
#include "irengine/IrCodeBlob.h"
// Qt's "emit" keyword would eat the encoder registry's member of that name.
#pragma push_macro("emit")
#undef emit
#include "irengine/ac/AirEncoder.h"
#pragma pop_macro("emit")
#include "finding/FoundRemoteAdder.h"
#include "finding/screens/MatchViewController.h"
#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/RemoteIdParts.h"
#include "platform/Bundle.h"
#include "model/MVRemoteUtil.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/SimAudio.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "remote/PlannerFixture.h"
#include "remote/screens/AirConditionViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/RemoteScreenImageNames.h"
#include "remote/screens/LayoutViewController.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "store/MVRemoteHelper.h"
#include "support/FolderFaults.h"
#include "support/NoNetworkHttpClient.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"
#include "ui/kit/Spinners.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace {

// The help pop-up's demo button named as in the rows: "Audio demo" (tag 101)
// or "Socket demo" (tag 102, shown for the Chinese interface languages).
inline ui::Button* demoButtonOf(MVPopupDemoView& demo, const std::string& which) {
  return which == "Audio demo" ? demo.audioButton().get() : demo.socketButton().get();
}

using planner_test::kTvTemplate;
using remote::KeyButton;
using remote::LayoutViewController;

constexpr const char* kCount = LayoutViewController::kInvalidKeysKey;

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

class LayoutScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    MVAirRemoteStateManager::resetForTesting();
    platform::setCurrentClock(clock_);
    platform::setAnalytics(analytics_);
    // The screens a key press can lead to (the match screen) ask the web
    // services; no answer ever comes, so what a test sees never depends on
    // when a real reply would arrive.
    using testing_support::NoNetworkHttpClient;
    platform::setHttpClient(std::make_shared<NoNetworkHttpClient>(NoNetworkHttpClient::Mode::Silent));
    registerShellScreens();
    store()->irSender()->setDevice(emitter_);
    screen_ = ui::make<LayoutViewController>();
    nav_ = ui::make<ui::NavigationController>(screen_);
    setRoot(nav_);
  }
  void TearDown() override {
    window().setRootViewController(nullptr);
    screen_.reset();
    nav_.reset();
    loop().runUntilIdle();
    platform::setAnalytics(nullptr);
    platform::setHttpClient(nullptr);
    platform::setCurrentClock(nullptr);
    MVAirRemoteStateManager::resetForTesting();
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // The TV remote of the template, each key with a code of carrier
  // 38000 + its type and a blob naming the type; the keys of the `dead`
  // types have no code at all.
  std::shared_ptr<MVRemote> tv(const std::string& id = "tv", const std::set<int32_t>& dead = {},
                               const std::vector<planner_test::KeySeed>& seeds = planner_test::tvSeeds()) {
    auto remote = planner_test::storeRemote(*store(), id, 1, kTvTemplate, seeds);
    for (const auto& key : remote->keys().value_or(MVRemote::Keys::value_type{})) {
      if (dead.count(key->_keyType)) {
        key->_protocol = 0;
        continue;
      }
      auto code = std::make_shared<MVInfrared>();
      code->_id = *key->_id + "-code";
      code->_key_id = key->_id;
      code->_freq = 38000 + key->_keyType;
      code->_infraredValue = Bytes{static_cast<uint8_t>(key->_keyType & 0xff), 1, 2};
      key->_protocol = 0;
      key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
    }
    EXPECT_TRUE(store()->saveCompletedRemote(remote));
    return store()->getRemote(id);
  }

  // An air conditioner whose keys carry an encoder protocol and no codes.
  std::shared_ptr<MVRemote> air(const char* templateId, const std::string& id = "air") {
    std::vector<planner_test::KeySeed> seeds;
    for (int32_t t : {800, 811, 812, 832, 833, 834, 876}) seeds.push_back({t, ""});
    return planner_test::storeRemote(*store(), id, 2, templateId, seeds);
  }

  std::vector<Bytes> sentBlobs() {
    while (emitter_->completeNext()) loop().advance(1);
    std::vector<Bytes> out;
    for (const auto& s : emitter_->sent()) out.push_back(s.blob);
    return out;
  }

  // Blobs are enciphered afresh at every encoding: codes compare by the
  // timings they decode to.
  static std::vector<Bytes> blobsOf(const MVRemoteHelper::Codes& codes) {
    std::vector<Bytes> out;
    for (const auto& c : codes.value_or(std::vector<std::shared_ptr<MVInfrared>>{}))
      if (c && c->_infraredValue) out.push_back(*c->_infraredValue);
    return out;
  }

  static bool saveKeyPosition(const std::string& keyId, int32_t col, int32_t row) {
    auto position = std::make_shared<MVKeyPosition>();
    position->_key_id = keyId;
    position->_icol = col;
    position->_irow = row;
    return store()->saveKeyPosition(position);
  }

  void show(const std::shared_ptr<MVRemote>& remote) {
    store()->setCurRemote(remote);
    screen_->showRemoteLayout(remote);
    settle();
  }

  KeyButton* key(int32_t keyType) {
    KeyButton* found = nullptr;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && b->tag() == keyType && !found) found = b;
    });
    return found;
  }

  // Whether the view and every view it is in are shown.
  static bool shown(const ui::View& view) {
    for (const ui::View* v = &view; v != nullptr; v = v->superview())
      if (v->isHidden()) return false;
    return true;
  }
  // The key types of the key buttons shown on the screen now.
  std::multiset<int32_t> shownKeyTypes() {
    std::multiset<int32_t> types;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && shown(*b)) types.insert(b->tag());
    });
    return types;
  }

  // The ids of the keys the user can reach now: a key button on the grid, the
  // extended keys, the number pad (a TV's digits and their two extra keys)
  // and the favourites.
  std::set<std::string> reachableKeyIds() {
    std::set<std::string> ids;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && !b->keyid().empty()) ids.insert(b->keyid());
    });
    auto layout = screen_->layout();
    for (const auto& id : *layout->customKeyContainer()) ids.insert(id);
    for (const auto& key : *layout->macroKeyContainer()) ids.insert(key->_id.value_or(""));
    const std::set<int32_t> pad = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 805};
    for (const auto& key : layout->remote()->keys().value_or(MVRemote::Keys::value_type{}))
      if (pad.count(key->_keyType)) ids.insert(key->_id.value_or(""));
    return ids;
  }
  static std::set<std::string> keyIdsOf(const std::shared_ptr<MVRemote>& remote) {
    std::set<std::string> ids;
    for (const auto& key : remote->keys().value_or(MVRemote::Keys::value_type{})) ids.insert(key->_id.value_or(""));
    return ids;
  }
  // The window's pixels over `view`, as drawn now.
  QImage pixelsOf(const ui::View& view, const char* file) {
    const QImage shot(QString::fromStdString(saveSnapshot(file).string()));
    // The picture has the screen's pixels, several to a point.
    const double scale = shot.width() / window().bounds().width();
    const ui::Rect r = view.convertRect(view.bounds(), nullptr);
    return shot.copy(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
                     static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale));
  }

  // Frequencies the emitter received, each send completed.
  std::vector<int32_t> sentFrequencies() {
    while (emitter_->completeNext()) loop().advance(1);
    std::vector<int32_t> out;
    for (const auto& s : emitter_->sent()) out.push_back(s.freq);
    return out;
  }

  std::shared_ptr<platform::SettableClock> clock_ =
      std::make_shared<platform::SettableClock>(platform::defaultVirtualStart());
  std::shared_ptr<platform::RecordingAnalytics> analytics_ = std::make_shared<platform::RecordingAnalytics>();
  std::shared_ptr<fakes::ScriptedEmitter> emitter_ = std::make_shared<fakes::ScriptedEmitter>();
  std::shared_ptr<LayoutViewController> screen_;
  std::shared_ptr<ui::NavigationController> nav_;
};

// ---------------------------------------------------------------- key presses

TEST_F(LayoutScreenTest, TappedKeyReachesTheEmitter) {
  show(tv());
  ASSERT_NE(key(800), nullptr);
  tap(*key(800));
  settle();
  EXPECT_EQ(sentFrequencies(), std::vector<int32_t>{38800});
  EXPECT_EQ(emitter_->sent().front().blob, (Bytes{static_cast<uint8_t>(800 & 0xff), 1, 2}));
  EXPECT_EQ(defaults().integerForKey(kCount), 0);
  EXPECT_FALSE(MVAirRemoteStateManager::sharedManager()->currentRemoteId);
}

// A key the remote has no code for, and a key of the layout the remote lacks,
// are drawn dimmed and send nothing; a key with a code keeps its full look.
TEST_F(LayoutScreenTest, KeysWithoutACodeAreDimmedAndSendNothing) {
  struct Row {
    const char* what;
    std::set<int32_t> dead;
    bool with822;
    int32_t type;
    bool hasKey;
  };
  const std::vector<Row> rows = {
      {"a key stored without a code", {800}, true, 800, true},
      {"a key of the layout the remote lacks", {}, false, 822, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string id = std::string("tv-") + std::to_string(row.type);
    show(tv(id, row.dead, planner_test::tvSeeds(row.with822)));
    ASSERT_TRUE(screen_->layout()->useModelLayout());
    KeyButton* dead = key(row.type);
    ASSERT_NE(dead, nullptr);
    EXPECT_FALSE(dead->isEnabled());
    EXPECT_EQ(dead->keyid().empty(), !row.hasKey);
    // A key with a code, for comparison, stays as it was.
    KeyButton* live = key(801);
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->isEnabled());
    EXPECT_DOUBLE_EQ(live->imageView()->alpha(), 1);

    ASSERT_FALSE(dead->currentImage().isNull() && dead->currentBackgroundImage().isNull()) << "a key without a picture";
    const QImage dimmed = pixelsOf(*dead, "dead-key.png");
    dead->setEnabled(true);
    const QImage full = pixelsOf(*dead, "dead-key-enabled.png");
    dead->setEnabled(false);
    ASSERT_FALSE(full.isNull());
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x) differing += dimmed.pixelColor(x, y) != full.pixelColor(x, y);
    EXPECT_GT(differing, full.width() * full.height() / 10) << "the dead key looks like a live one";

    const size_t before = emitter_->sent().size();
    touchDown(*dead);
    EXPECT_FALSE(dead->isHighlighted());
    touchUp();
    settle();
    EXPECT_EQ(emitter_->sent().size(), before);
    EXPECT_FALSE(frontAlert());
    tap(*live);
    settle();
    EXPECT_EQ(emitter_->sent().size(), before + 1);
  }
}

// A disabled key of a pad ring (the arrows around OK, a pair on its band)
// is drawn as a key, dimmed: where its live picture covers what lies
// beneath, its dimmed one covers it too (never a hole in the ring that shows
// the screen through), it looks unlike the live key, and its symbol still
// stands out from its body. Over every ring the layout draws.
TEST_F(LayoutScreenTest, EveryPadRingDrawsADisabledKeyAsADimmedKey) {
  auto seeds = planner_test::tvSeeds();
  for (int32_t t : {824, 825, 826, 827, 828, 829, 830, 831}) seeds.push_back({t, ""});
  show(tv("rings", {}, seeds));
  struct RingKey {
    KeyButton* key;
    int32_t ring;
  };
  std::vector<RingKey> keys;
  std::set<int32_t> rings;
  for (const auto& container : screen_->view()->subviews()) {
    if (!dynamic_cast<remote::LayoutContainerView*>(container.get()) || container->tag() < 2 || container->tag() > 11)
      continue;
    rings.insert(container->tag());
    for (const auto& sub : container->subviews())
      if (auto* key = dynamic_cast<KeyButton*>(sub.get()); key && key->isEnabled()) keys.push_back({key, container->tag()});
  }
  ASSERT_GE(rings.size(), 3u) << "the arrows, the channels and the volume";
  const auto luminance = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
  };
  for (const RingKey& ring : keys) {
    KeyButton& key = *ring.key;
    SCOPED_TRACE("ring " + std::to_string(ring.ring) + ", key type " + std::to_string(key.tag()));
    // Each picture over a white and over a black screen.
    QImage shots[2][2];  // [live or dimmed][white or black]
    for (int dimmed = 0; dimmed < 2; ++dimmed) {
      key.setEnabled(dimmed == 0);
      for (int black = 0; black < 2; ++black) {
        screen_->view()->setBackgroundColor(black ? ui::Color::blackColor() : ui::Color::whiteColor());
        settle();
        shots[dimmed][black] = pixelsOf(key, "ring-key.png");
      }
    }
    key.setEnabled(true);
    ASSERT_FALSE(shots[0][0].isNull());
    int covered = 0, stillCovered = 0, changed = 0;
    double liveLow = 1, liveHigh = 0, dimLow = 1, dimHigh = 0;
    for (int y = 0; y < shots[0][0].height(); ++y)
      for (int x = 0; x < shots[0][0].width(); ++x) {
        const QColor live = shots[0][0].pixelColor(x, y);
        if (!near(live, shots[0][1].pixelColor(x, y))) continue;  // the screen shows through the live key here
        ++covered;
        const QColor dim = shots[1][0].pixelColor(x, y);
        stillCovered += near(dim, shots[1][1].pixelColor(x, y));
        changed += !near(dim, live);
        liveLow = std::min(liveLow, luminance(live));
        liveHigh = std::max(liveHigh, luminance(live));
        dimLow = std::min(dimLow, luminance(dim));
        dimHigh = std::max(dimHigh, luminance(dim));
      }
    ASSERT_GT(covered, 0);
    EXPECT_GE(stillCovered, covered * 95 / 100) << "the dimmed key is a hole the screen shows through";
    EXPECT_GE(changed, covered / 10) << "the dimmed key looks like the live one";
    EXPECT_GE(dimHigh - dimLow, 0.3 * (liveHigh - liveLow)) << "the dimmed key's symbol fades into its body";
  }
}

// The number pad's button is live while one of its keys sends something: a
// pad of dimmed keys only would open for nothing.
TEST_F(LayoutScreenTest, NumberPadButtonIsLiveWhileOneOfItsKeysSends) {
  const std::set<int32_t> pad = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 803, 805};
  struct Row {
    const char* what;
    std::set<int32_t> dead;
    bool live;
  };
  std::set<int32_t> allButFive = pad;
  allButFive.erase(5);
  const std::vector<Row> rows = {
      {"every pad key without a code", pad, false},
      {"one digit with a code", allButFive, true},
      {"every pad key with a code", {}, true},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    show(tv("pad-" + std::to_string(n++), row.dead));
    KeyButton* button = key(2002);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isEnabled(), row.live);
    touchDown(*button);
    touchUp();
    settle();
    EXPECT_EQ(screen_->layout()->popupViewNums() != nullptr, row.live);
    screen_->layout()->dismissPopupView();
    settle();
  }
}

TEST_F(LayoutScreenTest, WithoutEmitterThePopupComesAtTheFirstAndEveryFifthPress) {
  show(tv());
  struct Case {
    const char* what;
    bool earphone;
  };
  for (const Case c : {Case{"disconnected", false}, Case{"earphone mode", true}}) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(defaults().removeObjectForKey(kCount));
    emitter_->setConnected(c.earphone);
    store()->isEarphone = c.earphone;
    const std::vector<int64_t> counts = {1, 2, 3, 4, 5, 1, 2};
    for (size_t press = 0; press < counts.size(); ++press) {
      SCOPED_TRACE("press " + std::to_string(press + 1));
      screen_->sendKeySignal("tv-800");
      EXPECT_EQ(defaults().integerForKey(kCount), counts[press]);
      const bool popup = press == 0 || press == 5;
      EXPECT_EQ(screen_->demoView() && screen_->demoView()->isShown(), popup);
      screen_->insertAudioHandler();
    }
    emitter_->setConnected(true);
    store()->isEarphone = false;
    screen_->sendKeySignal("tv-800");
    EXPECT_EQ(defaults().integerForKey(kCount), 0);
  }
}

// Every press shows the pressed key, also a click quicker than a frame; with
// nothing to send through, the press is told each time without blocking the
// keys: the help pop-up at the first and every fifth press, a short toast at
// the others; nothing turns under what is told (the pop-up's demonstration
// advances along a bar, it does not turn).
TEST_F(LayoutScreenTest, WithoutEmitterEveryPressLooksPressedAndIsTold) {
  show(tv());
  emitter_->setConnected(false);
  EXPECT_TRUE(defaults().removeObjectForKey(kCount));
  const char* toast = "No infrared emitter is connected: nothing was sent.";
  for (int press = 1; press <= 7; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    ASSERT_NE(key(800), nullptr);
    ASSERT_TRUE(tap(*key(800)));
    EXPECT_TRUE(key(800)->isHighlighted()) << "the pressed look outlasts the click";
    const bool popup = press == 1 || press == 6;
    EXPECT_EQ(screen_->demoView() && screen_->demoView()->isShown(), popup);
    EXPECT_EQ(toasts(*screen_->view()), popup ? std::vector<std::string>{} : std::vector<std::string>{toast});
    // Nothing turns under the text: what is told is over, not under way.
    EXPECT_EQ(ui::spinnersIn(window()), std::vector<ui::View*>{});
    if (press == 2) saveSnapshot("key-press-no-emitter.png");
    advance(0.2);
    EXPECT_FALSE(key(800)->isHighlighted());
    screen_->insertAudioHandler();
    advance(2);
  }
  EXPECT_TRUE(emitter_->sent().empty());
  // Quick presses: one toast at a time.
  tap(*key(800));
  tap(*key(800));
  EXPECT_EQ(toasts(*screen_->view()).size(), 1u);
}

TEST_F(LayoutScreenTest, UnreadableCountCountsAsNone) {
  show(tv());
  emitter_->setConnected(false);
  for (const Json& stored : {Json("3"), Json(true), Json::array()}) {
    SCOPED_TRACE(stored.dump());
    EXPECT_TRUE(defaults().setObject(kCount, stored));
    screen_->sendKeySignal("tv-800");
    EXPECT_EQ(defaults().integerForKey(kCount), 1);
    EXPECT_TRUE(screen_->demoView());
    screen_->insertAudioHandler();
  }
}

TEST_F(LayoutScreenTest, TitleNotificationClosesTheHelpAndDemosPushTheirPage) {
  show(tv());
  emitter_->setConnected(false);
  screen_->sendKeySignal("tv-800");
  auto shown = screen_->demoView();
  ASSERT_TRUE(shown && shown->isShown());
  platform::NotificationCenter::defaultCenter().post("updateTitleNotification");
  EXPECT_FALSE(shown->isShown());
  EXPECT_FALSE(screen_->demoView());

  struct Case {
    const char* button;
    int32_t type;
    const char* label;
    const char* eventId;
  };
  for (const auto& c : {Case{"Audio demo", 0, "无红外提醒弹窗“音频配件”", "demo_click_noir_audio"},
                        Case{"Socket demo", 2, "无红外提醒弹窗“插座”", "demo_click_noir_socket"}}) {
    SCOPED_TRACE(c.eventId);
    EXPECT_TRUE(defaults().removeObjectForKey(kCount));
    // The socket's demonstration is offered in the Chinese interface languages.
    store()->setCurLang(0);
    screen_->sendKeySignal("tv-800");
    auto demo = screen_->demoView();
    ASSERT_TRUE(demo && demo->isShown());
    auto* button = demoButtonOf(*demo, c.button);
    ASSERT_TRUE(button);
    tap(*button);
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), c.type);
    const auto event = analytics_->events().back();
    EXPECT_EQ(event.name, "体验点击");
    EXPECT_EQ(event.label, c.label);
    EXPECT_EQ(event.eventId, c.eventId);
    nav_->popToRoot(false);
    settle();
    screen_->insertAudioHandler();
  }
  // Once the screen has disappeared it no longer observes.
  EXPECT_TRUE(defaults().removeObjectForKey(kCount));
  screen_->sendKeySignal("tv-800");
  platform::NotificationCenter::defaultCenter().post("updateTitleNotification");
  EXPECT_TRUE(screen_->demoView());
}

TEST_F(LayoutScreenTest, NotTestedRemoteIsAskedAndAnswered) {
  auto remote = tv();
  show(remote);
  struct Case {
    std::string answer;
    bool stillAsked;
    bool match;
  };
  for (const auto& c : {Case{"Try again", true, false}, Case{"No", true, true}, Case{"Yes", false, false}}) {
    SCOPED_TRACE(c.answer);
    EXPECT_TRUE(store()->addNotAudioRemoteIds(remote->_id));
    screen_->sendKeySignal("tv-800");
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Does this remote control your appliance?");
    answerAlert(c.answer);
    settle();
    // Every answer closes the question; none leaves it over what follows.
    EXPECT_FALSE(frontAlert());
    EXPECT_EQ(store()->alertNotAudioRemote(remote->_id), c.stillAsked);
    auto match = std::dynamic_pointer_cast<MatchViewController>(topViewController());
    EXPECT_EQ(match != nullptr, c.match);
    if (match) {
      EXPECT_EQ(match->notAudioRemote(), remote);
      EXPECT_EQ(store()->machineType, 1);
      EXPECT_EQ(store()->brandName, std::optional<std::string>(""));
      EXPECT_TRUE(store()->brandNumbers.empty());
      EXPECT_EQ(store()->brandMatchType, 1);
      nav_->popToRoot(false);
      settle();
    }
  }
  // The question never holds a key back.
  EXPECT_EQ(sentFrequencies().size(), 3U);
}

TEST_F(LayoutScreenTest, AYesThatCannotBeKeptIsSaid) {
  // "Yes" takes the remote off the list of remotes still asked about; where
  // the list cannot be written the question comes again, and this is said.
  auto remote = tv();
  show(remote);
  EXPECT_TRUE(store()->addNotAudioRemoteIds(remote->_id));
  screen_->sendKeySignal("tv-800");
  ASSERT_TRUE(frontAlert());
  {
    testing_support::ScopedFileSizeLimit full(1);
    answerAlert("Yes");
    settle();
  }
  EXPECT_EQ(toasts(*nav_->view()), std::vector<std::string>{"Not enough space to save"});
  EXPECT_TRUE(store()->alertNotAudioRemote(remote->_id));
}

// A held Volume key asks once: the question cancels the touch under way
// behind it, so the key stops sending under it; "No" then leaves no
// question over the match screen.
TEST_F(LayoutScreenTest, AHeldVolumeKeyAsksOnce) {
  auto remote = tv();
  show(remote);
  EXPECT_TRUE(store()->addNotAudioRemoteIds(remote->_id));
  KeyButton* up = key(809);
  ASSERT_NE(up, nullptr);
  touchDown(*up);
  advance(1.0);
  const size_t sentWhileAsked = sentFrequencies().size();
  EXPECT_GE(sentWhileAsked, 1U);
  advance(1.0);
  EXPECT_EQ(sentFrequencies().size(), sentWhileAsked) << "the held key sends on under the question";
  touchUp(true);
  settle();
  EXPECT_EQ(sentFrequencies().size(), sentWhileAsked);
  size_t questions = 0;
  for (const auto& overlay : window().overlays()) questions += std::dynamic_pointer_cast<ui::AlertView>(overlay) != nullptr;
  EXPECT_EQ(questions, 1U);
  ASSERT_TRUE(answerAlert("No"));
  settle();
  EXPECT_FALSE(frontAlert());
  EXPECT_TRUE(std::dynamic_pointer_cast<MatchViewController>(topViewController()));
}

// "Try again" closes the question; the next press asks it again. In Chinese
// the question reads in Chinese.
TEST_F(LayoutScreenTest, TheQuestionComesAgainAtTheNextPressAfterTryAgain) {
  auto remote = tv();
  show(remote);
  EXPECT_TRUE(store()->addNotAudioRemoteIds(remote->_id));
  screen_->sendKeySignal("tv-800");
  ASSERT_TRUE(answerAlert("Try again"));
  settle();
  EXPECT_FALSE(frontAlert());
  platform::setLanguage("zh-Hans");
  screen_->sendKeySignal("tv-800");
  auto alert = frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "这个遥控器能控制您的电器吗？");
  platform::setLanguage("en");
}

TEST_F(LayoutScreenTest, VibratesOnlyWhenAsked) {
  show(tv());
  for (const Json& vibrate : {Json(true), Json(false), Json("YES")}) {
    SCOPED_TRACE(vibrate.dump());
    EXPECT_TRUE(defaults().setObject(LayoutViewController::kVibrateKey, vibrate));
    const int before = vibrations();
    screen_->sendKeySignal("TV-800");  // case ignored
    EXPECT_EQ(vibrations() - before, vibrate == Json(true) ? 1 : 0);
  }
  screen_->sendKeySignal("");
  screen_->sendKeySignal("no-such-key");
  EXPECT_EQ(sentFrequencies().size(), 3U);
}

// ---------------------------------------------------------------- volume repeat

TEST_F(LayoutScreenTest, HeldVolumeKeyRepeatsUntilReleased) {
  show(tv());
  struct Case {
    double hold;
    bool inside;
    size_t sends;
  };
  for (const auto& c : {Case{0.1, true, 2}, Case{0.45, true, 3}, Case{1.0, true, 5}, Case{1.0, false, 4}}) {
    SCOPED_TRACE(std::to_string(c.hold) + (c.inside ? " inside" : " outside"));
    const size_t before = emitter_->sent().size();
    KeyButton* up = key(809);
    ASSERT_NE(up, nullptr);
    touchDown(*up);
    advance(c.hold);
    touchUp(c.inside);
    settle();
    EXPECT_FALSE(screen_->volumeFlag());
    EXPECT_FALSE(screen_->volumeTimer());
    advance(1);
    EXPECT_EQ(sentFrequencies().size() - before, c.sends);
  }
}

TEST_F(LayoutScreenTest, RepeatStopsWhenItsKeyLeavesTheWindowOrTheScreenGoes) {
  show(tv());
  KeyButton* up = key(809);
  ASSERT_NE(up, nullptr);
  screen_->volumeTouchBegin(*up);
  show(tv());  // a rebuild takes the key away without a touch end
  advance(1);
  EXPECT_FALSE(screen_->volumeTimer());
  EXPECT_EQ(sentFrequencies().size(), 1U);

  screen_->volumeTouchBegin(*key(809));
  screen_->viewWillDisappear(false);
  EXPECT_FALSE(screen_->volumeTimer());
}

// ---------------------------------------------------------------- edit mode

TEST_F(LayoutScreenTest, DraggedKeySnapsTowardZero) {
  const double pace = 375.0 / 48;
  struct Case {
    const char* what;
    std::vector<ui::Point> moves;
    ui::Point units;
  };
  const std::vector<Case> cases = {
      {"down and right", {{12, 8}, {20, 13}}, {22, 49}},
      {"left past the edge", {{-12, 0}, {-170, 0}}, {-1, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto remote = tv();
    ASSERT_TRUE(saveKeyPosition("tv-801", 20, 48));
    show(store()->getRemote("tv"));
    screen_->enableEdit(true);
    KeyButton* button = key(801);
    ASSERT_NE(button, nullptr);
    auto container = button->superview();
    ASSERT_DOUBLE_EQ(container->frame().x(), 20 * pace);
    pan(*button, c.moves);
    settle();
    EXPECT_DOUBLE_EQ(container->frame().x(), c.units.x * pace);
    EXPECT_DOUBLE_EQ(container->frame().y(), c.units.y * pace);
    EXPECT_TRUE(screen_->layoutChanged());
    screen_->enableEdit(false);
  }
}

TEST_F(LayoutScreenTest, DragOutsideEditModeAndSaveWithoutChangeDoNothing) {
  show(tv());
  KeyButton* button = key(801);
  ASSERT_NE(button, nullptr);
  const ui::Rect before = button->superview()->frame();
  pan(*button, {{12, 8}, {20, 13}});
  settle();
  EXPECT_EQ(button->superview()->frame(), before);
  auto layout = screen_->layout();
  screen_->saveLayout();
  EXPECT_EQ(screen_->layout(), layout);  // not rebuilt
}

// Moving one key and saving keeps every other key of the remote where the
// user reaches it: on the grid or in the extended keys. Keys without a code
// and a second key of a type the layout places included.
TEST_F(LayoutScreenTest, SavingAMovedKeyKeepsEveryOtherKey) {
  auto seeds = planner_test::tvSeeds();
  seeds.push_back({804, "tv-804-second"});
  seeds.push_back({800, "tv-800-second"});
  show(tv("tv", {804, 817}, seeds));
  ASSERT_TRUE(screen_->layout()->useModelLayout());
  const size_t keys = keyIdsOf(screen_->remote()).size();
  ASSERT_EQ(keys, seeds.size());
  EXPECT_EQ(reachableKeyIds(), keyIdsOf(screen_->remote())) << "before any change";
  struct Row {
    const char* what;
    int32_t moved;
  };
  for (const Row& row : {Row{"a single key", 801}, Row{"a group", 807}, Row{"a key without a code", 804}}) {
    SCOPED_TRACE(row.what);
    screen_->enableEdit(true);
    KeyButton* button = key(row.moved);
    ASSERT_NE(button, nullptr);
    const ui::Rect before = button->superview()->frame();
    pan(*button, {{0, 8}, {0, 16}});
    settle();
    ASSERT_NE(button->superview()->frame(), before);
    screen_->saveLayout();
    screen_->enableEdit(false);
    settle();
    // (A remote of the built-in set is saved as the user's own copy, with
    // new ids.)
    EXPECT_FALSE(screen_->layout()->useModelLayout());
    EXPECT_EQ(keyIdsOf(screen_->remote()).size(), keys);
    EXPECT_EQ(reachableKeyIds(), keyIdsOf(screen_->remote()));
    // And so after a restart, read back from the store.
    auto stored = store()->getRemote(screen_->remote()->_id);
    ASSERT_TRUE(stored);
    show(stored);
    EXPECT_EQ(keyIdsOf(screen_->remote()).size(), keys);
    EXPECT_EQ(reachableKeyIds(), keyIdsOf(screen_->remote()));
  }
}

// Edit mode offers for moving only what Save keeps: the keys of the
// template that the remote lacks (a single key, a whole group) hide while
// editing, and every key the user sees there is still drawn after Save and
// after a restart, the moved one among them; without Save they come back.
TEST_F(LayoutScreenTest, EditModeShowsOnlyKeysThatSaveKeeps) {
  // No mute, input or menu key and no arrows or OK: single keys and a whole
  // group of the template without a key of the remote.
  std::vector<planner_test::KeySeed> seeds;
  for (int32_t t : {800, 807, 808, 809, 810, 823, 1, 2, 3}) seeds.push_back({t, ""});
  struct Row {
    const char* what;
    int32_t moved;
  };
  for (const Row& row : {Row{"a single key", 800}, Row{"a group", 807}}) {
    SCOPED_TRACE(row.what);
    show(tv(std::string("tv-") + std::to_string(row.moved), {}, seeds));
    ASSERT_TRUE(screen_->layout()->useModelLayout());
    // Outside edit mode the template's keys the remote lacks show dimmed.
    for (int32_t lacking : {804, 801, 822, 817}) {
      SCOPED_TRACE(lacking);
      ASSERT_NE(key(lacking), nullptr);
      EXPECT_TRUE(shown(*key(lacking)));
      EXPECT_FALSE(key(lacking)->isEnabled());
    }
    // Leaving edit mode without saving brings them back.
    screen_->enableEdit(true);
    for (int32_t lacking : {804, 801, 822, 817}) EXPECT_FALSE(shown(*key(lacking))) << lacking;
    screen_->enableEdit(false);
    for (int32_t lacking : {804, 801, 822, 817}) EXPECT_TRUE(shown(*key(lacking))) << lacking;

    screen_->enableEdit(true);
    const std::multiset<int32_t> offered = shownKeyTypes();
    EXPECT_EQ(offered.count(804), 0u);
    EXPECT_EQ(offered.count(817), 0u);
    KeyButton* button = key(row.moved);
    ASSERT_NE(button, nullptr);
    const ui::Rect before = button->superview()->frame();
    pan(*button, {{0, 8}, {0, 16}});
    settle();
    ASSERT_NE(button->superview()->frame(), before);
    screen_->saveLayout();
    screen_->enableEdit(false);
    settle();
    EXPECT_FALSE(screen_->layout()->useModelLayout());
    EXPECT_EQ(shownKeyTypes(), offered) << "after Save";
    // And after a restart, read back from the store.
    auto stored = store()->getRemote(screen_->remote()->_id);
    ASSERT_TRUE(stored);
    show(stored);
    EXPECT_EQ(shownKeyTypes(), offered) << "after a restart";
  }
}

TEST_F(LayoutScreenTest, RebuildWhileEditingKeepsTheEngineInEditMode) {
  show(tv());
  screen_->enableEdit(true);
  show(store()->getRemote("tv"));
  EXPECT_TRUE(screen_->layout()->editEnable());
  EXPECT_TRUE(screen_->gridView()->gridEnable());
}

TEST_F(LayoutScreenTest, SavingADownloadedRemoteMakesTheUsersCopy) {
  auto remote = tv();
  remote->_mender_id = MVRemoteUtil::kOfficialUserId;
  EXPECT_TRUE(store()->saveCompletedRemote(remote));
  remote = store()->getRemote("tv");
  ASSERT_FALSE(remote->belongToCurrentUser());
  auto state = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote->_id);
  state->_power = 1;
  state->_temp = 24;
  EXPECT_TRUE(store()->addNotAudioRemoteIds(remote->_id));
  show(remote);
  screen_->enableEdit(true);
  pan(*key(801), {{12, 8}, {20, 13}});
  settle();
  screen_->saveLayout();
  settle();

  const std::string newId = remote->_id.value_or("");
  ASSERT_NE(newId, "tv");
  EXPECT_EQ(defaults().stringForKey(LayoutViewController::kLastUseRemoteKey), newId);
  EXPECT_EQ(screen_->remote()->_id, newId);
  auto moved = MVAirRemoteStateManager::sharedManager()->stateMap();
  EXPECT_EQ(moved.count("tv"), 0U);
  ASSERT_EQ(moved.count(newId), 1U);
  EXPECT_EQ(moved.at(newId)->_temp, 24);
  EXPECT_TRUE(store()->alertNotAudioRemote(newId));
  EXPECT_FALSE(store()->alertNotAudioRemote(std::string("tv")));
  // The moved key's place is stored under its new id.
  auto copy = store()->getRemote(newId);
  ASSERT_TRUE(copy);
  bool found = false;
  for (const auto& k : copy->keys().value_or(MVRemote::Keys::value_type{}))
    if (k->_keyType == 801) found = k->positions() && !k->positions()->empty();
  EXPECT_TRUE(found);
}

TEST_F(LayoutScreenTest, KeyMovedOutOfTheExtendedKeysMarksTheLayoutChanged) {
  show(tv());
  EXPECT_FALSE(screen_->layoutChanged());
  screen_->onKeyMovedOutFromMore(nullptr);
  EXPECT_FALSE(screen_->layoutChanged());
  screen_->onKeyMovedOutFromMore(std::make_shared<MVIrKey>());
  EXPECT_TRUE(screen_->layoutChanged());
}

TEST_F(LayoutScreenTest, GridIsDrawnOnlyInEditMode) {
  show(tv());
  auto pixelOnLine = [&] {
    const QImage image(QString::fromStdString(saveSnapshot("grid.png").string()));
    // A grid line at x = 0 near the bottom, below every key.
    const ui::Point p = screen_->view()->convertPoint({0.2, 640}, nullptr);
    return image.pixelColor(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const QColor without = pixelOnLine();
  screen_->enableEdit(true);
  settle();
  const QColor with = pixelOnLine();
  EXPECT_NE(with, without);
  EXPECT_EQ(without, QColor(236, 240, 241));
}

TEST_F(LayoutScreenTest, FavouritesKeyPushesTheEnginesOwnList) {
  show(tv());
  KeyButton button;
  screen_->btnFavorites(button);
  settle();
  auto favourites = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(topViewController());
  ASSERT_TRUE(favourites);
  ASSERT_TRUE(favourites->macroKeys());
  if (screen_->layout()->macroKeyContainer()) {
    EXPECT_EQ(favourites->macroKeys(), screen_->layout()->macroKeyContainer());
  }
  EXPECT_EQ(favourites->remote(), screen_->remote());
}

// A favourite touched with no emitter to send it is told as a key press
// is: the help pop-up at the first press and every fifth, a toast on the
// favourites between, and nothing sent.
TEST_F(LayoutScreenTest, AFavouriteWithoutEmitterOpensTheHelpAsAKeyDoes) {
  show(tv());
  KeyButton button;
  screen_->btnFavorites(button);
  settle();
  auto favourites = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(topViewController());
  ASSERT_TRUE(favourites);
  auto fav = std::make_shared<MVIrKey>();
  fav->_id = "fav";
  fav->_keyType = -90;
  fav->_displayText = "News";
  auto code = std::make_shared<MVInfrared>();
  code->_id = "fav-c";
  code->_key_id = fav->_id;
  code->_key_src_id = "tv-1";
  code->_keyType = 1;
  code->_freq = 38001;
  code->_infraredValue = Bytes{1, 1, 2};
  fav->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
  favourites->macroKeys()->push_back(fav);
  favourites->collectionView()->reloadData();
  settle();
  emitter_->setConnected(false);
  EXPECT_TRUE(defaults().removeObjectForKey(kCount));
  const char* toast = "No infrared emitter is connected: nothing was sent.";
  for (int press = 1; press <= 6; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    favourites->didSelectItem(0);
    settle();
    const bool popup = press == 1 || press == 6;
    EXPECT_EQ(defaults().integerForKey(kCount), press == 6 ? 1 : press);
    EXPECT_EQ(screen_->demoView() && screen_->demoView()->isShown(), popup);
    EXPECT_EQ(toasts(*favourites->view()), popup ? std::vector<std::string>{} : std::vector<std::string>{toast});
    if (press == 2) saveSnapshot("favourite-no-emitter.png");
    screen_->insertAudioHandler();
    advance(2);
  }
  EXPECT_TRUE(emitter_->sent().empty());
  // Connected again, the same touch sends the favourite's code.
  emitter_->setConnected(true);
  favourites->didSelectItem(0);
  settle();
  EXPECT_EQ(sentBlobs(), (std::vector<Bytes>{Bytes{1, 1, 2}}));
}

// ---------------------------------------------------------------- banner

TEST_F(LayoutScreenTest, SocketBannerFollowsItsThreeConditions) {
  const double day = 86400;
  struct Case {
    const char* what;
    int32_t lang;
    double tappedDaysAgo;  // < 0: never
    bool shown;
  };
  const std::vector<Case> cases = {
      {"no list, language 0, never tapped", 0, -1, true},
      {"language 1", 1, -1, true},
      {"language 2", 2, -1, false},
      {"tapped 6 days ago", 0, 6, false},
      {"tapped 7 days ago", 0, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store()->setCurLang(c.lang);
    if (c.tappedDaysAgo < 0) {
      EXPECT_TRUE(defaults().removeObjectForKey(LayoutViewController::kSocketDemoTimeKey));
    } else {
      const double now = platform::millisecondsSinceEpoch(clock_->now()) / 1000.0;
      char text[64];
      std::snprintf(text, sizeof text, "%f", now - c.tappedDaysAgo * day);
      EXPECT_TRUE(defaults().setString(LayoutViewController::kSocketDemoTimeKey, text));
    }
    show(tv());
    EXPECT_EQ(screen_->socketDemoView() && screen_->socketDemoView()->superview(), c.shown);
  }
}

TEST_F(LayoutScreenTest, BannerTextCancelAndTap) {
  store()->setCurLang(0);
  struct Case {
    int32_t machineType;
    const char* text;
  };
  for (const auto& c : {Case{1, "Upgraded TV for smart TV"}, Case{5, "Upgraded box for smart box"},
                        Case{11, "Upgraded box for smart box"},
                        Case{2, "Upgrading air conditioning for the intelligent air conditioning"}}) {
    SCOPED_TRACE(c.machineType);
    show(planner_test::storeRemote(*store(), "m" + std::to_string(c.machineType), c.machineType, std::nullopt, {}));
    ASSERT_TRUE(screen_->socketDemoView());
    EXPECT_TRUE(ui::test::findLabel(*screen_->socketDemoView(), c.text));
    EXPECT_EQ(screen_->socketDemoView()->frame(), ui::Rect(0, 571, 375, 32));
  }
  // Cancel hides it until the next build.
  auto* cancel = ui::test::find<ui::Button>(*screen_->view(), "socketBannerCancel");
  ASSERT_TRUE(cancel);
  touchDown(*cancel);
  touchUp();
  EXPECT_FALSE(screen_->socketDemoView()->superview());
  show(tv());
  ASSERT_TRUE(screen_->socketDemoView() && screen_->socketDemoView()->superview());
  // A tap on the text.
  auto* label = ui::test::find<ui::Label>(*screen_->view(), "socketBannerLabel");
  ASSERT_TRUE(label);
  tap(*label);
  settle();
  EXPECT_FALSE(screen_->socketDemoView());
  const auto event = analytics_->events().back();
  EXPECT_EQ(event.name, "IOS配件购买引导打点");
  EXPECT_EQ(event.label, "插座底部小广告点击");
  EXPECT_EQ(event.eventId, "ad_socket_bottom");
  const auto posts = posted("updateRemoteList");
  ASSERT_EQ(posts.size(), 1U);
  const auto item = std::any_cast<std::shared_ptr<MVBaseRemote>>(posts.front().userInfo.at("showRemote"));
  EXPECT_TRUE(std::dynamic_pointer_cast<MVWiFiSocketOutlet>(item));
  const auto stored = defaults().stringForKey(LayoutViewController::kSocketDemoTimeKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::stoll(*stored), platform::millisecondsSinceEpoch(clock_->now()) / 1000);
}

}  // namespace

// ---------------------------------------------------------------- air conditioner with display

namespace {

// The timings a blob decodes to.
std::vector<int32_t> timingsOf(const Bytes& blob) {
  ir::IrTimingArray a;
  const int n = ir::ir_blob_to_timings(blob, a);
  return n > 0 ? std::vector<int32_t>(a.entries.begin(), a.entries.begin() + n) : std::vector<int32_t>{};
}

std::vector<std::vector<int32_t>> timingsOfAll(const std::vector<Bytes>& blobs) {
  std::vector<std::vector<int32_t>> out;
  for (const auto& b : blobs) out.push_back(timingsOf(b));
  return out;
}

// The timings of the encoder's own code for a state.
std::vector<int32_t> encodedTimings(const MVAirRemoteState& state) {
  uint32_t carrier = 0;
  ir::IrTimingArray t;
  ir::IrBlobBuffer blob;
  const int len = ir::encode_air_state(state.toCAirState(), carrier, t, blob);
  const auto bytes = ir::ir_blob_data(blob, len);
  return bytes ? timingsOf(*bytes) : std::vector<int32_t>{};
}

}  // namespace

TEST_F(LayoutScreenTest, AirConditionerWithDisplaySendsOnlyPowerWhileOff) {
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  show(remote);
  ASSERT_TRUE(screen_->hasScreenAirCondition());
  auto panel = screen_->airViewController();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->view()->frame(), ui::Rect(18.75, 20, 337.5, 137.5));
  EXPECT_EQ(screen_->view()->subviews().front(), panel->view()) << "the panel lies behind the keys";
  auto state = panel->state();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->_power, 0);

  // Switched off: every key but power and the timer is drawn disabled and a
  // press on it sends nothing; the panel shows the settings dimmed.
  const auto liveKeys = [&]() {
    std::set<int32_t> live;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && ui::test::isShown(*b) && b->isEnabled()) live.insert(b->tag());
    });
    return live;
  };
  EXPECT_EQ(liveKeys(), (std::set<int32_t>{800, 876}));
  for (int32_t type : {811, 812, 832, 833, 834}) {
    SCOPED_TRACE(type);
    ASSERT_NE(key(type), nullptr);
    EXPECT_FALSE(key(type)->isEnabled());
    touchDown(*key(type));
    touchUp();
    settle();
  }
  EXPECT_TRUE(sentBlobs().empty());
  EXPECT_TRUE(ui::test::isShown(*panel->modeImageView()));
  EXPECT_LT(panel->modeImageView()->alpha(), 1);

  // Power: what the helper makes of the same state, the encoder's frame of
  // the state it leaves, and the panel lit.
  MVAirRemoteState before = *state;
  auto copy = std::make_shared<MVAirRemoteState>(before);
  MVRemoteHelper helper;
  const auto expected = blobsOf(helper.fetchAirRemoteInfrared(remote, screen_->findKeyByKeyID("air-800"), copy));
  ASSERT_FALSE(expected.empty());
  ASSERT_NE(key(800), nullptr);
  tap(*key(800));
  settle();
  const auto sent = sentBlobs();
  EXPECT_EQ(timingsOfAll(sent), timingsOfAll(expected));
  ASSERT_FALSE(sent.empty());
  ASSERT_FALSE(timingsOf(sent.back()).empty());
  EXPECT_EQ(timingsOf(sent.back()), encodedTimings(*state));
  EXPECT_EQ(state->_power, 1);
  EXPECT_EQ(MVAirRemoteStateManager::sharedManager()->currentRemoteId, remote->_id);
  EXPECT_TRUE(ui::test::isShown(*panel->modeImageView()));
  EXPECT_EQ(panel->modeImageView()->alpha(), 1);

  // Now on, every key is live and the other keys send.
  EXPECT_EQ(liveKeys(), (std::set<int32_t>{800, 811, 812, 832, 833, 834, 876}));
  tap(*key(811));
  settle();
  EXPECT_EQ(sentBlobs().size(), sent.size() + 1);

  // Off again: only power and the timer are live once more, also when the
  // screen is built anew.
  tap(*key(800));
  settle();
  ASSERT_EQ(state->_power, 0);
  EXPECT_EQ(liveKeys(), (std::set<int32_t>{800, 876}));
  show(remote);
  EXPECT_EQ(liveKeys(), (std::set<int32_t>{800, 876}));
}

// ---- the air conditioner's state as the user left it

namespace {

// The set temperature the panel shows (its picture), or none.
std::optional<int> shownTemperature(const AirConditionViewController& panel) {
  const auto& view = *panel.tempImageView();
  if (view.isHidden()) return std::nullopt;
  for (size_t i = 0; i < remote::images::kAirTemps.size(); ++i)
    if (view.image().sameAs(ui::Image::named(remote::images::kAirTemps[i])))
      return remote::images::kAirTempMin + static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

class AirStateScreenTest : public LayoutScreenTest {
 protected:
  // The state of `id` switched on, cooling at `temp`, kept in the settings.
  void keepState(const std::string& id, int temp) {
    auto states = MVAirRemoteStateManager::sharedManager();
    auto state = states->getAirRemoteState(id);
    state->_power = 1;
    state->_mode = 4;
    state->_temp = temp;
    ASSERT_TRUE(states->synchronize());
  }
  // The state of `id` in the settings file as the next start reads it.
  Json fileState(const std::string& id) {
    platform::UserDefaults next(documents().string());
    const auto text = next.stringForKey(MVAirRemoteStateManager::storageKey());
    const Json map = text ? Json::parse(*text, nullptr, false) : Json::object();
    return map.is_object() ? map.value(id, Json()) : Json();
  }
  // Whether `text` is shown in the window within `seconds` (toasts take turns).
  bool toastSaid(const std::string& text, double seconds = 12) {
    for (double waited = 0; waited <= seconds; waited += 0.25) {
      const auto shown = toastsShown();
      if (std::find(shown.begin(), shown.end(), text) != shown.end()) return true;
      advance(0.25);
    }
    return false;
  }
  std::set<int32_t> liveKeys() {
    std::set<int32_t> live;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && ui::test::isShown(*b) && b->isEnabled()) live.insert(b->tag());
    });
    return live;
  }
};

// With nothing to send through (none connected, or the earphone chosen on the
// audio-route menu), an air-conditioner key leaves the state, the panel and
// the settings as they were, sends nothing, and is told: the help at the
// first press, a short note at the next.
TEST_F(AirStateScreenTest, AKeyNothingCanSendLeavesTheStateAndThePanel) {
  struct Row {
    const char* what;
    bool connected;
    bool earphone;
  };
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  for (const Row& row : {Row{"no emitter connected", false, false}, Row{"the earphone chosen", true, true}}) {
    SCOPED_TRACE(row.what);
    keepState("air", 28);
    emitter_->setConnected(true);
    store()->isEarphone = false;
    show(remote);
    auto panel = screen_->airViewController();
    ASSERT_TRUE(panel);
    ASSERT_EQ(shownTemperature(*panel), 28);
    emitter_->setConnected(row.connected);
    store()->isEarphone = row.earphone;
    ASSERT_TRUE(defaults().removeObjectForKey(kCount));
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE("press " + std::to_string(press));
      ASSERT_NE(key(811), nullptr);
      tap(*key(811));
      settle();
      loop().runUntilIdle();
      EXPECT_EQ(panel->state()->_temp, 28);
      EXPECT_EQ(shownTemperature(*panel), 28);
      EXPECT_EQ(fileState("air").value("temp", 0), 28);
      EXPECT_EQ(screen_->demoView() && screen_->demoView()->isShown(), press == 1) << "the help at the first press";
      EXPECT_EQ(defaults().integerForKey(kCount), press);
      screen_->insertAudioHandler();
    }
    EXPECT_TRUE(sentBlobs().empty());
  }
}

// A key that was sent keeps the state sent on the panel (the appliance holds
// it); when the settings refuse it, the screen says so where the key was
// pressed, with the folder's reason, and the file keeps the state before.
TEST_F(AirStateScreenTest, AStateTheSettingsRefuseIsSaidAtTheKey) {
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  for (const auto& fault : testing_support::storeFaultCases()) {
    SCOPED_TRACE(fault.name);
    keepState("air", 28);
    show(remote);
    auto panel = screen_->airViewController();
    ASSERT_TRUE(panel);
    const size_t sentBefore = sentBlobs().size();
    {
      testing_support::ScopedStoreFault refused(documents(), fault.fault);
      ASSERT_NE(key(811), nullptr);
      tap(*key(811));
      settle();
      EXPECT_EQ(sentBlobs().size(), sentBefore + 1) << "sent";
      EXPECT_EQ(panel->state()->_temp, 29);
      EXPECT_EQ(shownTemperature(*panel), 29) << "the state sent stays on the panel";
      const std::string said = platform::format(platform::localized(LayoutViewController::kAirStateNotKept),
                                                {storeWriteFaultText(fault.said)});
      EXPECT_TRUE(toastSaid(said)) << said;
      EXPECT_EQ(fileState("air").value("temp", 0), 28);
    }
    loop().runUntilIdle();
  }
}

// Settings unreadable for one start with the air remote on screen, then the
// file back: the next start finds the state the user left, not the state
// made for the screen meanwhile.
TEST_F(AirStateScreenTest, AStartWithoutTheSettingsLeavesTheStateAsTheUserLeftIt) {
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  keepState("air", 28);
  MVAirRemoteStateManager::resetForTesting();  // the process ends
  const std::filesystem::path file = defaults().filePath();
  const std::filesystem::path away = file.string() + ".away";
  std::filesystem::rename(file, away);
  std::filesystem::create_directory(file);  // a folder in its place cannot be read, whoever runs the test
  platform::UserDefaults::resetForTesting(documents().string());
  ASSERT_TRUE(defaults().isUnread());

  show(remote);
  ASSERT_TRUE(screen_->airViewController());
  loop().runUntilIdle();
  MVAirRemoteStateManager::resetForTesting();  // the process ends

  std::filesystem::remove(file);
  std::filesystem::rename(away, file);
  platform::UserDefaults::resetForTesting(documents().string());
  ASSERT_FALSE(defaults().isUnread());
  show(remote);
  auto panel = screen_->airViewController();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->state()->_power, 1);
  EXPECT_EQ(panel->state()->_mode, 4);
  EXPECT_EQ(panel->state()->_temp, 28);
  EXPECT_EQ(shownTemperature(*panel), 28);
  loop().runUntilIdle();
  EXPECT_EQ(fileState("air").value("temp", 0), 28);
}

// Whoever changes the state of the remote on screen (a climate task the
// socket took late writes it at once, a caller changing it in place has it
// written when the turn is over), the panel and the keys it rules follow at
// once, without the screen being opened again.
TEST_F(AirStateScreenTest, AChangeMadeElsewhereIsDrawnAtOnce) {
  struct Row {
    const char* what;
    std::function<void(LayoutScreenTest&, MVAirRemoteState&)> write;
  };
  const std::vector<Row> rows = {
      {"written at once",
       [](LayoutScreenTest&, MVAirRemoteState&) { EXPECT_TRUE(MVAirRemoteStateManager::sharedManager()->synchronize()); }},
      {"written when the turn is over", [](LayoutScreenTest& t, MVAirRemoteState&) { t.loop().runUntilIdle(); }},
  };
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    keepState("air", 28);
    show(remote);
    auto panel = screen_->airViewController();
    ASSERT_TRUE(panel);
    ASSERT_EQ(shownTemperature(*panel), 28);
    ASSERT_EQ(liveKeys().count(811), 1u);

    const auto state = [] { return MVAirRemoteStateManager::sharedManager()->getAirRemoteState(std::string("air")); };
    state()->_temp = 20;
    row.write(*this, *state());
    EXPECT_EQ(shownTemperature(*panel), 20);

    state()->_power = 0;
    row.write(*this, *state());
    EXPECT_EQ(liveKeys(), (std::set<int32_t>{800, 876})) << "switched off, only power and the timer";
    EXPECT_LT(panel->modeImageView()->alpha(), 1);
  }
}

// The keys lie below the whole display on every screen size; the display
// shows the stored state as soon as it opens.
TEST_F(LayoutScreenTest, AirConditionerKeysLeaveTheWholeDisplayInSight) {
  struct ScreenSize {
    const char* name;
    platform::DeviceProfile profile;
  };
  for (const auto& size : {ScreenSize{"phone", platform::DeviceProfile::phone()},
                           ScreenSize{"small phone", platform::DeviceProfile::smallPhone()},
                           ScreenSize{"pad", platform::DeviceProfile::pad()}}) {
    SCOPED_TRACE(size.name);
    window().setRootViewController(nullptr);
    useProfile(size.profile);
    MVDataManager::resetForTesting();
    MVAirRemoteStateManager::resetForTesting();
    store()->irSender()->setDevice(emitter_);
    screen_ = ui::make<LayoutViewController>();
    nav_ = ui::make<ui::NavigationController>(screen_);
    setRoot(nav_);
    auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
    auto stored = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote->_id);
    stored->_power = 1;
    stored->_mode = 4;
    stored->_temp = 24;
    show(remote);
    auto panel = screen_->airViewController();
    ASSERT_TRUE(panel);
    const ui::Rect display = panel->view()->frame();
    int keys = 0;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      auto* button = dynamic_cast<KeyButton*>(&v);
      if (!button || !ui::test::isShown(*button)) return;
      ++keys;
      const ui::Rect frame = button->convertRect(button->bounds(), screen_->view().get());
      EXPECT_FALSE(frame.intersects(display)) << "key " << button->tag() << " covers the display";
      EXPECT_LE(frame.maxY(), screen_->view()->bounds().height()) << "key " << button->tag() << " is cut off";
    });
    EXPECT_GE(keys, 7);
    // The stored state at once: cooling at 24 degrees.
    EXPECT_TRUE(ui::test::isShown(*panel->modeImageView()));
    EXPECT_TRUE(ui::test::isShown(*panel->tempImageView()));
    EXPECT_EQ(panel->modeImageView()->alpha(), 1);
    saveSnapshot(std::string("air-panel-") + size.name + ".png");
  }
}

TEST_F(LayoutScreenTest, AirTimerSendsThePickedTime) {
  auto remote = air(MVRemoteUtil::kAirWithScreenTemplateId);
  show(remote);
  auto state = screen_->airViewController()->state();
  ASSERT_TRUE(state);
  struct Case {
    const char* what;
    int row;  // -1: cancel
    int minutes;
  };
  for (const auto& c : {Case{"10:30", 20, 630}, Case{" 0:30", 0, 30}, Case{"cancel", -1, 0}}) {
    SCOPED_TRACE(c.what);
    const size_t before = sentBlobs().size();
    ASSERT_NE(key(876), nullptr);
    tap(*key(876));
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker && picker->pickerView());
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(0), 0);
    if (c.row < 0) {
      tap(*picker->cancelButton());
      settle();
      EXPECT_EQ(sentBlobs().size(), before);
      continue;
    }
    if (c.row > 0) spin(*picker->pickerView(), 0, c.row);
    auto copy = std::make_shared<MVAirRemoteState>(*state);
    MVRemoteHelper helper;
    const auto expected = blobsOf(helper.fetchAirTimerInfrared(screen_->findKeyByKeyID("air-876"), copy, c.minutes));
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(timingsOf(expected.front()).empty());
    tap(*picker->doneButton());
    settle();
    const auto sent = sentBlobs();
    ASSERT_EQ(sent.size(), before + expected.size());
    EXPECT_EQ(timingsOfAll(std::vector<Bytes>(sent.begin() + static_cast<long>(before), sent.end())),
              timingsOfAll(expected));
    EXPECT_EQ(state->_timer_value, c.minutes);
  }
}

TEST_F(LayoutScreenTest, AirTimerSendsNothingOnceTheScreenIsGone) {
  show(air(MVRemoteUtil::kAirWithScreenTemplateId));
  ASSERT_NE(key(876), nullptr);
  tap(*key(876));
  settle();
  auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
  ASSERT_TRUE(picker);
  std::weak_ptr<LayoutViewController> gone = screen_;
  nav_->setViewControllers({ui::make<ui::ViewController>()}, false);
  screen_.reset();
  settle();
  ASSERT_TRUE(gone.expired());
  tap(*picker->doneButton());
  settle();
  EXPECT_TRUE(sentBlobs().empty());
}

TEST_F(LayoutScreenTest, AirConditionerWithoutDisplayTakesThePlainRoad) {
  auto remote = air(MVRemoteUtil::kAirNoScreenTemplateId);
  for (const auto& k : remote->keys().value_or(MVRemote::Keys::value_type{})) {
    auto code = std::make_shared<MVInfrared>();
    code->_id = *k->_id + "-code";
    code->_key_id = k->_id;
    code->_freq = 38000;
    code->_infraredValue = Bytes{static_cast<uint8_t>(k->_keyType & 0xff), 7};
    k->_protocol = 0;
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
  }
  EXPECT_TRUE(store()->saveCompletedRemote(remote));
  remote = store()->getRemote("air");
  show(remote);
  EXPECT_FALSE(screen_->hasScreenAirCondition());
  EXPECT_FALSE(screen_->airViewController());
  MVRemoteHelper helper;
  const auto expected = blobsOf(helper.fetchRemoteInfrared(remote, screen_->findKeyByKeyID("air-811")));
  ASSERT_FALSE(expected.empty());
  ASSERT_NE(key(811), nullptr);
  tap(*key(811));  // sent although no state says the air conditioner is on
  settle();
  EXPECT_EQ(sentBlobs(), expected);
  EXPECT_FALSE(MVAirRemoteStateManager::sharedManager()->currentRemoteId);
}

// ---------------------------------------------------------------- toggle key

TEST_F(LayoutScreenTest, ToggleKeyAlternatesItsHalvesThroughTheHelper) {
  auto remote = tv();
  for (const auto& k : remote->keys().value_or(MVRemote::Keys::value_type{})) {
    if (k->_keyType != 809) continue;
    std::vector<std::shared_ptr<MVInfrared>> halves;
    for (const char* mark : {"A", "B"}) {
      auto code = std::make_shared<MVInfrared>();
      code->_id = *k->_id + "-" + mark;
      code->_key_id = k->_id;
      code->_freq = 36000;
      code->_remarks = mark;
      code->_infraredValue = Bytes{static_cast<uint8_t>(mark[0])};
      halves.push_back(code);
    }
    k->setInfrareds(halves);
  }
  EXPECT_TRUE(store()->saveCompletedRemote(remote));
  remote = store()->getRemote("tv");
  show(remote);
  MVRemoteHelper helper;  // a fresh helper answers as the shared one does for a new remote
  std::vector<Bytes> expected;
  for (int press = 0; press < 3; ++press) {
    const auto codes = blobsOf(helper.fetchRemoteInfrared(remote, screen_->findKeyByKeyID("tv-809")));
    expected.insert(expected.end(), codes.begin(), codes.end());
    screen_->sendKeySignal("tv-809");
  }
  EXPECT_EQ(expected, (std::vector<Bytes>{{'B'}, {'A'}, {'B'}}));
  EXPECT_EQ(sentBlobs(), expected);
}

// ---------------------------------------------------------------- dropping into the extended keys

TEST_F(LayoutScreenTest, KeyDroppedOnTheExtendedKeysOnlyWhenItsInsetFrameMeetsThem) {
  const double pace = 375.0 / 48;
  struct Case {
    double lastMove;
    bool dropped;
  };
  for (const auto& c : {Case{15, false}, Case{17, true}}) {
    SCOPED_TRACE(c.lastMove);
    auto remote = tv();
    ASSERT_TRUE(saveKeyPosition("tv-801", 30, 55));
    show(store()->getRemote("tv"));
    ASSERT_EQ(screen_->customKeyFrame().origin, ui::Point(39 * pace, 55 * pace));
    screen_->enableEdit(true);
    KeyButton* button = key(801);
    ASSERT_NE(button, nullptr);
    // Held: a dropped key's container leaves the layout and would be freed.
    auto container = button->superview()->shared_from_this();
    ASSERT_EQ(container->frame().origin, ui::Point(30 * pace, 55 * pace));
    const size_t extended = screen_->layout()->customKeyContainer()->size();
    // The extended key ("…") is drawn disabled while its list is empty, and
    // still takes a drop then.
    KeyButton* more = nullptr;
    for (const auto& v : screen_->view()->subviews())
      if (v->frame() == screen_->customKeyFrame() && !v->subviews().empty())
        more = dynamic_cast<KeyButton*>(v->subviews().back().get());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->isEnabled(), extended > 0);
    pan(*button, {{12, 0}, {c.lastMove, 0}});
    settle();
    EXPECT_TRUE(screen_->layoutChanged());
    const auto& list = *screen_->layout()->customKeyContainer();
    EXPECT_EQ(more->isEnabled(), !list.empty());
    if (c.dropped) {
      EXPECT_FALSE(container->superview());
      ASSERT_EQ(list.size(), extended + 1);
      EXPECT_EQ(list.back(), "tv-801");
    } else {
      EXPECT_TRUE(container->superview());
      EXPECT_EQ(list.size(), extended);
      EXPECT_DOUBLE_EQ(container->frame().x(), 31 * pace);
      EXPECT_DOUBLE_EQ(container->frame().y(), 55 * pace);
    }
    screen_->enableEdit(false);
  }
}

namespace {

// The key buttons of a container.
std::vector<remote::KeyButton*> buttonsOf(ui::View& container) {
  std::vector<remote::KeyButton*> out;
  for (const auto& v : container.subviews())
    if (auto* b = dynamic_cast<remote::KeyButton*>(v.get())) out.push_back(b);
  return out;
}

}  // namespace

TEST_F(LayoutScreenTest, DroppedGroupAddsTheKeysTheRemoteHas) {
  struct Case {
    const char* what;
    bool with822;   // without it, the template's 822 is a button without key
    int32_t keyType;  // a key of the dragged container
  };
  for (const auto& c : {Case{"group of the channel keys", true, 807}, Case{"key the remote lacks", false, 822}}) {
    SCOPED_TRACE(c.what);
    show(planner_test::storeRemote(*store(), std::string("r") + (c.with822 ? "1" : "2"), 1, kTvTemplate,
                                   planner_test::tvSeeds(c.with822)));
    screen_->enableEdit(true);
    KeyButton* button = key(c.keyType);
    ASSERT_NE(button, nullptr);
    ui::ViewPtr container = button->superview()->shared_from_this();
    std::vector<std::string> present;
    for (auto* b : buttonsOf(*container))
      if (!b->keyid().empty()) present.push_back(b->keyid());
    EXPECT_EQ(present.empty(), !c.with822);
    // A key the remote lacks is not offered for moving at all.
    EXPECT_EQ(shown(*button), c.with822);
    if (!c.with822) {
      screen_->enableEdit(false);
      continue;
    }
    const auto before = *screen_->layout()->customKeyContainer();
    // Onto the extended key, overlapping it by more than a unit both ways.
    const ui::Rect target = screen_->customKeyFrame();
    const ui::Point move{target.x() + 2 * screen_->pace() - container->frame().x(),
                         target.y() + 2 * screen_->pace() - container->frame().y()};
    pan(*button, {{move.x / 2, move.y / 2}, move});
    settle();
    EXPECT_FALSE(container->superview()) << "the container goes in every case";
    std::vector<std::string> added(screen_->layout()->customKeyContainer()->begin() + static_cast<long>(before.size()),
                                   screen_->layout()->customKeyContainer()->end());
    EXPECT_EQ(added, present);
    EXPECT_EQ(screen_->layoutChanged(), !present.empty());
    screen_->enableEdit(false);
  }
}

TEST_F(LayoutScreenTest, SpecialKeysDoNotMove) {
  show(tv());
  screen_->enableEdit(true);
  ui::View* extended = nullptr;
  for (const auto& v : screen_->view()->subviews())
    if (v->frame() == screen_->customKeyFrame()) extended = v.get();
  ASSERT_TRUE(extended);
  ASSERT_FALSE(extended->subviews().empty());
  const ui::Rect before = extended->frame();
  pan(*extended->subviews().front(), {{-12, -8}, {-60, -40}});
  settle();
  EXPECT_EQ(extended->frame(), before);
  EXPECT_FALSE(screen_->layoutChanged());
}

// ---------------------------------------------------------------- banner and the stored socket list

TEST_F(LayoutScreenTest, BannerFollowsTheUsersStoredSocketList) {
  store()->setCurLang(0);
  auto user = std::make_shared<MVUser>();
  user->_token = "token-1";
  store()->setCurUser(user);
  struct Case {
    const char* what;
    Json stored;  // null: nothing stored
    bool shown;
  };
  const std::vector<Case> cases = {
      {"nothing stored", Json(), true},
      {"an empty list of the user", Json{{"token-1", Json::array()}}, false},
      {"a list of another user only", Json{{"token-2", Json::array()}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored.is_null())
      EXPECT_TRUE(defaults().removeObjectForKey("LocalMVWiFiSocketOutletList"));
    else
      EXPECT_TRUE(defaults().setObject("LocalMVWiFiSocketOutletList", c.stored));
    show(tv());
    EXPECT_EQ(screen_->socketDemoView() && screen_->socketDemoView()->superview(), c.shown);
  }
}

// ---------------------------------------------------------------- end to end

namespace {

// The audio dongle over the simulated audio output, plugged in, as the
// sender's emitter.
class LayoutScreenDongleTest : public LayoutScreenTest {
 protected:
  void SetUp() override {
    platform::setAudioPlatform(audio_);
    MVAudioIrDevice::resetForTesting();
    audio_->simSession()->setOutputPorts({"Headphones"});
    LayoutScreenTest::SetUp();
    store()->irSender()->setDevice(MVAudioIrDevice::getDevice());
  }
  void TearDown() override {
    LayoutScreenTest::TearDown();
    MVAudioIrDevice::resetForTesting();
    loop().runUntilIdle();
    platform::setAudioPlatform(nullptr);
  }

  std::shared_ptr<platform::SimAudio> audio_ = std::make_shared<platform::SimAudio>();
};

}  // namespace

TEST_F(LayoutScreenDongleTest, TappedKeyPlaysItsCodeOnTheDongle) {
  // An NEC frame as the code of the power key.
  const std::vector<int32_t> timings = fakes::necTimings(0x00FF30CF);
  const Bytes runs = fakes::runLengthBytes(timings);
  auto remote = planner_test::storeRemote(*store(), "nec", 1, kTvTemplate, {{800, ""}});
  for (const auto& k : remote->keys().value_or(MVRemote::Keys::value_type{})) {
    k->_protocol = 0;
    auto code = std::make_shared<MVInfrared>();
    code->_id = *k->_id + "-nec";
    code->_key_id = k->_id;
    code->_freq = 38000;
    code->_infraredValue = ir::engineCipher().blobEncrypt(runs).value_or(Bytes());
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
  }
  EXPECT_TRUE(store()->saveCompletedRemote(remote));
  show(store()->getRemote("nec"));
  ASSERT_TRUE(store()->isConnected());
  ASSERT_NE(key(800), nullptr);
  tap(*key(800));
  settle();
  advance(3);

  ASSERT_EQ(audio_->played().size(), 1U);
  const auto d = fakes::demodulateCarrier(audio_->playedSamples());
  std::vector<int32_t> units(1024);
  units.resize(static_cast<size_t>(audioir::readRuns(runs, units)));
  const auto expected = fakes::expectedFrames(units);
  ASSERT_EQ(d.runs.size(), expected.size());
  // A sine sample that rounds to zero at a mark's end moves one frame.
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(d.runs[k], expected[k], 1) << "run " << k;
  EXPECT_EQ(defaults().integerForKey(kCount), 0);
}

// One remote of every appliance kind of the built data set, downloaded as a
// match ends and shown with the dongle plugged in: every key of the template
// (the number pad's digits among them) that the remote's source names sends
// its code, one code a press, and every other key is drawn dimmed and sends
// nothing. The rows give the template keys each source names.
TEST_F(LayoutScreenDongleTest, EveryKindsRemoteOfTheCollectionSendsTheTemplateKeysItsSourceNames) {
  const auto path = platform::Bundle::main().pathForResource("irdb", "bin");
  ASSERT_TRUE(path);
  std::ifstream in(*path, std::ios::binary);
  const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ir::LoadResult loaded = ir::loadIrDb(data);
  ASSERT_TRUE(loaded.ok());
  const ir::IrDbTables& t = loaded.tables;
  if (t.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  ir::ScopedIrDbTables installed(t);

  struct Row {
    int machineType;
    const char* brand;   // English name
    const char* serial;  // the source file's stem
    std::set<int32_t> sends;
  };
  const std::vector<Row> rows = {
      // A TV part of a combined remote: power, input ("tv_video"), volume and
      // channel; no mute, menu, arrows, OK, exit or digits.
      {1, "Samsung", "00025G Samsung_00025G_2", {800, 801, 807, 808, 809, 810}},
      // The fan names its light and three speeds, none of the template's keys.
      {3, "Hampton Bay", "UC7078T", {}},
      {4, "Benq", "MP620", {800, 818, 819, 820, 821, 822}},
      // "<" and ">" are its left and right; no OK, back, volume or channel.
      {5, "Amstrad", "SRX2101", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 800, 804, 818, 819, 820, 821, 822}},
      // No power, mute or pause ("|_|" is not read); its ">" beside rewind
      // and forward, with no play key of another name, is its play key; its
      // menu key is among the extended keys, the template places none.
      {6, "Samsung", "00025G Samsung_00025G",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 817, 818, 819, 820, 821, 824, 825, 826, 828, 829, 839}},
      // "start/stop" and "self_timer".
      {7, "Canon", "WL-D71", {852, 853}},
      {8, "Rademacher", "9490", {1, 2, 3, 4, 5}},
      // Power and volume; no mute, menu or digits.
      {9, "Yamaha", "AX-960", {800, 809, 810}},
      {11, "Apple", "A1156", {822}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.brand) + " " + row.serial);
    std::optional<std::string> id;
    const ir::IrDbCollection* collection = t.collection(7, row.machineType);
    ASSERT_NE(collection, nullptr);
    for (const ir::IrDbGroup& g : collection->groups) {
      if (g.brandIndex >= t.brands.size() || t.brands[g.brandIndex].en != row.brand || g.variants.empty() ||
          g.variants[0].serials.empty() || g.variants[0].serials[0] == 0 ||
          t.serialNames7.at(g.variants[0].serials[0] - 1u) != row.serial)
        continue;
      id = ir::formatRemoteId({7, static_cast<uint32_t>(row.machineType), t.brands[g.brandIndex].brandId,
                               g.countOrSubId, 0, g.brandIndex});
    }
    ASSERT_TRUE(id) << "not in the data set";
    auto remote = MVLocalIrDb::getIrDb()->downloadReomte(*id, std::nullopt, 2);
    ASSERT_TRUE(remote);
    ASSERT_TRUE(FoundRemoteAdder::store(remote));
    show(store()->getRemote(remote->_id));
    ASSERT_TRUE(screen_->layout()->useModelLayout());

    std::set<int32_t> sent;
    size_t codes = 0;
    size_t drawnNamed = 0;
    std::vector<KeyButton*> drawn;
    ui::test::detail::walk(*screen_->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<KeyButton*>(&v); b && b->tag() < 2000 && shown(*b)) drawn.push_back(b);
    });
    for (KeyButton* button : drawn) {
      SCOPED_TRACE(button->tag());
      const size_t before = audio_->played().size();
      tap(*button);
      settle();
      advance(3);
      const size_t played = audio_->played().size() - before;
      EXPECT_LE(played, 1u);
      EXPECT_EQ(played == 1, button->isEnabled()) << "a dimmed key sent, or a live one did not";
      if (played != 0) sent.insert(button->tag());
      codes += played;
      drawnNamed += row.sends.count(button->tag());
    }
    EXPECT_EQ(codes, drawnNamed);
    // The number pad's digits.
    for (const auto& digit : screen_->layout()->planner().numberPadButtons())
      if (digit.enabled && digit.keyType >= 0 && digit.keyType <= 9) sent.insert(digit.keyType);
    EXPECT_EQ(sent, row.sends);
    EXPECT_FALSE(frontAlert());
  }
}
