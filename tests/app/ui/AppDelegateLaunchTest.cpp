// SPDX-License-Identifier: GPL-3.0-or-later
// The launch: its order (crash reporting before the databases, a push
// payload handled before the handler returns, the rating prompt last), the
// root screen of the first and later launches, the window and bar, the
// status bar's starting orientation by device, push registration by system
// level and the store link handed to the share service.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "account/MVUser.h"
#include "app/Rotation.h"
#include "hub/MVManager.h"
#include "platform/DataFolderNotice.h"
#include "platform/Clock.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "family/MVFamilyGroupInfo.h"
#include "app/screens/RemoteHomeViewController.h"
#include "app/screens/LeadViewController.h"
#include "app/screens/MoreTableViewController.h"
#include "app/screens/SeniorSetTableViewController.h"
#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "platform/UIDeviceHardware.h"
#include "support/TempDir.h"
#include "ui/kit/Storyboard.h"

namespace shell_test {
namespace {

class LaunchTest : public ShellTest {
 protected:
  // A folder in the settings' place: they cannot be read, whoever runs the
  // test. The file waits under the path answered.
  std::filesystem::path makeSettingsUnreadable() {
    const std::filesystem::path file = platform::UserDefaults::standard().filePath();
    const std::filesystem::path away = file.string() + ".away";
    std::filesystem::rename(file, away);
    std::filesystem::create_directory(file);
    platform::UserDefaults::resetForTesting(documents().string());
    return away;
  }
  // The settings' file back in its place, as the next start finds it.
  void putSettingsBack(const std::filesystem::path& away) {
    const std::filesystem::path file = platform::UserDefaults::standard().filePath();
    std::filesystem::remove(file);
    std::filesystem::rename(away, file);
  }
  static long indexOf(const std::vector<std::string>& log, const std::string& entry) {
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : static_cast<long>(it - log.begin());
  }
};

TEST_F(LaunchTest, CrashReportingFirstPushPayloadBeforeReturnRatingPromptLast) {
  const Json payload = {{"aps", {{"alert", "A new socket offer"}}}, {"type", 3}};
  const Json options = {{AppDelegate::kLaunchOptionsRemoteNotificationKey, payload}};
  auto delegate = makeDelegate();
  clearLog();

  const bool answered = delegate->didFinishLaunching(options);
  const std::vector<std::string> atReturn = log();

  EXPECT_TRUE(answered);
  // Crash reporting came first, before the databases were put in place.
  ASSERT_FALSE(atReturn.empty());
  EXPECT_EQ(atReturn.front(), "crash.start");
  ASSERT_TRUE(crash().databasePresentAtStart.has_value());
  EXPECT_FALSE(*crash().databasePresentAtStart);
  EXPECT_TRUE(std::filesystem::exists(documents() / "iquendar.db"));

  // The payload was handed over and acted on (the application is not yet
  // active) before the handler returned.
  const long received = indexOf(atReturn, "push.didReceiveRemoteNotification");
  const long acted = indexOf(atReturn, std::string("post:") + AppDelegate::kPushMessageDataNotification);
  const long rated = indexOf(atReturn, "rating.appLaunched");
  ASSERT_GE(received, 0);
  EXPECT_GT(acted, received);
  EXPECT_EQ(delegate->pushUserInfo, payload);
  auto posts = posted(AppDelegate::kPushMessageDataNotification);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].get<Json>("data"), payload);
  EXPECT_EQ(push().callsNamed("start").at(0).arguments.at("launchOptions"), options);

  // The rating prompt was the last thing the handler told anyone.
  EXPECT_EQ(rated, static_cast<long>(atReturn.size()) - 1);
  EXPECT_EQ(rating().callsNamed("appLaunched").at(0).arguments.at("canPromptForRating"), true);
  // No alert: the message was opened from outside.
  EXPECT_EQ(appAlert(), nullptr);
}

TEST_F(LaunchTest, LaunchWithoutPayloadLeavesPushUserInfoEmptyAndBecomesActiveOnce) {
  launch();
  EXPECT_TRUE(app().pushUserInfo.is_null());
  EXPECT_FALSE(push().received("didReceiveRemoteNotification"));
  EXPECT_TRUE(posted(AppDelegate::kPushMessageDataNotification).empty());
  EXPECT_EQ(ui::Application::sharedApplication().applicationState(), ui::ApplicationState::Active);
  EXPECT_EQ(share().callsNamed("applicationDidBecomeActive").size(), 1u);
}

