// SPDX-License-Identifier: GPL-3.0-or-later
// The files of the data folder (the one list, keptFiles()) under the faults a
// start can meet. A database: an absent one is made; one that cannot be read
// at the moment (no permission, a folder in its place, a link to a missing
// file) stays exactly as it is, nothing is written into it and the window
// says so once; one that is damaged or of another shape is moved aside and
// made afresh, and the window says where it went; one of a format only a
// newer version reads (its header's schema format, or the reader it asks
// for) is moved aside whole and said as such; one a newer version made that
// this one reads but may not write, or a read-only file in a folder that
// takes changes, is read, kept byte for byte, and each change refused is
// said as that file's. Whatever was
// met, the application then keeps a new remote or memo across a restart, and
// what could not be read is listed once the fault is put right. A walk of the
// application leaves no file the list does not name.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/StartUp.h"
#include "fakes/FakeWebServer.h"
#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "family/MVYuntxIMHelper.h"
#include "family/screens/ChatViewController.h"
#include "hub/MVManagerData.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderDoor.h"
#include "platform/DataFolderNotice.h"
#include "platform/HttpClient.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "platform/Paths.h"
#include "store/WriteFailure.h"
#include "support/ShippedDatabases.h"
#include "support/TempDir.h"
#include "ui/kit/Image.h"
#include "ui/kit/WebImageCache.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

enum class Fault {
  absent,
  locked,
  folder,
  danglingLink,
  truncated,
  randomBytes,
  empty,
  otherShape,
  newerFormat,
  newerReader,
  newerWriter,
  readOnlyFile
};

// What start-up does about a fault.
enum class Outcome { copied, leftAsIs, setAside, readOnly };

// What a database holds, which tells how its rows are seen.
enum class Holds { remotes, guide, messages };

struct Database {
  std::string file;
  Holds holds;
  DataFolderProblem unreadable;
  DataFolderProblem setAside;
  DataFolderProblem newerFormat;
};

// Every database of the one list, with what it holds: a database added to
// the list without a row here fails.
std::vector<Database> listedDatabases() {
  const std::vector<std::pair<std::string, Holds>> rows = {
      {"iquendar.db", Holds::remotes}, {"tv.db", Holds::guide}, {"im.db", Holds::messages}};
  std::vector<Database> databases;
  for (const KeptFile& file : keptFiles()) {
    const std::string name = file.name;
    if (!name.ends_with(".db")) continue;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; });
    if (row == rows.end() || !file.unreadable || !file.setAside || !file.newerFormat) {
      ADD_FAILURE() << name << " has no row in the fault table, or no notice of each fault";
      continue;
    }
    EXPECT_NE(*file.newerFormat, *file.setAside) << name << ": a newer format is not said as damage";
    databases.push_back({name, row->second, *file.unreadable, *file.setAside, *file.newerFormat});
  }
  return databases;
}

