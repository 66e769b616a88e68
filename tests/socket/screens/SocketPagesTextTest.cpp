// SPDX-License-Identifier: GPL-3.0-or-later
// Every socket page in every offered language, on the wide and the narrow
// phone: no two texts drawn over each other (nor a text under a slider or a
// switch, nor two segment titles run together), no text cut where its room
// holds it, none smaller than text is read at, and the bar's title whole
// beside its buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/AuthorizeViewController.h"
#include "socket/screens/ConstantTaskViewController.h"
#include "socket/screens/DelayTimerViewController.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "socket/screens/SleepChartViewController.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketViewController.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/screens/TimerTaskViewController.h"
#include "support/BuiltDataSet.h"
#include "socket/screens/SocketPageChecks.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Font.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Storyboard.h"


namespace socket_task_screens {
namespace {

using socket_pages_text_test::expectReadable;
using socket_pages_text_test::kWidths;

class SocketTaskPagesTextTest : public SocketTaskScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    SocketTaskScreenTest::TearDown();
  }
  // Opens a fresh page made by `make` in every language and width and calls
  // `look` on it, settled and its toasts gone; in Russian, Polish and German
  // a snapshot named after `name` is kept for a person to look at.
  void walk(const std::string& name, const std::function<ui::ViewControllerPtr()>& make,
            const std::function<void(ui::ViewController&)>& look) {
    socket_pages_text_test::inEveryWidthAndLanguage(
        [&](const platform::DeviceProfile& profile) {
          window().setRootViewController(nullptr);
          nav_.reset();
          useProfile(profile);
        },
        [&](const std::string& language, int width) {
          auto page = make();
          push(page);
          runUntilIdle();
          advance(5);  // the reading's toasts fade
          settle();
          look(*page);
          if (HasFatalFailure()) return;
          if (socket_pages_text_test::snapshotKept(language))
            saveSnapshot(name + "-" + language + "-" + std::to_string(width) + ".png");
        });
  }
};

TEST_F(SocketTaskPagesTextTest, TheTimerListWithEveryKindOfRow) {
  const TaskList list = {task(310, 0, kNow - 60, SocketTaskTime::kStreamUsb, 0),
                         task(900, 1, 28800, SocketTaskTime::kStreamPower, 1),
                         task(900, 1, 79201, SocketTaskTime::kStreamPower, 0),
                         task(2023837000, 0, kNow + 480, SocketTaskTime::kStreamPower, 0),
                         task(2023837001, 0, kNow + 480, SocketTaskTime::kStreamUsb, 1),
                         task(400, 1, 36000, SocketTaskTime::kStreamInfrared, infraredValue("Living TV Power"))};
  prepare = [list](fakes::FakeSocketService& service) {
    fakes::FakeSocketService::Answer answer;
    answer.code = 0;
    answer.timerTasks = list;
    service.setAnswer("getTimerTask", answer);
  };
  walk(
      "socket-timers",
      [this] {
        auto screen = ui::make<TimerTaskViewController>();
        screen->setSocket(socket_);
        return screen;
      },
      [this](ui::ViewController& page) {
        auto& list = static_cast<TimerTaskViewController&>(page);
        ASSERT_GE(list.groupTasks().size(), 4u);
        expectReadable(window(), *nav_);
        // The choice of a timer's kind, with an example under each kind.
        list.addSetTimeAction();
        settle();
        ASSERT_TRUE(list.popupView() && list.popupView()->customView());
        ui::View& kinds = *list.popupView()->customView();
        EXPECT_EQ(testing_support::overlappingTexts(kinds), std::vector<std::string>{});
        EXPECT_EQ(testing_support::cutTexts(kinds), std::vector<std::string>{});
        EXPECT_EQ(testing_support::unreadableTexts(kinds), std::vector<std::string>{});
        list.popupView()->dismiss();
        settle();
      });
}

TEST_F(SocketTaskPagesTextTest, TheTimerEditorAndTheDelayPage) {
  auto none = std::make_shared<TaskList>();
  socketHolds = none;
  walk(
      "socket-timer-editor",
      [this, none] {
        auto editor = std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
        EXPECT_TRUE(editor);
        editor->setSocket(socket_);
        editor->setServiceTimerTasks(none);
        return editor;
      },
      [this](ui::ViewController& page) {
        ASSERT_TRUE(static_cast<AddTimerTaskViewController&>(page).repeatSegment());
        expectReadable(window(), *nav_);
      });
  walk(
      "socket-delay",
      [this, none] {
        auto delay = ui::make<DelayTimerViewController>();
        delay->setSocket(socket_);
        delay->setServiceTimerTasks(none);
        return delay;
      },
      [this](ui::ViewController& page) {
        // With the socket's and the USB port's on/off rows open.
        auto& delay = static_cast<DelayTimerViewController&>(page);
        delay.checkBoxDidChecked(DelayTimerViewController::kPowerSection);
        delay.checkBoxDidChecked(DelayTimerViewController::kUsbSection);
        settle();
        expectReadable(window(), *nav_);
      });
}