TEST_F(LaunchTest, FirstLaunchShowsTheIntroNextLaunchTheHomeScreen) {
  launch();
  ASSERT_EQ(app().navigationController->viewControllers().size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<LeadViewController>(app().navigationController->topViewController()), nullptr);
  // Set at the launch that shows the intro. (The file gets it when the
  // intro's notice load answers and stores its day.)
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("hasShowLeadPageOnce"));

  // Entering the background writes it; the intro never shows again, finished or not.
  endProcess();
  launch();
  const auto stack = stackOfApp();
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.front(), "remote_home");
}

// The start's settings are one write: the first launch's values with the
// intro's key, in the turn of the launch; a later start writes none.
TEST_F(LaunchTest, TheStartWritesItsSettingsInOneWrite) {
  auto& settings = platform::UserDefaults::standard();
  makeDelegate();
  uint64_t before = settings.filesWritten();
  ui::Application::sharedApplication().simulateLaunch(Json::object());
  EXPECT_EQ(settings.filesWritten() - before, 1u) << "the first launch";
  settle();
  EXPECT_NE(std::dynamic_pointer_cast<LeadViewController>(app().navigationController->topViewController()), nullptr);
  {
    platform::UserDefaults next(settings.folder());
    EXPECT_TRUE(next.boolForKey("hasShowLeadPageOnce"));
    EXPECT_TRUE(next.boolForKey("hasLaunchedOnce"));
    EXPECT_TRUE(next.boolForKey("Portrait"));
  }

  endProcess();
  makeDelegate();
  before = settings.filesWritten();
  ui::Application::sharedApplication().simulateLaunch(Json::object());
  EXPECT_EQ(settings.filesWritten() - before, 0u) << "a later launch";
  settle();
  const auto stack = stackOfApp();
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.front(), "remote_home");
}