struct FaultCase {
  const char* name;
  Fault fault;
  Outcome outcome;
};

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same bytes at every run, nothing like a database.
std::string randomBytes(size_t size) {
  std::mt19937 generator(82);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

// A sound SQLite file that is not the application's: one table of notes.
void writeOtherShape(const fs::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE notes (id integer primary key, text);"
                         "INSERT INTO notes (text) VALUES ('mine'); PRAGMA user_version = 270;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// The tables of a database file, read without writing.
Names tablesOf(const fs::path& path) {
  Names names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return names;
}

class DataFolderFaultsTest : public ShellTest {
 protected:
  // Where a link's missing target would be: a folder not mounted.
  fs::path unmounted(const Database& db) const { return documents() / "unmounted" / db.file; }
  // Where the real file waits while a folder or a link stands in its place.
  fs::path waiting(const Database& db) const { return documents() / (std::string(db.file) + ".waiting"); }

  // No database, no copy set aside: the next launch starts afresh.
  void clearDatabases() {
    for (const auto& entry : fs::directory_iterator(documents())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("iquendar.db") || name.starts_with("tv.db") || name.starts_with("im.db") ||
          name == "unmounted") {
        if (!fs::is_symlink(entry.path())) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(entry.path());
      }
    }
  }

  void putFault(Fault fault, const Database& db) {
    const fs::path path = documents() / db.file;
    switch (fault) {
      case Fault::absent:
        fs::remove(path);
        break;
      case Fault::locked:
        fs::permissions(path, fs::perms::none);
        break;
      case Fault::folder:
        fs::rename(path, waiting(db));
        fs::create_directory(path);
        writeBytes(path / "inside", "kept");
        break;
      case Fault::danglingLink:
        fs::rename(path, waiting(db));
        fs::create_symlink(unmounted(db), path);
        break;
      case Fault::truncated:
        fs::resize_file(path, fs::file_size(path) / 2);
        break;
      case Fault::randomBytes:
        writeBytes(path, randomBytes(64 * 1024));
        break;
      case Fault::empty:
        writeBytes(path, "");
        break;
      case Fault::otherShape:
        fs::remove(path);
        writeOtherShape(path);
        break;
      case Fault::newerFormat: {
        // The header's schema format number (bytes 44 to 47, big-endian)
        // above the 4 SQLite reads: "unsupported file format".
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(44);
        file.write("\0\0\0\5", 4);
        break;
      }
      case Fault::newerReader:
      case Fault::newerWriter: {
        // Byte 18 (the writer SQLite must be) and byte 19 (the reader) above
        // 2: a newer SQLite made it. Only the reader's makes it unreadable.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(18);
        file.write(fault == Fault::newerReader ? "\3\3" : "\3", fault == Fault::newerReader ? 2 : 1);
        break;
      }
      case Fault::readOnlyFile:
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    }
  }

  // The fault left as it was put, byte for byte, and nothing set aside.
  void expectUntouched(Fault fault, const Database& db, const std::string& before) {
    const fs::path path = documents() / db.file;
    EXPECT_FALSE(fs::exists(fs::symlink_status(documents() / (std::string(db.file) + ".corrupt"))))
        << "taken for a damaged file";
    switch (fault) {
      case Fault::locked:
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::none);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(bytesOf(path), before) << "written into";
        break;
      case Fault::folder: {
        ASSERT_TRUE(fs::is_directory(path));
        std::vector<fs::path> inside(fs::directory_iterator(path), fs::directory_iterator{});
        EXPECT_EQ(inside, std::vector<fs::path>{path / "inside"});
        EXPECT_EQ(bytesOf(path / "inside"), "kept");
        break;
      }
      case Fault::danglingLink:
        ASSERT_TRUE(fs::is_symlink(path)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(path), unmounted(db));
        EXPECT_FALSE(fs::exists(fs::symlink_status(unmounted(db))));
        break;
      default:
        ADD_FAILURE() << "not a fault that leaves the file as it is";
    }
  }

  // The file can be read again: permission given back, the folder mounted,
  // the folder in its place taken away.
  void mend(Fault fault, const Database& db) {
    const fs::path path = documents() / db.file;
    if (fault == Fault::folder) {
      fs::remove_all(path);
      fs::rename(waiting(db), path);
    } else if (fault == Fault::readOnlyFile) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    } else if (fault == Fault::newerWriter) {
      // The writer's byte as it was: the same as the reader's.
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      file.seekg(19);
      char reader = 1;
      file.read(&reader, 1);
      file.seekp(18);
      file.write(&reader, 1);
    } else if (fault == Fault::danglingLink) {
      fs::create_directories(unmounted(db).parent_path());
      fs::rename(waiting(db), unmounted(db));
    }
  }

  std::string shownNotice() {
    auto alert = appAlert();
    return alert ? alert->message() : std::string();
  }

  Names remoteNames() {
    Names names;
    for (const auto& remote : store()->getAllRemotes()) names.insert(remote->_name.value_or(""));
    return names;
  }

  static Names memoTitles() {
    Names titles;
    for (const auto& memo : MVIMDataManager::sharedManager()->loadMemo(std::nullopt)) titles.insert(memo->_title.value_or(""));
    return titles;
  }
  static bool addMemo(const std::string& title) {
    auto memo = std::make_shared<MVManagerMemo>();
    memo->_title = title;
    memo->_memo = "Water the plants";
    return MVIMDataManager::sharedManager()->saveMemo(memo);
  }

  // Stores a TV remote in the current scene; whether the store took it.
  bool addRemote(const std::string& id, const std::string& name) {
    auto remote = tvRemote(id, name);
    return store()->saveCompletedRemote(remote) && store()->addRemoteToScene(remote, store()->curScene());
  }

  // A picture sent in the chat with Ann, on the in-process messaging
  // service as the application runs it (its files in the caches' folder, the
  // groups in the data folder): the picture and its small copy are kept in
  // the data folder, its copy on the service in the caches' folder.
  void sendChatPicture() {
    auto messaging = platform::LoopbackMessagingService::create(
        platform::LoopbackMessagingService::Delivery::Worker, platform::Paths::caches() + "/loopback-media",
        (documents() / "messaging-groups.json").string());
    auto& device = platform::MessagingDevice::shared();
    device.setClient(messaging->makeClient());
    device.setDelegate(MVYuntxIMHelper::sharedInstance());
    std::optional<int32_t> loggedIn;
    MVYuntxIMHelper::sharedInstance()->login("me", "Me", [&](int32_t code) { loggedIn = code; });
    ASSERT_TRUE(loop().runUntil([&] { return loggedIn.has_value(); }, 10000));
    ASSERT_EQ(*loggedIn, 0);
    auto session = std::make_shared<MVIMSession>();
    session->_sessionId = "me-ann";
    session->_isGroup = false;
    session->_other = "ann";
    auto chat = ui::make<ChatViewController>();
    chat->setSession(session);
    chat->setName("Ann");
    app().navigationController->push(chat, false);
    settle();
    const auto picture = ui::Image::render({120, 80}, 1, false, [](ui::Painter& p) {
      p.fillRect({0, 0, 120, 80}, ui::Color::rgba(0.2, 0.5, 0.8, 1));
    });
    const auto path = ChatViewController::saveToDocument(picture);
    ASSERT_TRUE(path);
    chat->sendMediaMessage(MVMessage::imageMessageWithPath(*path, fs::path(*path).filename().string()));
    // What the walk looks at is the files the send wrote (below); whether
    // the service took the message is the chat tests' part.
    settle();
    app().navigationController->pop(false);
    settle();
    device.resetForTesting();
    MVYuntxIMHelper::resetForTesting();
    messaging->waitIdle();
  }
};

