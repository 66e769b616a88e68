// SPDX-License-Identifier: GPL-3.0-or-later
// The whole application on an empty Documents folder: the first launch
// puts the databases in place and shows the intro, whose "Enter" leads to
// the home screen; the second launch on the same folder starts on the home
// screen. And the first launch with the dongle already plugged in keeps the
// sound on.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/RemoteHomeViewController.h"

namespace shell_test {
namespace {

class WholeApplicationTest : public ShellTest {
 protected:
  // The first launch of a folder being prepared: the add-remote screen
  // counts as opened once already, and two TV remotes join the scene.
  void beginPreparing(const std::string& first, const std::string& second) {
    launch();
    EXPECT_TRUE(platform::UserDefaults::standard().setBool(RemoteHomeViewController::kAutoOpenAddRemoteKey, true));
    storeTvRemote(first, "Living room");
    storeTvRemote(second, "Bedroom");
  }

  // One launch of the prepared folder: the home screen shows remote `id` of
  // a scene listing `listed` items, and the key that names it is stored for
  // the next launch.
  void launchShows(const std::string& id, size_t listed) {
    launch();
    loop().advance(3000);
    settle();
    auto home = std::dynamic_pointer_cast<RemoteHomeViewController>(app().navigationController->topViewController());
    ASSERT_NE(home, nullptr);
    auto shown = std::dynamic_pointer_cast<MVRemote>(home->remote());
    ASSERT_TRUE(shown) << "the add prompt while the scene has a remote";
    EXPECT_EQ(shown->_id, std::optional<std::string>(id));
    EXPECT_EQ(store()->remoteList().size(), listed);
    endProcess();
    EXPECT_EQ(storedDefaults().value(RemoteHomeViewController::kLastUseRemoteIdKey, Json()), Json(id));
  }
};

TEST_F(WholeApplicationTest, TwoLaunchesOnAnEmptyDocumentsFolderEndOnTheHomeScreen) {
  ASSERT_TRUE(std::filesystem::is_empty(documents()));

  launch();
  EXPECT_TRUE(std::filesystem::exists(documents() / "iquendar.db"));
  EXPECT_TRUE(std::filesystem::exists(documents() / "tv.db"));
  auto intro = std::dynamic_pointer_cast<LeadViewController>(app().navigationController->topViewController());
  ASSERT_NE(intro, nullptr);
  // Through the acknowledgement to the last view, then the enter bar.
  auto know = intro->knowButton();
  ASSERT_TRUE(know);
  intro->scrollView()->setContentOffset(ui::Point{know->frame().x() - 0.2 * intro->view()->bounds().width(), 0});
  settle();
  ASSERT_TRUE(ui::test::isShown(*know));
  know->sendActionsForControlEvents(ui::control_event::TouchDown);
  settle();
  // Four pages in English: the acknowledgement brings the last view.
  ASSERT_TRUE(intro->enterBar());
  ASSERT_TRUE(ui::test::isShown(*intro->enterBar()));
  intro->enterHandler();  // the enter bar's tap (the application's window is not the test's)
  settle();
  ASSERT_FALSE(stackOfApp().empty());
  EXPECT_EQ(stackOfApp().front(), "remote_home");
  endProcess();

  launch();
  EXPECT_EQ(stackOfApp(), std::vector<std::string>{"remote_home"});
  auto top = app().navigationController->topViewController();
  EXPECT_NE(std::dynamic_pointer_cast<RemoteHomeViewController>(top), nullptr);
  EXPECT_TRUE(top->isAppeared());
  EXPECT_EQ(app().window->frame(), ui::Rect(0, 0, 375, 667));
  EXPECT_TRUE(ui::test::isShown(*top->view()));
  EXPECT_TRUE(misuses().empty());
}

// A data folder a user has: two remotes in the current scene, the second
// the last one shown. Every launch of it shows that remote, and the key that
// names it stays for the next one.
TEST_F(WholeApplicationTest, EveryLaunchOfAPreparedFolderShowsTheLastUsedRemote) {
  beginPreparing("tv-1", "tv-2");
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_TRUE(defaults.setString(RemoteHomeViewController::kLastUseRemoteIdKey, "tv-2"));
  EXPECT_TRUE(defaults.synchronize());
  endProcess();
  audio().simSession()->setOutputPorts({"Headphones"});

  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    launchShows("tv-2", 2);
  }
}

// The saved id names nothing of the current scene: a remote of another
// scene, or one deleted since. The launch shows the scene's remote (not the
// add prompt with the drawer full), and the next launch finds it again.
TEST_F(WholeApplicationTest, ALaunchWhoseSavedRemoteIsNotInTheSceneShowsTheScenesRemote) {
  beginPreparing("tv-here", "tv-gone");
  ASSERT_TRUE(store()->removeRemoteFromScene(store()->getRemote(std::string("tv-gone")), store()->curScene()));
  ASSERT_TRUE(store()->addScene("Bedroom", "Bedroom", ""));
  std::shared_ptr<MVScene> bedroom;
  for (const auto& scene : store()->getSceneList())
    if (scene && scene->_name == std::optional<std::string>("Bedroom")) bedroom = scene;
  ASSERT_TRUE(bedroom);
  storeTvRemote("tv-bedroom", "Bedroom TV", bedroom);
  EXPECT_TRUE(platform::UserDefaults::standard().synchronize());
  endProcess();

  const std::vector<std::pair<const char*, const char*>> saved = {
      {"a remote of another scene", "tv-bedroom"},
      {"a remote deleted since", "tv-gone"},
  };
  for (const auto& [what, id] : saved) {
    SCOPED_TRACE(what);
    auto& d = platform::UserDefaults::standard();
    EXPECT_TRUE(d.setString(RemoteHomeViewController::kLastUseRemoteIdKey, id));
    EXPECT_TRUE(d.synchronize());
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      launchShows("tv-here", 1);
    }
  }
}

TEST_F(WholeApplicationTest, FirstLaunchWithTheDonglePluggedInKeepsTheSoundOn) {
  // Plugged in before anything makes the dongle; "Volume" does not exist yet
  // when the store makes its sender.
  audio().simSession()->setOutputPorts({"Headphones"});
  audio().simVolume()->setVolume(0.4f);

  launch();

  EXPECT_TRUE(MVAudioIrDevice::getDevice()->isConnected());
  EXPECT_FLOAT_EQ(audio().simVolume()->volume(), 1.0f);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("Volume"), 100);
  EXPECT_TRUE(misuses().empty());
}

}  // namespace
}  // namespace shell_test
