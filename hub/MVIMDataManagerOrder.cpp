// SPDX-License-Identifier: GPL-3.0-or-later
// The message store's operations over the hub's three tables.
#include <algorithm>

#include "family/MVIMDataManager.h"
#include "hub/MVManagerData.h"
#include "net/MVNetUtil.h"
#include "store/MVDataManager.h"

namespace {

// An absent text is bound as "" and not as NULL, because in SQL a comparison with NULL matches no
// row. An absent key therefore finds the rows stored with an empty text.
Json textOrEmpty(const std::optional<std::string>& text) { return Json(text.value_or(std::string())); }

template <class T>
bool replaceOne(const std::shared_ptr<MVSQLiteDatabase>& db, const std::shared_ptr<T>& record) {
  if (!record || !db) return false;
  return db->replaceAll(std::vector<std::shared_ptr<T>>{record});
}

// The loaders query newest first and turn the result round here: times 30, 20, 10 come out as 10,
// 20, 30.
template <class T>
std::vector<std::shared_ptr<T>> oldestFirst(std::vector<std::shared_ptr<T>> records) {
  std::reverse(records.begin(), records.end());
  return records;
}

}  // namespace

bool MVIMDataManager::saveRemotePic(const std::shared_ptr<MVManagerRemotePic>& pic) { return replaceOne(db(), pic); }

// Only the command id of `pic` counts; its other fields need not match the stored row.
bool MVIMDataManager::removeRemotePic(const std::shared_ptr<MVManagerRemotePic>& pic) {
  if (!pic || !db()) return false;
  return db()->execute("DELETE FROM tb_manager_remote_pic WHERE commandId=?", {textOrEmpty(pic->_commandId)});
}

std::vector<std::shared_ptr<MVManagerRemotePic>> MVIMDataManager::loadRemotePic(
    const std::optional<std::string>& imToken) {
  auto handle = db();
  if (!handle) return {};
  // The backquotes are needed because FROM is an SQL keyword.
  return oldestFirst(MVManagerRemotePic::objectsWithSQLiteRowArray(handle->fetchAll(
      "SELECT * FROM tb_manager_remote_pic WHERE `from` = ? ORDER BY serverTime DESC", {textOrEmpty(imToken)})));
}

std::shared_ptr<MVManagerRemotePic> MVIMDataManager::getRemotePic(const std::optional<std::string>& commandId) {
  auto handle = db();
  if (!handle) return nullptr;
  auto row = handle->fetchOne("SELECT * FROM tb_manager_remote_pic WHERE commandId=?", {textOrEmpty(commandId)});
  return row ? MVManagerRemotePic::objectWithSQLiteRow(*row) : nullptr;
}

bool MVIMDataManager::saveTimerRemote(const std::shared_ptr<MVManagerTimerRemote>& task) {
  return replaceOne(db(), task);
}

bool MVIMDataManager::removeTimerRemote(const std::shared_ptr<MVManagerTimerRemote>& task) {
  if (!task || !db()) return false;
  return db()->execute("DELETE FROM tb_manager_timer_remote WHERE commandId=?", {textOrEmpty(task->_commandId)});
}

std::vector<std::shared_ptr<MVManagerTimerRemote>> MVIMDataManager::loadTimerRemoteTask(
    const std::optional<std::string>& imToken) {
  auto handle = db();
  if (!handle) return {};
  return oldestFirst(MVManagerTimerRemote::objectsWithSQLiteRowArray(handle->fetchAll(
      "SELECT * FROM tb_manager_timer_remote WHERE imToken = ? ORDER BY at DESC", {textOrEmpty(imToken)})));
}

// Clears the tasks of the current account only; rows under another token stay.
bool MVIMDataManager::removeAllTimerRemote() {
  if (auto handle = db()) {
    return handle->execute("DELETE FROM tb_manager_timer_remote WHERE imToken=?",
                           {textOrEmpty(MVDataManager::getCurUserImToken())});
  }
  return false;
}

// Replaces the current account's stored tasks with `tasks`. An absent list changes nothing and
// returns false, while an empty one clears the account's rows. The new rows are stored with the
// token they carry, so loadTimerRemoteTask() finds them only if the caller has set it.
bool MVIMDataManager::setTimerRemoteList(
    const std::optional<std::vector<std::shared_ptr<MVManagerTimerRemote>>>& tasks) {
  auto handle = db();
  if (!tasks || !handle) return false;
  std::vector<std::shared_ptr<MVManagerTimerRemote>> rows;
  for (const auto& task : *tasks) {
    // Null entries are left out beforehand, so that the count compared after the insert is that of
    // real rows.
    if (task) rows.push_back(task);
  }
  const Json account = textOrEmpty(MVDataManager::getCurUserImToken());
  // Delete and insert share one transaction, and the block reports false unless every row went in.
  return handle->executeBlockInTransaction([&rows, &account](MVSQLiteDatabase& database) {
    if (!database.execute("DELETE FROM tb_manager_timer_remote WHERE imToken=?", {account})) return false;
    if (rows.empty()) return true;
    return database.insertMany(rows, "REPLACE") == static_cast<int>(rows.size());
  });
}

// Each save inserts a row under a fresh id; the memo's own id is neither read nor set. Saving the
// same memo twice therefore stores it twice.
bool MVIMDataManager::saveMemo(const std::shared_ptr<MVManagerMemo>& memo) {
  auto handle = db();
  if (!memo || !handle) return false;
  return handle->executeInTransaction(
      "INSERT INTO tb_manager_memo (commandId, alarmLoopType, title, memo, `at`) VALUES (?, ?, ?, ?, ?)",
      {Json(MVNetUtil::newStringId()), Json(memo->_alarmLoopType), textOrEmpty(memo->_title),
       textOrEmpty(memo->_memo), Json(memo->_at)});
}

// The token is ignored: the memos of the whole table come back, in rowid order.
std::vector<std::shared_ptr<MVManagerMemo>> MVIMDataManager::loadMemo(const std::optional<std::string>&) {
  auto handle = db();
  if (!handle) return {};
  return MVManagerMemo::objectsWithSQLiteRowArray(handle->fetchAll("SELECT * FROM tb_manager_memo ORDER BY rowid"));
}