// Settings that cannot be read at start (no permission, a folder in their
// place) are no first launch: no intro, no first-launch values, and the
// window says so. Put back while the window is open, they keep the user's
// values after quitting, and a logout made meanwhile stays a logout.
TEST_F(LaunchTest, SettingsReadLateKeepTheUsersValuesAndALogoutMadeMeanwhile) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> block;
    std::function<void(const fs::path&)> unblock;
  };
  const std::vector<Row> rows{
      {"no permission", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
       [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write); }},
      {"a folder in its place",
       [](const fs::path& f) {
         fs::rename(f, f.string() + ".away");
         fs::create_directory(f);
       },
       [](const fs::path& f) {
         fs::remove(f);
         fs::rename(f.string() + ".away", f);
       }},
  };
  const Json users = {{"hasLaunchedOnce", true},  {"hasShowLeadPageOnce", true},
                      {"Language", 6},            {"AppleLanguages", Json::array({"de"})},
                      {"Volume", 40},             {"Interval", 800},
                      {"login", true},            {"member_id", 7},
                      {"user_id", 9},             {"im_token", "im-secret"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& [key, value] : users.items()) EXPECT_TRUE(defaults.setObject(key, value));
    ASSERT_TRUE(defaults.synchronize());
    const fs::path file = defaults.filePath();
    {
      // Permissions hold for this thread also when the tests run as root.
      testing_support::ScopedPermissionsHold permissions;
      row.block(file);
      platform::UserDefaults::resetForTesting(documents().string());
      ASSERT_TRUE(defaults.isUnread());
      launch();
      const auto stack = stackOfApp();
      ASSERT_FALSE(stack.empty());
      EXPECT_EQ(stack.front(), "remote_home") << "no intro as if new";
      auto alert = appAlert();
      ASSERT_NE(alert, nullptr) << "the window says the settings cannot be read";
      EXPECT_NE(alert->message().find(file.string()), std::string::npos) << alert->message();
      // Said as the data folder's other notices are: once.
      EXPECT_EQ(DataFolderNotice::told(), std::vector<std::string>{DataFolderNotice::text(
                                              DataFolderProblem::settingsUnreadable, file.string())});
      const Json held = defaults.dictionaryRepresentation();
      for (const char* key : {"hasLaunchedOnce", "Volume", "Interval", "Language", "Portrait", "AppleLanguages"})
        EXPECT_FALSE(held.contains(key)) << key << ": no first-launch value to write";
      // What the screens show meanwhile is a first launch's: full volume,
      // 300 ms, portrait (not 0 %, 0 ms, upside down).
      auto senior = ui::make<SeniorSetTableViewController>();
      app().navigationController->push(senior, false);
      settle();
      EXPECT_EQ(senior->volumeLabel()->text(), "100%");
      EXPECT_EQ(senior->volumeSlider()->value(), 100);
      EXPECT_EQ(senior->intervalLabel()->text(), "300ms");
      EXPECT_EQ(senior->intervalSlider()->value(), 300);
      auto more = ui::make<MoreTableViewController>();
      app().navigationController->push(more, false);
      settle();
      EXPECT_EQ(more->detailForItem(MoreTableViewController::kOrientation), platform::localized("Portrait"));
      EXPECT_EQ(app::Rotation::supportedInterfaceOrientations(), app::Rotation::kPortraitMask);
      // A login, a logout and a dongle kind meanwhile: each held for the
      // replay, none refused as if it were lost.
      auto user = std::make_shared<MVUser>();
      user->_id = "u-late";
      user->_email = "late@example.com";
      EXPECT_TRUE(store()->login(user));
      EXPECT_TRUE(store()->isLogin());
      EXPECT_TRUE(store()->logout());
      EXPECT_TRUE(store()->storeSetting("DeviceType", 1));
      row.unblock(file);
    }
    endProcess();

    // The user's values stand; what the session set or removed is laid over
    // them (the home screen's own keys among it).
    Json expected = users;
    for (const char* key : {"member_id", "user_id", "im_token"}) expected.erase(key);
    expected["login"] = false;
    expected["DeviceType"] = 1;
    const Json stored = storedDefaults();
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(stored.value(key, Json()), value) << key;
    for (const char* key : {"member_id", "user_id", "im_token"})
      EXPECT_FALSE(stored.contains(key)) << key << " came back after the logout";

    // The next launch reads them: the home screen in German, nothing said.
    launch();
    EXPECT_EQ(stackOfApp().front(), "remote_home");
    EXPECT_EQ(appAlert(), nullptr);
    EXPECT_EQ(store()->uiCurLang, 6);
    endProcess();
    fs::remove(file);
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

// A damaged settings file is moved aside whole and the window says where it
// went; the settings start as on a first launch and are kept from then on.
TEST_F(LaunchTest, DamagedSettingsAreSetAsideAndTheWindowSaysWhere) {
  namespace fs = std::filesystem;
  auto& defaults = platform::UserDefaults::standard();
  const fs::path file = defaults.filePath();
  const std::string damaged = "{\"Volume\": 40, \"Language\": ";
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
  platform::UserDefaults::resetForTesting(documents().string());
  const std::string aside = file.string() + ".corrupt";
  EXPECT_EQ(defaults.setAsideAs(), aside);
  launch();
  auto alert = appAlert();
  ASSERT_NE(alert, nullptr) << "the window says the settings were set aside";
  EXPECT_EQ(alert->message(), DataFolderNotice::text(DataFolderProblem::settingsSetAside, aside));
  EXPECT_NE(alert->message().find(aside), std::string::npos);
  EXPECT_EQ(DataFolderNotice::told(), std::vector<std::string>{alert->message()});
  std::ifstream in(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "kept aside byte for byte";
  EXPECT_EQ(defaults.integerForKey("Volume"), 100) << "a first launch's values";
  EXPECT_TRUE(defaults.boolForKey("Portrait"));
  endProcess();

  // The next launch reads the new file: nothing to say.
  launch();
  EXPECT_EQ(appAlert(), nullptr);
  EXPECT_TRUE(DataFolderNotice::told().empty());
  endProcess();
}

// Settings that cannot be read for a whole session: what the user changed
// (the language, the volume, a device list) is held in its own file at the
// quit and laid over the settings at the start that can read them. When
// even that file cannot be written, each change is refused as it is made
// and taken back: the quit has nothing more to say.
TEST_F(LaunchTest, ChangesMadeWhileTheSettingsCannotBeReadOutliveTheQuitOrAreRefusedAsMade) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    bool folderReadOnly;
  };
  const Json users = {{"hasLaunchedOnce", true}, {"hasShowLeadPageOnce", true}, {"Language", 6},
                      {"Volume", 40},            {"Interval", 800}};
  for (const Row row : {Row{"the folder takes the held changes", false}, Row{"the folder is read-only too", true}}) {
    SCOPED_TRACE(row.name);
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& [key, value] : users.items()) EXPECT_TRUE(defaults.setObject(key, value));
    ASSERT_TRUE(defaults.synchronize());
    const fs::path file = defaults.filePath();
    {
      testing_support::ScopedPermissionsHold permissions;  // also for root
      const fs::path away = makeSettingsUnreadable();
      ASSERT_TRUE(defaults.isUnread());
      launch();
      if (row.folderReadOnly) fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
      // The changes, as the settings screens and the accessory list make them:
      // held, or, where even that cannot be written, refused as they are
      // made (in use for this run all the same).
      EXPECT_EQ(store()->storeSetting("Language", 3), !row.folderReadOnly);
      EXPECT_EQ(store()->storeSetting("Volume", 55), !row.folderReadOnly);
      EXPECT_EQ(store()->addConnectedBlueDeviceName(std::string("Bedroom")), !row.folderReadOnly);

      // The quit: a refused change was said as it was made and taken back,
      // so nothing in memory is lost and the window does not hold the quit.
      EXPECT_TRUE(defaults.unsavedKeys().empty());
      EXPECT_FALSE(app().holdQuit([] {}));
      endProcess();
      fs::permissions(documents(), fs::perms::owner_all);
      putSettingsBack(away);
    }
    // The settings can be read: the changes are there, or, as the quit
    // said, they are not.
    platform::UserDefaults::resetForTesting(documents().string());
    launch();
    EXPECT_EQ(appAlert(), nullptr);
    EXPECT_EQ(defaults.integerForKey("Language"), row.folderReadOnly ? 6 : 3);
    EXPECT_EQ(defaults.integerForKey("Volume"), row.folderReadOnly ? 40 : 55);
    EXPECT_EQ(defaults.arrayForKey("LocalBlueDeviceList"),
              row.folderReadOnly ? std::nullopt : std::optional<Json>(Json::array({"Bedroom"})));
    EXPECT_EQ(defaults.integerForKey("Interval"), 800) << "what was not changed comes back";
    endProcess();
    EXPECT_EQ(storedDefaults().value("Volume", Json()), row.folderReadOnly ? 40 : 55) << "written into the settings";
    EXPECT_FALSE(fs::exists(documents() / "UserDefaults.held.json")) << "the held changes are in the settings now";
    fs::remove(file);
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

// The device lists changed while the settings cannot be read (an accessory
// connected, a hub added, a socket of the account removed) are laid over the
// settings' own lists at the start that can read them: what the file holds
// and the session did not touch is all there, with the session's edits.
TEST_F(LaunchTest, DeviceListsChangedWhileTheSettingsCannotBeReadKeepTheFilesItems) {
  namespace fs = std::filesystem;
  auto& defaults = platform::UserDefaults::standard();
  const auto socket = [](const char* token, const char* name, const char* mac) {
    auto s = std::make_shared<MVWiFiSocketOutlet>();
    s->_token = token;
    s->_name = name;
    s->_mac = mac;
    return s;
  };
  const auto group = [](int64_t id, const char* name) {
    auto g = std::make_shared<MVFamilyGroupInfo>();
    g->_id = id;
    g->_name = name;
    return g;
  };
  const auto logIn = [this] {
    auto user = std::make_shared<MVUser>();
    user->_id = "42";
    user->_email = "ann@example.org";
    user->_token = "user-token";
    EXPECT_TRUE(store()->login(user));
  };
  const auto tokens = [&defaults] {
    std::vector<std::string> found;
    const Json all = defaults.dictionaryForKey("LocalMVWiFiSocketOutletList").value_or(Json::object());
    for (const Json& s : all.value("user-token", Json::array())) found.push_back(s.value("token", ""));
    return found;
  };
  const auto hubs = [this] {
    std::vector<int64_t> ids;
    for (const auto& hub : store()->getMVManagerList())
      if (hub->_groupId != 0) ids.push_back(hub->_groupId);
    return ids;
  };
  // What the user has: two accessories, a hub, two sockets.
  launch();
  logIn();
  ASSERT_TRUE(store()->addConnectedBlueDeviceName(std::string("Bedroom")));
  ASSERT_TRUE(store()->addConnectedBlueDeviceName(std::string("Kitchen")));
  ASSERT_TRUE(store()->saveMVManagerRemote(group(1, "Home")));
  ASSERT_TRUE(store()->addWifiSocket(socket("tok-desk", "Desk", "AA:00:00:00:00:01")));
  ASSERT_TRUE(store()->addWifiSocket(socket("tok-lamp", "Lamp", "AA:00:00:00:00:02")));
  endProcess();
  // Every list and object the settings hold after that, whatever its key.
  const Json kept = storedDefaults();
  std::vector<std::string> collections;
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->is_array() || (it->is_object() && !platform::UserDefaults::bytesFromValue(*it) &&
                           !platform::UserDefaults::dateFromValue(*it)))
      collections.push_back(it.key());
  EXPECT_GE(collections.size(), 4u);
  const fs::path away = makeSettingsUnreadable();
  ASSERT_TRUE(defaults.isUnread());
  {
    launch();
    // The session knows nothing of them: the user logs in again (the
    // account's desk socket comes from the cloud), connects an accessory,
    // adds a hub and removes the desk socket.
    logIn();
    EXPECT_TRUE(store()->addConnectedBlueDeviceName(std::string("Garage")));
    EXPECT_TRUE(store()->saveMVManagerRemote(group(2, "Office")));
    auto desk = socket("tok-desk", "Desk", "aa:00:00:00:00:01");
    EXPECT_TRUE(store()->addWifiSocket(desk));
    EXPECT_TRUE(store()->removeWifiSocket(desk));
    EXPECT_EQ(defaults.arrayForKey("LocalBlueDeviceList"), Json::array({"Garage"}));
    // Each of them changed as the session shows it: one item more.
    for (const std::string& key : collections) {
      Json value = defaults.objectForKey(key).value_or(Json());
      if (kept[key].is_array()) {
        if (!value.is_array()) value = Json::array();
        value.push_back("session-item");
      } else {
        if (!value.is_object()) value = Json::object();
        value["session-member"] = 1;
      }
      EXPECT_TRUE(defaults.setObject(key, value));
    }
    EXPECT_FALSE(app().holdQuit([] {})) << "everything is held";
    endProcess();
  }
  putSettingsBack(away);
  platform::UserDefaults::resetForTesting(documents().string());
  launch();
  EXPECT_EQ(appAlert(), nullptr);
  EXPECT_EQ(defaults.arrayForKey("LocalBlueDeviceList"), Json::array({"Bedroom", "Kitchen", "Garage", "session-item"}));
  EXPECT_EQ(hubs(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(tokens(), std::vector<std::string>{"tok-lamp"});
  for (const std::string& key : collections) {
    SCOPED_TRACE(key);
    const Json now = defaults.objectForKey(key).value_or(Json());
    if (kept[key].is_array()) {
      ASSERT_TRUE(now.is_array());
      EXPECT_NE(std::find(now.begin(), now.end(), Json("session-item")), now.end());
      for (const Json& item : kept[key]) {
        // The session's own edits above may change the device lists' items.
        if (key == "LocalMVWiFiSocketOutletList" || key == "LocalMVWiFiSocketOutletDeviceList") continue;
        EXPECT_NE(std::find(now.begin(), now.end(), item), now.end()) << item.dump();
      }
    } else {
      ASSERT_TRUE(now.is_object());
      EXPECT_TRUE(now.contains("session-member"));
      for (auto it = kept[key].begin(); it != kept[key].end(); ++it) {
        if (key != "LocalMVWiFiSocketOutletList" && key != "LocalMVWiFiSocketOutletDeviceList") {
          EXPECT_EQ(now.value(it.key(), Json()), it.value()) << it.key();
        }
      }
    }
  }
  endProcess();
  EXPECT_FALSE(fs::exists(documents() / "UserDefaults.held.json"));
  platform::UserDefaults fresh(documents().string());
  EXPECT_EQ(fresh.arrayForKey("LocalBlueDeviceList"), Json::array({"Bedroom", "Kitchen", "Garage", "session-item"}))
      << "written so";
}

// The start's notice of settings it cannot read promises that changes are
// held only where the data folder takes them: on a folder that takes
// nothing it says they are lost at the quit, beside the folder's own notice.
TEST_F(LaunchTest, TheStartPromisesHeldChangesOnlyWhereTheFolderTakesThem) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    bool folderTakesChanges;
    DataFolderProblem said;
  };
  const std::vector<Row> rows = {
      {"a writable folder", true, DataFolderProblem::settingsUnreadable},
      {"a folder that takes nothing", false, DataFolderProblem::settingsUnreadableNotHeld},
  };
  auto& defaults = platform::UserDefaults::standard();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(defaults.setBool("hasLaunchedOnce", true));
    ASSERT_TRUE(defaults.synchronize());
    const fs::path file = defaults.filePath();
    {
      testing_support::ScopedPermissionsHold permissions;  // also for root
      const fs::path away = makeSettingsUnreadable();
      if (!row.folderTakesChanges) fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
      launch();
      const std::vector<std::string> told = DataFolderNotice::told();
      EXPECT_NE(std::find(told.begin(), told.end(), DataFolderNotice::text(row.said, file.string())), told.end());
      const std::string promise = DataFolderNotice::text(DataFolderProblem::settingsUnreadable, file.string());
      EXPECT_EQ(std::find(told.begin(), told.end(), promise) != told.end(), row.folderTakesChanges)
          << "the promise that changes are added later";
      fs::permissions(documents(), fs::perms::owner_all);
      endProcess();
      putSettingsBack(away);
    }
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

// The quit on a folder that takes nothing, while the settings cannot be
// read: the application's own keys (the remote last shown, notices shown,
// the intro) and the user's changes are each refused as they are made and
// taken back, so the quit has no notice at all.
TEST_F(LaunchTest, TheReadOnlyQuitNamesOnlyTheUsersChanges) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    std::function<void(platform::UserDefaults&)> userChange;
    std::string names;  // empty: no notice
  };
  const std::vector<Row> rows = {
      {"nothing of the user's", [](platform::UserDefaults&) {}, ""},
      // Refused as it is made and taken back: nothing is left to lose.
      {"the volume", [](platform::UserDefaults& d) { EXPECT_FALSE(d.setInteger("Volume", 55)); }, ""},
  };
  auto& defaults = platform::UserDefaults::standard();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(defaults.setBool("hasLaunchedOnce", true));
    EXPECT_TRUE(defaults.setInteger("Volume", 40));
    ASSERT_TRUE(defaults.synchronize());
    const fs::path file = defaults.filePath();
    {
      testing_support::ScopedPermissionsHold permissions;  // also for root
      const fs::path away = makeSettingsUnreadable();
      launch();
      // The start's own notice, read and put away as the user does.
      auto start = appAlert();
      ASSERT_NE(start, nullptr);
      EXPECT_EQ(start->message(), DataFolderNotice::text(DataFolderProblem::settingsUnreadable, file.string()));
      start->buttonAtIndex(0)->sendActionsForControlEvents(ui::control_event::TouchUpInside);
      settle();
      fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
      // What the application remembers for itself, as its screens do: each
      // change refused as it is made, and the folder said in the window at
      // the first, not at the quit.
      EXPECT_FALSE(defaults.setString(RemoteHomeViewController::kLastUseRemoteIdKey, "r-1"));
      const std::string readOnly = DataFolderNotice::text(DataFolderProblem::folderReadOnly, documents().string());
      const auto told = DataFolderNotice::told();
      EXPECT_NE(std::find(told.begin(), told.end(), readOnly), told.end()) << "said as the change was refused";
      if (auto notice = appAlert(); notice && notice->message() == readOnly) {
        notice->buttonAtIndex(0)->sendActionsForControlEvents(ui::control_event::TouchUpInside);
        settle();
      }
      // Each a change of what is held (one the same as held writes nothing).
      const auto flip = [&defaults](const char* key) { return defaults.setBool(key, !defaults.boolForKey(key)); };
      EXPECT_FALSE(flip(RemoteHomeViewController::kAutoOpenAddRemoteKey));
      EXPECT_FALSE(defaults.setDate(RemoteHomeViewController::kNoticeTimeKey, platform::dateFromMilliseconds(1000)));
      EXPECT_FALSE(flip("hasShowLeadPageOnce"));
      row.userChange(defaults);
      int quits = 0;
      const bool held = app().holdQuit([&quits] { ++quits; });
      EXPECT_EQ(held, !row.names.empty());
      auto alert = appAlert();
      if (row.names.empty()) {
        EXPECT_EQ(alert, nullptr) << (alert ? alert->message() : "");
        EXPECT_EQ(AppDelegate::settingsNotKeptNotice(), "");
      } else {
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(),
                  platform::format(platform::localized("SettingsNotKeptAtQuit %@"), {platform::localized(row.names)}));
        alert->buttonAtIndex(0)->sendActionsForControlEvents(ui::control_event::TouchUpInside);
        settle();
        EXPECT_EQ(quits, 1);
      }
      endProcess();
      fs::permissions(documents(), fs::perms::owner_all);
      putSettingsBack(away);
    }
    fs::remove(file);
    platform::UserDefaults::resetForTesting(documents().string());
  }
}

