// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen that names the emitter in use names the one in use: the
// drawer's device line, the emitter list's check marks, the settings menu's
// Device row and the accessory manager's connected accessory, walked over
// every kind of emitter (each dongle kind, the accessory, a socket on a real
// broker), with the screens left open while the emitter changes and opened
// again after, and after the accessory in use is renamed.
#include "emitters/screens/SocketEmitterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/MoreTableViewController.h"
#include "emitters/MVSocketIrDevice.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/DeviceListViewController.h"
#include "emitters/screens/SDRemoteDetailCell.h"
#include "emitters/screens/SDSectionHeaderView.h"
#include "emitters/screens/StandardRemoteViewController.h"
#include "platform/Strings.h"
#include "remote/screens/RemoteListViewController.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "ui/kit/Storyboard.h"

namespace emitter_named_test {
namespace {

using accessory_screens::SocketEmitterTest;

class Host final : public ui::ViewController {};

// The emitter the walk has put in use, as the user knows it.
struct InUse {
  enum class Kind { dongle, accessory, socket } kind;
  int64_t dongleKind = 0;  // the kind stored for the dongle
  std::string name;        // the accessory's or the socket's
};

class EmitterNamedEverywhereTest : public SocketEmitterTest {
 public:
  void TearDown() override {
    menu_.reset();
    manager_.reset();
    drawer_.reset();
    list_.reset();
    host_.reset();
    nav_.reset();
    SocketEmitterTest::TearDown();
  }

  // ---- the screens
  // The emitter list laid over a screen of its own, as the drawer lays it
  // (shown once: shown again, it makes a connected accessory the emitter),
  // then the drawer, the settings menu and the accessory manager above it.
  void openScreens() {
    host_ = ui::make<Host>();
    nav_ = ui::make<ui::NavigationController>(host_);
    setRoot(nav_);
    settle();
    list_ = layEmitterList(*host_);
    ASSERT_TRUE(list_);
    drawer_ = std::dynamic_pointer_cast<RemoteListViewController>(ui::Storyboard::instantiate("remote", "remote_list"));
    ASSERT_TRUE(drawer_);
    nav_->push(drawer_, false);
    settle();
    pushSettingsScreens();
  }
  // The settings menu and the accessory manager over the drawer, made anew.
  void pushSettingsScreens() {
    menu_ = std::dynamic_pointer_cast<MoreTableViewController>(ui::Storyboard::instantiate("more", "more"));
    ASSERT_TRUE(menu_);
    nav_->push(menu_, false);
    settle();
    manager_ = std::dynamic_pointer_cast<StandardRemoteViewController>(ui::Storyboard::make("StandardRemoteViewController"));
    ASSERT_TRUE(manager_);
    nav_->push(manager_, false);
    settle();
  }
  // Back to the drawer (it appears again), then the others opened anew.
  void openAgain() {
    while (nav_->topViewController() != drawer_ && nav_->viewControllers().size() > 2) {
      nav_->pop(false);
      settle();
    }
    checkScreens("the drawer shown again", {"drawer"});
    pushSettingsScreens();
  }

