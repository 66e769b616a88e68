// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: creation, the two database handles, locking and the
// small shared services (dates, screen factor, device class, images, toasts).
#include "store/MVDataManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>

#include "net/MVNetUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "platform/DeviceFacts.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/TextToast.h"
#include "platform/UserDefaults.h"

namespace {

struct SharedSlot {
  std::mutex classMutex;  // the reopen check of sharedManager()
  std::mutex createMutex;
  std::unique_ptr<std::once_flag> once = std::make_unique<std::once_flag>();
  std::shared_ptr<MVDataManager> instance;
};

SharedSlot& shared() {
  static auto* slot = new SharedSlot();  // lives for the whole process
  return *slot;
}

// The store being built on this thread: lookups made during start-up reach it
// without waiting for its own creation.
thread_local MVDataManager* tlConstructing = nullptr;

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The databases kept closed for the run.
std::mutex gClosedMutex;
std::vector<std::string> gKeptClosed;

// Opens `name` in Documents read-write without creating it; one kept closed
// stays a closed handle.
std::shared_ptr<MVSQLiteDatabase> openExisting(const std::string& name) {
  auto handle = MVSQLiteDatabase::create();
  if (!handle) return nullptr;
  if (MVDataManager::keptClosed(name)) return handle;
  handle->open(joinPath(platform::Paths::documents(), name), SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
  return handle;
}

}  // namespace

// ---------------------------------------------------------------- shared instance

std::shared_ptr<MVDataManager> MVDataManager::sharedManager() {
  if (tlConstructing != nullptr) {
    // A lookup made while the store starts: there is no shared pointer yet.
    return std::shared_ptr<MVDataManager>(std::shared_ptr<MVDataManager>{}, tlConstructing);
  }
  SharedSlot& slot = shared();
  std::once_flag* once = nullptr;
  {
    std::lock_guard<std::mutex> lock(slot.createMutex);
    once = slot.once.get();
  }
  std::call_once(*once, [&slot]() {
    registerLookupProvider();
    registerRefusalObserver();
    auto made = std::make_shared<MVDataManager>();
    std::lock_guard<std::mutex> lock(slot.createMutex);
    slot.instance = std::move(made);
  });
  std::shared_ptr<MVDataManager> instance;
  {
    std::lock_guard<std::mutex> lock(slot.createMutex);
    instance = slot.instance;
  }
  if (!instance) return nullptr;
  std::lock_guard<std::mutex> lock(slot.classMutex);
  if (!instance->isOpen()) instance->open();
  return instance;
}

void MVDataManager::resetForTesting() {
  SharedSlot& slot = shared();
  std::shared_ptr<MVDataManager> old;
  {
    std::lock_guard<std::mutex> classLock(slot.classMutex);
    std::lock_guard<std::mutex> lock(slot.createMutex);
    old.swap(slot.instance);
    slot.once = std::make_unique<std::once_flag>();
  }
  // Records stop reaching the dropped store; the next sharedManager() registers again.
  MVRecordLookup::setProvider(nullptr);
  if (old) old->close();
  keepClosed({});
}

void MVDataManager::keepClosed(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(gClosedMutex);
  gKeptClosed = names;
}

bool MVDataManager::keptClosed(const std::string& name) {
  std::lock_guard<std::mutex> lock(gClosedMutex);
  return std::find(gKeptClosed.begin(), gKeptClosed.end(), name) != gKeptClosed.end();
}

void MVDataManager::registerRefusalObserver() {
  // Every setting refused as it is changed, whoever changed it, counts as
  // the store's own refused write: kept as lastWriteFault() and, once in
  // the run, said in the window as a full or read-only data folder.
  platform::UserDefaults::setRefusalObserver([](const platform::UserDefaults::Refusal& refusal) {
    auto say = [folder = refusal.folder] {
      std::shared_ptr<MVDataManager> store;
      {
        SharedSlot& slot = shared();
        std::lock_guard<std::mutex> lock(slot.createMutex);
        store = slot.instance;
      }
      if (store) store->reportFault(storeWriteFaultOfFolder(folder), folder);
    };
    if (platform::mainQueue().isMainThread()) say();
    else platform::mainQueue().async(say);
  });
}

void MVDataManager::registerLookupProvider() {
  MVRecordLookup::setProvider([]() -> MVRecordLookup* {
    try {
      if (tlConstructing != nullptr) return tlConstructing;
      return sharedManager().get();
    } catch (...) {
      return nullptr;
    }
  });
}

// ---------------------------------------------------------------- start-up

MVDataManager::MVDataManager() {
  MVDataManager* previous = tlConstructing;
  tlConstructing = this;
  try {
    open();
    irSender_ = MVIrSender::create();
    orientation_ = getDeviceOrietation();
    initData();
    getCurrentUser();
  } catch (...) {
  }
  tlConstructing = previous;
}

MVDataManager::~MVDataManager() {
  try {
    close();
  } catch (...) {
  }
}

void MVDataManager::initData() {
  const int64_t selected = platform::UserDefaults::standard().integerForKey("RoomConfigID");
  selectedConfig_ = getUserProviderConfig(selected);
  machineImages_ = {"machine_other_tag.png",     "machine_tv_tag.png",     "machine_air_tag.png",
                    "machine_fan_tag.png",       "machine_projector_tag.png", "machine_stb_tag.png",
                    "machine_dvd_tag.png",       "machine_camera_tag.png", "machine_ir_switch.png",
                    "machine_amplifier_tag.png", "machine_stb_tag.png",    "machine_ott_tag.png"};
  getSceneList();
  curScene_ = sceneList_.empty() ? nullptr : sceneList_.front();
}

// ---------------------------------------------------------------- databases

// A handle that is still open is kept: only the closed ones are opened again,
// so a retry for a missing file never ends a transaction running on the other.
bool MVDataManager::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    auto remote = db_ && !db_->isClosed() ? db_ : openExisting(kRemoteDatabaseName);
    std::shared_ptr<MVSQLiteDatabase> kept;
    {
      std::lock_guard<std::recursive_mutex> tvLock(tvMutex_);
      if (tvdb_ && !tvdb_->isClosed()) kept = tvdb_;
    }
    auto guide = kept ? kept : openExisting(kGuideDatabaseName);
    if (!remote || !guide) {
      db_.reset();
      std::lock_guard<std::recursive_mutex> tvLock(tvMutex_);
      tvdb_.reset();
      return false;
    }
    if (!kept && !guide->isClosed()) guide->setUserVersion(kGuideUserVersion);
    db_ = std::move(remote);
    std::lock_guard<std::recursive_mutex> tvLock(tvMutex_);
    tvdb_ = std::move(guide);
    return true;
  } catch (...) {
    return false;
  }
}

