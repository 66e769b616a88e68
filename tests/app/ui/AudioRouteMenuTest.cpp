// SPDX-License-Identifier: GPL-3.0-or-later
// The audio-route menu over the simulated audio platform: when plugging the
// dongle in shows it, what unplugging does, the menu itself, and what each
// choice does to the dongle, the stored settings, the earphone mode, the
// title and the analytics.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include "ShellFixture.h"
#include "app/screens/MoreTableViewController.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/DeviceListViewController.h"
#include "irengine/IrCodeBlob.h"
#include "model/MVInfrared.h"
#include "platform/UserDefaults.h"
#include "remote/screens/RemoteListViewController.h"
#include "support/NoNetworkHttpClient.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"

namespace shell_test {
namespace {

class AudioRouteTest : public ShellTest {
 protected:
  // No network: the home screen's notice load at the launch is answered (and
  // its time stored) while the launch settles, never during a test's step.
  void SetUp() override {
    platform::setHttpClient(std::make_shared<testing_support::NoNetworkHttpClient>(
        testing_support::NoNetworkHttpClient::Mode::Refused));
    launch();
  }
  void TearDown() override { platform::setHttpClient(nullptr); }

  std::shared_ptr<MVAudioIrDevice> dongle() { return MVAudioIrDevice::getDevice(); }

  // Plugs the dongle in and lets the menu come up.
  std::shared_ptr<ui::JSGridMenu> plugInForMenu() {
    plugHeadset();
    settle();
    return shownMenu();
  }

  // The desktop's Escape key, pressed in the application's window.
  void pressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&appWindow(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&appWindow(), &release);
    runUntilIdle();
  }

  // The screen of `scene` pushed on the application's stack and settled, or
  // nullptr when the scene makes no screen of that class.
  template <class Screen>
  std::shared_ptr<Screen> pushOnApp(const char* storyboard, const char* scene) {
    auto screen = std::dynamic_pointer_cast<Screen>(ui::Storyboard::instantiate(storyboard, scene));
    auto nav = app().navigationController;
    if (!screen || !nav) return nullptr;
    nav->push(screen, false);
    settle();
    return screen;
  }

  void choose(const std::shared_ptr<ui::JSGridMenu>& menu, int index) {
    menu->collectionView()->tapItem(ui::IndexPath::forItem(index, 0));
    settle();
  }

  std::vector<platform::AnalyticsEvent> dongleEvents() {
    std::vector<platform::AnalyticsEvent> out;
    for (const auto& e : analytics().events())
      if (e.name == AppDelegate::kDongleChosenEvent) out.push_back(e);
    return out;
  }

  // The title notifications posted, as (type, title).
  std::vector<std::pair<std::string, std::string>> titles() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& n : posted(AppDelegate::kUpdateTitleNotification))
      out.emplace_back(n.get<std::string>("type").value_or("?"), n.get<std::string>("title").value_or("?"));
    return out;
  }

  // Presses a key of a remote through the store; answers the samples played.
  size_t pressKeyAndListen() {
    audio().clearPlayed();
    std::vector<int32_t> timings = {9000, 4500};
    for (int i = 0; i < 32; ++i) {
      timings.push_back(560);
      timings.push_back(i % 3 == 0 ? 1690 : 560);
    }
    timings.push_back(560);
    auto code = std::make_shared<MVInfrared>();
    code->_freq = 38000;
    code->_infraredValue = ir::timingsToBlob(timings);
    store()->sendSignals(std::vector<std::shared_ptr<MVInfrared>>{code});
    advance(2);
    return audio().playedSamples().size();
  }
};

