// SPDX-License-Identifier: GPL-3.0-or-later
// The home screen: its scene, the tabs of each kind of item, the remembered
// item, the title, the drawer and the bar's actions.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HomeScreenFixture.h"
#include "app/StartUp.h"
#include "family/MVFamilyGroupInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/MarqueeLabel.h"

namespace home_test {
namespace {

using ui::test::find;
using ui::test::isShown;

const std::string kNotConnected = "Device Not Connected";

// How the item shown now is named in expectations: a remote by its id, a
// set-top box by its MAC, nothing by "".
std::string identity(const std::shared_ptr<MVBaseRemote>& item) {
  if (auto r = std::dynamic_pointer_cast<MVRemote>(item)) return r->_id.value_or("?");
  if (auto b = std::dynamic_pointer_cast<MVOttRemote>(item)) return b->_mac.value_or("?");
  return item ? "other" : "";
}

TEST_F(HomeScreenTest, SceneHoldsItsBarAboveTheDrawerAndHidesTheNavigationBar) {
  launch();
  settle();
  ui::View& root = *home().view();
  for (const char* id : {"leftBarButton", "menuBtn", "scenesBtn", "scanButton", "helpBtn", "settingsButton"}) {
    EXPECT_NE(find<ui::Button>(root, id), nullptr) << id;
  }
  auto* title = find<ui::MarqueeLabel>(root, "titleLabel");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->marqueeType(), ui::MarqueeLabel::kTypeLeftRight);
  EXPECT_EQ(title->rate(), 40);
  auto* bar = find<ui::View>(root, "barView");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->frame(), ui::Rect(0, 0, 375, 44));
  EXPECT_EQ(bar->backgroundColor(), ui::Color::blackColor());
  auto* content = find<ui::View>(root, "contentView");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->frame(), ui::Rect(0, 44, 375, 623));
  EXPECT_EQ(home().drawerController()->view()->frame(), content->bounds());
  EXPECT_TRUE(nav().isNavigationBarHidden());
  EXPECT_TRUE(isShown(*home().view()));
  // The drawer holds the scene's remote list and opens to 70 % of the screen.
  EXPECT_NE(std::dynamic_pointer_cast<RemoteListViewController>(home().drawerController()->leftDrawerViewController()),
            nullptr);
  EXPECT_EQ(home().drawerController()->centerViewController(), home().hmSegmentedControlViewController());
  EXPECT_DOUBLE_EQ(home().drawerController()->maximumLeftDrawerWidth(), 0.7 * 375);
  // The scene's name waits behind the title.
  auto scene = store()->curScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(home().sceneLabel()->text(), scene->localeName());
  EXPECT_FALSE(isShown(*home().sceneLabel()));
}