void MVDataManager::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closeDb();
}

void MVDataManager::closeDb() {
  if (db_) {
    db_->close();
    db_.reset();
  }
  std::lock_guard<std::recursive_mutex> tvLock(tvMutex_);
  if (tvdb_) {
    tvdb_->close();
    tvdb_.reset();
  }
}

bool MVDataManager::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_ || db_->isClosed()) return false;
  std::lock_guard<std::recursive_mutex> tvLock(tvMutex_);
  return tvdb_ && !tvdb_->isClosed();
}

std::shared_ptr<MVSQLiteDatabase> MVDataManager::db() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_;
}

std::shared_ptr<MVSQLiteDatabase> MVDataManager::tvdb() const {
  std::lock_guard<std::recursive_mutex> lock(tvMutex_);
  return tvdb_;
}

bool MVDataManager::beginTransaction() {
  auto handle = db();
  return handle && handle->beginTransaction();
}

bool MVDataManager::endTransaction() {
  auto handle = db();
  return handle && handle->commit();
}

bool MVDataManager::runInTransaction(const std::function<bool()>& work) {
  if (!work) return false;
  return inTransaction(db(), [&](MVSQLiteDatabase&) { return work(); });
}

MVDataManager::Transaction& MVDataManager::transactionOf(const std::shared_ptr<MVSQLiteDatabase>& handle) {
  return handle && handle == tvdb() ? guideTransaction_ : remotesTransaction_;
}

MVDataManager::Transaction& MVDataManager::otherTransaction(const Transaction& one) {
  return &one == &guideTransaction_ ? remotesTransaction_ : guideTransaction_;
}

void MVDataManager::runUndo(std::vector<std::function<void()>>& undo) {
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (*it) (*it)();
  }
}