// A held changes' file that cannot be laid over the settings (damaged, or
// older than them) is kept aside and said in the window with what it held;
// the settings keep their values.
TEST_F(LaunchTest, AHeldChangesFileThatCannotBeLaidIsSaidWithWhatItHeld) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    std::string held;
    bool older;
    std::string names;
  };
  const std::vector<Row> rows = {
      {"damaged beyond reading", "[[\"Volume\", 5", false, platform::localized("Settings_HeldUnknown")},
      {"damaged, its keys readable", R"([["Volume", 5], ["Language", 3, "x"]])", false,
       platform::localized("App Language") + ", " + platform::localized("Volume")},
      {"written over by a start that could not read it", R"([["Volume", 5], ["lastUseRemoteID", "r-1"]])", true,
       platform::localized("Volume")},
  };
  auto& defaults = platform::UserDefaults::standard();
  const fs::path held = documents() / "UserDefaults.held.json";
  const std::string aside = held.string() + ".corrupt";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(aside);
    EXPECT_TRUE(defaults.setBool("hasLaunchedOnce", true));
    EXPECT_TRUE(defaults.setBool("hasShowLeadPageOnce", true));
    EXPECT_TRUE(defaults.setInteger("Volume", 40));
    ASSERT_TRUE(defaults.synchronize());
    std::ofstream(held, std::ios::binary | std::ios::trunc) << row.held;
    if (row.older) {
      // A start that cannot read the held file, and quits.
      testing_support::ScopedPermissionsHold permissions;  // also for root
      fs::permissions(held, fs::perms::none);
      platform::UserDefaults::resetForTesting(documents().string());
      launch();
      endProcess();
      fs::permissions(held, fs::perms::owner_read | fs::perms::owner_write);
    }
    platform::UserDefaults::resetForTesting(documents().string());
    launch();
    auto alert = appAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), DataFolderNotice::text(DataFolderProblem::heldSettingsSetAside, {row.names, aside}));
    EXPECT_EQ(defaults.integerForKey("Volume"), 40) << "nothing laid over the settings";
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.held) << "kept aside byte for byte";
    endProcess();
    launch();
    EXPECT_EQ(appAlert(), nullptr) << "said once";
    endProcess();
  }
}

