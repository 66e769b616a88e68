// SPDX-License-Identifier: GPL-3.0-or-later
// The remote screen driven as a user would: taps reaching the emitter through
// the store, the no-emitter count and help pop-up, the not-tested question,
// vibration, the Volume repeat, edit-mode drags, drops and saving, the
// favourites key, the smart-socket banner and the grid.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/ADViewController.h"
#include "app/screens/ShellScreens.h"
#include "emitters/screens/MVPopupDemoView.h"
#include "fakes/ScriptedEmitter.h"
#include "finding/screens/MatchViewController.h"
#include "model/MVRemoteUtil.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "remote/PlannerFixture.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/LayoutViewController.h"
#include "store/MVAirRemoteStateManager.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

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
    platform::setCurrentClock(nullptr);
    MVAirRemoteStateManager::resetForTesting();
    MVDataManager::resetForTesting();
  }

  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }

  // The TV remote of the template, each key with a code of carrier
  // 38000 + its type and a blob naming the type.
  std::shared_ptr<MVRemote> tv(const std::string& id = "tv") {
    auto remote = planner_test::storeRemote(*store(), id, 1, kTvTemplate, planner_test::tvSeeds());
    for (const auto& key : remote->keys().value_or(MVRemote::Keys::value_type{})) {
      auto code = std::make_shared<MVInfrared>();
      code->_id = *key->_id + "-code";
      code->_key_id = key->_id;
      code->_freq = 38000 + key->_keyType;
      code->_infraredValue = Bytes{static_cast<uint8_t>(key->_keyType & 0xff), 1, 2};
      key->_protocol = 0;
      key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{code});
    }
    store()->saveCompletedRemote(remote);
    return store()->getRemote(id);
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

TEST_F(LayoutScreenTest, WithoutEmitterThePopupComesAtTheFirstAndEveryFifthPress) {
  show(tv());
  struct Case {
    const char* what;
    bool earphone;
  };
  for (const Case c : {Case{"disconnected", false}, Case{"earphone mode", true}}) {
    SCOPED_TRACE(c.what);
    defaults().removeObjectForKey(kCount);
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

TEST_F(LayoutScreenTest, UnreadableCountCountsAsNone) {
  show(tv());
  emitter_->setConnected(false);
  for (const Json& stored : {Json("3"), Json(true), Json::array()}) {
    SCOPED_TRACE(stored.dump());
    defaults().setObject(kCount, stored);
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
    defaults().removeObjectForKey(kCount);
    screen_->sendKeySignal("tv-800");
    auto demo = screen_->demoView();
    ASSERT_TRUE(demo && demo->isShown());
    auto* button = ui::test::findButton(window(), c.button);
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
  defaults().removeObjectForKey(kCount);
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
    store()->addNotAudioRemoteIds(remote->_id);
    screen_->sendKeySignal("tv-800");
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Correct remote control electric?");
    answerAlert(c.answer);
    settle();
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

TEST_F(LayoutScreenTest, VibratesOnlyWhenAsked) {
  show(tv());
  for (const Json& vibrate : {Json(true), Json(false), Json("YES")}) {
    SCOPED_TRACE(vibrate.dump());
    defaults().setObject(LayoutViewController::kVibrateKey, vibrate);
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
    auto position = std::make_shared<MVKeyPosition>();
    position->_key_id = "tv-801";
    position->_icol = 20;
    position->_irow = 48;
    ASSERT_TRUE(store()->saveKeyPosition(position));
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
  store()->saveCompletedRemote(remote);
  remote = store()->getRemote("tv");
  ASSERT_FALSE(remote->belongToCurrentUser());
  auto state = MVAirRemoteStateManager::sharedManager()->getAirRemoteState(remote->_id);
  state->_power = 1;
  state->_temp = 24;
  store()->addNotAudioRemoteIds(remote->_id);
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
  if (screen_->layout()->macroKeyContainer())
    EXPECT_EQ(favourites->macroKeys(), screen_->layout()->macroKeyContainer());
  EXPECT_EQ(favourites->remote(), screen_->remote());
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
      defaults().removeObjectForKey(LayoutViewController::kSocketDemoTimeKey);
    } else {
      const double now = platform::millisecondsSinceEpoch(clock_->now()) / 1000.0;
      char text[64];
      std::snprintf(text, sizeof text, "%f", now - c.tappedDaysAgo * day);
      defaults().setString(LayoutViewController::kSocketDemoTimeKey, text);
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
