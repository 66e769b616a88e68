// SPDX-License-Identifier: GPL-3.0-or-later
// The launch as the measuring switch sees it: the measurement waits for the
// first frame the key window draws after the launch, that frame is already
// the whole home screen (nothing drawn later differs, the work the launch
// leaves for after the frame included), and the line written names the
// screen and every phase of the launch.
#include <QImage>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/screens/RemoteHomeViewController.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/LaunchTimes.h"
#include "remote/screens/KeyButton.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/LaunchMeasure.h"

namespace shell_test {
namespace {

class LaunchMeasureTest : public ShellTest {
 protected:
  ~LaunchMeasureTest() override { platform::launch_times::resetForTesting(); }

  // What a user's data folder holds after some use: the intro and the
  // add-remote screen seen, one television remote with the usual keys; the
  // dongle is plugged in.
  void prepareFolder() {
    launch();
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.setBool(RemoteHomeViewController::kAutoOpenAddRemoteKey, true));
    storeTvRemote("tv", "Living room");
    EXPECT_TRUE(defaults.setString(RemoteHomeViewController::kLastUseRemoteIdKey, "tv"));
    endProcess();
    audio().simSession()->setOutputPorts({"Headphones"});
  }

  static std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w.substr(0, w.find('=')));
    return out;
  }

  static remote::KeyButton* keyButton(ui::View& root, int32_t keyType) {
    remote::KeyButton* found = nullptr;
    ui::test::detail::walk(root, [&](ui::View& v) {
      if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == keyType && !found) found = b;
    });
    return found;
  }
};

TEST_F(LaunchMeasureTest, TheMeasurementEndsOnTheFirstFrameAndThatFrameIsTheWholeHomeScreen) {
  prepareFolder();
  platform::launch_times::start();
  auto& application = ui::Application::sharedApplication();
  ui::first_frame::setWaiting(true);
  std::ostringstream out;
  int ends = 0;
  std::vector<std::string> stackAtEnd;
  size_t startsAtEnd = 0;
  ui::measureLaunch(
      [&] {
        ++ends;
        stackAtEnd = stackOfApp();
        startsAtEnd = analytics().starts().size();
      },
      out);

  // The launch and what it queued run as the event loop runs them before
  // the window is first drawn; without a frame the measurement waits.
  makeDelegate();
  application.simulateLaunch(Json::object());
  runUntilIdle();
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(out.str().empty());

  // The first frame.
  const QImage first = *app().window->snapshot().qimage();
  runUntilIdle();
  ASSERT_EQ(ends, 1);
  EXPECT_EQ(stackAtEnd, std::vector<std::string>{"remote_home"});

  const std::string line = out.str();
  SCOPED_TRACE(line);
  EXPECT_EQ(line.rfind("launch: frame=drawn screen=remote_home main-ns=", 0), 0u);
  const std::vector<std::string> fields = words(line);
  for (const char* phase : {"qt", "databases", "store", "fonts", "first-frame", "total"}) {
    SCOPED_TRACE(phase);
    EXPECT_NE(std::find(fields.begin(), fields.end(), phase), fields.end());
  }

  // The frame showed the remote by its name and its keys.
  auto home = std::dynamic_pointer_cast<RemoteHomeViewController>(app().navigationController->topViewController());
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->isAppeared());
  EXPECT_EQ(home->titleLabel()->text(), home->remote()->localeName());
  EXPECT_FALSE(home->leftBarButton()->currentImage().isNull());
  auto* power = keyButton(*home->view(), 800);
  ASSERT_NE(power, nullptr);
  EXPECT_TRUE(ui::test::isShown(*power));

  // Whatever runs after the frame, and seconds later, draws the same picture.
  settle();
  loop().advance(5000);
  settle();
  // Analytics started after the frame.
  EXPECT_EQ(analytics().starts().size(), startsAtEnd + 2);
  EXPECT_EQ(ends, 1);
  const QImage later = *app().window->snapshot().qimage();
  EXPECT_TRUE(later == first) << "the home screen changed after the measured frame";
  EXPECT_TRUE(misuses().empty());
}

TEST_F(LaunchMeasureTest, WithoutWaitingForAFrameWorkAfterTheFirstFrameIsQueuedAtOnce) {
  std::vector<std::string> ran;
  ui::afterFirstFrame([&] { ran.push_back("unwaited"); });
  runUntilIdle();
  EXPECT_EQ(ran, std::vector<std::string>{"unwaited"});

  // Waiting: only a frame the key window draws after the launch releases it.
  ui::first_frame::setWaiting(true);
  ui::afterFirstFrame([&] { ran.push_back("waited"); });
  launch();
  runUntilIdle();
  EXPECT_EQ(ran.size(), 1u);
  window().snapshot();  // not the key window
  runUntilIdle();
  EXPECT_EQ(ran.size(), 1u);
  app().window->snapshot();
  runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"unwaited", "waited"}));
  // Once drawn, later work is queued at once.
  ui::afterFirstFrame([&] { ran.push_back("later"); });
  runUntilIdle();
  EXPECT_EQ(ran.back(), "later");
}

}  // namespace
}  // namespace shell_test
