// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVIMDataManager.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "net/MVNetUtil.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "platform/Json.h"
#include "platform/Strings.h"
#include "platform/LoopbackMessaging.h"
#include "store/MVDataManager.h"
#include "store/WriteFailure.h"

namespace {

// Whether `write` kept its rows: it answered so and this thread met no
// failure of the file meanwhile (a row the file refused inside a transaction
// that committed nothing else is no row kept).
bool keptByThisThread(const MVSQLiteDatabase& handle, const std::function<bool()>& write) {
  // Read before the write runs, so a failure an earlier call left on this thread does not count
  // against this one.
  const uint64_t before = handle.lastFailureOnThisThread().serial;
  const bool answered = write();
  return answered && handle.lastFailureOnThisThread().serial == before;
}

// Run at every open; nothing is ever migrated.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS tb_im_session (
  sessionId TEXT PRIMARY KEY NOT NULL DEFAULT '',
  `local` TEXT NOT NULL DEFAULT '',
  other TEXT NOT NULL DEFAULT '',
  isGroup INT DEFAULT 0,
  createTime BIGINT DEFAULT 0,
  updateTime BIGINT DEFAULT 0,
  type INT,
  brief TEXT DEFAULT '',
  unreadCount INT DEFAULT 0,
  sumCount INT DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_tb_im_session_local ON tb_im_session (`local`);
CREATE INDEX IF NOT EXISTS idx_tb_im_session_other ON tb_im_session (other);
CREATE TABLE IF NOT EXISTS tb_im_message (
  messageId TEXT PRIMARY KEY NOT NULL DEFAULT '',
  `from` TEXT NOT NULL DEFAULT '',
  `to` TEXT NOT NULL DEFAULT '',
  `timestamp` BIGINT DEFAULT 0,
  userData TEXT,
  sessionId TEXT NOT NULL DEFAULT '',
  isRead BOOLEAN DEFAULT 0,
  messageState INT,
  messageType INT,
  isGroup INT DEFAULT 0,
  groupSenderName TEXT DEFAULT 0,
  serverTime BIGINT DEFAULT 0,
  `text` TEXT DEFAULT '',
  displayName TEXT DEFAULT '',
  localPath TEXT DEFAULT '',
  remotePath TEXT DEFAULT '',
  fileLength BIGINT DEFAULT 0,
  isCompress BOOLEAN DEFAULT 0,
  mediaDownloadStatus INT,
  thumbDownloadStatus INT,
  thumbLocalPath TEXT DEFAULT '',
  thumbRemotePath TEXT DEFAULT '',
  duration INT DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_tb_im_message_sessionId ON tb_im_message (sessionId);
CREATE INDEX IF NOT EXISTS idx_tb_im_message_from ON tb_im_message (`from`);
CREATE INDEX IF NOT EXISTS idx_tb_im_message_to ON tb_im_message (`to`);
CREATE TABLE IF NOT EXISTS tb_manager_remote_pic (
  commandId TEXT PRIMARY KEY NOT NULL DEFAULT '',
  serverTime BIGINT DEFAULT 0,
  remoteUrl TEXT NOT NULL DEFAULT '',
  `from` TEXT NOT NULL DEFAULT '',
  `to` TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS tb_manager_timer_remote (
  commandId TEXT PRIMARY KEY NOT NULL DEFAULT '',
  taskId TEXT NOT NULL DEFAULT '',
  imToken TEXT NOT NULL DEFAULT '',
  timerTaskType INT DEFAULT 0,
  `at` BIGINT DEFAULT 0,
  enable INT DEFAULT 0,
  weekAt TEXT NOT NULL DEFAULT '',
  infrared BLOB,
  desc TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS tb_manager_memo (
  commandId TEXT PRIMARY KEY NOT NULL DEFAULT '',
  alarmLoopType INT DEFAULT 0,
  title TEXT NOT NULL DEFAULT '',
  memo TEXT NOT NULL DEFAULT '',
  `at` BIGINT DEFAULT 0
);
)SQL";

// An absent text is bound as the empty string, not as NULL: `=` against NULL matches no row in
// SQL. An absent id and an empty one therefore look up the same row.
Json bound(const std::optional<std::string>& text) { return Json(text.value_or(std::string())); }

// Empty when no user is current; the session lists then match only rows whose `local` is empty.
std::string currentImToken() { return MVDataManager::getCurUserImToken().value_or(std::string()); }

// A number as a 64-bit integer (a float cut toward zero); 0 for anything
// else, also for a number no 64-bit integer holds.
int64_t numberOf(const Json& value) { return platform::jsonNumber<int64_t>(value).value_or(0); }

// `once` covers the very first creation, `classMutex` each later look at `instance`. After
// resetForTesting() the instance is empty while `once` stays spent, so sharedManager() has to be
// able to make a store without it.
struct SharedSlot {
  std::once_flag once;
  std::mutex classMutex;
  std::shared_ptr<MVIMDataManager> instance;
};

// Never deleted, so the mutex and the pointer stay valid for calls that come while other statics
// are being destroyed at exit.
SharedSlot& slot() {
  static auto* s = new SharedSlot();
  return *s;
}

// The tables a message store of `version` holds: the chat's once the schema
// was set up (version 1 on; the others are added at each open), none before
// (an empty file).
std::vector<std::string> messageTables(int version) {
  // 0 is the version SQLite gives a file nobody has set one on. setupTable() raises it to 1 only
  // after the schema took, so from 1 on both chat tables can be expected.
  if (version <= 0) return {};
  return {"tb_im_session", "tb_im_message"};
}

}  // namespace

// ---------------------------------------------------------------- opening and life

std::shared_ptr<MVIMDataManager> MVIMDataManager::sharedManager() {
  SharedSlot& s = slot();
  // The first store is built, and its file opened, before the class lock is taken; other first
  // callers wait in call_once meanwhile.
  std::call_once(s.once, [&s] {
    auto made = std::make_shared<MVIMDataManager>();
    std::lock_guard<std::mutex> lock(s.classMutex);
    if (!s.instance) s.instance = std::move(made);
  });
  std::lock_guard<std::mutex> lock(s.classMutex);
  // The once-block does not run a second time, so a store dropped by resetForTesting() is made
  // anew here. Holding the class lock through it keeps two threads from making two stores.
  if (!s.instance) {
    s.instance = std::make_shared<MVIMDataManager>();
  } else if (!s.instance->isOpen()) {
    // The same object is reopened rather than replaced: pointers callers hold stay good, and the
    // group list and the refused messages of this run survive. While the file stays unreadable,
    // each call of sharedManager() tries again.
    s.instance->close();
    s.instance->open();
  }
  return s.instance;
}

void MVIMDataManager::resetForTesting() {
  SharedSlot& s = slot();
  std::shared_ptr<MVIMDataManager> old;
  {
    // Only the swap needs the class lock; the closing runs after it is released. A caller still
    // holding the old pointer is left with a closed store.
    std::lock_guard<std::mutex> lock(s.classMutex);
    old.swap(s.instance);
  }
  if (old) old->close();
}

// The answer is dropped: a store whose file could not be read still exists, closed, and isOpen()
// tells.
MVIMDataManager::MVIMDataManager() { open(); }

MVIMDataManager::~MVIMDataManager() { close(); }

// Checks the file first, then opens it and sets up its tables. False means the file was found
// unreadable; true does not promise an open handle, since openDatabase() may have failed, so ask
// isOpen() for that.
bool MVIMDataManager::open() {
  // The stored-file rule: a file that cannot be read now stays closed and
  // untouched (sharedManager() looks again at its next call); a damaged one
  // is set aside and a new one started. Either is said once in the window.
  const std::string folder = MVNetUtil::documentDirectory();
  const std::string path = (std::filesystem::path(folder) / kDatabaseName).string();
  // The check comes before SQLite opens the path, because opening could already create or change a
  // file there. The three suffixes name SQLite's companion files; a "-wal" can hold committed
  // changes that are not in the main file yet, so it belongs with the database.
  const platform::StoredCheck check = platform::checkStoredFile(
      path, [](const std::string& file, std::string& why) { return lookAtDatabase(file, why, messageTables); },
      {"-wal", "-journal", "-shm"});
  // Leaving here, before a handle is created, is what keeps the unread file untouched. The folder
  // is remembered for unreadableText(), as the Documents folder may be another one by the time the
  // text is asked for.
  if (check.state == platform::StoredRead::unreadable) {
    DataFolderNotice::report(DataFolderProblem::messagesUnreadable, folder);
    std::lock_guard<std::mutex> lock(mutex_);
    db_.reset();
    unreadableFolder_ = folder;
    return false;
  }
  if (check.state == platform::StoredRead::damaged) {
    // A file of a newer format is kept whole aside too, and said as newer.
    DataFolderNotice::report(check.why == kNewerDatabaseFormat ? DataFolderProblem::messagesNewerFormat
                                                               : DataFolderProblem::messagesSetAside,
                             check.asideAs);
  } else if (check.state == platform::StoredRead::read) {
    // Readable, but its changes are refused: said as the file's own.
    if (isNewerReadOnlyDatabase(path))
      DataFolderNotice::report(DataFolderProblem::databaseNewerReadOnly, path);
    else if (!fileTakesWrites(path) && platform::folderState(folder, 4096) == platform::FolderState::writable)
      DataFolderNotice::report(DataFolderProblem::fileReadOnly, path);
  }
  {
    // The lock is held across creating and opening, so isOpen() and db() on another thread do not
    // see a handle halfway through its opening.
    std::lock_guard<std::mutex> lock(mutex_);
    unreadableFolder_.clear();
    db_ = MVSQLiteDatabase::create();
    db_->openDatabase(kDatabaseName);  // a failed open leaves the handle closed
  }
  // Called after the lock is released: setupTable() takes it again through db(), and a std::mutex
  // locked twice by one thread would hang.
  if (!setupTable()) {
    // Silence is right: a file that takes no writes keeps the tables it has;
    // each change then answers for itself and says why.
  }
  return true;
}

bool MVIMDataManager::setupTable() {
  auto handle = db();
  // IF NOT EXISTS leaves a table that is there as it is. A column added to kSchema reaches new
  // files only; an older file would need its own ALTER TABLE.
  if (!handle || !handle->execute(kSchema)) return false;
  // Set last, and only on a file without a version. Were it set before the schema took, the next
  // open's check would expect chat tables the file may not have.
  if (handle->userVersion() <= 0) handle->setUserVersion(1);
  return true;
}

bool MVIMDataManager::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_ && !db_->isClosed();
}

// Handles given out by db() are shared, so an operation running on another thread keeps a live
// object, though a closed one.
void MVIMDataManager::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_) db_->close();
  db_.reset();
}