TEST_F(HomeScreenTest, TabsFollowTheKindOfTheShownItemAndEachSwitchReleasesThePreviousTabs) {
  auto tv = addRemote("tv01", 1);
  auto stb = addRemote("stb01", 5);
  auto iptv = addRemote("iptv01", 10);
  auto box = addBox("AA:BB:CC:DD:EE:01", "Living box");
  launch();
  settle();
  const std::string small = RemoteHomeViewController::kMenuSmallImage;
  const std::string one = "RemoteShowViewController";
  struct Case {
    const char* name;
    std::shared_ptr<MVBaseRemote> item;
    int32_t dataLanguage;
    std::vector<std::string> tabs;
    std::vector<std::string> titles;
    std::string menuImage;
  };
  const std::vector<Case> cases = {
      {"TV remote", tv, 0, {one}, {"IR Remote"}, small},
      {"set-top box remote, simplified Chinese", stb, 0, {one, "stationCollection"}, {"IR Remote", "Live TV"}, small},
      {"set-top box remote, traditional Chinese", stb, 1, {one}, {"IR Remote"}, small},
      {"set-top box remote, no data language", stb, -1, {one}, {"IR Remote"}, small},
      {"IPTV remote, simplified Chinese", iptv, 0, {one, "stationCollection"}, {"IR Remote", "Live TV"}, small},
      {"IPTV remote, traditional Chinese", iptv, 1, {one}, {"IR Remote"}, small},
      {"set-top box", box, 0, {"boxRemote", "ppp"}, {"Remote", "Videos"}, small},
      {"smart socket", socket("11:22:33:44:55:66"), 0, {"SocketViewController"}, {""},
       RemoteHomeViewController::kSocketMenuImage},
      {"home hub", hub("Home"), 0, {"MVManagerViewController"}, {""}, small},
      {"nothing", nullptr, 0, {one}, {"Remote"}, small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store()->setCurLang(c.dataLanguage);
    std::vector<std::weak_ptr<ui::ViewController>> previous(tabs().begin(), tabs().end());
    ASSERT_FALSE(previous.empty());
    showItem(c.item);
    settle();
    EXPECT_EQ(tabNames(), c.tabs);
    EXPECT_EQ(tabTitles(), c.titles);
    EXPECT_EQ(home().menuBtnImageName(), c.menuImage);
    EXPECT_EQ(home().remote(), c.item);
    EXPECT_EQ(store()->curRemote(), c.item);
    EXPECT_EQ(home().hmSegmentedControlViewController()->segmentedControl()->isHidden(), c.tabs.size() == 1);
    for (const auto& w : previous) EXPECT_TRUE(w.expired()) << "a tab of the previous item is still alive";
    if (auto tab = remoteTab()) {
      // The remote tab shows the remote, or offers to add one.
      auto remote = std::dynamic_pointer_cast<MVRemote>(c.item);
      EXPECT_EQ(tab->remote(), remote);
      EXPECT_EQ(tab->btnAddRemote()->isHidden(), remote != nullptr);
      if (remote) {
        ASSERT_TRUE(tab->layoutViewController());
        EXPECT_EQ(tab->layoutViewController()->remote(), remote);
      }
    }
  }
}

TEST_F(HomeScreenTest, AShownItemIsRememberedForTheNextLaunch) {
  auto tv = addRemote("tv01", 1);
  auto box = addBox("AA:BB:CC:DD:EE:01", "Living box");
  launch();
  settle();
  passTime(std::chrono::hours(1));  // 01:00 UTC
  struct Case {
    const char* name;
    std::shared_ptr<MVBaseRemote> item;
    std::optional<std::string> remembered;
  };
  const std::vector<Case> cases = {
      {"remote: its id", tv, "tv01"},
      {"set-top box: its MAC", box, "AA:BB:CC:DD:EE:01"},
      {"smart socket: nothing", socket("11:22:33:44:55:66"), std::nullopt},
      {"remote again", tv, "tv01"},
      {"home hub: nothing", hub("Home"), std::nullopt},
      {"remote again", tv, "tv01"},
      {"nothing: nothing", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showItem(c.item);
    settle();
    EXPECT_EQ(lastUseRemoteId(), c.remembered);
    // Synchronised at once: a new process reads the same.
    const Json stored = storedDefaults();
    if (c.remembered) {
      EXPECT_EQ(stored.value(RemoteHomeViewController::kLastUseRemoteIdKey, Json()), Json(*c.remembered));
    } else {
      EXPECT_FALSE(stored.contains(RemoteHomeViewController::kLastUseRemoteIdKey));
    }
  }
  // The remote's use time reached the record and the file.
  EXPECT_EQ(tv->_lastUseTime, "2016-01-01 01:00:00");
  auto reloaded = store()->getRemote(std::string("tv01"));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->_lastUseTime, "2016-01-01 01:00:00");
  EXPECT_EQ(box->_lastUseTime, "2016-01-01 01:00:00");
}

TEST_F(HomeScreenTest, StartShowsTheRememberedItemOrTheFirstOne) {
  addBox("AA:BB:CC:00:00:01", "Box");
  addRemote("c0ffee01", 1);
  addRemote("c0ffee02", 1);
  struct Case {
    const char* name;
    std::optional<Json> stored;
    std::string shown;  // "" for nothing
  };
  const std::vector<Case> cases = {
      {"a remote's id in other case", Json("C0FFEE02"), "c0ffee02"},
      {"a box's MAC in other case", Json("aa:bb:cc:00:00:01"), "AA:BB:CC:00:00:01"},
      {"a stale id: the first of the scene", Json("c0ffee99"), "AA:BB:CC:00:00:01"},
      {"no key", std::nullopt, "AA:BB:CC:00:00:01"},
      {"an empty text", Json(""), "AA:BB:CC:00:00:01"},
      {"not a text", Json(102), "AA:BB:CC:00:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      EXPECT_TRUE(defaults().setObject(RemoteHomeViewController::kLastUseRemoteIdKey, *c.stored));
    } else {
      EXPECT_TRUE(defaults().removeObjectForKey(RemoteHomeViewController::kLastUseRemoteIdKey));
    }
    EXPECT_TRUE(defaults().synchronize());
    relaunch();
    settle();
    EXPECT_EQ(identity(home().remote()), c.shown);
    if (c.shown.empty()) {
      // The remote tab with its add prompt, and the key is gone.
      EXPECT_EQ(tabTitles(), std::vector<std::string>{"Remote"});
      ASSERT_TRUE(remoteTab());
      EXPECT_EQ(remoteTab()->remote(), nullptr);
      EXPECT_EQ(lastUseRemoteId(), std::nullopt);
    } else {
      EXPECT_EQ(lastUseRemoteId(), c.shown);
    }
  }
}

TEST_F(HomeScreenTest, AnEmptyListShowsTheAddPromptAndTheAddRemoteScreenOpensOnceOverTwoLaunches) {
  launchOpeningTheAddScreen();
  EXPECT_EQ(stack(), (std::vector<std::string>{"remote_home", "add_remote"}));
  EXPECT_EQ(home().remote(), nullptr);
  EXPECT_EQ(tabTitles(), std::vector<std::string>{"Remote"});
  EXPECT_EQ(storedDefaults().value(RemoteHomeViewController::kAutoOpenAddRemoteKey, Json()), Json(true));

  relaunch();
  settle();
  EXPECT_EQ(stack(), std::vector<std::string>{"remote_home"});
  EXPECT_EQ(home().remote(), nullptr);
}

// Back from the add-remote screen, the box its "Add" button stored is shown;
// back without adding anything, the add prompt stays.
TEST_F(HomeScreenTest, BackFromAddingShowsWhatWasAddedOrStillTheAddPrompt) {
  launchOpeningTheAddScreen();
  ASSERT_EQ(stack(), (std::vector<std::string>{"remote_home", "add_remote"}));
  nav().pop(true);
  settle();
  EXPECT_EQ(home().remote(), nullptr) << "nothing was added";
  EXPECT_EQ(tabTitles(), std::vector<std::string>{"Remote"});

  nav().push(ui::Storyboard::instantiate("remote", "add_remote"), true);
  settle();
  addBox("AA:BB:CC:00:00:07", "Living");
  nav().pop(true);
  settle();
  EXPECT_EQ(identity(home().remote()), "AA:BB:CC:00:00:07") << "home still offers to add";
  EXPECT_EQ(tabTitles(), (std::vector<std::string>{"Remote", "Videos"}));
  EXPECT_EQ(lastUseRemoteId(), "AA:BB:CC:00:00:07");

  // Something shown already stays shown when more is added.
  nav().push(ui::Storyboard::instantiate("remote", "add_remote"), true);
  settle();
  addBox("AA:BB:CC:00:00:08", "Study");
  nav().pop(true);
  settle();
  EXPECT_EQ(identity(home().remote()), "AA:BB:CC:00:00:07");
}

TEST_F(HomeScreenTest, OnAPadTheStartItemIsShownAgainFiveMillisecondsLater) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    bool withItem;
    bool repeated;
  };
  const std::vector<Case> cases = {
      {"pad", platform::DeviceProfile::pad(), true, true},
      {"pad with an empty list", platform::DeviceProfile::pad(), false, false},
      {"phone", platform::DeviceProfile::phone(), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    closeScreen();
    useProfile(c.profile);
    MVDataManager::resetForTesting();
    store()->setRemoteList(std::vector<MVDataManager::RemoteItem>{});
    std::shared_ptr<MVRemote> tv = c.withItem ? addRemote("tv01", 1) : nullptr;
    const size_t postsBefore = posted(RemoteHomeViewController::kShowRemoteNotification).size();
    launch();
    auto first = tabs().front();
    EXPECT_EQ(home().remote(), tv);
    loop().advance(4);
    EXPECT_EQ(tabs().front(), first);
    loop().advance(1);
    const auto posts = posted(RemoteHomeViewController::kShowRemoteNotification);
    EXPECT_EQ(posts.size() - postsBefore, c.repeated ? 1u : 0u);
    EXPECT_EQ(tabs().front() != first, c.repeated) << "the tabs are built again";
    EXPECT_EQ(home().remote(), tv);
  }
}