TEST_F(DataFolderFaultsTest, EachFaultOfEachDatabaseIsSaidOnceAndTheApplicationWorksOn) {
  const FaultCase cases[] = {
      {"absent", Fault::absent, Outcome::copied},
      {"unreadable as another user", Fault::locked, Outcome::leftAsIs},
      {"a folder in its place", Fault::folder, Outcome::leftAsIs},
      {"a link to a missing file", Fault::danglingLink, Outcome::leftAsIs},
      {"truncated half-way", Fault::truncated, Outcome::setAside},
      {"random bytes", Fault::randomBytes, Outcome::setAside},
      {"empty", Fault::empty, Outcome::setAside},
      {"a sound SQLite file of another shape", Fault::otherShape, Outcome::setAside},
      {"a schema format SQLite does not read", Fault::newerFormat, Outcome::setAside},
      {"a header asking for a newer reader", Fault::newerReader, Outcome::setAside},
      {"a header asking for a newer writer only", Fault::newerWriter, Outcome::readOnly},
      {"a read-only file in a folder that takes changes", Fault::readOnlyFile, Outcome::readOnly},
  };
  const std::vector<Database> databases = listedDatabases();
  ASSERT_EQ(databases.size(), 3u);
  for (const Database& db : databases) {
    for (const FaultCase& c : cases) {
      // An empty message store is a new one: nothing to set aside.
      if (db.holds == Holds::messages && c.fault == Fault::empty) continue;
      SCOPED_TRACE(db.file + ", " + c.name);
      const fs::path path = documents() / db.file;
      clearDatabases();
      launch();
      storeTvRemote("kept", "Kept TV");
      ASSERT_TRUE(addMemo("Kept memo"));
      endProcess();
      putFault(c.fault, db);
      const std::string before = c.fault == Fault::locked || c.outcome == Outcome::setAside ||
                                         c.outcome == Outcome::readOnly
                                     ? bytesOf(path)
                                     : std::string();
      if (c.fault == Fault::locked) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(bytesOf(path), before);
        fs::permissions(path, fs::perms::none);
      }
      const bool remotes = db.holds == Holds::remotes, messages = db.holds == Holds::messages;
      const bool lost = c.outcome == Outcome::setAside;
      const bool unread = c.outcome == Outcome::leftAsIs;
      const bool readOnly = c.outcome == Outcome::readOnly;
      const bool newer = c.fault == Fault::newerFormat || c.fault == Fault::newerReader;

      bool saved = false, memoSaved = false;
      std::string saidOnStderr;
      {
        std::optional<testing_support::ScopedPermissionsHold> hold;
        if (c.fault == Fault::locked || c.fault == Fault::readOnlyFile) hold.emplace();  // refused also to root
        testing::internal::CaptureStderr();
        launch();
        switch (c.outcome) {
          case Outcome::copied:
            EXPECT_EQ(shownNotice(), "");
            break;
          case Outcome::leftAsIs:
            EXPECT_EQ(shownNotice(), DataFolderNotice::text(db.unreadable, documents().string()));
            break;
          case Outcome::setAside:
            EXPECT_EQ(shownNotice(), DataFolderNotice::text(newer ? db.newerFormat : db.setAside, path.string() + ".corrupt"));
            break;
          case Outcome::readOnly:
            // Said as the file, not as the folder.
            EXPECT_EQ(shownNotice(), DataFolderNotice::text(c.fault == Fault::newerWriter
                                                                ? DataFolderProblem::databaseNewerReadOnly
                                                                : DataFolderProblem::fileReadOnly,
                                                            path.string()));
            break;
        }
        EXPECT_EQ(DataFolderNotice::told().size(), c.outcome == Outcome::copied ? 0u : 1u);
        EXPECT_EQ(remoteNames(), remotes && (lost || unread || c.outcome == Outcome::copied) ? Names{} : Names{"Kept TV"});
        const bool guideRead = db.holds != Holds::guide || !unread;
        EXPECT_EQ(store()->getProvinceList().empty(), !guideRead);
        // A message store set aside or unread lists nothing; the window said why.
        EXPECT_EQ(memoTitles(), messages && !readOnly ? Names{} : Names{"Kept memo"});
        saved = addRemote("new", "New TV");
        memoSaved = addMemo("New memo");
        if (readOnly) {
          // The refusal says why, naming the file.
          const StoreWriteFault fault =
              c.fault == Fault::newerWriter ? StoreWriteFault::newerFormat : StoreWriteFault::fileReadOnly;
          if (remotes) { EXPECT_EQ(store()->lastWriteFaultText(), storeWriteFaultText(fault, path.string())); }
          if (messages) {
            EXPECT_EQ(MVIMDataManager::sharedManager()->lastWriteFaultText(), storeWriteFaultText(fault, path.string()));
          }
          EXPECT_EQ(DataFolderNotice::told().size(), 1u) << "said once, as the file";
        }
        endProcess();
        saidOnStderr = testing::internal::GetCapturedStderr();
      }
      // A file of a newer format is named so on standard error once, whether
      // this SQLite cannot read it (set aside) or only cannot write it.
      const bool newerFile = newer || c.fault == Fault::newerWriter;
      const std::string newerNote = path.string() + " is of a newer format than this program";
      size_t notes = 0;
      for (size_t at = saidOnStderr.find(newerNote); at != std::string::npos; at = saidOnStderr.find(newerNote, at + 1))
        ++notes;
      EXPECT_EQ(notes, newerFile ? 1u : 0u) << saidOnStderr;
      EXPECT_EQ(saved, !(remotes && (unread || readOnly))) << "a change not kept was reported as stored";
      EXPECT_EQ(memoSaved, !(messages && (unread || readOnly))) << "a memo not kept was reported as stored";

      switch (c.outcome) {
        case Outcome::copied:
          if (db.holds != Holds::messages) {
            const auto shipped = testing_support::shippedDatabase(remotes ? "iquendar" : "tv");
            ASSERT_TRUE(shipped);
            EXPECT_EQ(tablesOf(path), tablesOf(*shipped));
          }
          break;
        case Outcome::leftAsIs:
          expectUntouched(c.fault, db, before);
          mend(c.fault, db);
          break;
        case Outcome::setAside:
          EXPECT_EQ(bytesOf(path.string() + ".corrupt"), before) << "not kept aside as it was";
          break;
        case Outcome::readOnly:
          EXPECT_FALSE(fs::exists(path.string() + ".corrupt")) << "taken for a damaged file";
          EXPECT_EQ(bytesOf(path), before) << "written into";
          mend(c.fault, db);
          break;
      }

      // The next start meets a sound file: nothing to say, and what was
      // stored is there (what could not be read is listed again).
      launch();
      EXPECT_EQ(shownNotice(), "");
      const auto expected = [&](const std::string& kept, const std::string& added, bool holds) {
        if (!holds) return Names{kept, added};
        if (unread || readOnly) return Names{kept};
        if (lost || c.outcome == Outcome::copied) return Names{added};
        return Names{kept, added};
      };
      EXPECT_EQ(remoteNames(), expected("Kept TV", "New TV", remotes));
      EXPECT_EQ(memoTitles(), expected("Kept memo", "New memo", messages));
      EXPECT_FALSE(store()->getProvinceList().empty());
      EXPECT_TRUE(addRemote("later", "Later TV"));
      EXPECT_TRUE(addMemo("Later memo"));
      endProcess();
      launch();
      EXPECT_EQ(remoteNames().count("Later TV"), 1u);
      EXPECT_EQ(memoTitles().count("Later memo"), 1u);
      endProcess();
    }
  }
}

