// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataFolderNotice.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "platform/Strings.h"

namespace {

struct NoticeState {
  std::mutex mutex;
  std::set<std::pair<DataFolderProblem, std::string>> told;
  std::vector<std::string> texts;
  std::vector<std::string> waiting;
  DataFolderNotice::Presenter presenter;
};

NoticeState& state() {
  static auto* s = new NoticeState();  // lives for the whole process
  return *s;
}

// The string table's key of each notice; its texts name the folder or file
// by "%@".
const char* textKeyOf(DataFolderProblem problem) {
  switch (problem) {
    case DataFolderProblem::settingsUnreadable:
      return platform::textKey(
          "Your settings cannot be read at the moment (%@). Default settings are used until then; what you change now is added to your settings once they can be read.");
    case DataFolderProblem::settingsUnreadableNotHeld:
      return platform::textKey("DataFolder_SettingsUnreadableNotHeld %@");
    case DataFolderProblem::settingsSetAside:
      return platform::textKey("DataFolder_SettingsSetAside %@");
    case DataFolderProblem::remotesUnreadable:
      return platform::textKey("DataFolder_RemotesUnreadable %@");
    case DataFolderProblem::guideUnreadable:
      return platform::textKey("DataFolder_GuideUnreadable %@");
    case DataFolderProblem::remotesSetAside:
      return platform::textKey("DataFolder_RemotesSetAside %@");
    case DataFolderProblem::guideSetAside:
      return platform::textKey("DataFolder_GuideSetAside %@");
    case DataFolderProblem::remotesNewerFormat:
      return platform::textKey("DataFolder_RemotesNewerFormat %@");
    case DataFolderProblem::guideNewerFormat:
      return platform::textKey("DataFolder_GuideNewerFormat %@");
    case DataFolderProblem::messagesUnreadable:
      return platform::textKey("DataFolder_MessagesUnreadable %@");
    case DataFolderProblem::messagesSetAside:
      return platform::textKey("DataFolder_MessagesSetAside %@");
    case DataFolderProblem::messagesNewerFormat:
      return platform::textKey("DataFolder_MessagesNewerFormat %@");
    case DataFolderProblem::heldSettingsSetAside:
      return platform::textKey("DataFolder_HeldSettingsSetAside %1$@ %2$@");
    case DataFolderProblem::fileReadOnly:
      return platform::textKey("DataFolder_FileReadOnly %@");
    case DataFolderProblem::databaseNewerReadOnly:
      return platform::textKey("DataFolder_DatabaseNewerReadOnly %@");
    case DataFolderProblem::groupsSetAside:
      return platform::textKey("DataFolder_GroupsSetAside %@");
    case DataFolderProblem::groupsUnreadable:
      return platform::textKey("DataFolder_GroupsUnreadable %@");
    case DataFolderProblem::folderReadOnly:
      return platform::textKey("DataFolder_ReadOnly %@");
    case DataFolderProblem::folderFull:
      return platform::textKey("DataFolder_Full %@");
    case DataFolderProblem::folderInUse:
      return platform::textKey("DataFolder_AlreadyRunning %@");
  }
  return "";
}

// Whether `problem` is said of one file, once for each file.
bool saidPerFile(DataFolderProblem problem) {
  return problem == DataFolderProblem::fileReadOnly || problem == DataFolderProblem::databaseNewerReadOnly;
}

}  // namespace

std::string DataFolderNotice::text(DataFolderProblem problem, const std::string& where) {
  return text(problem, std::vector<std::string>{where});
}

std::string DataFolderNotice::text(DataFolderProblem problem, const std::vector<std::string>& values) {
  return platform::format(platform::localized(textKeyOf(problem)), values);
}

void DataFolderNotice::report(DataFolderProblem problem, const std::string& where) {
  report(problem, std::vector<std::string>{where});
}

void DataFolderNotice::report(DataFolderProblem problem, const std::vector<std::string>& values) {
  Presenter presenter;
  std::string shown;
  {
    NoticeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string file = saidPerFile(problem) && !values.empty() ? values.front() : std::string();
    if (!s.told.insert({problem, file}).second) return;
    shown = text(problem, values);
    s.texts.push_back(shown);
    if (!s.presenter) {
      s.waiting.push_back(shown);
      return;
    }
    presenter = s.presenter;
  }
  presenter(shown);
}

void DataFolderNotice::setPresenter(Presenter presenter) {
  std::vector<std::string> waiting;
  {
    NoticeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.presenter = presenter;
    if (!presenter) return;
    waiting.swap(s.waiting);
  }
  for (const std::string& text : waiting) presenter(text);
}

std::vector<std::string> DataFolderNotice::told() {
  NoticeState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.texts;
}

void DataFolderNotice::resetForTesting() {
  NoticeState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.told.clear();
  s.texts.clear();
  s.waiting.clear();
  s.presenter = nullptr;
}

// ---------------------------------------------------------------- the files kept