// Held changes that were laid over the settings but whose file outlived the
// write (its removal failed, or the process ended between the two) are in
// effect: the next start says nothing of them, and they stay in effect.
TEST_F(LaunchTest, HeldChangesInEffectAreNeverSaidAsNotApplied) {
  namespace fs = std::filesystem;
  auto& defaults = platform::UserDefaults::standard();
  const fs::path held = documents() / "UserDefaults.held.json";
  const fs::path link = documents() / "held-link";
  EXPECT_TRUE(defaults.setBool("hasLaunchedOnce", true));
  EXPECT_TRUE(defaults.setBool("hasShowLeadPageOnce", true));
  EXPECT_TRUE(defaults.setInteger("Volume", 40));
  ASSERT_TRUE(defaults.synchronize());
  std::ofstream(held, std::ios::binary | std::ios::trunc) << R"([["Volume", 51]])";
  // The same file, which the write's removal does not reach.
  fs::create_hard_link(held, link);
  {
    // A run that lays them over the settings and writes them, and ends
    // before it removes the held file.
    platform::UserDefaults laid(documents().string());
    EXPECT_EQ(laid.integerForKey("Volume"), 51);
    ASSERT_TRUE(laid.synchronize());
  }
  ASSERT_FALSE(fs::exists(held));
  fs::create_hard_link(link, held);
  fs::remove(link);
  platform::UserDefaults::resetForTesting(documents().string());
  launch();
  EXPECT_EQ(appAlert(), nullptr) << "nothing is said as not applied";
  EXPECT_EQ(defaults.integerForKey("Volume"), 51);
  EXPECT_FALSE(fs::exists(held));
  EXPECT_FALSE(fs::exists(held.string() + ".corrupt"));
  endProcess();
  platform::UserDefaults::resetForTesting(documents().string());
  launch();
  EXPECT_EQ(appAlert(), nullptr);
  EXPECT_EQ(defaults.integerForKey("Volume"), 51);
  endProcess();
}