// A damaged list of the family groups is moved aside whole and said in the
// window, one that cannot be read is kept and said; a sound one is read
// without a word.
TEST_F(DataFolderFaultsTest, ADamagedOrUnreadableListOfGroupsIsSaid) {
  const fs::path file = documents() / "messaging-groups.json";
  ASSERT_TRUE(std::any_of(keptFiles().begin(), keptFiles().end(), [](const KeptFile& f) {
    return std::string(f.name) == "messaging-groups.json" && f.setAside == DataFolderProblem::groupsSetAside;
  }));
  for (const std::string& damaged : {std::string("{\"groups\": ["), randomBytes(512), std::string()}) {
    DataFolderNotice::resetForTesting();
    fs::remove(file.string() + ".corrupt");
    writeBytes(file, damaged);
    auto service = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Manual,
                                                              (documents() / "Caches" / "loopback-media").string(), file.string());
    EXPECT_EQ(DataFolderNotice::told(),
              std::vector<std::string>{DataFolderNotice::text(DataFolderProblem::groupsSetAside, file.string() + ".corrupt")});
    EXPECT_EQ(bytesOf(file.string() + ".corrupt"), damaged);
  }
  // One that cannot be read at the moment (a folder in its place) is kept
  // where it is and said.
  fs::remove(file);
  fs::create_directory(file);
  {
    DataFolderNotice::resetForTesting();
    auto service = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Manual,
                                                              (documents() / "Caches" / "loopback-media").string(), file.string());
    EXPECT_EQ(DataFolderNotice::told(),
              std::vector<std::string>{DataFolderNotice::text(DataFolderProblem::groupsUnreadable, file.string())});
    EXPECT_TRUE(fs::is_directory(file));
  }
  fs::remove(file);
  DataFolderNotice::resetForTesting();
  writeBytes(file, R"({"nextGroup": 1, "groups": []})");
  auto service = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Manual,
                                                            (documents() / "Caches" / "loopback-media").string(), file.string());
  EXPECT_TRUE(DataFolderNotice::told().empty());
}

