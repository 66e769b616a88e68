// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the application keeps follows one rule, whoever writes it: an
// absent file is made by the next change; one that cannot be read at the
// moment stays byte for byte as it is, and where it holds the change itself
// the change fails; a damaged one is moved aside and the change is written.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "net/MVWebService.h"
#include "platform/DataFiles.h"
#include "platform/LoopbackMessaging.h"
#include "platform/ProjectConstants.h"
#include "platform/PropertyList.h"
#include "support/TempDir.h"

namespace store_test {
namespace {

namespace fs = std::filesystem;
namespace im = platform::im;

// A file that cannot be opened reads as an empty string, so comparing it with non-empty text fails
// instead of throwing. Binary mode keeps the comparison byte for byte.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next step changes its mode or reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string plist(const Json& value) { return platform::PropertyList::toXml(value).value(); }

// What is in the file's place when a change is attempted.
enum class Found { absent, folder, locked, danglingLink, damaged };

// Describes one kept file to the test. The test puts intact or damaged in place, runs change, and
// then either asks holdsChange or checks that the old bytes are still there.
struct Row {
  const char* name;
  std::string path;
  std::string intact;   // a file as the application writes it
  std::string damaged;  // read whole, but not what the application wrote
  // Attempts one change: what it answered where the file holds the change
  // itself, nothing for a local copy or a cache.
  std::function<std::optional<bool>()> change;
  // Whether the file holds the change.
  std::function<bool()> holdsChange;
};

class StoredFilesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto user = std::make_shared<MVUser>();
    user->_id = "user-1";
    // The token, not the user id, leads the key of the stored timer tasks: the first row looks for
    // "account-1+dev-1".
    user->_token = "account-1";
    EXPECT_TRUE(store()->login(user));
    auto wifi = std::make_shared<platform::SettableWifiInfo>();
    // The name addWifiInfo() is expected to store. It has to be set after the base SetUp, which
    // clears the Wi-Fi facts.
    wifi->setCurrentSSID(std::string("home"));
    platform::setWifiInfo(wifi);
  }

  std::string inDocuments(const std::string& name) const { return (documents_ / name).string(); }
  // A folder of user defaults of the test's own, beside the data folder (in
  // it a writer takes only the names of the list of kept files).
  std::string defaultsFolder() const { return (beside_ / "defaults").string(); }

  testing_support::TempDir beside_;