// Hands out a copy of the pointer, so the lock is not held while statements run. It is null after
// close() or an unreadable file; each operation below takes it once and tests it.
std::shared_ptr<MVSQLiteDatabase> MVIMDataManager::db() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_;
}

std::string MVIMDataManager::unreadableText() const {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ && !db_->isClosed()) return {};
    // No folder is remembered when the store was closed for another reason, such as a failed open;
    // the current Documents folder stands in then.
    folder = unreadableFolder_.empty() ? MVNetUtil::documentDirectory() : unreadableFolder_;
  }
  return DataFolderNotice::text(DataFolderProblem::messagesUnreadable, folder);
}

std::string MVIMDataManager::lastWriteFaultText() const {
  auto handle = db();
  // Without an open handle there is no error code or path to judge by, so the closed store itself
  // is the reason given.
  if (!handle || handle->isClosed()) return platform::localized(platform::textKey("StoreFault_MessagesUnreadable"));
  const std::string path = handle->path();
  // The failure this thread met (the messaging thread's save is told by its
  // own refusal, whatever the main thread met meanwhile); the connection's
  // last one for a thread that met none.
  const MVSQLiteDatabase::Failure mine = handle->lastFailureOnThisThread();
  // Code and errno are taken from the same source, both from this thread or both from the
  // connection; mixing them could describe a failure that did not happen.
  const int code = mine.serial ? mine.code : handle->lastErrorCode();
  const int systemErrno = mine.serial ? mine.systemErrno : handle->lastSystemErrno();
  const StoreWriteFault fault = storeWriteFaultOfFile(classifyStoreWriteFault(code, systemErrno), path);
  return storeWriteFaultText(fault, path);
}