// Every file of the data folder that the window speaks of has its rows: the
// databases in the table above, the settings and their held changes in the
// launch tests, the groups here.
TEST_F(DataFolderFaultsTest, EveryFileTheWindowSpeaksOfHasItsRows) {
  const std::set<std::string> elsewhere = {"UserDefaults.json", "UserDefaults.held.json", "messaging-groups.json"};
  std::set<std::string> databases;
  for (const Database& db : listedDatabases()) databases.insert(db.file);
  for (const KeptFile& file : keptFiles()) {
    if (!file.unreadable && !file.setAside && !file.newerFormat) continue;
    SCOPED_TRACE(file.name);
    EXPECT_TRUE(databases.count(file.name) || elsewhere.count(file.name)) << "no row of its faults";
  }
}

// A walk through the application (remotes, the guide, memos, settings
// changed and kept, a picture of a web address shown, a chat picture sent, a
// restart) leaves nothing in the data folder, nor in a folder of it, that the
// list of kept files does not name, and no writer on the way asked for a
// name the list does not hold.
TEST_F(DataFolderFaultsTest, AWalkLeavesNoFileTheListDoesNotName) {
  clearDatabases();
  fakes::FakeWebServer web;
  ASSERT_TRUE(web.start());
  const auto picture = ui::Image::render({4, 4}, 1, true, [](ui::Painter&) {}).pngData();
  web.setDefault("/head.png", fakes::ScriptedReply::raw(200, std::string(picture.begin(), picture.end()), "image/png"));
  platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
  launch();
  // Kept in the caches' folder, which is the data folder's own.
  ui::WebImageCache::resetForTesting();
  bool shown = false;
  ui::WebImageCache::shared().load(web.baseUrl() + "/head.png", [&](const ui::Image& image) { shown = !image.isNull(); });
  ASSERT_TRUE(loop().runUntil([&] { return shown; }, 10000));
  platform::setHttpClient(nullptr);
  web.stop();
  sendChatPicture();
  storeTvRemote("kept", "Kept TV");
  ASSERT_TRUE(addMemo("Kept memo"));
  EXPECT_TRUE(store()->storeSetting("Volume", 55));
  EXPECT_TRUE(store()->addConnectedBlueDeviceName(std::string("Bedroom")));
  store()->addWifiInfo();
  EXPECT_FALSE(store()->getProvinceList().empty());
  endProcess();
  launch();
  EXPECT_EQ(remoteNames(), Names{"Kept TV"});
  endProcess();
  std::vector<std::string> unnamed;
  size_t cached = 0;
  for (const auto& entry : fs::recursive_directory_iterator(documents())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), documents()).string();
    if (!isKeptFileName(name)) unnamed.push_back(name);
    if (name.starts_with("Caches/")) ++cached;
  }
  EXPECT_EQ(unnamed, std::vector<std::string>{});
  EXPECT_EQ(platform::unlistedWrites(), std::vector<std::string>{});
  EXPECT_GT(cached, 0u) << "the walk filled the caches' folder";
  size_t pictures = 0, thumbnails = 0;
  for (const auto& entry : fs::directory_iterator(documents())) {
    pictures += entry.path().extension() == ".jpg" ? 1 : 0;
    thumbnails += entry.path().extension() == ".jpg_thum" ? 1 : 0;
  }
  EXPECT_EQ(pictures, 1u) << "the chat picture is kept";
  EXPECT_EQ(thumbnails, 1u) << "with its small copy";
  // The names a fault leaves are the list's too.
  for (const char* name : {"iquendar.db.corrupt", "iquendar.db.corrupt.2", "iquendar.db.corrupt-journal",
                           "UserDefaults.json.tmp.42.ab12cd", "im.db-wal", "20261215040000123.jpg",
                           "20261215040000123.jpg.jpg_thum", "20261215040000123.jpg.tmp-write",
                           ".space-check.tmp.42.ab12cd",
                           "Caches/WebImages/0a1b", "Caches/loopback-media/x.amr"})
    EXPECT_TRUE(isKeptFileName(name)) << name;
  for (const char* name : {"notes.txt", "iquendar.db.old", "im.db.corrupt.x", "sub/iquendar.db", "Caches",
                           "/Caches/x", "caches/x"})
    EXPECT_FALSE(isKeptFileName(name)) << name;
}