  // Needs a finished SetUp, since the paths, the login and the clock come from there. Some of the
  // functions capture this, so the rows must not outlive the fixture.
  std::vector<Row> rows() {
    std::vector<Row> out;
    // Makes a new task at each call, so no case shares an object with the one before.
    const auto task = [] {
      auto t = std::make_shared<MVWiFiSocketOutletTimerTask>();
      t->_type = 2;
      t->_at = 1451606400;
      return t;
    };
    // The intact entry belongs to another account and device, so it can never pass for the change,
    // which is filed under "account-1+dev-1".
    out.push_back({"timer tasks", MVDataManager::timerTasksPath(),
                   plist(Json{{"account-2+dev-9", Json::array({Json{{"type", 1}}})}}), "<plist><dict><key>cut",
                   [this, task] {
                     store()->setLocalTimerTask({task()}, std::string("dev-1"));
                     return std::nullopt;
                   },
                   [] {
                     auto stored = platform::PropertyList::readFile(MVDataManager::timerTasksPath());
                     return stored && stored->contains("account-1+dev-1");
                   }});
    out.push_back({"Wi-Fi names", MVDataManager::wifiNamesPath(), plist(Json::array({"office"})),
                   "<plist><array><string>cut",
                   [this] {
                     store()->addWifiInfo();
                     return std::nullopt;
                   },
                   [this] { return store()->getWiFiInfos() == std::vector<std::string>{"home"}; }});
    // The intact cache is stamped with the virtual now, the same clock the fixture sets for the
    // application. Its entry sits under "9" and "9", apart from the "1" and "2" of the change.
    out.push_back({"programme cache", MVWebService::programCachePath(),
                   plist(Json{{"time", platform::UserDefaults::dateValue(platform::currentClock()->now())},
                              {"data", Json{{"9", Json{{"9", Json::array({Json{{"name", "kept"}}})}}}}}}),
                   "not a property list",
                   [] {
                     MVWebService service;
                     service.writePlistWithType("1", "2", Json::array({Json{{"name", "new"}}}));
                     return std::nullopt;
                   },
                   [] {
                     auto stored = platform::PropertyList::readFile(MVWebService::programCachePath());
                     return stored && (*stored)["data"]["1"]["2"][0]["name"] == "new";
                   }});
    const std::string defaultsFolder = this->defaultsFolder();
    // Made once for all cases: the test removes and replaces just the file inside, and the folder
    // stays.
    fs::create_directories(defaultsFolder);
    out.push_back({"user defaults", defaultsFolder + "/UserDefaults.json", "{\n  \"token\": \"kept\"\n}\n",
                   "{\"token\": ",
                   [defaultsFolder] {
                     // A new object for each attempt has to meet the file as the case left it.
                     // setString() is expected to succeed in every case because it changes only
                     // memory; whether the file took the value is the answer of synchronize().
                     platform::UserDefaults defaults(defaultsFolder);
                     EXPECT_TRUE(defaults.setString("remote", "last used"));
                     return std::optional<bool>(defaults.synchronize());
                   },
                   [defaultsFolder] {
                     // Read through another new object, so the value must have come from the file
                     // and not from the one that set it.
                     return platform::UserDefaults(defaultsFolder).stringForKey("remote") == "last used";
                   }});
    const std::string groups = inDocuments("messaging-groups.json");
    const std::string media = inDocuments("Caches/loopback-media");
    out.push_back({"messaging groups", groups, R"({"nextGroup":1,"groups":[{"id":"g1","members":["kept"]}]})",
                   R"({"groups": [)",
                   [groups, media] {
                     using Service = platform::LoopbackMessagingService;
                     // With manual delivery the answers wait for runPending(). That call has to
                     // come before the return, because the callback fills the local variable made
                     // by reference.
                     auto service = Service::create(Service::Delivery::Manual, media, groups);
                     auto client = service->makeClient();
                     client->login(im::LoginInfo{"alice", 1, std::string(project::kMessagingAppKey),
                                                 std::string(project::kMessagingAppToken)},
                                   [](const im::MaybeError&) {});
                     std::optional<bool> made;
                     client->createGroup(im::Group{}, 2, 1, [&made](const im::MaybeError& e, const std::optional<im::Group>& group) {
                       // Success takes both an answer without an error and a group in it.
                       made = im::succeeded(e) && group.has_value();
                     });
                     service->runPending();
                     return made;
                   },
                   [groups] { return contentsOf(groups).find("\"alice\"") != std::string::npos; }});
    const std::string vendor = inDocuments("vendor-id");
    // Asking for the identifier is itself the change: with no file there, one is made and written.
    // Where it cannot be kept, no identifier is given, which counts as false here.
    out.push_back({"device identifier", vendor, "0f0e0d0c-0b0a-4908-8706-050403020100\n", "not an identifier\n",
                   [] { return std::optional<bool>(platform::DeviceFacts().vendorIdentifier().has_value()); },
                   [vendor] {
                     const auto id = platform::DeviceFacts().vendorIdentifier();
                     // Each DeviceFacts is a fresh temporary, so the identifier has to come from
                     // the file, which must hold exactly that text and a newline.
                     return id && contentsOf(vendor) == *id + "\n";
                   }});
    return out;
  }
};