std::shared_ptr<MVIMDataManager::GroupList> MVIMDataManager::groups() const {
  // The lock covers copying the pointer only; the caller reads the list itself without it.
  std::lock_guard<std::mutex> lock(groupsMutex_);
  return groups_;
}

void MVIMDataManager::setGroups(std::shared_ptr<GroupList> groups) {
  std::lock_guard<std::mutex> lock(groupsMutex_);
  groups_ = std::move(groups);
  // A change draws its own ticket and stamps the list with it, so any read sent earlier holds a
  // smaller number. Example: a read takes 4, setGroups() draws 5 and stamps 5, and the answer with
  // 4 is turned down.
  groupsStamp_ = ++groupsTickets_;
}

uint64_t MVIMDataManager::groupsReadTicket() {
  std::lock_guard<std::mutex> lock(groupsMutex_);
  // Raised before it is returned, so the first ticket is 1 and lies above the initial stamp of 0.
  return ++groupsTickets_;
}

bool MVIMDataManager::setGroupsAsRead(std::shared_ptr<GroupList> groups, uint64_t ticket) {
  std::lock_guard<std::mutex> lock(groupsMutex_);
  // Example: reads 1 and 2 are under way. If 2 answers first the stamp becomes 2, and 1 is refused
  // when it arrives; if 1 answers first, both are taken in turn. Equality is refused too, so one
  // ticket is good for one answer.
  if (ticket <= groupsStamp_) return false;
  groups_ = std::move(groups);
  groupsStamp_ = ticket;
  return true;
}

void MVIMDataManager::editGroups(const std::function<void(GroupList&)>& edit) {
  // The list is changed under the lock, as every other change of it: a read
  // of the groups answered meanwhile on another thread neither replaces it
  // half edited nor is taken over the edit.
  std::lock_guard<std::mutex> lock(groupsMutex_);
  // Stamped even when no list is set or `edit` is empty: an answer already under way is then
  // turned down as well, and the list stays unset until a later read or setGroups().
  groupsStamp_ = ++groupsTickets_;
  if (groups_ && edit) edit(*groups_);
}