// Settings that become readable during the session but are damaged are set
// aside then, and the window says where they went, as at a start.
TEST_F(LaunchTest, DamagedSettingsMetAfterTheStartAreSaidAsAtTheStart) {
  namespace fs = std::filesystem;
  auto& defaults = platform::UserDefaults::standard();
  const fs::path file = defaults.filePath();
  fs::create_directories(file);
  platform::UserDefaults::resetForTesting(documents().string());
  ASSERT_TRUE(defaults.isUnread());
  launch();
  fs::remove(file);
  const std::string damaged = "{\"Volume\": 40, ";
  std::ofstream(file, std::ios::binary) << damaged;
  EXPECT_TRUE(store()->storeSetting("Volume", 55));
  settle();
  const std::string aside = file.string() + ".corrupt";
  EXPECT_EQ(defaults.setAsideAs(), aside);
  auto alert = appAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), DataFolderNotice::text(DataFolderProblem::settingsSetAside, aside));
  std::ifstream in(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "kept aside byte for byte";
  EXPECT_EQ(storedDefaults().value("Volume", Json()), 55);
  endProcess();
}

TEST_F(LaunchTest, OneWindowWithABlackBarAndTheStackAsRoot) {
  struct Row {
    const char* level;
    bool whiteTint;
  };
  const std::vector<Row> rows{{"9.0", true}, {"7.0", true}, {"6.1", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    auto profile = platform::DeviceProfile::phone();
    profile.platformLevel = row.level;
    platform::setDeviceProfile(profile);
    launch();
    ASSERT_NE(app().window, nullptr);
    EXPECT_EQ(app().window->frame(), ui::Rect(0, 0, 375, 667));
    EXPECT_TRUE(app().window->isKeyWindow());
    EXPECT_EQ(app().window->rootViewController(), app().navigationController);
    auto bar = app().navigationController->navigationBar();
    EXPECT_EQ(bar->barTintColor(), ui::Color::blackColor());
    EXPECT_EQ(bar->titleColor(), ui::Color::whiteColor());
    EXPECT_EQ(bar->tintColor() == ui::Color::whiteColor(), row.whiteTint);
    EXPECT_FALSE(app().navigationController->interactivePopGestureEnabled());
    EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);
    endProcess();
  }
}