TEST_F(StoredFilesTest, EveryStoredFileFollowsOneRule) {
  struct Case {
    const char* name;
    Found found;
  };
  const Case cases[] = {
      {"absent", Found::absent},
      {"a folder in its place", Found::folder},
      {"mode 000", Found::locked},
      {"a link to a missing file", Found::danglingLink},
      {"damaged", Found::damaged},
  };
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::error_code ec;
      // Each case starts from nothing. The file made by the absent case, for example, would make
      // create_directory() fail in the next one. The error code is not looked at, as there may be
      // nothing to remove.
      fs::remove_all(row.path, ec);
      for (const std::string suffix : {".corrupt", ".corrupt.2"}) fs::remove_all(row.path + suffix, ec);
      // A folder not mounted yet.
      const fs::path unmounted = fs::path(row.path).parent_path() / "unmounted" / "file";
      switch (c.found) {
        case Found::absent:
          break;
        case Found::folder:
          fs::create_directory(row.path);
          // A file within the folder shows whether the writer emptied or replaced it.
          writeText(fs::path(row.path) / "inside", row.intact);
          break;
        case Found::locked:
          writeText(row.path, row.intact);
          // The mode is taken away after writing, since the text could not be put in otherwise.
          fs::permissions(row.path, fs::perms::none);
          break;
        case Found::danglingLink:
          // The folder the link points into does not exist either, so writing through the link
          // cannot create the target.
          fs::create_symlink(unmounted, row.path);
          break;
        case Found::damaged:
          writeText(row.path, row.damaged);
          break;
      }

      std::optional<bool> answered;
      if (c.found == Found::locked) {
        // Refused also to root.
        testing_support::ScopedPermissionsHold hold;
        // Mode bits do not stop root, so without the hold this case would test nothing when run as
        // root. It covers the change alone and ends before the file is opened up and read again.
        answered = row.change();
      } else {
        answered = row.change();
      }

      switch (c.found) {
        case Found::absent:
          // Rows for local copies and caches answer nothing, which differs from both false and
          // true. They pass this check in every case and are judged by the state of the file
          // alone.
          EXPECT_NE(answered, std::optional<bool>(false));
          EXPECT_TRUE(row.holdsChange()) << "the file is made";
          break;
        case Found::folder:
          EXPECT_NE(answered, std::optional<bool>(true)) << "a change that was not written reported success";
          EXPECT_TRUE(fs::is_directory(row.path));
          EXPECT_EQ(contentsOf(fs::path(row.path) / "inside"), row.intact);
          EXPECT_FALSE(fs::exists(row.path + ".corrupt")) << "taken for a damaged file";
          break;
        case Found::locked:
          EXPECT_NE(answered, std::optional<bool>(true)) << "a change that was not written reported success";
          // The file must be readable again before the comparison, as contentsOf() would give an
          // empty string for it.
          fs::permissions(row.path, fs::perms::owner_read | fs::perms::owner_write);
          EXPECT_EQ(contentsOf(row.path), row.intact) << "written over";
          EXPECT_FALSE(fs::exists(row.path + ".corrupt")) << "taken for a damaged file";
          break;
        case Found::danglingLink:
          EXPECT_NE(answered, std::optional<bool>(true)) << "a change that was not written reported success";
          EXPECT_TRUE(fs::is_symlink(row.path)) << "the link was replaced";
          EXPECT_EQ(fs::read_symlink(row.path), unmounted);
          // exists() on the path itself follows links and would call a moved dangling link absent.
          // symlink_status() looks at the link, so one moved aside is noticed.
          EXPECT_FALSE(fs::exists(fs::symlink_status(row.path + ".corrupt"))) << "taken for a damaged file";
          fs::remove(row.path);
          break;
        case Found::damaged:
          EXPECT_NE(answered, std::optional<bool>(false));
          // Compared in full: the damaged bytes must survive under the new name, while the old
          // path gets a file holding the change.
          EXPECT_EQ(contentsOf(row.path + ".corrupt"), row.damaged) << "not kept aside";
          EXPECT_TRUE(row.holdsChange()) << "the change is written afresh";
          break;
      }
    }
  }
}

// A file that could not be read for a moment is read again once it can be:
// nothing it held is lost, and the change made meanwhile is kept with it.
TEST_F(StoredFilesTest, UserDefaultsReadAgainOnceTheFileCanBeRead) {
  const fs::path folder = defaultsFolder();
  fs::create_directories(folder);
  const fs::path file = folder / "UserDefaults.json";
  writeText(file, "{\"token\": \"kept\", \"remote\": \"old\"}");
  fs::permissions(file, fs::perms::none);
  // Optional so that the object can be made while the file is unreadable and still be used after
  // the hold ends. It has therefore never seen the token when the value is set.
  std::optional<platform::UserDefaults> defaults;
  {
    testing_support::ScopedPermissionsHold hold;
    defaults.emplace(folder.string());
    // The value is accepted in memory although the file cannot be read. Only synchronize() reports
    // the failure, and the value stays waiting for the next call.
    EXPECT_TRUE(defaults->setString("remote", "new"));
    EXPECT_FALSE(defaults->synchronize());
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // Now the file is read and joined with the waiting change: "token" comes back from the file, and
  // for "remote" the newer "new" wins over the stored "old".
  EXPECT_TRUE(defaults->synchronize());
  // A separate object shows what was really written, not what the first one holds in memory.
  platform::UserDefaults reread(folder.string());
  EXPECT_EQ(reread.stringForKey("token"), "kept");
  EXPECT_EQ(reread.stringForKey("remote"), "new");
}

}  // namespace
}  // namespace store_test