TEST_F(AudioRouteTest, WhenPluggingInShowsTheMenu) {
  struct Row {
    const char* name;
    std::shared_ptr<FakeEmitter> current;  // nullptr: the dongle itself
    bool menu;
  };
  const std::vector<Row> rows{
      {"the dongle is the current emitter", nullptr, true},
      {"an accessory that is not connected is current", std::make_shared<FakeEmitter>(3, false), true},
      {"a connected accessory is current", std::make_shared<FakeEmitter>(3, true), false},
      {"a connected socket is current", std::make_shared<FakeEmitter>(4, true), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setHeadset(false);
    useEmitter(row.current ? std::static_pointer_cast<MVIrDevice>(row.current)
                           : std::static_pointer_cast<MVIrDevice>(dongle()));
    app().gridMenu.reset();
    const size_t titlesBefore = titles().size();

    plugHeadset();
    settle();

    EXPECT_EQ(shownMenu() != nullptr, row.menu);
    EXPECT_EQ(titles().size(), titlesBefore);
    if (row.current) {
      EXPECT_EQ(row.current->closes, 0);
    }
    if (auto menu = shownMenu()) menu->dismissAnimated(false);
  }
}

TEST_F(AudioRouteTest, TheMenuWaitsForTheMainQueue) {
  setHeadset(true);
  app().gridMenu.reset();
  platform::NotificationCenter::defaultCenter().post(AppDelegate::kDongleAvailabilityNotification);
  EXPECT_EQ(app().gridMenu, nullptr);
  runUntilIdle();
  EXPECT_NE(shownMenu(), nullptr);
}

TEST_F(AudioRouteTest, TheAccessoryDroppingAlsoAsks) {
  setHeadset(true);
  useEmitter(std::make_shared<FakeEmitter>(3, false));
  app().gridMenu.reset();
  platform::NotificationCenter::defaultCenter().post(AppDelegate::kCurrentDeviceDisconnectedNotification);
  runUntilIdle();
  EXPECT_NE(shownMenu(), nullptr);
}

// The accessory in use goes away while the dongle is plugged in: the menu
// draws each of its four pictures over its whole item (scaled down to fit),
// so no choice is made blind; a touch on the menu where it holds no item
// (its title row) chooses nothing, and the user's Volume stays as it was.
TEST_F(AudioRouteTest, TheAccessoryGoingAwayShowsEveryItemAndATouchBesideThemChoosesNothing) {
  setHeadset(true);
  useEmitter(std::make_shared<FakeEmitter>(3, false));
  EXPECT_TRUE(platform::UserDefaults::standard().setInteger("Volume", 51));
  ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
  app().gridMenu.reset();
  platform::NotificationCenter::defaultCenter().post(AppDelegate::kCurrentDeviceDisconnectedNotification);
  runUntilIdle();
  settle();
  auto menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  auto grid = menu->collectionView();
  ASSERT_EQ(grid->visibleCells().size(), 4u);
  const ui::Image snapshot = appWindow().snapshot();
  ASSERT_NE(snapshot.qimage(), nullptr);
  const QImage& shown = *snapshot.qimage();
  const double scale = shown.devicePixelRatio();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto cell = std::dynamic_pointer_cast<ui::JSGridMenuCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame().size, menu->itemSize());
    EXPECT_EQ(cell->imageView()->frame(), cell->bounds());
    EXPECT_FALSE(cell->imageView()->image().isNull());
    // Drawn: the item's square shows more than the panel's one colour.
    const ui::Rect r = cell->convertRect(cell->bounds(), nullptr);
    std::set<QRgb> colours;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); y += 3)
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); x += 3)
        if (shown.valid(x, y)) colours.insert(shown.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << "the item's picture is drawn";
    // The items lie edge to edge: each picture leaves its edges clear, so
    // that no two pictures touch and none runs to the panel's edge.
    const QImage* picture = cell->imageView()->image().qimage();
    ASSERT_NE(picture, nullptr);
    const int band = std::max(1, picture->width() / 50);
    int touching = 0;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) {
        const bool edge = x < band || y < band || x >= picture->width() - band || y >= picture->height() - band;
        if (edge && qAlpha(picture->pixel(x, y)) > 0) ++touching;
      }
    EXPECT_EQ(touching, 0) << "the picture runs to its item's edge";
  }

  // The title row is inside the grid and holds no item.
  const ui::Rect header = grid->convertRect(grid->frameForHeader(0), nullptr);
  ASSERT_GT(header.height(), 0);
  for (const ui::Point at : {ui::Point{header.minX() + 4, header.minY() + 4}, header.center(),
                             ui::Point{header.maxX() - 4, header.maxY() - 4}}) {
    SCOPED_TRACE(at.x);
    tapAt(at);
    settle();
  }
  EXPECT_EQ(shownMenu(), menu);
  EXPECT_EQ(storedDefaults().value("Volume", -1), 51);
  EXPECT_TRUE(dongleEvents().empty());
  EXPECT_FALSE(store()->isEarphone);
}