  // ---- what each screen names as the emitter in use, in its own words
  struct Screen {
    const char* name;
    std::function<std::optional<std::string>(EmitterNamedEverywhereTest&)> shown;
    std::function<std::optional<std::string>(const InUse&)> expected;
    // Whether it follows, left open, a connection made by no screen (the
    // walk's own): the accessory manager hears of connections from the
    // screens that make them.
    bool followsTheWalk = true;
  };
  static std::string nameOrDongle(const InUse& in, const std::string& dongle) {
    return in.kind == InUse::Kind::dongle ? dongle : in.name;
  }
  std::vector<Screen> screens() const {
    return {
        {"drawer", [](auto& t) -> std::optional<std::string> { return t.drawer_->derviceNameLabel()->text(); },
         [](const InUse& in) -> std::optional<std::string> {
           return platform::format(platform::localized("Current Device:%@"),
                                   {nameOrDongle(in, platform::localized("Mobile infrared"))});
         }},
        {"emitter list", [](auto& t) -> std::optional<std::string> { return t.checkedRows(); },
         [](const InUse& in) -> std::optional<std::string> {
           return nameOrDongle(in, platform::localized("Mobile infrared"));
         }},
        {"settings menu",
         [](auto& t) -> std::optional<std::string> {
           if (!t.menu_) return std::nullopt;
           auto cell = t.menu_->tableView()->cellForRowAtIndexPath(
               MoreTableViewController::indexPathForItem(MoreTableViewController::kDevice));
           return cell ? cell->detailTextLabel()->text() : "<no row>";
         },
         [](const InUse& in) -> std::optional<std::string> {
           const std::vector<std::string> kinds = {"Smart", platform::localized("Mobile infrared"), "Super"};
           return nameOrDongle(in, kinds.at(static_cast<size_t>(in.dongleKind)));
         }},
        // It names the accessories, the connected one open: where that one
        // is the emitter in use, by the name the other screens give it.
        {"accessory manager", [](auto& t) -> std::optional<std::string> { return t.connectedSection(); },
         [](const InUse& in) -> std::optional<std::string> {
           if (in.kind != InUse::Kind::accessory) return std::nullopt;
           return in.name;
         },
         false},
    };
  }
  // The names of the emitter list's checked rows, joined.
  std::string checkedRows() {
    if (!list_->view()->superview()) return "<the list is closed>";
    std::string out;
    auto& table = *list_->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      auto* check = cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(DeviceListViewController::kCheckTag)) : nullptr;
      auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(DeviceListViewController::kNameTag)) : nullptr;
      if (!check || !label || !check->currentImage().sameAs(ui::Image::named(emitters::images::kCheckboxChecked)))
        continue;
      out += (out.empty() ? "" : " + ") + label->text();
    }
    return out;
  }
  std::optional<std::string> connectedSection() {
    if (!manager_) return std::nullopt;
    std::string out;
    for (const auto& section : manager_->sectionInfoArray()) {
      if (section->state != SectionInfo::kConnected) continue;
      const std::string name = section->headerView ? section->headerView->label()->text()
                                                    : (section->device ? section->device->name : "");
      out += (out.empty() ? "" : " + ") + name;
    }
    return out;
  }

  // Every screen that is open names `inUse_` (the list given: only those).
  void checkScreens(const std::string& when, const std::vector<std::string>& only = {}, bool leftOpen = false) {
    for (const auto& screen : screens()) {
      if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
      if (leftOpen && !screen.followsTheWalk) continue;
      SCOPED_TRACE(std::string(screen.name) + ", " + when);
      const auto expected = screen.expected(inUse_);
      if (!expected) continue;
      EXPECT_EQ(screen.shown(*this), expected);
    }
  }

  // ---- the emitters
  void plugDongle() {
    audio().simSession()->setOutputPorts({"Headphones"});
    audio().simSession()->postRouteChange(1);
    runUntilIdle();
  }
  // The dongle in use with `kind` stored, as the audio-route menu leaves it.
  void useDongle(int64_t kind) {
    EXPECT_TRUE(defaults().setInteger("DeviceType", kind));
    sender()->useAudioIrDevice();
    inUse_ = {InUse::Kind::dongle, kind, {}};
  }
  void useSocket(const std::shared_ptr<MVWiFiSocketOutlet>& socket) {
    auto user = store()->curUser();
    auto service = MVWiFiSocketOutletHelper::sharedInstance()->connect(user ? user->_token : std::nullopt, socket);
    ASSERT_TRUE(service);
    bool answered = false;
    service->getDeviceInfo([&answered, service](int32_t code, auto) {
      answered = true;
      if (code == 0) sender()->setDevice(service);
    });
    waitUntil([&] { return answered; }, 2);
    ASSERT_TRUE(std::dynamic_pointer_cast<MVSocketIrDevice>(sender()->device())) << "the socket did not answer";
    inUse_ = {InUse::Kind::socket, defaults().integerForKey("DeviceType"), socket->_name.value_or("")};
  }
  void useAccessory(const std::string& name) {
    sender()->useBlueStdDevice();
    inUse_ = {InUse::Kind::accessory, defaults().integerForKey("DeviceType"), name};
  }
  // "Edit Name" on the accessory manager's open section, answered OK.
  void renameAccessory(const std::string& typed) {
    ASSERT_EQ(nav_->topViewController(), manager_);
    auto control = std::dynamic_pointer_cast<SDRemoteDetailCell2>(manager_->tableView()->cellForRowAtIndexPath(
        ui::IndexPath::forRow(0, static_cast<int>(manager_->openSectionIndex()))));
    ASSERT_TRUE(control);
    ASSERT_TRUE(tap(*control->editBtn()));
    settle();
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    field->setText(typed);
    ASSERT_TRUE(answerAlert(0));
    waitForLink();
    settle();
    inUse_.name = typed;
    // The rename's scan ends the link: connected again under the new name.
    const auto& sections = manager_->sectionInfoArray();
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_TRUE(sections[0]->headerView);
    ASSERT_TRUE(tap(*sections[0]->headerView->connectBtn()));
    waitForLink();
    settle();
  }

  std::shared_ptr<Host> host_;
  std::shared_ptr<DeviceListViewController> list_;
  std::shared_ptr<RemoteListViewController> drawer_;
  std::shared_ptr<MoreTableViewController> menu_;
  std::shared_ptr<StandardRemoteViewController> manager_;
  std::shared_ptr<ui::NavigationController> nav_;
  InUse inUse_{InUse::Kind::dongle, 0, {}};
};

TEST_F(EmitterNamedEverywhereTest, EveryScreenNamesTheEmitterInUse) {
  addPindle(" Bedroom", "ID-BEDROOM");
  rememberNames({"Bedroom"});
  auto socket = addSocket("Desk", true);
  plugDongle();
  openScreens();

  struct Step {
    const char* name;
    std::function<void(EmitterNamedEverywhereTest&)> make;
  };
  const std::vector<Step> steps = {
      {"the dongle of kind 0", [](auto& t) { t.useDongle(0); }},
      {"the dongle of the audio-route menu's third picture", [](auto& t) { t.useDongle(1); }},
      {"the dongle of kind 2", [](auto& t) { t.useDongle(2); }},
      {"the accessory connected and chosen",
       [](auto& t) {
         t.connectDirectly("Bedroom");
         t.useAccessory("Bedroom");
       }},
      {"the dongle chosen, the accessory still connected", [](auto& t) { t.useDongle(2); }},
      {"the socket chosen, the accessory still connected", [socket](auto& t) { t.useSocket(socket); }},
      {"the accessory chosen again", [](auto& t) { t.useAccessory("Bedroom"); }},
      {"the accessory in use renamed", [](auto& t) { t.renameAccessory("Study"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.make(*this);
    settle();
    checkScreens("left open", {}, true);
    openAgain();
    checkScreens("opened again");
  }
}

}  // namespace
}  // namespace emitter_named_test
