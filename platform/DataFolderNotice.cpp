// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataFolderNotice.h"

#include <mutex>
#include <set>
#include <utility>

#include "platform/Strings.h"

namespace {

struct NoticeState {
  std::mutex mutex;
  std::set<DataFolderProblem> told;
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
    case DataFolderProblem::folderReadOnly:
      return platform::textKey("DataFolder_ReadOnly %@");
    case DataFolderProblem::folderFull:
      return platform::textKey("DataFolder_Full %@");
    case DataFolderProblem::folderInUse:
      return platform::textKey("DataFolder_AlreadyRunning %@");
  }
  return "";
}

}  // namespace

std::string DataFolderNotice::text(DataFolderProblem problem, const std::string& where) {
  return platform::format(platform::localized(textKeyOf(problem)), {where});
}

void DataFolderNotice::report(DataFolderProblem problem, const std::string& where) {
  Presenter presenter;
  std::string shown;
  {
    NoticeState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.told.insert(problem).second) return;
    shown = text(problem, where);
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
