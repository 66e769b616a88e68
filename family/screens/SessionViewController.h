// SPDX-License-Identifier: GPL-3.0-or-later
// The chat page of the family tab: one row per stored chat session (group
// and private chats), titled from the family groups the tab hands over, with
// a connection bar above the rows while the messaging login is pending or
// has failed. It logs in on the tab's request (or, opened from the hub page,
// on that page's), refreshes on every message
// and group notice, cleans up after the user was removed from a group and
// opens the chat of a tapped session. While it shows it is the messaging
// facade's delegate.
#pragma once

#include <memory>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVIMDataManager.h"
#include "family/MVMessage.h"
#include "family/MVYuntxIMHelper.h"
#include "platform/MainQueue.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class SessionViewController : public ui::ViewController, public MVYuntxIMHelperDelegate {
 public:
  // The "MessageCell" prototype and its tagged views.
  static constexpr const char* kCellIdentifier = "MessageCell";
  static constexpr const char* kEmptyCellIdentifier = "sessionnomessageCellidentifier";
  static constexpr int kPictureTag = 102;
  static constexpr int kTitleTag = 103;
  static constexpr int kUnreadTag = 104;
  static constexpr double kRowHeight = 54;
  // Login states of the connection bar.
  static constexpr int kConnecting = 0;
  static constexpr int kFailed = 1;
  static constexpr int kConnected = 2;
  // A login without an answer after this long shows the failure bar (a
  // later answer still counts).
  static constexpr double kLoginTimeoutSeconds = 20;
  static constexpr double kToastSeconds = 2;

  SessionViewController();
  ~SessionViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Logs the current user's messaging account in and shows the outcome;
  // only the answer to the latest login counts.
  void loginIM();
  // The tab's group list (the store's cached list object).
  void setGroups(std::shared_ptr<MVIMDataManager::GroupList> groups);
  const std::shared_ptr<MVIMDataManager::GroupList>& groups() const { return groups_; }
  // The family service could not list the groups: the bar says that the
  // server cannot be reached (whatever the messaging login said) and a
  // group chat no group names is not listed, rather than as a nameless row;
  // groups set later lift both.
  void showGroupsUnreachable();
  bool groupsUnreachable() const { return groupsUnreachable_; }
  // Asks the family service for the user's groups (the hub's page opens the
  // chats without the family tab): a list keeps them in the store and titles
  // the rows; no list shows that the server cannot be reached.
  void loadGroups();
  // Whether a load asked for by loadGroups() is still waiting for its answer.
  bool loadingGroups() const { return loadingGroups_ > 0; }
  void updateLoginStates(int state);

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  ui::ViewPtr linkView() const { return linkView_; }
  const MVIMDataManager::Sessions& sessionList() const { return sessionList_; }

  // ---- messaging events
  void onIMReceiveMessage(const std::shared_ptr<MVMessage>& message) override;
  void onIMReceiveOfflineMessage(const std::shared_ptr<MVMessage>& message) override;
  void onIMReceiveGroupNotice(const std::shared_ptr<MVIMGroupNotice>& notice) override;

 private:
  class Source;
  void reloadSessions();
  // Says why the store did not keep received messages no page has said yet.
  void sayUnkept();
  void openSession(const std::shared_ptr<MVIMSession>& session);

  std::shared_ptr<Source> source_;
  std::shared_ptr<ui::TableView> tableView_;
  ui::ViewPtr linkView_;
  std::shared_ptr<MVIMDataManager::GroupList> groups_;
  MVIMDataManager::Sessions sessionList_;
  bool separatorsOff_ = false;
  bool groupsUnreachable_ = false;
  int loadingGroups_ = 0;
  int loginState_ = kConnecting;
  int loginAttempt_ = 0;
  platform::CancelHandle loginTimeout_;
};