TEST_F(HomeScreenTest, TitleShowsTheItemOrTheMissingEmitter) {
  auto tv = addRemote("tv01", 1);
  auto box = addBox("AA:BB:CC:DD:EE:01", "Living box");
  launch();
  settle();
  struct Case {
    const char* name;
    bool connected;
    bool earphone;
    std::shared_ptr<MVBaseRemote> item;
    std::string title;
    bool red;
    std::optional<bool> helpShown;  // none: left as it was
  };
  const std::vector<Case> cases = {
      {"remote, no emitter", false, false, tv, kNotConnected, true, true},
      {"remote, emitter connected", true, false, tv, tv->localeName(), false, false},
      {"remote, earphone mode", true, true, tv, kNotConnected, true, true},
      {"set-top box, no emitter", false, false, box, "Living box", false, std::nullopt},
      {"set-top box, emitter connected", true, false, box, "Living box", false, std::nullopt},
      {"nothing, no emitter", false, false, nullptr, kNotConnected, true, true},
      {"nothing, emitter connected", true, false, nullptr, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setConnected(c.connected);
    store()->isEarphone = c.earphone;
    showItem(c.item);
    settle();
    EXPECT_EQ(home().titleLabel()->text(), c.title);
    EXPECT_EQ(home().titleLabel()->textColor(), c.red ? ui::Color::redColor() : ui::Color::whiteColor());
    if (c.helpShown) {
      EXPECT_EQ(isShown(*home().helpBtn()), *c.helpShown);
    }
  }
  store()->isEarphone = false;
}

// A name too long for the bar shows its start, cut with "…", before it
// scrolls; never its end alone.
TEST_F(HomeScreenTest, ALongTitleRestsAtItsStartCutAtItsEnd) {
  auto tv = addRemote("tv01", 1);
  tv->machine()->_serialnumber = "Living room television on the second floor, by the big window";
  launch();
  settle();
  setConnected(true);
  showItem(tv);
  settle();
  auto title = home().titleLabel();
  const std::string name = tv->localeName();
  ASSERT_EQ(title->text(), name);
  ASSERT_TRUE(title->isScrolling());
  EXPECT_DOUBLE_EQ(title->scrollOffset(), 0);
  const std::string drawn = title->drawnText();
  ASSERT_GT(drawn.size(), 3u);
  EXPECT_EQ(drawn.substr(drawn.size() - 3), "\u2026");
  EXPECT_EQ(name.rfind(drawn.substr(0, drawn.size() - 3), 0), 0u) << drawn;
  EXPECT_LE(ui::textWidth(drawn, title->font()), title->bounds().width());
  // Then it moves towards its end, drawn whole.
  advance(2);
  EXPECT_GT(title->scrollOffset(), 0);
  EXPECT_EQ(title->drawnText(), name);
}

// A long title scrolls through whole in every language, the bar's words
// beside it as wide as they are written: at rest it shows its start, and
// a pass later its end stands at the label's right edge, inside the bar
// and beside every shown button. A frame between (both ends out of the
// label) is the pass, not a cut.
TEST_F(HomeScreenTest, ALongTitleScrollsThroughWholeInEveryLanguage) {
  auto tv = addRemote("tv01", 1);
  tv->machine()->_serialnumber = "Denon RC-1120 DENON living room television by the window";
  launch();
  settle();
  setConnected(true);
  for (const char* code : {"en", "ru", "de", "pl", "hi"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(platform::setLanguage(code));
    showItem(tv);
    settle();
    auto title = home().titleLabel();
    ASSERT_TRUE(title->isScrolling());
    title->setText("");
    title->setText(tv->localeName());  // a pass from its start
    settle();
    const std::string name = title->text();
    EXPECT_DOUBLE_EQ(title->scrollOffset(), 0);
    EXPECT_EQ(name.rfind(title->drawnText().substr(0, title->drawnText().size() - 3), 0), 0u);
    // Inside the bar and the window, beside the shown buttons.
    ui::View* bar = title->superview();
    ASSERT_NE(bar, nullptr);
    const ui::Rect inBar = title->convertRect(title->bounds(), bar);
    EXPECT_TRUE(bar->bounds().contains(inBar)) << inBar;
    EXPECT_TRUE(window().bounds().contains(title->convertRect(title->bounds(), nullptr)));
    for (const auto& sibling : bar->subviews()) {
      if (sibling.get() == title.get() || sibling->isHidden() || sibling->alpha() < 0.01) continue;
      if (!dynamic_cast<ui::Button*>(sibling.get())) continue;
      const ui::Rect overlap = sibling->frame().intersection(inBar);
      EXPECT_TRUE(overlap.isEmpty() || overlap.width() < 0.5) << sibling->identifier() << " " << sibling->frame();
    }
    // The end comes in: the whole overflow is travelled at 40 points a second.
    const double overflow = title->textWidth() - title->bounds().width();
    ASSERT_GT(overflow, 0);
    advance(1 + overflow / 40 + 0.5);
    EXPECT_NEAR(title->scrollOffset(), overflow, 1e-6);
    EXPECT_EQ(title->drawnText(), name);
  }
  platform::setLanguage("en");
}

TEST_F(HomeScreenTest, TitleNotificationsChangeTheBarAndCloseTheHelpPopUp) {
  auto tv = addRemote("tv01", 1);
  launch();
  settle();
  struct Case {
    const char* name;
    bool connected;
    std::string type;
    std::optional<std::string> title;
    std::optional<std::string> shownTitle;  // none: the title before the notification
    std::optional<bool> red;
    std::optional<bool> helpShown;
    std::optional<std::string> sceneText;
  };
  const std::vector<Case> cases = {
      {"remote with a title", true, "remote", "Kitchen TV", "Kitchen TV", false, false, std::nullopt},
      {"remote without a title", true, "remote", std::nullopt, kNotConnected, true, true, std::nullopt},
      {"remote while nothing is connected", false, "remote", "Kitchen TV", std::nullopt, std::nullopt, true,
       std::nullopt},
      {"scene", true, "scene", "Bedroom", std::nullopt, std::nullopt, std::nullopt, "Bedroom"},
      {"set-top box", false, "wifiBox", "Box 2", "Box 2", false, std::nullopt, std::nullopt},
      {"set-top box failed", true, "openBoxFail", "Box offline", "Box offline", true, std::nullopt, std::nullopt},
      {"another type", true, "other", "x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setConnected(c.connected);
    showItem(tv);
    settle();
    const std::string before = home().titleLabel()->text();
    const ui::Color beforeColor = home().titleLabel()->textColor();
    home().helpAction();
    auto demo = home().demoView();
    ASSERT_TRUE(demo && demo->isShown());

    postTitle(c.type, c.title);
    EXPECT_EQ(home().titleLabel()->text(), c.shownTitle.value_or(before));
    if (c.red) {
      EXPECT_EQ(home().titleLabel()->textColor(), *c.red ? ui::Color::redColor() : ui::Color::whiteColor());
    } else {
      EXPECT_EQ(home().titleLabel()->textColor(), beforeColor);
    }
    if (c.helpShown) {
      EXPECT_EQ(isShown(*home().helpBtn()), *c.helpShown);
    }
    if (c.sceneText) {
      EXPECT_EQ(home().sceneLabel()->text(), *c.sceneText);
    }
    EXPECT_FALSE(demo->isShown()) << "the help pop-up closes at any title notification";
    EXPECT_EQ(home().demoView(), nullptr);
  }
}

TEST_F(HomeScreenTest, HelpPopUpDemosOpenTheAdvertisementPageAndAreTracked) {
  addRemote("tv01", 1);
  launch();
  settle();
  struct Case {
    const char* button;
    int32_t type;
    platform::AnalyticsEvent event;
  };
  const std::vector<Case> cases = {
      {"Audio demo", 0, {"体验点击", "无红外提醒弹窗“音频配件”", "demo_click_noir_audio"}},
      {"Socket demo", 2, {"体验点击", "无红外提醒弹窗“插座”", "demo_click_noir_socket"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(isShown(*home().helpBtn())) << "nothing is connected, so the help button shows";
    // The socket's demonstration is offered in the Chinese interface languages.
    store()->setCurLang(0);
    tap(*home().helpBtn());
    settle();
    auto demo = home().demoView();
    ASSERT_TRUE(demo);
    ui::Button* button = c.type == 0 ? demo->audioButton().get() : demo->socketButton().get();
    ASSERT_NE(button, nullptr);
    tap(*button);
    settle();
    auto page = std::dynamic_pointer_cast<ADViewController>(topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), c.type);
    ASSERT_FALSE(analytics_->events().empty());
    EXPECT_EQ(analytics_->events().back(), c.event);
    nav().popToRoot(false);
    settle();
  }
  EXPECT_EQ(analytics_->events().size(), 2u);
}

class HomeDrawerTest : public HomeScreenTest {
 protected:
  void expectBar(bool open) {
    auto& h = home();
    EXPECT_EQ(isShown(*h.sceneLabel()), open);
    EXPECT_EQ(isShown(*h.scenesBtn()), open);
    EXPECT_EQ(isShown(*h.scanButton()), open);
    EXPECT_EQ(h.menuBtn()->isHidden(), open);
    EXPECT_EQ(h.leftBarButtonImageName(), open ? RemoteHomeViewController::kBackImage
                                               : RemoteHomeViewController::kMenuImage);
  }
  void expectAlphas(double fraction) {
    auto& h = home();
    EXPECT_NEAR(h.titleLabel()->alpha(), 1 - fraction, 1e-9);
    EXPECT_NEAR(h.sceneLabel()->alpha(), fraction, 1e-9);
    EXPECT_NEAR(h.helpBtn()->alpha(), 1 - fraction, 1e-9);
  }
};

TEST_F(HomeDrawerTest, FullyOpenShowsTheSceneControlsAndAnyOtherStateTheMenu) {
  addRemote("tv01", 1);
  launch();
  settle();
  expectBar(false);

  tap(*home().leftBarButton());
  settle();
  auto drawer = home().drawerController();
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), drawer->maximumLeftDrawerWidth());
  expectBar(true);
  expectAlphas(1);

  tap(*home().leftBarButton());
  settle();
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  expectBar(false);
  expectAlphas(0);

  // A pan on the centre moves the drawer part of the way: the alphas follow
  // the visible fraction and the bar is the closed one.
  // A point of the remote screen between keys.
  const ui::Point start = home().contentView()->convertPoint({372, 300}, nullptr);
  touchDown(start);
  for (double dx : {10.0, 20.0, 40.0, 60.0}) {
    advance(0.05);
    touchMove({start.x + dx, start.y});
  }
  const double fraction = drawer->visibleLeftDrawerWidth() / drawer->maximumLeftDrawerWidth();
  EXPECT_GT(fraction, 0);
  EXPECT_LT(fraction, 0.5);
  expectAlphas(fraction);
  home().setMyToolbarItem();
  expectBar(false);
  // Released short of half the width it closes; the completion sets the bar.
  advance(0.05);
  touchUpAt({start.x + 60, start.y});
  settle();
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  expectBar(false);
  expectAlphas(0);

  // Showing an item closes the drawer.
  tap(*home().leftBarButton());
  settle();
  showItem(nullptr);
  settle();
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  expectBar(false);
}

// The drawer closed by Escape (on the drawer, or on its emitter list) leaves
// the bar exactly as a tap beside the drawer leaves it, item by item, and
// "⋮" then opens the remote's menu.
TEST_F(HomeDrawerTest, EscapeLeavesTheBarATapBesideTheDrawerLeaves) {
  addRemote("tv01", 1);
  launch();
  settle();
  auto drawer = home().drawerController();
  auto list = std::dynamic_pointer_cast<RemoteListViewController>(drawer->leftDrawerViewController());
  ASSERT_TRUE(list);
  // Each view of the bar: what it is, whether it shows, how opaque, its image.
  auto bar = [this] {
    std::vector<std::string> items;
    ui::test::detail::walk(*home().barView(), [&items](ui::View& v) {
      items.push_back(ui::test::describe(&v) + (isShown(v) ? " shown " : " hidden ") + std::to_string(v.alpha()));
    });
    items.push_back("left image " + home().leftBarButtonImageName());
    return items;
  };
  auto closeDrawer = [&](bool emitterList, bool escape) {
    tap(*home().leftBarButton());
    settle();
    EXPECT_TRUE(drawer->isLeftDrawerOpen());
    if (emitterList) {
      // The list stays in the drawer once opened.
      auto shownList = list->deviceListViewController();
      if (!shownList || !isShown(*shownList->view())) { ASSERT_TRUE(tap(*list->footerView())); }
      settle();
      ASSERT_TRUE(list->deviceListViewController());
      EXPECT_TRUE(isShown(*list->deviceListViewController()->view()));
    }
    if (escape) {
      pressKey("Esc");
    } else {
      // Beside the drawer, on the part of the remote still showing.
      tapAt({drawer->maximumLeftDrawerWidth() + 40, 400});
    }
    settle();
    EXPECT_FALSE(drawer->isLeftDrawerOpen());
  };
  closeDrawer(false, false);
  const auto besides = bar();
  expectBar(false);

  struct Row {
    const char* name;
    bool emitterList;
    bool escape;
  };
  for (const Row& row : std::vector<Row>{{"Escape on the drawer", false, true},
                                         {"Escape on the emitter list", true, true},
                                         {"a tap beside the drawer over its emitter list", true, false}}) {
    SCOPED_TRACE(row.name);
    closeDrawer(row.emitterList, row.escape);
    EXPECT_EQ(bar(), besides);
    expectBar(false);
    expectAlphas(0);
    // "⋮" where it was opens the remote's menu, not another screen.
    const auto screens = stack();
    ASSERT_TRUE(tap(*home().menuBtn()));
    settle();
    EXPECT_EQ(stack(), screens);
    ASSERT_TRUE(frontPopupMenu());
    pressKey("Esc");
    settle();
  }
}

// While the keys are laid out again, a drag never opens the drawer: not from
// the left edge, not over the remote; out of it, the drag opens it again.
TEST_F(HomeDrawerTest, ADragInReLayoutNeverOpensTheDrawer) {
  addRemote("tv01", 1);
  launch();
  settle();
  auto drawer = home().drawerController();
  auto shown = std::dynamic_pointer_cast<RemoteShowViewController>(
      home().hmSegmentedControlViewController()->selectedViewController());
  ASSERT_TRUE(shown);
  ASSERT_TRUE(tap(*home().menuBtn()));
  ASSERT_TRUE(choosePopupMenuItem("Re-layout"));
  settle();
  ASSERT_TRUE(shown->isEnableEdit());
  const ui::Rect content = home().contentView()->convertRect(home().contentView()->bounds(), nullptr);
  auto drag = [&](ui::Point start) {
    double widest = 0;
    touchDown(start);
    for (double dx : {10.0, 30.0, 80.0, 160.0, 220.0}) {
      advance(0.05);
      touchMove({start.x + dx, start.y});
      widest = std::max(widest, drawer->visibleLeftDrawerWidth());
    }
    advance(0.05);
    touchUpAt({start.x + 220, start.y});
    settle();
    return widest;
  };
  for (const ui::Point start : {ui::Point{content.minX() + 4, content.midY()}, ui::Point{content.minX() + 60, content.maxY() - 40}}) {
    SCOPED_TRACE("from x " + std::to_string(start.x));
    EXPECT_EQ(drag(start), 0);
    EXPECT_FALSE(drawer->isLeftDrawerOpen());
    // The remote keeps its whole width on screen.
    EXPECT_EQ(drawer->centerViewController()->view()->convertRect(drawer->centerViewController()->view()->bounds(), nullptr).minX(), content.minX());
    EXPECT_TRUE(shown->isEnableEdit());
  }
  // Out of the re-layout the left edge opens the drawer again.
  pressKey("Esc");
  settle();
  ASSERT_FALSE(shown->isEnableEdit());
  drag({content.minX() + 4, content.midY()});
  EXPECT_TRUE(drawer->isLeftDrawerOpen());
}

// A hub added while home is up is listed in the drawer at once, whichever
// screen added it (the add-hub screen shows it, a scanned family code asks
// the list to show it), and a relaunch shows the drawer's first item, never
// the add prompt while something is stored.
TEST_F(HomeDrawerTest, AnAddedHubIsListedAtOnceAndAfterARestartTheFirstItemIsShown) {
  auto list = [this] { return std::dynamic_pointer_cast<RemoteListViewController>(home().remoteListViewController()); };
  auto addHub = [this](int64_t id, const std::string& name, const char* notification, const char* key) {
    auto group = std::make_shared<MVFamilyGroupInfo>();
    group->_id = id;
    group->_name = name;
    auto saved = store()->saveMVManagerRemote(group);
    platform::NotificationCenter::defaultCenter().post(notification, {},
                                                       {{key, std::any(std::static_pointer_cast<MVBaseRemote>(saved))}});
    settle();
  };
  auto shownHub = [this]() -> std::string {
    auto hub = std::dynamic_pointer_cast<MVManager>(home().remote());
    return hub ? hub->_name.value_or("?") : "";
  };
  launch();
  settle();
  ASSERT_EQ(home().remote(), nullptr);
  ASSERT_TRUE(list());

  struct Case {
    const char* name;
    int64_t id;
    const char* hub;
    const char* notification;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"added by the add-hub screen", 7, "Home hub", "showRemoteNotification", "remote"},
      {"joined by a scanned code", 8, "Office hub", "updateRemoteList", "showRemote"},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addHub(c.id, c.hub, c.notification, c.key);
    names.push_back(c.hub);
    EXPECT_EQ(shownHub(), c.hub);
    EXPECT_EQ(tabNames(), std::vector<std::string>{"MVManagerViewController"});
    tap(*home().leftBarButton());
    settle();
    ASSERT_EQ(list()->tableView()->numberOfRowsInSection(0), static_cast<int>(names.size()) + 1);
    for (size_t row = 0; row < names.size(); ++row) EXPECT_EQ(list()->rowTexts(static_cast<int>(row)).title, names[row]);
    EXPECT_EQ(list()->selectedRow(), static_cast<int64_t>(names.size() - 1)) << "the added hub's row is highlighted";
    tap(*home().leftBarButton());
    settle();
  }

  // After a restart: the remembered remote, else the drawer's first item.
  addRemote("tv01", 1);
  struct Launch {
    const char* name;
    std::optional<std::string> remembered;
    std::string hub;
    std::optional<std::string> remote;
  };
  const std::vector<Launch> launches = {
      {"a hub was shown last", std::nullopt, "Home hub", std::nullopt},
      {"a remote was shown last", "tv01", "", "tv01"},
      {"a stale id", "c0ffee99", "Home hub", std::nullopt},
  };
  for (const auto& l : launches) {
    SCOPED_TRACE(l.name);
    if (l.remembered) {
      EXPECT_TRUE(defaults().setString(RemoteHomeViewController::kLastUseRemoteIdKey, *l.remembered));
    } else {
      EXPECT_TRUE(defaults().removeObjectForKey(RemoteHomeViewController::kLastUseRemoteIdKey));
    }
    EXPECT_TRUE(defaults().synchronize());
    relaunch();
    settle();
    ASSERT_NE(home().remote(), nullptr) << "the add prompt over a stored list";
    EXPECT_EQ(shownHub(), l.hub);
    if (l.remote) { EXPECT_EQ(identity(home().remote()), *l.remote); }
    EXPECT_EQ(list()->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(list()->rowTexts(0).title, "Home hub");
  }
}

class HomeBarTest : public HomeScreenTest {
 protected:
  void openDrawer() {
    if (isShown(*home().scanButton())) return;
    tap(*home().leftBarButton());
    settle();
    ASSERT_TRUE(isShown(*home().scanButton()));
  }
  void back() {
    nav().popToRoot(false);
    settle();
  }
};

TEST_F(HomeBarTest, ScanOpensTheScannerOnlyForALoggedInUser) {
  launch();
  settle();
  auto user = [](const std::string& id) {
    auto u = std::make_shared<MVUser>();
    u->_id = id;
    return u;
  };
  struct Case {
    const char* name;
    std::shared_ptr<MVUser> user;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"no user", nullptr, "login_needed"},
      {"a blank user id", user("  \n"), "login_needed"},
      {"a logged-in user", user("u-42"), "ScanCodeViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store()->setCurUser(c.user);
    openDrawer();
    tap(*home().scanButton());
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"remote_home", c.screen}));
    back();
  }
}