TEST_F(SocketTaskPagesTextTest, TheThermostatAndTheSleepCurveBesideALongAirConditionerName) {
  addAirWithScreen();
  socket_->_id = "air-1";
  const auto look = [this](ui::ViewController& page) {
    // The air conditioner's name (its kind, brand and model) may be cut,
    // but only once it takes all the row's room right of the captions.
    auto& air = *static_cast<AirTaskViewController&>(page).airLabel();
    expectReadable(window(), *nav_, air.text());
    if (air.drawnLines() != std::vector<std::string>{air.text()}) {
      EXPECT_GE(air.frame().width(), page.view()->bounds().width() / 2 - 2 * AirTaskViewController::kMargin);
    }
  };
  walk(
      "socket-thermostat",
      [this] {
        auto page = ui::make<ConstantTaskViewController>();
        page->setSocket(socket_);
        return page;
      },
      look);
  walk(
      "socket-sleep-curve",
      [this] {
        auto page = ui::make<SleepChartViewController>();
        page->setSocket(socket_);
        return page;
      },
      look);
}

// The remote picker of an infrared timer, with a television and an air
// conditioner.
TEST_F(SocketTaskPagesTextTest, TheRemotePicker) {
  addTelevision();
  addAirWithScreen();
  walk(
      "socket-remote-picker",
      [] { return ui::make<SelectRemoteViewController>(); },
      [this](ui::ViewController& page) {
        ASSERT_EQ(static_cast<SelectRemoteViewController&>(page).remoteList().size(), 2u);
        expectReadable(window(), *nav_);
      });
}

}  // namespace
}  // namespace socket_task_screens

namespace socket_screens {
namespace {

class SocketRightsPageTextTest : public SocketScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    SocketScreenTest::TearDown();
  }
  // An empty window at the width of `profile`.
  void atWidth(const platform::DeviceProfile& profile) {
    window().setRootViewController(nullptr);
    nav_.reset();
    useProfile(profile);
  }
};

// The rights page: its bar's button gives up the main account, a long text
// in most languages.
TEST_F(SocketRightsPageTextTest, TheBarButtonLeavesTheTitleItsRoom) {
  auto socket = storeSocket("tok-01", "Desk");
  socket_pages_text_test::inEveryWidthAndLanguage(
      [&](const platform::DeviceProfile& profile) { atWidth(profile); },
      [&](const std::string& language, int width) {
        server_.enqueue(kCloud + "loadDeviceUsers", v2(10000, Json::array({{{"group", 2}, {"user_token", "ut-Bo"},
                                                                            {"user_name", "Bo"}}})));
        auto page = ui::make<AuthorizeViewController>();
        page->setSocket(socket);
        showOnStack(page);
        ASSERT_TRUE(waitFor([&] { return page->usersAnswered(); }));
        settle();
        socket_pages_text_test::expectReadable(window(), *nav_);
        if (socket_pages_text_test::snapshotKept(language))
          saveSnapshot("socket-rights-" + language + "-" + std::to_string(width) + ".png");
        // The button is still there to press, whole or on two lines.
        auto bar = nav_->navigationBar();
        ASSERT_EQ(bar->rightViews().size(), 1u);
        EXPECT_LE(bar->titleLabel()->frame().maxX(), bar->rightViews().front()->frame().minX() + 0.5);
      });
}

// The panel: the guide with no socket, then a socket that cannot be reached
// above one connected with its card open.
TEST_F(SocketRightsPageTextTest, ThePanelItsGuideAndACard) {
  socket_pages_text_test::inEveryWidthAndLanguage(
      [&](const platform::DeviceProfile& profile) { atWidth(profile); },
      [&](const std::string& language, int width) {
        for (const auto& s : store().getLocalWiFiSocketList()) EXPECT_TRUE(store().removeWifiSocket(s));
        prepare = nullptr;
        auto guide = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
        ASSERT_TRUE(guide);
        showOnStack(guide);
        advance(0.01);
        runUntilIdle();
        ASSERT_TRUE(guide->blankView());
        socket_pages_text_test::expectReadable(window(), *nav_);

        storeAnUnreachableSocketAndAConnectedOne();
        auto panel = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
        showOnStack(panel);
        advance(0.01);
        runUntilIdle();
        ASSERT_TRUE(panel->openCard());
        advance(5);  // the reading's toasts fade
        settle();
        socket_pages_text_test::expectReadable(window(), *nav_);
        if (socket_pages_text_test::snapshotKept(language))
          saveSnapshot("socket-panel-" + language + "-" + std::to_string(width) + ".png");
        prepare = nullptr;
      });
}

}  // namespace
}  // namespace socket_screens