// A data folder that takes no change is said once at start, in words that
// say what to do; once it takes changes again, nothing is said.
TEST_F(DataFolderFaultsTest, AReadOnlyOrFullDataFolderIsSaidAtStart) {
  struct Case {
    const char* name;
    DataFolderProblem problem;
  };
  const Case cases[] = {
      {"read-only", DataFolderProblem::folderReadOnly},
      {"full", DataFolderProblem::folderFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearDatabases();
    launch();
    storeTvRemote("kept", "Kept TV");
    endProcess();
    {
      std::optional<testing_support::ScopedPermissionsHold> hold;
      std::optional<testing_support::ScopedFileSizeLimit> limit;
      if (c.problem == DataFolderProblem::folderReadOnly) {
        hold.emplace();  // refused also to root
        fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);
      } else {
        limit.emplace(16 * 1024);  // no room for a change
      }
      launch();
      EXPECT_EQ(shownNotice(), DataFolderNotice::text(c.problem, documents().string()));
      EXPECT_EQ(DataFolderNotice::told(), std::vector<std::string>{DataFolderNotice::text(c.problem, documents().string())});
      // What is stored is still shown.
      EXPECT_EQ(remoteNames(), Names{"Kept TV"});
      endProcess();
      fs::permissions(documents(), fs::perms::owner_all);
    }
    launch();
    EXPECT_EQ(shownNotice(), "");
    EXPECT_EQ(remoteNames(), Names{"Kept TV"});
    endProcess();
  }
}

}  // namespace
}  // namespace shell_test
