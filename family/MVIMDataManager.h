// SPDX-License-Identifier: GPL-3.0-or-later
// The message store "im.db": chat sessions and messages, the schema of the
// hub's three tables, and the in-memory list of the user's family groups.
//
// Locks: opening, closing and the open test take the instance's lock; the
// reopen inside sharedManager() takes the class lock first. The session and
// message operations take no lock of their own (the database object
// serialises each statement): the messaging facade stores from the client's
// thread under its message lock, the screens call the rest on the main
// thread. Lock order: the facade's message lock, the class lock, the
// instance lock, the database object's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "family/MVFamilyGroupInfo.h"
#include "family/MVFamilyMemberInfo.h"
#include "family/MVMessage.h"
#include "store/MVSQLiteDatabase.h"

class MVManagerRemotePic;
class MVManagerTimerRemote;
class MVManagerMemo;

class MVIMDataManager {
 public:
  using GroupList = std::vector<std::shared_ptr<MVFamilyGroupInfo>>;
  using Sessions = std::vector<std::shared_ptr<MVIMSession>>;
  using Messages = std::vector<std::shared_ptr<MVMessage>>;

  static constexpr const char* kDatabaseName = "im.db";
  static constexpr int kPageSize = 30;

  // The one store; reopened here whenever its file is not open.
  static std::shared_ptr<MVIMDataManager> sharedManager();
  // Closes and drops the shared store; the next sharedManager() opens "im.db"
  // in the Documents folder of that moment.
  static void resetForTesting();

  MVIMDataManager();  // opens
  ~MVIMDataManager();

  bool open();
  // Whether the tables are there (made where missing).
  bool setupTable();
  bool isOpen() const;
  void close();
  std::shared_ptr<MVSQLiteDatabase> db() const;
  // Why "im.db" is closed (it could not be read at the last look), as the
  // window says it; empty while it is open.
  std::string unreadableText() const;
  // Why the last change was refused, as the screen that asked says it: the
  // database closed, a full or read-only folder, a file of its own that
  // takes no change; "Save failed" when nothing more is known.
  std::string lastWriteFaultText() const;

  // The cached family groups: one shared list object (absent until set), so
  // the screens and the store see the same removals.
  std::shared_ptr<GroupList> groups() const;
  void setGroups(std::shared_ptr<GroupList> groups);
  // A read of the groups from the family service takes a ticket as it is
  // sent; its answer replaces the list (setGroupsAsRead) only when nothing
  // newer came since: no later read's answer, no setGroups, no editGroups.
  // An answer sent before a change made here (a leave, a removal, a join)
  // does not bring back what the change took out. Answers whether the list
  // took it.
  uint64_t groupsReadTicket();
  bool setGroupsAsRead(std::shared_ptr<GroupList> groups, uint64_t ticket);
  // Changes the shared list in place (nothing when no list is set), as the
  // newest state of the groups, under the list's lock: `edit` calls none of
  // the group calls above.
  void editGroups(const std::function<void(GroupList&)>& edit);

  // Each element escaped (quotes doubled), joined by "','".
  static std::string joinStringIdList(std::vector<std::string>& ids);

  // Each change below answers whether the store kept it; refused,
  // lastWriteFaultText() says why.

  // ---- sessions
  bool hasIMSession(const std::optional<std::string>& sessionId);
  [[nodiscard]] bool saveIMSession(const std::shared_ptr<MVIMSession>& session);
  std::shared_ptr<MVIMSession> loadIMSession(const std::optional<std::string>& sessionId);
  std::shared_ptr<MVIMSession> loadIMSessionForGroup(const std::optional<std::string>& groupId);
  std::shared_ptr<MVIMSession> loadIMSessionBetweenLocalUser(const std::optional<std::string>& local,
                                                             const std::optional<std::string>& other);
  std::shared_ptr<MVIMSession> loadIMSessionBetweenOtherUser(const std::optional<std::string>& other);
  // The 30 most recently updated sessions of the current user, newest first.
  Sessions loadIMSession();
  Sessions loadIMSessionForPage(int page);
  void updateIMSessionOnMessageChanged(const std::optional<std::string>& sessionId);
  [[nodiscard]] bool deleteIMSession(const std::optional<std::string>& sessionId);
  [[nodiscard]] bool deleteAllIMSession();
  [[nodiscard]] bool deleteAllIMSessionBefore(uint64_t time);
  std::shared_ptr<MVIMSession> createSessionForMessage(const std::shared_ptr<MVMessage>& message, bool isOut);