bool MVDataManager::inTransaction(const std::shared_ptr<MVSQLiteDatabase>& handle,
                                  const std::function<bool(MVSQLiteDatabase&)>& work) {
  if (!handle || handle->isClosed()) return false;
  Transaction& own = transactionOf(handle);
  Transaction& other = otherTransaction(own);
  // Runs the work as part of `own`: what it registers (afterCommit,
  // onRollback) belongs to it.
  auto run = [&](MVSQLiteDatabase& h) {
    ++own.depth;
    running_.push_back(&own);
    bool done = false;
    try {
      done = work(h);
    } catch (...) {
      done = false;
    }
    running_.pop_back();
    --own.depth;
    return done;
  };
  if (handle->isInTransaction()) {
    // The caller's transaction, or the one joined to the other database's
    // running change: its work answers for all of it.
    const bool outermost = own.depth == 0;
    if (outermost && other.joinedHandle != handle) own.lost = false;  // begun without inTransaction
    const bool done = run(*handle);
    // SQLite may have rolled the whole transaction back itself (a full disk,
    // an I/O error): nothing the caller wrote before is there any more.
    if (!handle->isInTransaction()) own.lost = true;
    const bool whole = done && !own.lost;
    // A transaction the caller began itself and commits itself: what the
    // work began on the other database ends with the work.
    if (outermost && own.joinedHandle) return endJoined(own, whole) && whole;
    return whole;
  }
  if (other.depth > 0) {
    // Begun inside a change of the other database: one outcome with it. It
    // stays open, commits when that one does (just before it) and rolls
    // back with it; its failure fails that change too.
    if (other.joinedHandle) return false;  // rolled back by SQLite earlier in this change
    own.lost = false;
    own.afterCommit.clear();
    own.onRollback.clear();
    const uint64_t errors = handle->errorSerial();
    if (!handle->beginTransaction()) {
      reportWriteFailure(*handle);
      return false;
    }
    other.joinedHandle = handle;
    const bool done = run(*handle) && !own.lost && handle->isInTransaction();
    if (done) return true;
    own.lost = true;
    if (handle->errorSerial() != errors) reportWriteFailure(*handle);
    return false;
  }
  lastWriteFault_ = StoreWriteFault::none;
  lastWriteFaultFile_.clear();
  own.lost = false;
  own.afterCommit.clear();
  own.onRollback.clear();
  const uint64_t errors = handle->errorSerial();
  const bool done = handle->executeBlockInTransaction([&](MVSQLiteDatabase& h) {
    // A transaction SQLite ended itself would let the rest of the work run
    // row by row outside any transaction: it counts as failed.
    return run(h) && !own.lost && h.isInTransaction() && endJoined(own, true);
  });
  own.lost = false;
  auto actions = std::exchange(own.afterCommit, {});
  auto undo = std::exchange(own.onRollback, {});
  if (!done) {
    endJoined(own, false);
    runUndo(undo);
    if (handle->errorSerial() != errors) reportWriteFailure(*handle);
    return false;
  }
  for (auto& action : actions) {
    if (action) action();
  }
  return true;
}

bool MVDataManager::endJoined(Transaction& outer, bool commit) {
  auto handle = std::exchange(outer.joinedHandle, nullptr);
  if (!handle) return true;
  Transaction& joined = transactionOf(handle);
  std::unique_lock<std::recursive_mutex> lock(tvMutex_, std::defer_lock);
  if (&joined == &guideTransaction_) lock.lock();
  auto actions = std::exchange(joined.afterCommit, {});
  auto undo = std::exchange(joined.onRollback, {});
  const bool whole = !joined.lost && handle->isInTransaction();
  joined.lost = false;
  if (commit && whole) {
    const uint64_t errors = handle->errorSerial();
    if (handle->commit()) {
      // Run after the outer commit, with its own.
      for (auto& action : actions) outer.afterCommit.push_back(std::move(action));
      return true;
    }
    if (handle->errorSerial() != errors) reportWriteFailure(*handle);
  }
  if (handle->isInTransaction()) handle->rollback();
  runUndo(undo);
  return false;
}

void MVDataManager::afterCommit(std::function<void()> action) {
  if (!action) return;
  if (!running_.empty()) {
    running_.back()->afterCommit.push_back(std::move(action));
  } else {
    action();
  }
}

void MVDataManager::onRollback(std::function<void()> action) {
  if (action && !running_.empty()) running_.back()->onRollback.push_back(std::move(action));
}