TEST_F(LaunchTest, StatusBarOrientationByDevice) {
  struct Row {
    const char* machine;
    ui::InterfaceOrientation statusBar;
    bool shareLimited;
  };
  const std::vector<Row> rows{
      {"iPad4,1", ui::InterfaceOrientation::Portrait, false},
      {"iPhone4,1", ui::InterfaceOrientation::Portrait, false},
      {"iPhone7,2", ui::InterfaceOrientation::PortraitUpsideDown, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.machine);
    deviceFacts().setPlatformString(platform::UIDeviceHardware::platformStringFor(row.machine, ""));
    launch();
    EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientation(), row.statusBar);
    if (row.shareLimited) {
      EXPECT_EQ(share().supportedOrientations(), ui::orientation_mask::PortraitUpsideDown);
    } else {
      EXPECT_FALSE(share().received("setSupportedOrientations"));
    }
    endProcess();
  }
}

TEST_F(LaunchTest, PushRegistrationBySystemLevel) {
  struct Row {
    const char* level;
    bool throughSettings;
  };
  const std::vector<Row> rows{{"9.0", true}, {"8.0", true}, {"7.1", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    auto profile = platform::DeviceProfile::phone();
    profile.platformLevel = row.level;
    platform::setDeviceProfile(profile);
    launch();
    const auto registrations = push().callsNamed("registerForRemoteNotifications");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].arguments.at("types"), platform::kRemoteNotificationTypesAll);
    EXPECT_EQ(registrations[0].arguments.at("throughSettings"), row.throughSettings);
    // The delegate shows its own alert; the service stays quiet.
    EXPECT_EQ(push().callsNamed("setAutoAlert").at(0).arguments.at("enabled"), false);
    EXPECT_EQ(push().callsNamed("setLogEnabled").at(0).arguments.at("enabled"), false);
    endProcess();
  }
}

TEST_F(LaunchTest, StoreLinkOfTheInterfaceLanguageGoesToBothShareHandlers) {
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_TRUE(defaults.setBool("hasLaunchedOnce", true));
  EXPECT_TRUE(defaults.setInteger("Language", 16));
  EXPECT_TRUE(defaults.synchronize());
  launch();
  const auto wechat = share().callsNamed("setWeChat");
  const auto qq = share().callsNamed("setQQ");
  ASSERT_EQ(wechat.size(), 1u);
  ASSERT_EQ(qq.size(), 1u);
  const std::string url = wechat[0].arguments.at("url").get<std::string>();
  EXPECT_NE(url.find("/vi/app/"), std::string::npos) << url;
  EXPECT_EQ(qq[0].arguments.at("url"), url);
  EXPECT_EQ(qq[0].arguments.at("allowWebView"), true);
  // Both analytics services were started.
  EXPECT_EQ(analytics().starts().size(), 2u);
}

TEST_F(LaunchTest, MessagingEventsGoToTheMessagingFacade) {
  launch();
  EXPECT_EQ(platform::MessagingDevice::shared().delegate(), MVYuntxIMHelper::sharedInstance());
}

}  // namespace
}  // namespace shell_test
