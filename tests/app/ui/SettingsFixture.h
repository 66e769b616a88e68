// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the settings screens: the UI test kit's stage with the
// shipped databases in its Documents folder, the simulated audio platform
// with a headset plugged in (so the dongle is connected) and the simulated
// Bluetooth platform, the application's screens registered, and the menu
// pushed over a home screen that hides the bar, as the settings button does.
// What reached the defaults file is read as a new process would read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/MVUser.h"
#include "app/screens/MoreTableViewController.h"
#include "app/screens/SeniorSetTableViewController.h"
#include "app/screens/ShellScreens.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "emitters/MorvekBlueStd.h"
#include "platform/Audio.h"
#include "platform/Ble.h"
#include "platform/SimAudio.h"
// Qt's "emit" keyword would eat the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"

namespace settings_test {

using Item = MoreTableViewController::Item;

// The screen under the menu: like the home screen, it hides the bar.
class HomeStandIn final : public ui::ViewController {
 public:
  void viewWillAppear(bool animated) override {
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
  }
};

class SettingsTest : public ui::test::AppHarness {
 public:
  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    audio_ = std::make_shared<platform::SimAudio>();
    audio_->simSession()->setOutputPorts({"Headphones"});
    platform::setAudioPlatform(audio_);
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    resetProcessState();
    registerShellScreens();
  }

  void TearDown() override {
    window().setRootViewController(nullptr);
    nav_.reset();
    menu_.reset();
    pindle_.reset();
    loop().runUntilIdle();
    resetProcessState();
    loop().runUntilIdle();
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }

  static void resetProcessState() {
    MVDataManager::resetForTesting();
    MorvekBlueStd::resetForTesting();
    MVAudioIrDevice::resetForTesting();
  }

  // ---- the store and the defaults
  static std::shared_ptr<MVDataManager> store() { return MVDataManager::sharedManager(); }
  static std::shared_ptr<MVIrSender> sender() { return store()->irSender(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
  // Writes the values as a settings screen would, synchronised.
  static void given(const std::vector<std::pair<std::string, Json>>& values) {
    for (const auto& [key, value] : values) EXPECT_TRUE(defaults().setObject(key, value));
    EXPECT_TRUE(defaults().synchronize());
  }
  // What the defaults file holds: the value of `key`, or null.
  Json stored(const std::string& key) const {
    platform::UserDefaults fresh(documents().string());
    return fresh.objectForKey(key).value_or(Json());
  }

  // Logs in as the login screen does (the user becomes the current user).
  static void logIn(const std::string& nickname = "Ann") {
    auto user = std::make_shared<MVUser>();
    user->_id = "u-17";
    user->_email = "ann@example.org";
    user->_nickName = nickname;
    user->_token = "tok-17";
    user->_type = 2;
    EXPECT_TRUE(store()->login(user));
  }

  // ---- the emitters
  platform::SimAudio& audio() { return *audio_; }
  float mediaVolume() const { return audio_->simVolume()->volume(); }
  void unplugHeadset() {
    audio_->simSession()->setOutputPorts({"Speaker"});
    audio_->simSession()->postRouteChange(1);
    loop().runUntilIdle();
  }
  // Connects the simulated accessory (" Bedroom") through the shared manager.
  void connectPindle() {
    pindle_ = platform::SimPindle::create(ble_->central());
    std::shared_ptr<MVBlueDevice> found;
    auto manager = MorvekBlueStd::getDevice();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->startScan(15, [&found](std::shared_ptr<MVBlueDevice> d) {
      if (d) found = d;
    }), 0);
    loop().runUntilIdle();
    ASSERT_TRUE(found);
    ASSERT_EQ(manager->connect(found, 30, [](std::shared_ptr<MVBlueDevice>, int) {}), 0);
    loop().runUntilIdle();
    loop().advance(600);
    ASSERT_TRUE(manager->getBlueDevice());
  }

  // ---- the menu
  // The menu made from its scene and pushed over the home stand-in.
  void openMenu() {
    nav_ = ui::make<ui::NavigationController>(ui::make<HomeStandIn>());
    setRoot(nav_);
    menu_ = std::dynamic_pointer_cast<MoreTableViewController>(ui::Storyboard::instantiate("more", "more"));
    ASSERT_TRUE(menu_) << "\"more\" of \"more\" is not the settings menu";
    nav_->push(menu_, true);
    settle();
  }
  MoreTableViewController& menu() { return *menu_; }
  ui::TableView& table() { return *menu_->tableView(); }
  // The row of the item, scrolled into view.
  ui::TableViewCellPtr cell(int item) {
    const auto ip = MoreTableViewController::indexPathForItem(item);
    table().scrollToRow(ip, ui::TableView::ScrollPosition::None, false);
    settle();
    return table().cellForRowAtIndexPath(ip);
  }
  std::string detail(int item) {
    auto c = cell(item);
    return c ? c->detailTextLabel()->text() : "<no row>";
  }
  std::string title(int item) {
    auto c = cell(item);
    return c ? c->textLabel()->text() : "<no row>";
  }
  // The Orientation row's picture.
  ui::Image orientationPicture() {
    auto c = cell(Item::kOrientation);
    auto picture = c ? std::dynamic_pointer_cast<ui::ImageView>(c->accessoryView()) : nullptr;
    return picture ? picture->image() : ui::Image();
  }
  void tapItem(int item) {
    auto c = cell(item);
    ASSERT_TRUE(c) << "no row for item " << item;
    tap(*c);
    settle();
  }
  // Back from whatever the menu pushed.
  void backToMenu() {
    while (nav_->viewControllers().size() > 2) nav_->pop(false);
    settle();
  }
  ui::NavigationController& nav() { return *nav_; }

 private:
  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<platform::SimPindle> pindle_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<MoreTableViewController> menu_;
};

}  // namespace settings_test
