// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "net/MVDoVavSdk.h"
#include "platform/Bundle.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/Paths.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "store/MVSQLiteDatabase.h"
#include "store/WriteFailure.h"

namespace startup {

namespace fs = std::filesystem;

namespace {

// The interface languages by index: the name shown to the user and the code
// kept under "AppleLanguages".
constexpr std::array<InterfaceLanguage, 21> kLanguages = {{
    {0, "简体中文", "zh-Hans"},
    {1, "繁體中文", "zh-Hant"},
    {2, "English", "en"},
    {3, "한국어", "ko"},
    {4, "日本語", "ja"},
    {5, "Italiano", "it"},
    {6, "Deutsch", "de"},
    {7, "Français", "fr"},
    {8, "Русский", "ru"},
    {9, "Türkçe", "tr"},
    {10, "português", "pt"},
    {11, "español", "es"},
    {12, "Polski", "pl"},
    {13, "Română", "ro"},
    {14, "Bahasa Indonesia", "id"},
    {15, "हिन्दी", "hi"},
    {16, "Tiếng Việt", "vi"},
    {17, "ไทย", "th"},
    {18, "bahasa Melayu", "ms"},
    {19, "Nederlands", "nl"},
    {20, "українська мова", "uk"},
}};
// What every index outside the table stands for.
constexpr std::string_view kDefaultLanguageName = "English";
constexpr std::string_view kDefaultLanguageCode = "en";

// The data and service side knows only the first eight languages.
constexpr int32_t kDataLanguageCount = 8;

// The release from which the language is fixed at the very first launch too.
constexpr const char* kLanguageFixedFromVersion = "9.0";

// First-launch defaults.
constexpr int64_t kDefaultVolume = 100;
constexpr int64_t kDefaultIntervalMs = 300;

// ---------------------------------------------------------------- files

constexpr const char* kRemoteDatabase = "iquendar.db";
constexpr const char* kGuideDatabase = "tv.db";

// The highest version the upgrade produces.
constexpr int kCurrentVersion = 270;

bool copyResource(const std::string& name, const fs::path& target);

// The stored-file rule for one database: found, set aside and copied afresh
// when damaged, copied when absent.
DatabaseFound prepareDatabase(const fs::path& file, const std::string& resource,
                              const std::function<std::vector<std::string>(int version)>& needed, bool& copied) {
  const platform::StoredCheck check = platform::checkStoredFile(
      file.string(), [&](const std::string& path, std::string& why) { return lookAtDatabase(path, why, needed); },
      // The files SQLite keeps beside a database go with it.
      {"-wal", "-journal", "-shm"});
  DatabaseFound found;
  found.state = check.state;
  found.asideAs = check.asideAs;
  found.why = check.why;
  found.path = file.string();
  if (check.state == platform::StoredRead::absent || check.state == platform::StoredRead::damaged) {
    copied = copyResource(resource, file);
  } else if (check.state == platform::StoredRead::read) {
    found.newerReadOnly = isNewerReadOnlyDatabase(found.path);
    found.fileReadOnly = !found.newerReadOnly && !fileTakesWrites(found.path);
  }
  return found;
}

// Copies the bundle's resource <name>.db to `target`.
bool copyResource(const std::string& name, const fs::path& target) {
  auto source = platform::Bundle::main().pathForResource(name, "db");
  if (!source) {
    std::cerr << "copyData: the application has no " << name << ".db\n";
    return false;
  }
  // Whole or not at all: an interrupted copy never leaves a partial file
  // under the real name.
  if (!platform::copyFileAtomically(*source, target.string())) {
    std::cerr << "copyData: cannot copy " << *source << " to " << target.string() << "\n";
    return false;
  }
  return true;
}

// The text of the bundle's script <name>.sql; nothing when it is missing,
// unreadable or holds nothing but white space (a script that brings nothing
// cannot complete its step).
std::optional<std::string> readScript(const std::string& name) {
  auto path = platform::Bundle::main().pathForResource(name, "sql");
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string script = text.str();
  if (script.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return script;
}

// ---------------------------------------------------------------- the upgrade

class Upgrade {
 public:
  Upgrade(MVSQLiteDatabase& db, CopyDataReport& report, int versionRead)
      : db_(db), report_(report), v_(versionRead) {}

  // The steps in their order. Steps C to G form one chain with A: a step that
  // fails leaves the version at the last completed step and ends the chain
  // for this launch, so the next launch tries again from there. The column
  // of step B is checked at every launch, also after a failure; step H only
  // follows a file that was read at exactly 269.
  void run() {
    if (v_ <= 263) versioned("A", 264, [&] { return runScript("patch"); });
    step("B", [&] { return ensureColumn("tb_controller", "uei", "uei integer default 0"); });
    if (v_ <= 264) {
      versioned("C", 265, [&] { return ensureColumn("tb_user", "token", "token varchar(32) default ''"); });
    }
    if (v_ <= 265) {
      versioned("D", 266, [&] {
        return ensureColumn("tb_key_position", "row", "\"row\" integer default 0") &&
               ensureColumn("tb_key_position", "column", "\"column\" integer default 0") &&
               ensureColumn("tb_model_position", "row", "\"row\" integer default 0") &&
               ensureColumn("tb_model_position", "column", "\"column\" integer default 0");
      });
    }
    if (v_ <= 266) versioned("E", 267, [&] { return runScript("tb_match_key"); });
    if (v_ <= 267) {
      versioned("F", 268, [&] {
        return db_.executeInTransaction(
            "INSERT OR IGNORE INTO tb_controller_model VALUES('43d5e2065bb211e28a908f954081c454','其他电器模板',-1,1,"
            "'pics/bgs/default_ctr_bg.png',0,2,'other_layout',0,0,'Other Temp.','其他電器範本');"
            "INSERT OR IGNORE INTO tb_controller_model VALUES('fec3b70802724cfe9e07a6ded347f9b7','盒子模板',11,1,"
            "'pics/bgs/default_ctr_bg.png',0,0,'ottbox_controller_layout',0,0,'Ott Box Temp.','盒子範本');");
      });
    }
    if (v_ <= 268) {
      versioned("G", 269, [&] {
        return db_.executeInTransaction(
            "UPDATE tb_key_image SET keyname='IRKeyType_Recall' WHERE keyid=803;"
            "UPDATE tb_key_image SET keyname='IRKeyType_AirFreshAir' WHERE keyid=874;");
      });
    }
    if (v_ == 269) {
      versioned("H", kCurrentVersion, [&] {
        return db_.execute("UPDATE tb_brand SET remarks = replace(remarks, 'jhq', '');");
      });
    }
  }

 private:
  // A step outside the chain.
  void step(const char* name, const std::function<bool()>& action) {
    report_.stepsRun.emplace_back(name);
    if (!action()) fail(name);
  }

  // A step of the chain: skipped once the chain has ended; its version is
  // stored only when its statements succeeded.
  void versioned(const char* name, int version, const std::function<bool()>& action) {
    if (chainEnded_) return;
    report_.stepsRun.emplace_back(name);
    if (action() && db_.setUserVersion(version)) return;
    fail(name);
    chainEnded_ = true;
  }

  void fail(const char* name) {
    report_.stepsFailed.emplace_back(name);
    std::string reason = reason_.empty() ? db_.lastErrorMsg() : reason_;
    // SQLite's message repeats the whole statement text; keep its end.
    if (auto at = reason.rfind("\nerror: "); at != std::string::npos) reason = reason.substr(at + 1);
    std::cerr << "copyData: upgrade step " << name << " of " << kRemoteDatabase << " failed: " << reason << "\n";
    reason_.clear();
  }

  // The change is there when the table has the column; else one ALTER adds it.
  bool ensureColumn(const std::string& table, const std::string& column, const std::string& definition) {
    if (db_.didTable(table, column)) return true;
    return db_.execute("ALTER TABLE " + table + " ADD COLUMN " + definition + ";");
  }

  // The whole script in one transaction.
  bool runScript(const std::string& name) {
    auto script = readScript(name);
    if (!script) {
      reason_ = "the script " + name + ".sql is missing or unreadable";
      return false;
    }
    return db_.executeInTransaction(*script);
  }

  MVSQLiteDatabase& db_;
  CopyDataReport& report_;
  const int v_;
  bool chainEnded_ = false;
  std::string reason_;  // why the current step failed, when SQLite does not say
};

void upgradeRemoteDatabase(CopyDataReport& report) {
  auto db = MVSQLiteDatabase::create();
  // A file that is no database opens (SQLite reads lazily) but refuses the
  // first query: that counts as a failed open too.
  std::optional<Json> version;
  if (db->openDatabase(kRemoteDatabase)) version = db->fetchScalar("PRAGMA user_version;");
  if (!version || !version->is_number_integer()) {
    std::cerr << "copyData: " << kRemoteDatabase << " cannot be opened: " << db->lastErrorMsg() << "\n";
    db->close();
    return;
  }
  report.opened = true;
  const int v = MVDatabaseExt::intValue(*version);
  report.versionRead = v;
  Upgrade(*db, report, v).run();
  auto stored = db->fetchScalar("PRAGMA user_version;");
  report.versionStored = stored ? MVDatabaseExt::intValue(*stored) : v;
  db->close();
}

}  // namespace

// ---------------------------------------------------------------- languages

namespace {

const InterfaceLanguage* findLanguage(int32_t index) {
  for (const auto& language : kLanguages)
    if (language.index == index) return &language;
  return nullptr;
}

}  // namespace

std::span<const InterfaceLanguage> interfaceLanguages() { return kLanguages; }

std::string languageCode(int32_t index) {
  const auto* language = findLanguage(index);
  return std::string(language ? language->code : kDefaultLanguageCode);
}

std::string languageName(int32_t index) {
  const auto* language = findLanguage(index);
  return std::string(language ? language->name : kDefaultLanguageName);
}

std::string storeCountry(int32_t index) {
  for (const auto& [i, code] : project::kStoreCountries) {
    if (i == index) return std::string(code);
  }
  return std::string(project::kDefaultStoreCountry);
}

int32_t dataLanguage(int32_t interfaceLanguage) {
  return interfaceLanguage < kDataLanguageCount ? interfaceLanguage : -1;
}

bool shouldFixLanguage(bool hasLaunchedOnce, const std::string& systemVersion) {
  return hasLaunchedOnce || platform::compareVersionTexts(systemVersion, kLanguageFixedFromVersion) >= 0;
}

std::optional<std::string> fixLanguage(const std::string& systemVersion) {
  try {
    auto& defaults = platform::UserDefaults::standard();
    // Settings that cannot be read yet hold no language of the user's: the
    // one they hold stays as it is.
    if (defaults.isUnread()) return std::nullopt;
    if (!shouldFixLanguage(defaults.boolForKey("hasLaunchedOnce"), systemVersion)) return std::nullopt;
    std::string code = languageCode(MVDoVavSdk::getCurrentLang());
    if (!defaults.setArray("AppleLanguages", Json::array({code}))) {
      // Silence is right: the language fixed at start, fixed again at the next start.
    }
    return code;
  } catch (...) {
    return std::nullopt;
  }
}

std::string stringTableLanguage() {
  try {
    // While the settings cannot be read, the texts follow the system's
    // language, as the data does (configApp).
    if (platform::UserDefaults::standard().isUnread()) return languageCode(MVDoVavSdk::fetchCurrentLang());
    auto list = platform::UserDefaults::standard().arrayForKey("AppleLanguages");
    if (list && !list->empty() && list->front().is_string()) {
      auto code = list->front().get<std::string>();
      if (!code.empty()) return code;
    }
    if (auto facts = platform::deviceFacts()) {
      auto preferred = facts->preferredLanguages();
      if (!preferred.empty() && !preferred.front().empty()) return preferred.front();
    }
  } catch (...) {
  }
  return std::string(kDefaultLanguageCode);
}

// ---------------------------------------------------------------- first launch

int32_t configApp(const Json& alongside) {
  try {
    // Taken first: on the very first launch this opens the databases and
    // makes the infrared sender before the defaults below exist.
    auto manager = MVDataManager::sharedManager();
    auto& defaults = platform::UserDefaults::standard();
    int32_t language = 0;
    // The settings a first launch writes.
    const Json firstLaunch = {{"Portrait", true}, {"Volume", kDefaultVolume}, {"Interval", kDefaultIntervalMs}};
    if (defaults.isUnread()) {
      // Settings that cannot be read yet are not a first launch: nothing is
      // written for one; until they are read, the screens show a first
      // launch's values and the system's language serves.
      defaults.setValuesWhileUnread(firstLaunch);
      language = MVDoVavSdk::fetchCurrentLang();
    } else if (defaults.boolForKey("hasLaunchedOnce")) {
      language = static_cast<int32_t>(defaults.integerForKey("Language"));
      if (alongside.is_object() && !alongside.empty() && !defaults.setValues(alongside)) {
        // Silence is right: the caller's settings, laid again at the next start.
      }
    } else {
      language = MVDoVavSdk::fetchCurrentLang();
      // One write for the first start's values and the caller's.
      Json values = firstLaunch;
      values["hasLaunchedOnce"] = true;
      values["Language"] = language;
      if (alongside.is_object()) values.update(alongside);
      if (!defaults.setValues(values)) {
        // Silence is right: the first start's defaults, laid again at the next start.
      }
    }
    if (manager) {
      manager->uiCurLang = language;
      manager->setCurLang(dataLanguage(language));
      manager->addWifiInfo();
    }
    return language;
  } catch (...) {
    return 0;
  }
}

std::string getAppStoreUrl(int32_t interfaceLanguage) {
  return std::string(project::kStoreHost) + "/" + storeCountry(interfaceLanguage) + "/app/wexoremote/id" +
         std::string(project::kStoreAppId) + "&mt=8";
}

// ---------------------------------------------------------------- databases

bool DatabaseFound::newerFormat() const {
  return state == platform::StoredRead::damaged && why == kNewerDatabaseFormat;
}

void tellDataFolderProblems(const CopyDataReport& report) {
  using platform::StoredRead;
  if (report.folderState == platform::FolderState::readOnly) {
    DataFolderNotice::report(DataFolderProblem::folderReadOnly, report.folder);
  } else if (report.folderState == platform::FolderState::full) {
    DataFolderNotice::report(DataFolderProblem::folderFull, report.folder);
  }
  if (report.remote.state == StoredRead::unreadable) {
    DataFolderNotice::report(DataFolderProblem::remotesUnreadable, report.folder);
  } else if (report.remote.state == StoredRead::damaged) {
    DataFolderNotice::report(report.remote.newerFormat() ? DataFolderProblem::remotesNewerFormat
                                                         : DataFolderProblem::remotesSetAside,
                             report.remote.asideAs);
  }
  // A file that takes no change in a folder that does is said as that file.
  for (const DatabaseFound* found : {&report.remote, &report.guide}) {
    if (found->newerReadOnly) {
      DataFolderNotice::report(DataFolderProblem::databaseNewerReadOnly, found->path);
    } else if (found->fileReadOnly && report.folderState == platform::FolderState::writable) {
      DataFolderNotice::report(DataFolderProblem::fileReadOnly, found->path);
    }
  }
  if (report.guide.state == StoredRead::unreadable) {
    DataFolderNotice::report(DataFolderProblem::guideUnreadable, report.folder);
  } else if (report.guide.state == StoredRead::damaged) {
    DataFolderNotice::report(report.guide.newerFormat() ? DataFolderProblem::guideNewerFormat
                                                        : DataFolderProblem::guideSetAside,
                             report.guide.asideAs);
  }
}

std::vector<std::string> tablesTheUpgradeNeeds(int version) {
  std::vector<std::string> tables = {"tb_controller",   "tb_user",  "tb_key_position", "tb_model_position",
                                     "tb_controller_model", "tb_brand"};
  // Older files get it from the first step's script.
  if (version >= 264) tables.emplace_back("tb_key_image");
  return tables;
}

std::vector<std::string> tablesTheGuideNeeds() {
  return {"tb_province",    "tb_city",        "tb_tv_provider", "tb_city_provider",
          "tb_channel",     "tb_room_config", "tb_channel_num"};
}

CopyDataReport copyData() {
  CopyDataReport report;
  try {
    const fs::path documents = platform::Paths::documents();
    report.folder = documents.string();
    report.folderState = platform::folderState(report.folder);
    const fs::path remote = documents / kRemoteDatabase;
    // A fresh copy is taken as shipped; the upgrade looks at it from the next launch on.
    report.remote = prepareDatabase(remote, "iquendar", tablesTheUpgradeNeeds, report.copiedRemoteDatabase);
    // A file a newer SQLite made is newer than any step: it is not upgraded.
    if (report.remote.state == platform::StoredRead::read && !report.remote.newerReadOnly) upgradeRemoteDatabase(report);
    const fs::path guide = documents / kGuideDatabase;
    report.guide = prepareDatabase(guide, "tv", [](int) { return tablesTheGuideNeeds(); }, report.copiedGuideDatabase);
    // What could not be read stays closed for the run: opened later, an
    // older file would be written to before its upgrade.
    std::vector<std::string> closed;
    if (report.remote.state == platform::StoredRead::unreadable) closed.emplace_back(kRemoteDatabase);
    if (report.guide.state == platform::StoredRead::unreadable) closed.emplace_back(kGuideDatabase);
    MVDataManager::keepClosed(closed);
  } catch (const std::exception& e) {
    std::cerr << "copyData: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "copyData: unknown failure\n";
  }
  return report;
}

}  // namespace startup