// The two outermost quotes are left to the caller: {"a", "b'c"} gives a','b''c, to stand inside IN
// ('...'). An empty list gives an empty text, which in those quotes is the empty id rather than no
// id.
std::string MVIMDataManager::joinStringIdList(std::vector<std::string>& ids) {
  std::string joined;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Escapes the caller's own strings in place. Passing the same vector a second time would
    // double its quotes again.
    ids[i] = MVSQLiteDatabase::escape(ids[i]);
    if (i) joined += "','";
    joined += ids[i];
  }
  return joined;
}

// ---------------------------------------------------------------- sessions

bool MVIMDataManager::hasIMSession(const std::optional<std::string>& sessionId) {
  auto handle = db();
  if (!handle) return false;
  auto count = handle->fetchScalar("SELECT count(*) FROM tb_im_session WHERE sessionId=?", {bound(sessionId)});
  // False also covers a closed store and a count that could not be read, so it is not proof that
  // the session is absent.
  return count && numberOf(*count) > 0;
}

bool MVIMDataManager::saveIMSession(const std::shared_ptr<MVIMSession>& session) {
  auto handle = db();
  if (!session || !handle) return false;
  return keptByThisThread(*handle, [&] { return handle->replaceAll(std::vector<std::shared_ptr<MVIMSession>>{session}); });
}

std::shared_ptr<MVIMSession> MVIMDataManager::loadIMSession(const std::optional<std::string>& sessionId) {
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_im_session WHERE sessionId=?", {bound(sessionId)});
  return row ? MVIMSession::objectWithSQLiteRow(*row) : nullptr;
}

std::shared_ptr<MVIMSession> MVIMDataManager::loadIMSessionForGroup(const std::optional<std::string>& groupId) {
  // A group's session has the group's own id as its key, see createSessionForMessage(), so the
  // plain lookup finds it.
  return loadIMSession(groupId);
}

std::shared_ptr<MVIMSession> MVIMDataManager::loadIMSessionBetweenLocalUser(const std::optional<std::string>& local,
                                                                            const std::optional<std::string>& other) {
  auto handle = db();
  if (!handle) return nullptr;
  // Two-person sessions have random ids, so they are found by their pair of users. Group sessions
  // must be kept out: theirs hold the first sender in `other`, and a private chat with that person
  // would otherwise land in the group.
  auto row = handle->fetchOne("SELECT * FROM tb_im_session WHERE `local`=? AND other=? AND isGroup != 1",
                              {bound(local), bound(other)});
  return row ? MVIMSession::objectWithSQLiteRow(*row) : nullptr;
}

std::shared_ptr<MVIMSession> MVIMDataManager::loadIMSessionBetweenOtherUser(const std::optional<std::string>& other) {
  return loadIMSessionBetweenLocalUser(currentImToken(), other);
}

MVIMDataManager::Sessions MVIMDataManager::loadIMSession() {
  auto handle = db();
  if (!handle) return {};
  return MVIMSession::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_im_session WHERE `local`=? ORDER BY updateTime DESC LIMIT ?",
                       {Json(currentImToken()), Json(kPageSize)}));
}

MVIMDataManager::Sessions MVIMDataManager::loadIMSessionForPage(int page) {
  auto handle = db();
  if (!handle) return {};
  // Pages count from 0: page 0 equals loadIMSession(), page 2 skips 60 rows. The offset is applied
  // to the order at the moment of the query, so a session updated between two calls can shift rows
  // from one page to the next.
  return MVIMSession::objectsWithSQLiteRowArray(
      handle->fetchAll("SELECT * FROM tb_im_session WHERE `local`=? ORDER BY updateTime DESC LIMIT ? OFFSET ?",
                       {Json(currentImToken()), Json(kPageSize), Json(static_cast<int64_t>(page) * kPageSize)}));
}