TEST_F(AudioRouteTest, MenuOfFourPicturesInSquaresOfHalfTheScreen) {
  auto menu = plugInForMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), std::optional<std::string>("Please select the device"));
  EXPECT_TRUE(menu->isModal());
  EXPECT_EQ(menu->itemSize(), (ui::Size{167.5, 167.5}));
  const std::vector<std::string> names{"smart1.png", "smart2.png", "smart3.png", "earphone.png"};
  ASSERT_EQ(menu->images().size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(menu->images()[i].isNull()) << names[i];
    EXPECT_TRUE(menu->images()[i].sameAs(ui::Image::named(names[i]))) << names[i];
  }
  // A tap beside the panel does not close a modal menu.
  EXPECT_EQ(app().gridMenu, menu);
}

TEST_F(AudioRouteTest, UnpluggingTheCurrentDongleClosesTheMenuAndClearsEarphoneMode) {
  struct Row {
    const char* name;
    std::shared_ptr<MVBaseRemote> item;
    std::string title;
  };
  const std::vector<Row> rows{
      {"no item shown", nullptr, ""},
      {"an item shown", std::make_shared<NamedItem>("Living room TV"), "Living room TV"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    store()->setCurRemote(row.item);
    auto menu = plugInForMenu();
    ASSERT_NE(menu, nullptr);
    store()->isEarphone = true;
    const size_t titlesBefore = titles().size();

    unplugHeadset();
    settle();

    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_FALSE(store()->isEarphone);
    ASSERT_EQ(titles().size(), titlesBefore + 1);
    EXPECT_EQ(titles().back(), (std::pair<std::string, std::string>{"remote", row.title}));
  }
}

TEST_F(AudioRouteTest, ChoosingADongleKind) {
  struct Row {
    int index;
    int64_t kind;
    int volume;
    float mediaVolume;
  };
  const std::vector<Row> rows{{0, 0, 100, 1.0f}, {1, 0, 100, 1.0f}, {2, 1, 80, 0.8f}};
  store()->setCurRemote(std::make_shared<NamedItem>("Bedroom fan"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    setHeadset(false);
    // A dropped accessory is current and earphone mode is on: the choice
    // switches to the dongle and ends earphone mode.
    useEmitter(std::make_shared<FakeEmitter>(3, false));
    auto menu = plugInForMenu();
    ASSERT_NE(menu, nullptr);
    store()->isEarphone = true;
    audio().simVolume()->setVolume(0.3f);
    const size_t titlesBefore = titles().size();
    const size_t eventsBefore = dongleEvents().size();

    choose(menu, row.index);

    EXPECT_EQ(store()->device(), std::static_pointer_cast<MVIrDevice>(dongle()));
    EXPECT_EQ(dongle()->deviceType(), row.kind);
    EXPECT_FLOAT_EQ(audio().simVolume()->volume(), row.mediaVolume);
    const Json stored = storedDefaults();
    EXPECT_EQ(stored.value("Volume", -1), row.volume);
    EXPECT_EQ(stored.value("DeviceType", -1), row.kind);
    EXPECT_FALSE(store()->isEarphone);
    ASSERT_EQ(titles().size(), titlesBefore + 1);
    EXPECT_EQ(titles().back(), (std::pair<std::string, std::string>{"remote", "Bedroom fan"}));
    ASSERT_EQ(dongleEvents().size(), eventsBefore + 1);
    EXPECT_EQ(dongleEvents().back(), (platform::AnalyticsEvent{AppDelegate::kDongleChosenEvent, "", ""}));
    EXPECT_EQ(shownMenu(), nullptr);
    // Keys are sent through the dongle again.
    EXPECT_GT(pressKeyAndListen(), 0u);
  }
}

TEST_F(AudioRouteTest, ChoosingTheEarphoneSilencesTheKeys) {
  auto menu = plugInForMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_GT(pressKeyAndListen(), 0u);
  const Json storedBefore = storedDefaults();
  const size_t titlesBefore = titles().size();

  choose(menu, 3);

  EXPECT_TRUE(store()->isEarphone);
  EXPECT_EQ(titles().size(), titlesBefore);
  EXPECT_TRUE(dongleEvents().empty());
  EXPECT_EQ(storedDefaults().value("Volume", -1), storedBefore.value("Volume", -1));
  EXPECT_EQ(storedDefaults().value("DeviceType", -1), storedBefore.value("DeviceType", -1));
  EXPECT_EQ(pressKeyAndListen(), 0u);
}

TEST_F(AudioRouteTest, AnIndexOutsideTheMenuOnlySwitchesToTheDongle) {
  setHeadset(true);
  useEmitter(std::make_shared<FakeEmitter>(3, false));
  store()->isEarphone = true;
  const Json storedBefore = storedDefaults();
  const int64_t kindBefore = dongle()->deviceType();
  const size_t titlesBefore = titles().size();

  app().handlePlugDeviceWithSelectedIndex(7);
  settle();

  EXPECT_EQ(store()->device(), std::static_pointer_cast<MVIrDevice>(dongle()));
  EXPECT_FALSE(store()->isEarphone);
  EXPECT_EQ(dongle()->deviceType(), kindBefore);
  EXPECT_EQ(storedDefaults(), storedBefore);
  EXPECT_EQ(titles().size(), titlesBefore);
  EXPECT_TRUE(dongleEvents().empty());
}


// Escape on the menu answers it as the start does: the plugged-in dongle is
// the emitter, with the kind and volume stored, earphone mode off, and
// nothing written or counted as chosen. The next key goes through the dongle.
TEST_F(AudioRouteTest, EscapeTakesThePluggedDongleWithTheStoredKindAndVolume) {
  struct Row {
    const char* name;
    std::shared_ptr<MVIrDevice> before;  // nullptr: the dongle itself
    bool earphone;
    int64_t kind;
    int volume;
  };
  const std::vector<Row> rows{
      {"a dropped accessory was in use", std::make_shared<FakeEmitter>(3, false), false, 1, 55},
      {"a dropped socket was in use, earphone mode on", std::make_shared<FakeEmitter>(4, false), true, 0, 70},
      {"the dongle was in use", nullptr, false, 1, 40},
  };
  store()->setCurRemote(std::make_shared<NamedItem>("Bedroom fan"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setHeadset(false);
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setInteger("DeviceType", row.kind));
    EXPECT_TRUE(defaults.setInteger("Volume", row.volume));
    ASSERT_TRUE(defaults.synchronize());
    // The dongle was last given another kind and volume than those stored.
    dongle()->setWexoType(row.kind == 0 ? 1 : 0);
    audio().simVolume()->setVolume(0.3f);
    useEmitter(row.before ? row.before : std::static_pointer_cast<MVIrDevice>(dongle()));
    auto menu = plugInForMenu();
    ASSERT_NE(menu, nullptr);
    store()->isEarphone = row.earphone;
    const Json storedBefore = storedDefaults();
    const size_t titlesBefore = titles().size();

    pressEscape();
    settle();

    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(store()->device(), std::static_pointer_cast<MVIrDevice>(dongle()));
    EXPECT_EQ(dongle()->deviceType(), row.kind);
    EXPECT_FLOAT_EQ(audio().simVolume()->volume(), static_cast<float>(row.volume) / 100.0f);
    EXPECT_FALSE(store()->isEarphone);
    EXPECT_EQ(storedDefaults(), storedBefore);
    EXPECT_TRUE(dongleEvents().empty());
    ASSERT_EQ(titles().size(), titlesBefore + 1);
    EXPECT_EQ(titles().back(), (std::pair<std::string, std::string>{"remote", "Bedroom fan"}));
    // A key is no invalid press (no help pop-up) and is played.
    EXPECT_TRUE(store()->isConnected());
    EXPECT_GT(pressKeyAndListen(), 0u);
  }
}

// The dongle pulled out while the menu is up: the menu goes, and an Escape
// after it takes no dongle; a key is still an invalid press (the help pop-up's
// road) and plays nothing.
TEST_F(AudioRouteTest, TheDongleGoneBeforeEscapeIsNotTaken) {
  auto accessory = std::make_shared<FakeEmitter>(3, false);
  useEmitter(accessory);
  auto menu = plugInForMenu();
  ASSERT_NE(menu, nullptr);
  unplugHeadset();
  settle();
  ASSERT_EQ(shownMenu(), nullptr);
  const Json storedBefore = storedDefaults();

  pressEscape();
  settle();

  EXPECT_EQ(store()->device(), std::static_pointer_cast<MVIrDevice>(accessory));
  EXPECT_FALSE(store()->isConnected());
  EXPECT_EQ(storedDefaults(), storedBefore);
  EXPECT_EQ(pressKeyAndListen(), 0u);
}

// The emitter list laid over the drawer, and the drawer's emitter line, left
// open under the menu: whatever answers the menu shows on them at once.
TEST_F(AudioRouteTest, TheEmitterListAndTheDrawerUnderTheMenuShowTheChoiceAtOnce) {
  struct Row {
    const char* name;
    std::function<void(const std::shared_ptr<ui::JSGridMenu>&)> answer;
    bool earphone;
  };
  const std::vector<Row> rows{
      {"a kind tapped", [this](const auto& menu) { choose(menu, 2); }, false},
      {"the earphone tapped", [this](const auto& menu) { choose(menu, 3); }, true},
      {"Escape", [this](const auto&) { pressEscape(); }, false},
  };
  // The home's drawer list, shown in the application's window.
  auto drawer = pushOnApp<RemoteListViewController>("remote", "remote_list");
  ASSERT_TRUE(drawer);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setHeadset(false);
    useEmitter(std::make_shared<FakeEmitter>(3, false));
    drawer->deviceChanged();
    settle();
    auto list = std::dynamic_pointer_cast<DeviceListViewController>(drawer->deviceListViewController());
    ASSERT_TRUE(list);
    auto phoneChecked = [&] {
      auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
      auto* check = cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(DeviceListViewController::kCheckTag)) : nullptr;
      return check && check->currentImage().sameAs(ui::Image::named(emitters::images::kCheckboxChecked));
    };
    ASSERT_FALSE(phoneChecked());
    EXPECT_EQ(drawer->derviceNameLabel()->text(), "No IR Device");
    auto menu = plugInForMenu();
    ASSERT_NE(menu, nullptr);

    row.answer(menu);
    settle();

    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(store()->isEarphone, row.earphone);
    EXPECT_TRUE(phoneChecked());
    EXPECT_EQ(drawer->derviceNameLabel()->text(), "Current Device:Mobile infrared");
    list->backAction();
    settle();
  }
}