const std::vector<KeptFile>& keptFiles() {
  using P = DataFolderProblem;
  using K = KeptFileKind;
  static const std::vector<KeptFile> files = {
      // A second copy not noticed is said on standard error.
      {"morvek.lock", K::lock, {}, {}, {}},
      // Whether the folder is read-only or full (platform::folderState).
      {".space-check", K::check, {}, {}, {}},
      // A change that cannot be written is refused on its screen and taken
      // back; the folder is said once.
      {"UserDefaults.json", K::userData, P::settingsUnreadable, P::settingsSetAside, {}},
      // Changes made while the settings cannot be read, laid over them once
      // they can; the quit says which changes are not kept.
      {"UserDefaults.held.json", K::userData, {}, P::heldSettingsSetAside, {}},
      // A change that cannot be written is rolled back and refused on its
      // screen; the folder is said once.
      {"iquendar.db", K::userData, P::remotesUnreadable, P::remotesSetAside, P::remotesNewerFormat},
      {"tv.db", K::userData, P::guideUnreadable, P::guideSetAside, P::guideNewerFormat},
      // A message or memo that cannot be written is not saved, said on its screen.
      {"im.db", K::userData, P::messagesUnreadable, P::messagesSetAside, P::messagesNewerFormat},
      // A group change that cannot be written fails, said on its screen.
      {"messaging-groups.json", K::userData, P::groupsUnreadable, P::groupsSetAside, {}},
      // Not written: a new identifier for this run (standard error).
      {"vendor-id", K::userData, {}, {}, {}},
      {"MVWiFiNames.plist", K::localCopy, {}, {}, {}},
      {"MVWiFiSocketOutletTimerTasks.plist", K::localCopy, {}, {}, {}},
      // Left by the simulated socket beside the application: the Wi-Fi name
      // the application reads as the phone's, and what the socket holds.
      {"wifi-ssid", K::localCopy, {}, {}, {}},
      {"socket-sim.json", K::localCopy, {}, {}, {}},
      {"program.plist", K::cache, {}, {}, {}},
      {"forecasts", K::cache, {}, {}, {}},
      {"analytics.jsonl", K::record, {}, {}, {}},
      // A download or recording that cannot be written fails, said on its screen.
      {"help.pdf", K::media, {}, {}, {}},
      {"test.caf", K::media, {}, {}, {}},
      // Chat pictures and voice messages; a message whose file cannot be
      // written is not sent, said on its screen.
      {"*.jpg", K::media, {}, {}, {}},
      {"*.png", K::media, {}, {}, {}},
      {"*.amr", K::media, {}, {}, {}},
      // The small copy a chat picture is shown by in the chat
      // ("<stamp>.jpg.jpg_thum").
      {"*.jpg_thum", K::media, {}, {}, {}},
      // What earlier versions wrote a picture into before renaming it over
      // the picture, left by a write that was interrupted
      // ("<stamp>.jpg.tmp-write").
      {"*.tmp-write", K::leftover, {}, {}, {}},
      // The caches' folder when the data folder is MORVEK_HOME: pictures of
      // web addresses (a copy that does not read is thrown away and fetched
      // again, nothing said), chat files fetched, the in-process chat
      // service's files, a download's temporary file. Not kept; fetched
      // again next time.
      {"Caches/", K::cache, {}, {}, {}},
  };
  return files;
}

namespace {

// Whether `name` is `pattern`, where a "*" stands for any text of one name.
bool matches(std::string_view name, std::string_view pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return name == pattern;
  const std::string_view head = pattern.substr(0, star), tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail) &&
         name.find('/') == std::string_view::npos;
}

// `name` without a copy set aside's ".corrupt" or ".corrupt.<n>".
std::string_view withoutAside(std::string_view name) {
  const size_t at = name.rfind(".corrupt");
  if (at == std::string_view::npos) return name;
  const std::string_view rest = name.substr(at + 8);
  if (rest.empty()) return name.substr(0, at);
  if (rest.front() != '.' || rest.size() == 1) return name;
  for (const char c : rest.substr(1))
    if (c < '0' || c > '9') return name;
  return name.substr(0, at);
}

}  // namespace

const KeptFile* keptFileOf(const std::string& name) {
  std::string_view kept = name;
  const auto& files = keptFiles();
  // A path inside a folder of the list belongs to that folder.
  if (const size_t slash = kept.find('/'); slash != std::string_view::npos) {
    const std::string_view folder = kept.substr(0, slash + 1);
    if (slash == 0) return nullptr;
    const auto row = std::find_if(files.begin(), files.end(), [&](const KeptFile& file) { return folder == file.name; });
    return row == files.end() ? nullptr : &*row;
  }
  // The temporary file of a whole write: "<name>.tmp.<process>.<unique>".
  if (const size_t at = kept.find(".tmp."); at != std::string_view::npos) kept = kept.substr(0, at);
  for (const std::string_view companion : {"-wal", "-journal", "-shm"}) {
    if (kept.ends_with(companion)) {
      kept.remove_suffix(companion.size());
      break;
    }
  }
  kept = withoutAside(kept);
  for (const KeptFile& file : files)
    if (matches(kept, file.name)) return &file;
  return nullptr;
}

bool isKeptFileName(const std::string& name) { return keptFileOf(name) != nullptr; }