  // ---- messages
  // A message sent or received that the store refuses is remembered for
  // the rest of the run (unkeptInSession), with why (lastWriteFaultText at
  // the refusal); a later save that keeps it forgets it again.
  [[nodiscard]] bool saveOutMessage(const std::shared_ptr<MVMessage>& message, const std::optional<std::string>& oldMessageId);
  [[nodiscard]] bool saveInMessage(const std::shared_ptr<MVMessage>& message);
  // The messages of the session the store refused this run, in the order
  // they were sent or came.
  Messages unkeptInSession(const std::optional<std::string>& sessionId) const;
  // The sessions of those messages that the store holds no row of, as the
  // session list shows them this run (newest message first).
  Sessions unkeptSessions();
  // That messages of the session (of any session when none is given) that
  // have not been said yet are not kept, and why: the words of the latest
  // refusal, once; nothing when every refusal was said. Each refusal is said
  // once, wherever the user meets it first.
  std::optional<std::string> takeUnsaidRefusal(const std::optional<std::string>& sessionId = std::nullopt);
  std::shared_ptr<MVMessage> loadMessage(const std::optional<std::string>& messageId);
  bool hasMessage(const std::optional<std::string>& messageId);
  // The largest message number (LoopbackMessagingService::messageNumber) of
  // the stored messages' ids, 0 when none has one; nothing when the store
  // cannot be read.
  std::optional<uint64_t> largestMessageNumber();
  std::shared_ptr<MVMessage> loadLastMessageInSession(const std::optional<std::string>& sessionId);
  // The 30 newest messages (of that page), oldest first.
  Messages loadMessageInSession(const std::optional<std::string>& sessionId);
  Messages loadMessageInSession(const std::optional<std::string>& sessionId, int page);
  [[nodiscard]] bool setMessageIsRead(const std::shared_ptr<MVMessage>& message);
  [[nodiscard]] bool setSessionMessageIsRead(const std::optional<std::string>& sessionId);
  [[nodiscard]] bool deleteMessage(const std::shared_ptr<MVMessage>& message);
  [[nodiscard]] bool deleteMessageById(const std::optional<std::string>& messageId);
  [[nodiscard]] bool deleteAllMessageInSession(const std::optional<std::string>& sessionId, uint64_t before);
  // Also recomputes every remaining session.
  [[nodiscard]] bool deleteAllMessageBefore(uint64_t time);

  // ---- groups: no table exists; these do nothing
  void saveGroup(const std::shared_ptr<MVFamilyGroupInfo>& group);
  void saveGroupList(const GroupList& groups);
  void saveGroupMember(const std::shared_ptr<MVFamilyMemberInfo>& member);
  void saveGroupMemberList(const std::vector<std::shared_ptr<MVFamilyMemberInfo>>& members);
  std::shared_ptr<MVFamilyGroupInfo> getGroupById(int64_t id);
  std::shared_ptr<MVFamilyMemberInfo> getGroupMemberById(int64_t id);

  // ---- the hub's data (hub/MVIMDataManagerOrder.cpp)
  // Photo requests, keyed by command id (a second save replaces the row).
  [[nodiscard]] bool saveRemotePic(const std::shared_ptr<MVManagerRemotePic>& pic);
  [[nodiscard]] bool removeRemotePic(const std::shared_ptr<MVManagerRemotePic>& pic);
  // The account's requests, oldest first.
  std::vector<std::shared_ptr<MVManagerRemotePic>> loadRemotePic(const std::optional<std::string>& imToken);
  std::shared_ptr<MVManagerRemotePic> getRemotePic(const std::optional<std::string>& commandId);
  // Timed tasks, keyed by command id.
  [[nodiscard]] bool saveTimerRemote(const std::shared_ptr<MVManagerTimerRemote>& task);
  [[nodiscard]] bool removeTimerRemote(const std::shared_ptr<MVManagerTimerRemote>& task);
  // The account's tasks, earliest `at` first.
  std::vector<std::shared_ptr<MVManagerTimerRemote>> loadTimerRemoteTask(const std::optional<std::string>& imToken);
  // Removes the current user's tasks only.
  [[nodiscard]] bool removeAllTimerRemote();
  // Replaces the current user's tasks by the list, in one transaction: when
  // any save fails, the old rows stay. Nothing for no list.
  [[nodiscard]] bool setTimerRemoteList(const std::optional<std::vector<std::shared_ptr<MVManagerTimerRemote>>>& tasks);
  // Memos: the record carries no key, so each save stores a new row under a
  // fresh random key (no memo replaces another). The table has no account
  // column: loadMemo answers every stored memo, oldest first.
  [[nodiscard]] bool saveMemo(const std::shared_ptr<MVManagerMemo>& memo);
  std::vector<std::shared_ptr<MVManagerMemo>> loadMemo(const std::optional<std::string>& imToken);

 private:
  [[nodiscard]] bool saveMessage(const std::shared_ptr<MVMessage>& message, bool isOut,
                   const std::optional<std::string>& oldMessageId);
  std::shared_ptr<MVIMSession> sessionForMessage(const std::shared_ptr<MVMessage>& message, bool isOut);
  Messages loadMessagesNewestFirst(const std::string& sql, const std::vector<Json>& args);

  mutable std::mutex mutex_;  // the instance lock: db_ and its opening
  std::shared_ptr<MVSQLiteDatabase> db_;
  std::string unreadableFolder_;  // where im.db could not be read at the last look
  // Remembers `message` as refused this run unless `kept` or the file holds
  // a row of it (under its id or `oldMessageId`), or forgets it once kept;
  // answers `kept`.
  bool rememberUnkept(const std::shared_ptr<MVMessage>& message, bool kept,
                      const std::optional<std::string>& oldMessageId);
  struct Unkept {
    std::shared_ptr<MVMessage> message;
    std::string why;
    bool said = false;
  };
  mutable std::mutex unkeptMutex_;
  std::vector<Unkept> unkept_;
  mutable std::mutex groupsMutex_;
  std::shared_ptr<GroupList> groups_;
  uint64_t groupsTickets_ = 0;  // tickets given, to reads and to changes
  uint64_t groupsStamp_ = 0;    // the ticket of what the list holds
};