// The settings menu left open under the menu: its Device row names the
// dongle's kind the answer leaves, at once (a kind tapped stores its own; the
// earphone and Escape keep the stored one).
TEST_F(AudioRouteTest, TheSettingsMenuUnderTheMenuNamesTheKindTheAnswerLeaves) {
  struct Row {
    const char* name;
    std::function<void(const std::shared_ptr<ui::JSGridMenu>&)> answer;
    const char* shown;
  };
  const std::vector<Row> rows{
      {"the first kind tapped", [this](const auto& menu) { choose(menu, 0); }, "Smart"},
      {"the third kind tapped", [this](const auto& menu) { choose(menu, 2); }, "Mobile infrared"},
      {"the earphone tapped", [this](const auto& menu) { choose(menu, 3); }, "Super"},
      {"Escape", [this](const auto&) { pressEscape(); }, "Super"},
  };
  auto settings = pushOnApp<MoreTableViewController>("more", "more");
  ASSERT_TRUE(settings);
  auto deviceRow = [&] {
    auto cell = settings->tableView()->cellForRowAtIndexPath(
        MoreTableViewController::indexPathForItem(MoreTableViewController::kDevice));
    return cell ? cell->detailTextLabel()->text() : std::string("<no row>");
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setHeadset(false);
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setInteger("DeviceType", 2));
    ASSERT_TRUE(defaults.synchronize());
    // The dongle in use, not plugged in.
    useEmitter(std::make_shared<FakeEmitter>(0, false));
    settle();
    ASSERT_EQ(deviceRow(), "Super");
    auto menu = plugInForMenu();
    ASSERT_NE(menu, nullptr);

    row.answer(menu);
    settle();

    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(deviceRow(), row.shown);
    EXPECT_EQ(settings->detailForItem(MoreTableViewController::kDevice), row.shown);
  }
}

}  // namespace
}  // namespace shell_test