// Works the session's figures out afresh from its stored messages instead of adding and
// subtracting, so it can be called after any change and repeated without harm. It does not create
// a session: with no row it does nothing.
void MVIMDataManager::updateIMSessionOnMessageChanged(const std::optional<std::string>& sessionId) {
  auto handle = db();
  auto session = loadIMSession(sessionId);
  if (!handle || !session) return;
  // An aggregate without GROUP BY answers one row even for no messages; sum() is NULL then, which
  // numberOf() turns into 0. As isRead holds 0 or 1, its sum is the number read: 5 messages with 3
  // read leave 2 unread.
  auto row = handle->fetchOne("SELECT count(*), sum(isRead) FROM tb_im_message WHERE sessionId=?", {bound(sessionId)});
  const int64_t count = row ? numberOf(row->objectAtIndex(0)) : 0;
  const int64_t read = row ? numberOf(row->objectAtIndex(1)) : 0;
  session->_sumCount = static_cast<int32_t>(count);
  session->_unreadCount = count - read > 0 ? static_cast<int32_t>(count - read) : 0;
  // When the last message is gone, the time, type and brief stay as they were and only the counts
  // drop to 0. Otherwise the time follows the newest message left, so deleting a message can move
  // the session down the list.
  if (auto last = loadLastMessageInSession(sessionId)) {
    session->_updateTime = last->_timestamp;
    session->_type = last->_messageType;
    session->_brief = last->brief();
  }
  if (!saveIMSession(session)) {
    // Silence is right: the session's counts, worked out again from the stored
    // messages at the next update.
  }
}

bool MVIMDataManager::deleteIMSession(const std::optional<std::string>& sessionId) {
  auto handle = db();
  if (!handle) return false;
  // Both deletes share one transaction, and the second is not tried when the first fails, so
  // messages are not left behind without their session.
  return handle->executeBlockInTransaction([&](MVSQLiteDatabase& database) {
    return database.execute("DELETE FROM tb_im_session WHERE sessionId=?", {bound(sessionId)}) &&
           database.execute("DELETE FROM tb_im_message WHERE sessionId=?", {bound(sessionId)});
  });
}

bool MVIMDataManager::deleteAllIMSession() {
  auto handle = db();
  if (!handle) return false;
  return handle->executeBlockInTransaction([](MVSQLiteDatabase& database) {
    // Empties both tables for every account stored in the file, not just the current user's.
    return database.truncateTable("tb_im_session") && database.truncateTable("tb_im_message");
  });
}

bool MVIMDataManager::deleteAllIMSessionBefore(uint64_t time) {
  auto handle = db();
  if (!handle) return false;
  const std::string t = std::to_string(time);
  // The time is written into the text because two statements run as one; it can only be digits,
  // coming from an unsigned number. Sessions go first, as the second statement finds its messages
  // by their missing session. A session updated exactly at `time` stays, and one that goes takes
  // its newer messages along.
  return handle->executeInTransaction(
      "DELETE FROM tb_im_session WHERE updateTime<" + t +
      ";DELETE FROM tb_im_message WHERE sessionId NOT IN (SELECT sessionId FROM tb_im_session)");
}

// Builds the session in memory only; saving it is the caller's step. The counts assume that this
// message is its first and is being stored along with it.
std::shared_ptr<MVIMSession> MVIMDataManager::createSessionForMessage(const std::shared_ptr<MVMessage>& message,
                                                                      bool isOut) {
  if (!message) return nullptr;
  auto session = std::make_shared<MVIMSession>();
  if (message->_isGroup) {
    // A group message is addressed to the group, so `_to` serves as the session's key and all
    // members' messages meet in one session. `_from` is merely whoever wrote the message that
    // opened it.
    session->_sessionId = message->_to;
    session->_local = currentImToken();
    session->_other = message->_from;
    session->_isGroup = true;
  } else {
    session->_sessionId = MVNetUtil::newStringId();
    // `_local` is this side of the chat whichever way the message went: the sender of one going
    // out, the receiver of one coming in.
    session->_local = isOut ? message->_from : message->_to;
    session->_other = isOut ? message->_to : message->_from;
    session->_isGroup = false;
  }
  session->_createTime = message->_timestamp;
  session->_updateTime = message->_timestamp;
  session->_type = message->_messageType;
  session->_brief = message->brief();
  session->_unreadCount = isOut ? 0 : 1;
  session->_sumCount = 1;
  return session;
}

// ---------------------------------------------------------------- messages

std::shared_ptr<MVIMSession> MVIMDataManager::sessionForMessage(const std::shared_ptr<MVMessage>& message, bool isOut) {
  // Needs a message; saveMessage() has tested it before.
  if (message->_isGroup) return loadIMSession(message->_to);
  // The pair is turned so that both directions meet: A's message to B and B's answer to A are both
  // looked up as local A, other B.
  return isOut ? loadIMSessionBetweenLocalUser(message->_from, message->_to)
               : loadIMSessionBetweenLocalUser(message->_to, message->_from);
}

