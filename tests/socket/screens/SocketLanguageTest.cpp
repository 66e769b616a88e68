// SPDX-License-Identifier: GPL-3.0-or-later
// The socket screens in the chosen application language: in English the
// panel (the guide, a connected socket's card, the could-not-connect pop-up)
// and the timer list (every kind of row, the add pop-up) show no Chinese
// word; in simplified Chinese they show the Chinese texts the screens are written in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/screens/SocketScreenFixture.h"
#include "socket/screens/SocketTaskScreenFixture.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketViewController.h"
#include "socket/screens/TimerTaskViewController.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/JSPopupView.h"

namespace socket_language_test {

using testing_support::cutTexts;
using testing_support::hanTexts;
using testing_support::shownTexts;

struct Language {
  const char* code;
  // A text the screen shows in this language.
  const char* sample;
};

bool shows(ui::View& root, const std::string& text) {
  const auto texts = shownTexts(root);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class SocketPanelLanguageTest : public socket_screens::SocketScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    socket_screens::SocketScreenTest::TearDown();
  }
  void openPanel() {
    panel_ = std::dynamic_pointer_cast<SocketViewController>(ui::Storyboard::make("SocketViewController"));
    ASSERT_TRUE(panel_);
    showOnStack(panel_);
    advance(0.01);
    runUntilIdle();
  }
  std::shared_ptr<SocketViewController> panel_;
};

TEST_F(SocketPanelLanguageTest, TheGuideAndACardSpeakTheChosenLanguage) {
  for (const Language& language : {Language{"en", "Timer"}, Language{"zh-Hans", "定时"}}) {
    SCOPED_TRACE(language.code);
    ASSERT_TRUE(platform::setLanguage(language.code));
    const bool english = std::string(language.code) == "en";

    // No socket yet: the guide.
    for (const auto& s : store().getLocalWiFiSocketList()) EXPECT_TRUE(store().removeWifiSocket(s));
    openPanel();
    ASSERT_TRUE(panel_->blankView());
    if (english) {
      EXPECT_EQ(hanTexts(window()), std::vector<std::string>{});
    }

    // Two sockets: the older cannot be reached, the other connects and
    // opens its card.
    storeAnUnreachableSocketAndAConnectedOne();
    openPanel();
    auto card = panel_->openCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->timerBtn()->currentTitle(), language.sample);
    EXPECT_EQ(cutTexts(*card), std::vector<std::string>{});
    if (english) {
      EXPECT_EQ(hanTexts(window()), std::vector<std::string>{});
    } else {
      EXPECT_TRUE(shows(window(), "温度"));
    }

    // The pop-up of the socket that could not be reached.
    ASSERT_TRUE(tap(*panel_->headerView(0)->plugNameLabel()));
    settle();
    auto* popup = ui::test::find<ui::JSPopupView>(window(), "connectFailedPopup");
    ASSERT_TRUE(popup);
    if (english) {
      EXPECT_EQ(hanTexts(window()), std::vector<std::string>{});
    } else {
      EXPECT_TRUE(shows(window(), "未能连接插座"));
    }
    ASSERT_EQ(popup->buttons().size(), 2u);
    ASSERT_TRUE(tap(*popup->buttons()[1]));  // cancel
    settle();
    prepare = nullptr;
  }
}

}  // namespace socket_language_test

namespace socket_task_screens {
namespace {

class TimerListLanguageTest : public SocketTaskScreenTest {
 protected:
  void TearDown() override {
    platform::setLanguage("en");
    SocketTaskScreenTest::TearDown();
  }
};

TEST_F(TimerListLanguageTest, EveryKindOfRowAndTheAddPopUpSpeakTheChosenLanguage) {
  // Once (done), daily, a delay, an infrared timer; the remote's words are
  // the user's own.
  const TaskList list = {task(310, 0, kNow - 60, SocketTaskTime::kStreamUsb, 0), task(900, 1, 28800, SocketTaskTime::kStreamPower, 1),
                         task(900, 1, 79201, SocketTaskTime::kStreamPower, 0), task(2023837000, 0, kNow + 150, SocketTaskTime::kStreamPower, 1),
                         task(400, 1, 36000, SocketTaskTime::kStreamInfrared, infraredValue("Living TV Power"))};
  struct Row {
    const char* code;
    std::vector<const char*> samples;
  };
  const std::vector<Row> rows = {
      {"en", {"Timers", "Once", "Daily", "On in 2 min", "Timed remote", "Socket"}},
      {"zh-Hans", {"定时任务", "重复一次", "每天", "2分钟之后开启", "定时遥控", "插座"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    ASSERT_TRUE(platform::setLanguage(row.code));
    prepare = [list](fakes::FakeSocketService& service) {
      fakes::FakeSocketService::Answer answer;
      answer.code = 0;
      answer.timerTasks = list;
      service.setAnswer("getTimerTask", answer);
    };
    auto screen = ui::make<TimerTaskViewController>();
    screen->setSocket(socket_);
    push(screen);
    runUntilIdle();
    settle();
    ASSERT_EQ(screen->groupTasks().size(), 4u);
    const auto texts = testing_support::shownTexts(window());
    for (const char* sample : row.samples) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), sample), texts.end()) << sample;
    }
    if (std::string(row.code) == "en") {
      EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    }

    auto add = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(add);
    add->trigger();
    settle();
    ASSERT_TRUE(screen->popupView());
    if (std::string(row.code) == "en") {
      EXPECT_EQ(testing_support::hanTexts(window()), std::vector<std::string>{});
    } else {
      const auto popup = testing_support::shownTexts(*screen->popupView());
      EXPECT_NE(std::find(popup.begin(), popup.end(), "延时定时"), popup.end());
    }
  }
}

}  // namespace
}  // namespace socket_task_screens
