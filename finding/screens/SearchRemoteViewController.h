// SPDX-License-Identifier: GPL-3.0-or-later
// The remote search ("search_remote" of the storyboard "remote"): finds
// remotes by keyword in the official library or in the library of remotes
// the users uploaded, 30 rows a page, more as the user drags past the end;
// a chosen remote is added to the current scene after a confirmation, and a
// logged-in user may swipe his own uploaded remotes away.
//
// Each request carries its own answers, which reach the screen while it
// lives. Only one page is asked for at a time: a drag past the end while a
// page is on its way asks for nothing, so the page index never runs ahead
// of the pages that came.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finding/MVSearchPageInfo.h"
#include "model/MVRemote.h"
#include "platform/Strings.h"
#include "ui/kit/Label.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class SearchRemoteViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "CellID";
  // What the list says when a search finds nothing at all, when the user
  // library finds nothing (it points to the other tab), and when the
  // library cannot be reached.
  static constexpr const char* kNothingFound = platform::textKey("未发现遥控器");
  static constexpr const char* kNothingInUserLibrary =
      platform::textKey("No remote found in the User library. Try the Official library tab.");
  static constexpr const char* kUnreachable =
      platform::textKey("The server cannot be reached. Check the network and try again.");
  static constexpr double kRowHeight = 60;
  static constexpr double kToastSeconds = 2;
  // The first search runs this long after the screen is set up.
  static constexpr int64_t kFirstSearchDelayMs = 1;

  SearchRemoteViewController();
  ~SearchRemoteViewController() override;

  // The keyword to start with (the match screen's hand-over): the screen
  // then opens on the user library.
  void setSearchStr(std::optional<std::string> text) { searchStr_ = std::move(text); }
  const std::optional<std::string>& searchStr() const { return searchStr_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  // The field takes typing at once, the first time the screen shows.
  void viewWillAppear(bool animated) override;

  std::shared_ptr<ui::SearchBar> remoteSearchBar() const { return searchBar_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  bool useUserLibrary() const { return useUserLibrary_; }
  const std::vector<std::shared_ptr<MVRemote>>& remoteArray() const { return remoteArray_; }
  const std::shared_ptr<MVSearchPageInfo>& searchPage() const { return searchPage_; }
  // Whether a page is on its way.
  bool isSearching() const { return searching_; }
  // The line over the list saying why it is empty; hidden while it is not.
  std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_; }

  // Asks for the current page with the bar's trimmed text.
  void searchRemote();
  // Asks for the next page, unless one is on its way.
  void loadMore();

 private:
  class Source;
  friend class Source;

  // A new question: page 0, no rows.
  void newSearch();
  void searchRemoteFinished(const std::vector<std::shared_ptr<MVRemote>>& remotes);
  void searchFailed();
  void chooseRemote(const std::shared_ptr<MVRemote>& remote);
  void addRemote(const std::shared_ptr<MVRemote>& remote);
  void downloadRemoteFinished(const std::shared_ptr<MVRemote>& remote);
  void downloadFailed();
  void deleteRemote(size_t row);
  // The row may be swiped away: the logged-in user (with a valid id) owns it.
  bool canDelete(const std::shared_ptr<MVRemote>& remote) const;
  void endRequest();
  // Shows `textKey` (localized) over the empty list; empty hides the line.
  // Such a line holds whatever the field reads.
  void showMessage(const std::string& textKey);
  // Says that the question on its way found nothing: the line answers that
  // keyword and shows only while the field reads it.
  void showNothingFound(const std::string& textKey);
  // Shows or hides the line for what the field reads now.
  void refreshMessage();
  void returnToRoot();

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::optional<std::string> searchStr_;
  bool useUserLibrary_ = false;
  bool searching_ = false;
  // Numbers the questions; only the latest one's answers count.
  uint64_t question_ = 0;
  // The keyword of the latest question, as asked.
  std::string askedKeyword_;
  // The line's text key, and the keyword it answers (none: any keyword).
  std::string messageKey_;
  std::optional<std::string> messageKeyword_;
  std::vector<std::shared_ptr<MVRemote>> remoteArray_;
  std::shared_ptr<MVSearchPageInfo> searchPage_;
};