// The steps are: find or create the session, remove the row under an old id, store the message,
// then recount the session. A refusal at one of the first three ends the save there.
bool MVIMDataManager::saveMessage(const std::shared_ptr<MVMessage>& message, bool isOut,
                                  const std::optional<std::string>& oldMessageId) {
  auto handle = db();
  if (!message || !handle) return false;
  auto session = sessionForMessage(message, isOut);
  if (!session) {
    session = createSessionForMessage(message, isOut);
    // Shown in its session's chat this run, kept or not.
    message->_sessionId = session->_sessionId;
    // The session is stored first, because updateIMSessionOnMessageChanged() below needs its row
    // to write the counts to.
    if (!saveIMSession(session)) return false;
  }
  // One's own message counts as read from the start, so sending does not raise the unread count.
  message->_isRead = isOut;
  message->_sessionId = session->_sessionId;
  // The row under the old id goes when the id changed. Ids that differ only
  // in case count as changed too: they are two keys to SQLite, and the old
  // row would stay behind as a copy of the message.
  if (isOut && oldMessageId && *oldMessageId != message->_messageId.value_or(std::string()) &&
      !deleteMessageById(oldMessageId)) {
    // Stops before the new row is written: with the old one still in place, the message would be
    // stored twice under two ids.
    return false;
  }
  const bool saved =
      keptByThisThread(*handle, [&] { return handle->replaceAll(std::vector<std::shared_ptr<MVMessage>>{message}); });
  // Refused, the session has nothing new to count, and the refusal's reason
  // stays the last one the file gave (lastWriteFaultText).
  if (!saved) return false;
  // This replaces the provisional counts of a session just created and brings time, type and brief
  // up to this message.
  updateIMSessionOnMessageChanged(session->_sessionId);
  return saved;
}

bool MVIMDataManager::saveOutMessage(const std::shared_ptr<MVMessage>& message,
                                     const std::optional<std::string>& oldMessageId) {
  // saveMessage() runs first, as an argument, so its refusal is the failure this thread met last
  // when rememberUnkept() asks for the reason.
  return rememberUnkept(message, saveMessage(message, true, oldMessageId), oldMessageId);
}

bool MVIMDataManager::saveInMessage(const std::shared_ptr<MVMessage>& message) {
  return rememberUnkept(message, saveMessage(message, false, std::nullopt), std::nullopt);
}

bool MVIMDataManager::rememberUnkept(const std::shared_ptr<MVMessage>& message, bool kept,
                                    const std::optional<std::string>& oldMessageId) {
  if (!message) return kept;
  // Taken before the lookups below, since a failing lookup would become this thread's last failure
  // and hide the real reason. All database work is also done before unkeptMutex_ is locked.
  const std::string why = kept ? std::string() : lastWriteFaultText();
  // A refused update of a message the file holds a row of (its delivery
  // saved after the disk filled, a row kept under its old id) leaves the
  // message on this computer: it is no refusal of the message, to be said.
  if (!kept && (hasMessage(message->_messageId) || (oldMessageId && hasMessage(oldMessageId)))) return kept;
  std::lock_guard<std::mutex> lock(unkeptMutex_);
  const auto same = [&message](const Unkept& u) {
    // The same message may come back as another object, so an equal id counts too. Messages
    // without an id match only as the same object; otherwise all of them would be taken for one.
    return u.message == message || (message->_messageId && u.message->_messageId == message->_messageId);
  };
  if (kept) {
    // Kept at last, for example on a second try: the chat now gets it from the file, and leaving
    // it here would show it twice.
    std::erase_if(unkept_, same);
    return kept;
  }
  // Not even a session could be looked up (the file is closed): a group
  // message belongs to its group's chat.
  if (!message->_sessionId && message->_isGroup) message->_sessionId = message->_to;
  auto known = std::find_if(unkept_.begin(), unkept_.end(), same);
  if (known != unkept_.end()) {
    // Keeps the entry's place in the order and its `said` mark, so a message that fails again
    // after the user was told is not announced a second time.
    known->message = message;
    known->why = why;
  } else {
    unkept_.push_back(Unkept{message, why, false});
  }
  return kept;
}

// No session id finds nothing here, unlike takeUnsaidRefusal(), where it stands for every session.
MVIMDataManager::Messages MVIMDataManager::unkeptInSession(const std::optional<std::string>& sessionId) const {
  Messages found;
  std::lock_guard<std::mutex> lock(unkeptMutex_);
  for (const auto& u : unkept_)
    if (sessionId && u.message->_sessionId == sessionId) found.push_back(u.message);
  return found;
}