TEST_F(HomeBarTest, MenuButtonReachesOnlyTabsThatAnswerIt) {
  auto tv = addRemote("tv01", 1);
  auto stb = addRemote("stb01", 5);
  auto box = addBox("AA:BB:CC:DD:EE:01", "Living box");
  launch();
  settle();
  store()->setCurLang(0);
  struct Case {
    const char* name;
    std::shared_ptr<MVBaseRemote> item;
    int page;
    std::vector<bool> reached;  // per placeholder tab
    bool menuShown = false;     // a real remote tab opens its pop-up menu
    const char* pushed = "";    // the screen a real tab pushes (the socket panel's login, logged out)
  };
  const std::vector<Case> cases = {
      {"remote tab", tv, 0, {false}, true},
      {"station grid of a set-top box remote, which opens its own menu", stb, 1, {false, false}, true},
      {"set-top box remote, which opens its own menu", box, 0, {false, false}, true},
      {"video catalogue, which opens its own menu", box, 1, {false, false}, true},
      {"socket panel, which refreshes once logged in", socket("11:22:33:44:55:66"), 0, {false}, false, "login_needed"},
      {"hub tab, which does not answer", hub("Home"), 0, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showItem(c.item);
    settle();
    // A box's version check ends (no box answers here) and its toast goes.
    advance(3);
    if (c.page > 0) {
      auto control = home().hmSegmentedControlViewController()->segmentedControl();
      tapAt(control->convertPoint(control->segmentFrame(c.page).center(), nullptr));
      settle();
      ASSERT_EQ(home().hmSegmentedControlViewController()->selectedViewController(), tabs()[c.page]);
    }
    ASSERT_TRUE(isShown(*home().menuBtn()));
    tap(*home().menuBtn());
    ASSERT_EQ(tabs().size(), c.reached.size());
    for (size_t i = 0; i < tabs().size(); ++i) {
      EXPECT_EQ(receivedOp(tabs()[i], "showMenuHandler"), c.reached[i]) << "tab " << i;
    }
    auto menu = frontPopupMenu();
    EXPECT_EQ(menu != nullptr, c.menuShown);
    if (menu) menu->dismiss();
    settle();
    if (*c.pushed) {
      EXPECT_EQ(stack().back(), c.pushed);
      nav().pop(false);
      settle();
    }
  }
  // A tab with no menu to show (the remote tab of an empty scene, the hub's)
  // draws the button disabled; a remote on show makes it live again.
  const std::vector<std::pair<std::shared_ptr<MVBaseRemote>, bool>> shown = {
      {nullptr, false}, {tv, true}, {hub("Home"), false}, {stb, true}};
  for (const auto& [item, live] : shown) {
    SCOPED_TRACE(item ? item->localeName() : std::string("an empty scene"));
    showItem(item);
    settle();
    EXPECT_EQ(home().menuBtn()->isEnabled(), live);
  }
}

// The current scene renamed in the scene grid: the drawer's scene name is
// the new one at once, not after a restart.
TEST_F(HomeBarTest, TheDrawerShowsARenamedSceneAtOnce) {
  launch();
  settle();
  auto current = store()->curScene();
  ASSERT_TRUE(current && current->_id);
  openDrawer();
  tap(*home().scenesBtn());
  settle();
  auto grid = std::dynamic_pointer_cast<SceneCollectionViewController>(topViewController());
  ASSERT_TRUE(grid);
  int item = -1;
  for (size_t i = 0; i < grid->sceneList().size(); ++i)
    if (grid->sceneList()[i]->_id == current->_id) item = static_cast<int>(i);
  ASSERT_GE(item, 0);
  auto& collection = *grid->collectionView();
  const auto frame = collection.frameForItem({0, item});
  longPress(collection, ui::Point(frame.x() + frame.width() / 2 - collection.contentOffset().x,
                                  frame.y() + frame.height() / 2 - collection.contentOffset().y));
  auto sheet = frontActionSheet();
  ASSERT_TRUE(sheet);
  int rename = -1;
  for (int i = 0; i < sheet->numberOfButtons(); ++i)
    if (sheet->buttonTitleAtIndex(i) == "Rename") rename = i;
  ASSERT_GE(rename, 0);
  chooseSheet(rename);
  settle();
  typeKeys("Music room");
  pressKey("Return");
  settle();
  nav_->pop(false);
  settle();
  openDrawer();
  ASSERT_TRUE(isShown(*home().sceneLabel()));
  EXPECT_EQ(home().sceneLabel()->text(), "Music room");
}

// In every offered language the bar's words show whole, the drawer closed
// (the red "not connected" title) and open (the scene's name between the
// buttons): in a smaller size, then on two lines between words.
TEST_F(HomeBarTest, TheBarsWordsShowWholeInEveryLanguage) {
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    ASSERT_TRUE(platform::setLanguage(code));
    closeScreen();
    launch();
    settle();
    EXPECT_EQ(testing_support::cutTexts(*home().barView()), std::vector<std::string>{});
    openDrawer();
    ASSERT_TRUE(isShown(*home().sceneLabel()));
    EXPECT_EQ(testing_support::cutTexts(*home().barView()), std::vector<std::string>{})
        << home().sceneLabel()->text();
  }
  platform::setLanguage("en");
}

TEST_F(HomeBarTest, ScenesAndSettingsButtons) {
  launch();
  settle();
  openDrawer();
  tap(*home().scenesBtn());
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"remote_home", "Scene"}));
  auto grid = std::dynamic_pointer_cast<SceneCollectionViewController>(topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->sceneList().size(), store()->getSceneList().size());
  nav_->pop(false);
  settle();

  openDrawer();
  tap(*home().settingsButton());
  settle();
  EXPECT_EQ(stack(), (std::vector<std::string>{"remote_home", "more"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreTableViewController>(topViewController()));
}

}  // namespace
}  // namespace home_test