void MVDataManager::reportWriteFailure(const MVSQLiteDatabase& handle) {
  const int code = handle.lastErrorCode();
  const int systemErrno = handle.lastSystemErrno();
  const std::string path = handle.path();
  // A read-only refusal in a folder that takes changes is the file's own.
  lastWriteFault_ = storeWriteFaultOfFile(classifyStoreWriteFault(code, systemErrno), path);
  // Standard error may be a file on the same full disk: a message it could
  // not take must not silence the ones after it.
  std::cerr.clear();
  std::cerr << "Could not write " << path << ": " << handle.lastErrorMsg();
  if (systemErrno != 0) std::cerr << " (" << std::strerror(systemErrno) << ")";
  std::cerr << "; the change was rolled back" << std::endl;
  const auto slash = path.find_last_of('/');
  if (isFileFault(lastWriteFault_)) {
    reportFault(lastWriteFault_, path);
    return;
  }
  reportFault(lastWriteFault_, slash == std::string::npos ? path : path.substr(0, slash));
}

void MVDataManager::reportFault(StoreWriteFault fault, const std::string& folder) {
  lastWriteFault_ = fault;
  lastWriteFaultFile_ = isFileFault(fault) ? folder : std::string();
  const auto problem = dataFolderProblemOf(fault);
  if (!problem) return;
  // A file's own fault is said once for each file, by the notice.
  if (isFileFault(fault)) {
    DataFolderNotice::report(*problem, folder);
    return;
  }
  if (dataFolderNoticePosted_) return;
  dataFolderNoticePosted_ = true;
  // The same notice as a full or read-only folder met at start: said once
  // in the window (shown once the window is up).
  DataFolderNotice::report(*problem, folder);
  platform::NotificationCenter::defaultCenter().post(kDataFolderWriteFailedNotification, {},
                                                     {{"text", std::any(dataFolderNoticeText(fault, folder))},
                                                      {"fault", std::any(fault)},
                                                      {"folder", std::any(folder)}});
}

bool MVDataManager::storeSettingValues(const Json& values) {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.setValues(values)) return true;
  const std::string folder = defaults.folder();
  reportFault(storeWriteFaultOfFolder(folder), folder);
  return false;
}

bool MVDataManager::storeSetting(const char* key, const Json& value) {
  Json values = Json::object();
  values[key] = value;
  return storeSettingValues(values);
}

bool MVDataManager::replaceRecord(const std::shared_ptr<MVSQLiteDatabase>& handle,
                                  const std::shared_ptr<MVModel>& record, const ModelClass& cls,
                                  const char* command) {
  if (!handle || !record) return false;
  if (Transaction& own = transactionOf(handle); own.depth > 0 && !handle->isInTransaction()) {
    // Rolled back under the work's feet: a row written now would stay alone.
    own.lost = true;
    return false;
  }
  return handle->insertMany(std::vector<std::shared_ptr<MVModel>>{record}, command, cls) == 1;
}

// ---------------------------------------------------------------- shared services

std::string MVDataManager::newStringID() { return MVNetUtil::newStringId(); }

void MVDataManager::showToast(const std::string& message, void* view) {
  platform::textToast()->show(message, view, kToastSeconds);
}

void MVDataManager::showLongToast(const std::string& message, void* view) {
  platform::textToast()->show(message, view, kLongToastSeconds);
}

void MVDataManager::showModalToast(const std::string& message, void* view) {
  platform::textToast()->show(message, view, kModalToastSeconds);
}

std::optional<std::string> MVDataManager::getDateString(const std::optional<Date>& date) const {
  if (!date) return std::nullopt;
  return MVNetUtil::formatDateTime(*date);
}

std::optional<std::string> MVDataManager::getShortDateString(const std::optional<Date>& date) const {
  if (!date) return std::nullopt;
  std::string text = MVNetUtil::formatDateTime(*date);
  return text.size() >= 10 ? text.substr(0, 10) : text;
}

std::string MVDataManager::getCurDateString() const { return MVNetUtil::currentDateTime(); }

std::string MVDataManager::getScreenFactor() const {
  const platform::ScreenSize size = platform::deviceFacts()->screenSize();
  return std::to_string(static_cast<int>(size.width)) + ":" + std::to_string(static_cast<int>(size.height));
}

int64_t MVDataManager::getDeviceOrietation() const {
  const std::string name = platform::deviceFacts()->platformString();
  if (name.rfind("iPad", 0) == 0 || name.rfind("iPhone 4", 0) == 0) return 1;
  return 2;
}

std::string MVDataManager::getMachineImageByType(int32_t type) const {
  size_t index = type < 0 ? 0 : static_cast<size_t>(type);
  if (index >= machineImages_.size()) index = 0;
  return machineImages_.empty() ? std::string() : machineImages_[index];
}

std::shared_ptr<MVIrDevice> MVDataManager::device() const {
  return irSender_ ? irSender_->device() : nullptr;
}