MVIMDataManager::Sessions MVIMDataManager::unkeptSessions() {
  Messages messages;
  {
    std::lock_guard<std::mutex> lock(unkeptMutex_);
    // Copied out so that the lock is free again before hasIMSession() goes to the database.
    for (const auto& u : unkept_) messages.push_back(u.message);
  }
  Sessions sessions;
  for (const auto& m : messages) {
    // A session with a row is already in the stored list and would appear twice. A message without
    // a session id has no chat to be shown in.
    if (!m->_sessionId || hasIMSession(m->_sessionId)) continue;
    auto same = std::find_if(sessions.begin(), sessions.end(),
                             [&m](const auto& s) { return s->_sessionId == m->_sessionId; });
    if (same == sessions.end()) {
      auto session = createSessionForMessage(m, false);
      // createSessionForMessage() may have made up a new random id; the message's own one has to
      // stand, or unkeptInSession() would find nothing for the listed session.
      session->_sessionId = m->_sessionId;
      sessions.push_back(session);
      continue;
    }
    auto& session = **same;
    // The first message was counted when the session was made, so only further ones add here:
    // three refused messages give 1, then 2, then 3.
    session._sumCount += 1;
    if (!m->_isRead) session._unreadCount += 1;
    // With equal times the later entry wins, as the list is in the order the messages were
    // refused.
    if (m->_timestamp >= session._updateTime) {
      session._updateTime = m->_timestamp;
      session._brief = m->brief();
      session._type = m->_messageType;
    }
  }
  // Stable, so sessions with the same time keep the order in which their first message was
  // refused.
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const auto& a, const auto& b) { return a->_updateTime > b->_updateTime; });
  return sessions;
}

// All matching refusals are marked as said, but only the last one's reason is returned. Example:
// three unsaid messages give one sentence with the third's reason, and the next call gives
// nothing.
std::optional<std::string> MVIMDataManager::takeUnsaidRefusal(const std::optional<std::string>& sessionId) {
  std::optional<std::string> words;
  std::lock_guard<std::mutex> lock(unkeptMutex_);
  for (auto& u : unkept_) {
    if (u.said || (sessionId && u.message->_sessionId != sessionId)) continue;
    u.said = true;
    words = u.why;
  }
  if (!words) return std::nullopt;
  return platform::format(platform::localized("MessageNotKept %@"), {*words});
}

std::shared_ptr<MVMessage> MVIMDataManager::loadMessage(const std::optional<std::string>& messageId) {
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_im_message WHERE messageId=?", {bound(messageId)});
  return row ? MVMessage::objectWithSQLiteRow(*row) : nullptr;
}

std::optional<uint64_t> MVIMDataManager::largestMessageNumber() {
  auto handle = db();
  if (!handle || handle->isClosed()) return std::nullopt;
  // An empty list looks the same whether no id fits or the read failed. The error serial tells
  // them apart, so a failed read answers nothing instead of 0, which would pass for a store
  // without numbers.
  const uint64_t errors = handle->errorSerial();
  // The pattern drops every id that has a character other than a digit. The largest is then sought
  // among numbers, not by SQL's max(): as text, "9" sorts above "10".
  const auto ids = handle->fetchArray("SELECT messageId FROM tb_im_message WHERE messageId NOT GLOB '*[^0-9]*'");
  if (handle->errorSerial() != errors) return std::nullopt;
  uint64_t largest = 0;
  for (const Json& id : ids) {
    if (!id.is_string()) continue;
    if (auto number = platform::LoopbackMessagingService::messageNumber(id.get<std::string>()))
      largest = std::max(largest, *number);
  }
  return largest;
}

bool MVIMDataManager::hasMessage(const std::optional<std::string>& messageId) {
  auto handle = db();
  if (!handle) return false;
  auto count = handle->fetchScalar("SELECT count(*) FROM tb_im_message WHERE messageId=?", {bound(messageId)});
  return count && numberOf(*count) > 0;
}

std::shared_ptr<MVMessage> MVIMDataManager::loadLastMessageInSession(const std::optional<std::string>& sessionId) {
  auto handle = db();
  if (!handle) return nullptr;
  // Among messages with one timestamp, the highest rowid is taken as the last.
  auto row = handle->fetchOne(
      "SELECT * FROM tb_im_message WHERE sessionId=? ORDER BY `timestamp` DESC, rowid DESC LIMIT 1",
      {bound(sessionId)});
  return row ? MVMessage::objectWithSQLiteRow(*row) : nullptr;
}

MVIMDataManager::Messages MVIMDataManager::loadMessagesNewestFirst(const std::string& sql,
                                                                   const std::vector<Json>& args) {
  auto handle = db();
  if (!handle) return {};
  auto messages = MVMessage::objectsWithSQLiteRowArray(handle->fetchAll(sql, args));
  // `sql` has to ask for the newest first, so that its LIMIT cuts off the old end; the turn then
  // gives reading order. Of messages 1 to 100 the query yields 100 down to 71, and the caller gets
  // 71 to 100.
  std::reverse(messages.begin(), messages.end());
  return messages;
}

MVIMDataManager::Messages MVIMDataManager::loadMessageInSession(const std::optional<std::string>& sessionId) {
  // Messages of the same millisecond keep the order they were stored in.
  return loadMessagesNewestFirst(
      "SELECT * FROM tb_im_message WHERE sessionId=? ORDER BY `timestamp` DESC, rowid DESC LIMIT ?",
      {bound(sessionId), Json(kPageSize)});
}

MVIMDataManager::Messages MVIMDataManager::loadMessageInSession(const std::optional<std::string>& sessionId,
                                                                int page) {
  // Pages count from 0, backwards in time. With 65 messages, page 2 skips 60 and gives the 5
  // oldest; a page beyond the end is empty.
  return loadMessagesNewestFirst(
      "SELECT * FROM tb_im_message WHERE sessionId=? ORDER BY `timestamp` DESC, rowid DESC LIMIT ? OFFSET ?",
      {bound(sessionId), Json(kPageSize), Json(static_cast<int64_t>(page) * kPageSize)});
}

bool MVIMDataManager::setMessageIsRead(const std::shared_ptr<MVMessage>& message) {
  auto handle = db();
  if (!message || !handle) return false;
  // Set before the store is asked, so the object on screen counts as read even when the file
  // refuses the change.
  message->_isRead = true;
  if (!handle->execute("UPDATE tb_im_message SET isRead=1 WHERE messageId=?", {bound(message->_messageId)}))
    return false;
  // The stored unread count is a figure of its own in the session row and does not follow the
  // UPDATE by itself.
  updateIMSessionOnMessageChanged(message->_sessionId);
  return true;
}

bool MVIMDataManager::setSessionMessageIsRead(const std::optional<std::string>& sessionId) {
  auto handle = db();
  if (!handle || !hasIMSession(sessionId)) return false;
  // Marks only messages whose userData contains "burn":true written without a space; the others,
  // and those with NULL there, keep their state. The recount therefore need not bring the unread
  // count to 0.
  if (!handle->execute("UPDATE tb_im_message SET isRead=1 WHERE sessionId=? AND userData LIKE ?",
                       {bound(sessionId), Json("%\"burn\":true%")}))
    return false;
  updateIMSessionOnMessageChanged(sessionId);
  return true;
}

bool MVIMDataManager::deleteMessage(const std::shared_ptr<MVMessage>& message) {
  auto handle = db();
  if (!message || !handle) return false;
  if (!handle->execute("DELETE FROM tb_im_message WHERE messageId=?", {bound(message->_messageId)})) return false;
  // The row was found by id, but the recount goes by the object's own `_sessionId`, so the object
  // must carry it; deleteMessageById() passes one loaded from the file.
  updateIMSessionOnMessageChanged(message->_sessionId);
  return true;
}

bool MVIMDataManager::deleteMessageById(const std::optional<std::string>& messageId) {
  // One that is not stored is not there to delete.
  auto message = loadMessage(messageId);
  return !message || deleteMessage(message);
}

bool MVIMDataManager::deleteAllMessageInSession(const std::optional<std::string>& sessionId, uint64_t before) {
  auto handle = db();
  if (!handle) return false;
  // A message stamped exactly `before` stays. The session row stays too, even when emptied: its
  // counts become 0 and it keeps its last brief and time.
  if (!handle->executeInTransaction("DELETE FROM tb_im_message WHERE sessionId=? AND `timestamp`<?",
                                    {bound(sessionId), Json(static_cast<int64_t>(before))}))
    return false;
  updateIMSessionOnMessageChanged(sessionId);
  return true;
}

bool MVIMDataManager::deleteAllMessageBefore(uint64_t time) {
  auto handle = db();
  if (!handle) return false;
  // Messages go first, then the sessions left without any. Example with time 1000: a session with
  // messages at 900 and 1200 stays with one message, one with only 900 disappears. This covers
  // every account in the file.
  if (!handle->executeInTransaction(
          "DELETE FROM tb_im_message WHERE timestamp<" + std::to_string(time) +
          ";DELETE FROM tb_im_session WHERE sessionId NOT IN (SELECT DISTINCT sessionId FROM tb_im_message)"))
    return false;
  // The remaining sessions lost messages too: their counts and briefs follow.
  for (const auto& id : handle->fetchArray("SELECT sessionId FROM tb_im_session")) {
    updateIMSessionOnMessageChanged(mvmodel_detail::readText(id));
  }
  return true;
}

// ---------------------------------------------------------------- groups

void MVIMDataManager::saveGroup(const std::shared_ptr<MVFamilyGroupInfo>&) {}
void MVIMDataManager::saveGroupList(const GroupList&) {}
void MVIMDataManager::saveGroupMember(const std::shared_ptr<MVFamilyMemberInfo>&) {}
void MVIMDataManager::saveGroupMemberList(const std::vector<std::shared_ptr<MVFamilyMemberInfo>>&) {}
// Null for every id; the groups of this run are found through groups() alone.
std::shared_ptr<MVFamilyGroupInfo> MVIMDataManager::getGroupById(int64_t) { return nullptr; }
std::shared_ptr<MVFamilyMemberInfo> MVIMDataManager::getGroupMemberById(int64_t) { return nullptr; }
