// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoopbackMessaging.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/DataFolderNotice.h"
#include "platform/Json.h"
#include "platform/ProjectConstants.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Runs a messaging service and its clients inside one process. The service keeps the shared state
// (online clients, offline queues, nicknames, groups, message numbers) under its mutex_, and runs
// posted tasks from one queue, on its worker thread or through runPending. Client calls mostly
// settle their outcome at once and post the completion. A sent message passes through accept,
// which numbers it and stores its media, then route, which posts it to online receivers or keeps
// it for deliverOffline at their login. Group changes are made in memory first and undone by
// saveGroups when the file cannot be written.
bool isMediaKind(int32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 6; }

// Completions signal success by the absence of an error, so 200 becomes nothing and any other code
// is wrapped unchanged.
im::MaybeError errorOf(int32_t code) {
  if (code == 200) return std::nullopt;
  return im::Error{code};
}

// "<id>/<name>" of a media address, or nothing for another scheme.
std::optional<std::string> mediaKey(const im::Text& remotePath) {
  const std::string scheme = LoopbackMessagingService::kMediaScheme;
  if (!remotePath || remotePath->rfind(scheme, 0) != 0) return std::nullopt;
  std::string key = remotePath->substr(scheme.size());
  // fetch appends the key to the media folder, and a ".." in it could lead to a file outside that
  // folder.
  if (key.empty() || key.find("..") != std::string::npos) return std::nullopt;
  return key;
}

}  // namespace

// ================================================================ service

std::shared_ptr<LoopbackMessagingService> LoopbackMessagingService::create(Delivery delivery, std::string mediaFolder,
                                                                           std::string groupsFile) {
  // The constructor is called through new here, and the result goes straight into a shared_ptr:
  // makeClient and deliverOffline call shared_from_this, which needs such an owner.
  return std::shared_ptr<LoopbackMessagingService>(
      new LoopbackMessagingService(delivery, std::move(mediaFolder), std::move(groupsFile)));
}

LoopbackMessagingService::LoopbackMessagingService(Delivery delivery, std::string mediaFolder, std::string groupsFile)
    : delivery_(delivery), mediaFolder_(std::move(mediaFolder)), groupsFile_(std::move(groupsFile)) {
  // The groups are loaded before the worker exists, so no other thread can see them half read and
  // no lock is taken.
  loadGroups();
  // The thread is given the queue and not the service, so it can finish its loop even after the
  // service is gone. Without a worker, posted tasks wait until someone calls runPending.
  if (delivery_ == Delivery::Worker) worker_ = std::thread(&LoopbackMessagingService::workerLoop, queue_);
}

namespace {

// Absent text is written as null. jsonText takes anything but a string as absent, so a missing
// value survives a save and a load, and stays distinct from an empty string.
Json textJson(const im::Text& text) { return text ? Json(*text) : Json(); }

im::Text jsonText(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The number of a group id the service hands out ("g<number>"), if it is one.
std::optional<uint64_t> groupNumber(const std::string& id) {
  if (id.size() < 2 || id[0] != 'g') return std::nullopt;
  uint64_t number = 0;
  const auto [end, ec] = std::from_chars(id.data() + 1, id.data() + id.size(), number);
  // The digits must reach the end of the id: "g12" gives 12, while "g12x" stops early and gives
  // nothing. A number too large for 64 bits is reported through ec.
  if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return number;
}

// Tells readStoredFile which text counts as a groups file. The order of the tests matters:
// contains and the lookup of "groups" are reached only once the document is known to be an object.
std::optional<Json> groupsDocument(const std::string& text) {
  std::optional<Json> stored = parseJson(text);
  if (!stored || !stored->is_object() || !stored->contains("groups") || !(*stored)["groups"].is_array()) {
    return std::nullopt;
  }
  return stored;
}

}  // namespace

// The file: {"nextGroup": n, "groups": [{"id", "name", "declared", "owner",
// "createTime", "members": [account...], "cards": {account: name}}]}.
void LoopbackMessagingService::loadGroups() {
  // Cleared first because groupsReady calls this again after a failed read; the flag has to
  // describe the latest attempt.
  groupsUnread_ = false;
  // Without a file the groups live in memory only, and saveGroups reports success without writing.
  if (groupsFile_.empty()) return;
  const StoredFile read = readStoredFile(groupsFile_, groupsDocument);
  // A file that cannot be read now is kept: every group change fails until
  // it has been read.
  groupsUnread_ = !read.writable();
  if (groupsUnread_) DataFolderNotice::report(DataFolderProblem::groupsUnreadable, groupsFile_);
  // The groups are gone from the lists: the window says where they went.
  if (!read.asideAs.empty()) DataFolderNotice::report(DataFolderProblem::groupsSetAside, read.asideAs);
  if (!read.value) return;
  const Json& stored = *read.value;
  if (!stored.is_object()) return;
  // A key the file lacks is looked up, never indexed: indexing a constant
  // document by a missing key reads freed memory.
  if (auto next = stored.find("nextGroup"); next != stored.end() && next->is_number_unsigned())
    nextGroup_ = next->get<uint64_t>();
  const auto groups = stored.find("groups");
  if (groups == stored.end() || !groups->is_array()) return;
  for (const Json& item : *groups) {
    if (!item.is_object()) continue;
    GroupState state;
    state.group.groupId = jsonText(item, "id");
    // The id is the key in groups_, so an entry without one cannot be kept; the other fields may
    // be missing.
    if (!state.group.groupId || state.group.groupId->empty()) continue;
    state.group.name = jsonText(item, "name");
    state.group.declared = jsonText(item, "declared");
    state.group.owner = jsonText(item, "owner");
    state.group.createTime = jsonText(item, "createTime");
    if (auto members = item.find("members"); members != item.end() && members->is_array()) {
      for (const Json& m : *members)
        if (m.is_string()) state.members.push_back(m.get<std::string>());
    }
    if (auto cards = item.find("cards"); cards != item.end() && cards->is_object()) {
      for (const auto& [member, name] : cards->items())
        if (name.is_string()) state.cards[member] = name.get<std::string>();
    }
    // The stored counter may lag behind the ids in the list. With nextGroup 3 and a group "g8" the
    // counter becomes 8, and the next new group is "g9".
    keepIdFree(*state.group.groupId);
    // std::move by itself moves nothing: the state is emptied inside the assignment, after the key
    // has been read from it.
    groups_[*state.group.groupId] = std::move(state);
  }
}

void LoopbackMessagingService::keepIdFree(const std::string& groupId) {
  // Only ever raises the counter. Ids of another form, which a join can bring in, do not affect
  // it.
  if (auto number = groupNumber(groupId)) nextGroup_ = std::max(nextGroup_, *number);
}

std::optional<std::string> LoopbackMessagingService::newGroupId() {
  std::string id;
  // An id already in groups_ is passed over, so a new group cannot overwrite an existing one. The
  // caller holds mutex_.
  do {
    // Past the last number the counter would start again at ids given before.
    if (nextGroup_ == std::numeric_limits<uint64_t>::max()) return std::nullopt;
    id = "g" + std::to_string(++nextGroup_);
  } while (groups_.count(id) > 0);
  return id;
}

// Call this with mutex_ held, and before taking an iterator or a snapshot of groups_: a retry
// clears and refills the map. While the file stays unreadable, every call tries the read again.
bool LoopbackMessagingService::groupsReady() {
  if (groupsUnread_) {
    // Nothing has changed since: what the file holds is the whole state.
    groups_.clear();
    loadGroups();
  }
  return !groupsUnread_;
}

// A full copy of the groups and the counter, taken before a change so that saveGroups can put
// everything back.
LoopbackMessagingService::GroupsState LoopbackMessagingService::groupsState() const { return {groups_, nextGroup_}; }

// Call with mutex_ held, passing the state from before the change. The whole set is written each
// time. On failure groups_ is replaced by the snapshot, so iterators and references into it must
// not be used after a false result.
bool LoopbackMessagingService::saveGroups(GroupsState before) {
  if (groupsFile_.empty()) return true;
  Json list = Json::array();
  for (const auto& [id, state] : groups_) {
    Json cards = Json::object();
    for (const auto& [member, name] : state.cards) cards[member] = name;
    list.push_back(Json{{"id", id},
                        {"name", textJson(state.group.name)},
                        {"declared", textJson(state.group.declared)},
                        {"owner", textJson(state.group.owner)},
                        {"createTime", textJson(state.group.createTime)},
                        {"members", state.members},
                        {"cards", std::move(cards)}});
  }
  std::error_code ec;
  const fs::path folder = fs::path(groupsFile_).parent_path();
  // The error code is not looked at here: if the folder could not be made, the write below fails
  // and takes the rollback path.
  if (!folder.empty()) fs::create_directories(folder, ec);
  // A file that has not been read must not be overwritten, since the groups in it are not in
  // memory.
  if (!groupsUnread_ &&
      writeFileAtomically(groupsFile_, dumpJson(Json{{"nextGroup", nextGroup_}, {"groups", std::move(list)}}))) {
    return true;
  }
  // Reported only when a write was tried. errno is read right away, before another call can change
  // it.
  if (!groupsUnread_) sayWriteFailed(groupsFile_, std::strerror(errno));
  // The groups stay as the file has them.
  groups_ = std::move(before.groups);
  nextGroup_ = before.nextGroup;
  return false;
}

LoopbackMessagingService::~LoopbackMessagingService() {
  {
    // The flag is set under the queue's lock, so the worker cannot test its wait condition, miss
    // the change and then sleep through the notification. Tasks still queued are run first,
    // because workerLoop returns only on an empty queue; join waits for them.
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->changed.notify_all();
  if (worker_.joinable()) {
    // Released by the worker's own task: it ends by itself once the queue is empty.
    if (worker_.get_id() == std::this_thread::get_id()) worker_.detach();
    else worker_.join();
  }
}

std::shared_ptr<LoopbackMessagingClient> LoopbackMessagingService::makeClient() {
  // The client holds the service strongly, while the service keeps its clients weakly in online_.
  // The service therefore lives as long as its last client, and no ownership cycle arises.
  return std::make_shared<LoopbackMessagingClient>(shared_from_this());
}

void LoopbackMessagingService::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  // Both the worker and waitIdle wait on this one condition variable. Waking a single waiter could
  // pick waitIdle and leave the task lying.
  queue_->changed.notify_all();
}

// Takes the queue by value: this shared pointer keeps the mutex and the condition variable alive
// when the service is destroyed while the loop is still running.
void LoopbackMessagingService::workerLoop(std::shared_ptr<WorkQueue> queue) {
  std::unique_lock<std::mutex> lock(queue->mutex);
  for (;;) {
    queue->changed.wait(lock, [&queue] { return queue->stopping || !queue->tasks.empty(); });
    if (queue->tasks.empty()) return;  // stopping with nothing left
    auto task = std::move(queue->tasks.front());
    queue->tasks.pop_front();
    // Set under the same lock that removed the task. Otherwise waitIdle could find an empty queue
    // and no work in progress just before the task runs.
    queue->busy = true;
    // Tasks run unlocked because they may post further tasks, which takes this same mutex.
    lock.unlock();
    task();
    // The captures are released before the lock is taken again. A task may hold the last client,
    // and through it the service, whose destructor locks this mutex; destroying the task under the
    // lock would deadlock.
    task = nullptr;
    lock.lock();
    queue->busy = false;
    queue->changed.notify_all();
  }
}

// Runs tasks on the calling thread, one at a time and unlocked, until none is left. Tasks posted
// by a running task are included: one task that posts one more gives a count of 2.
size_t LoopbackMessagingService::runPending() {
  size_t count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(queue_->mutex);
      if (queue_->tasks.empty()) return count;
      task = std::move(queue_->tasks.front());
      queue_->tasks.pop_front();
    }
    task();
    ++count;
  }
}

// Returns false when the time runs out first. An empty queue is not enough: the worker must also
// have finished the task it took out.
bool LoopbackMessagingService::waitIdle(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(queue_->mutex);
  return queue_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return queue_->tasks.empty() && !queue_->busy; });
}

std::string LoopbackMessagingService::nowText() const {
  return std::to_string(millisecondsSinceEpoch(currentClock()->now()));
}

size_t LoopbackMessagingService::offlineCount(const std::string& account) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up with find, so asking about an unknown account does not create it. Unknown accounts
  // and empty queues both give 0.
  auto it = offline_.find(account);
  return it == offline_.end() ? 0 : it->second.size();
}

std::vector<std::string> LoopbackMessagingService::groupMembers(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = groups_.find(groupId);
  return it == groups_.end() ? std::vector<std::string>{} : it->second.members;
}

// The caller holds mutex_. A client that was destroyed without logging out leaves an expired
// entry, which counts as offline.
std::shared_ptr<LoopbackMessagingClient> LoopbackMessagingService::onlineClient(const std::string& account) const {
  auto it = online_.find(account);
  return it == online_.end() ? nullptr : it->second.lock();
}

im::Group LoopbackMessagingService::groupValue(const GroupState& state) const {
  im::Group group = state.group;
  // The member list is always rebuilt from the state, so whatever list came with the stored group
  // value is dropped. A member without a card gets an absent name, not an empty one.
  group.members.clear();
  for (const auto& member : state.members) {
    auto card = state.cards.find(member);
    group.members.push_back(im::GroupMember{member, card == state.cards.end() ? im::Text() : im::Text(card->second),
                                            state.group.groupId});
  }
  return group;
}

bool LoopbackMessagingService::login(const std::shared_ptr<LoopbackMessagingClient>& client,
                                     const im::LoginInfo& info) {
  if (info.userName.empty() || info.appKey != project::kMessagingAppKey ||
      info.appToken != project::kMessagingAppToken) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // One client per account: a later login under the same name replaces the earlier client, which
  // then receives nothing more for that account.
  online_[info.userName] = client;
  offline_[info.userName];  // the account exists from its first login
  return true;
}

void LoopbackMessagingService::logout(const std::shared_ptr<LoopbackMessagingClient>& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Matches by client and not by account name. If another client has since taken over the account,
  // its entry stays. Entries of clients that no longer exist are cleared along the way.
  for (auto it = online_.begin(); it != online_.end();) {
    auto held = it->second.lock();
    if (!held || held == client) it = online_.erase(it);
    else ++it;
  }
}

void LoopbackMessagingService::deliverOffline(const std::shared_ptr<LoopbackMessagingClient>& client,
                                              const std::string& account) {
  // Runs as a task of its own. Every delegate call is made without mutex_, so the delegate may
  // call back into the client or the service.
  post([self = shared_from_this(), client, account] {
    auto delegate = client->delegate();
    uint64_t count = 0;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      count = self->offline_[account].size();
    }
    // The count is reported even when it is 0; the remaining calls follow only if there is
    // something to fetch.
    if (delegate) delegate->onOfflineMessageCount(count);
    if (count == 0 || !delegate) return;
    const int32_t wanted = delegate->onGetOfflineMessage();
    std::vector<im::Message> taken;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      auto& queue = self->offline_[account];
      // A negative answer asks for everything. With 5 messages queued, -1 takes 5, and 3 takes the
      // oldest 3 and leaves 2 for a later login. The size is read afresh, since the queue may have
      // changed while the delegate was asked.
      const size_t n = wanted < 0 ? queue.size() : std::min(queue.size(), static_cast<size_t>(wanted));
      taken.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The messages have already left the queue, so none of them is handed out a second time.
    for (const auto& message : taken) delegate->onReceiveOfflineMessage(message);
    delegate->onReceiveOfflineCompletion();
  });
}

LoopbackMessagingService::Sent LoopbackMessagingService::accept(const std::string& sender, const im::Message& message,
                                                                std::optional<int32_t> forcedCode) {
  Sent sent;
  sent.echo = message;
  // The id comes before any check, so a refused message still carries its own id in the echo.
  // Numbers spent on refused messages are not used again.
  sent.id = newMessageId();
  auto& echo = sent.echo;
  echo.messageId = sent.id;
  echo.from = sender;
  echo.timestamp = nowText();
  if (echo.body) echo.body->serverTime = echo.timestamp;

  // Marks the echo with state -1 and returns it beside the error, so the completion can show which
  // message failed. An accepted message gets state 0.
  auto fail = [&](int32_t code) {
    sent.error = im::Error{code};
    echo.state = -1;
    return sent;
  };
  if (!sent.id) return fail(kNoMessageId);
  // A forced 200 changes nothing: the message goes through the ordinary checks.
  if (forcedCode && *forcedCode != 200) return fail(*forcedCode);
  if (!memberOrNotAGroup(sender, message.to.value_or(std::string()))) return fail(kNotAMember);
  if (echo.body && isMediaKind(echo.body->kind)) {
    std::error_code ec;
    const std::string local = echo.body->localPath.value_or(std::string());
    if (local.empty() || !fs::is_regular_file(local, ec)) return fail(kMissingMediaFile);
    std::string name = echo.body->displayName.value_or(std::string());
    // The name becomes the last part of the stored path. One with a slash would point into another
    // folder, so the name of the local file is used: "a/b.jpg" sent from "/tmp/x.jpg" is stored as
    // "x.jpg".
    if (name.empty() || name.find('/') != std::string::npos) name = fs::path(local).filename().string();
    const fs::path folder = fs::path(mediaFolder_) / *sent.id;
    fs::create_directories(folder, ec);
    // A failed copy gives the same code as a missing source file. The folder's own error is not
    // checked, because the copy cannot succeed without it.
    if (!copyFileAtomically(local, (folder / name).string())) {
      return fail(kMissingMediaFile);
    }
    // For message 12 and the name "x.jpg" the address is the scheme followed by "12/x.jpg".
    // mediaKey turns it back into that path below the media folder.
    echo.body->remotePath = std::string(kMediaScheme) + *sent.id + "/" + name;
    echo.body->fileLength = static_cast<int64_t>(fs::file_size(folder / name, ec));
    echo.body->mediaDownloadStatus = 2;
  }
  echo.state = 0;
  return sent;
}

void LoopbackMessagingService::setStoredMessageNumber(StoredMessageNumber largest) {
  std::lock_guard<std::mutex> lock(mutex_);
  storedMessageNumber_ = std::move(largest);
  // The next newMessageId asks the new source and scans the media folders again. nextMessage_ is
  // not lowered, so ids already given stay unused even if the new source reports a smaller number.
  messageNumbersKnown_ = false;
}

// Accepts plain decimal digits from 1 to kLastMessageNumber and nothing else. Signs, spaces, 0 and
// larger numbers give no result, so folders with other names are ignored by the scan in
// newMessageId.
std::optional<uint64_t> LoopbackMessagingService::messageNumber(std::string_view id) {
  if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t number = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
  if (ec != std::errc() || end != id.data() + id.size() || number == 0 || number > kLastMessageNumber)
    return std::nullopt;
  return number;
}

std::optional<std::string> LoopbackMessagingService::newMessageId() {
  StoredMessageNumber stored;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The callback is copied under the lock and called after it is released; once the numbers are
    // known it is not asked again.
    if (!messageNumbersKnown_) stored = storedMessageNumber_;
  }
  // Asked without the lock: the store takes its own.
  std::optional<uint64_t> largest = 0;
  if (stored) largest = stored();
  // An empty answer means the largest stored number could not be learned. Going on could repeat an
  // id, so none is given. messageNumbersKnown_ stays false, and the next send asks again.
  if (!largest) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  // Checked a second time, because another thread may have completed this step while the lock was
  // released.
  if (!messageNumbersKnown_) {
    // The media folders are named after the messages they belong to.
    for (fs::directory_iterator it(mediaFolder_, ec), end; !ec && it != end; it.increment(ec)) {
      if (auto number = messageNumber(it->path().filename().string())) largest = std::max(*largest, *number);
    }
    // With 40 as the largest stored message and media folders "38" and "52", a counter still at 0
    // moves to 52 and the first id is "53".
    nextMessage_ = std::max(nextMessage_, *largest);
    messageNumbersKnown_ = true;
  }
  // A folder made since (by another copy of the service) is passed over.
  do {
    // Tested before the step, so kLastMessageNumber itself can still be given out; after it every
    // call returns nothing.
    if (nextMessage_ >= kLastMessageNumber) return std::nullopt;
    ++nextMessage_;
  } while (!mediaFolder_.empty() && fs::exists(fs::path(mediaFolder_) / std::to_string(nextMessage_), ec));
  return std::to_string(nextMessage_);
}

bool LoopbackMessagingService::memberOrNotAGroup(const std::string& account, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  groupsReady();
  const auto group = groups_.find(to);
  // An address that is no known group is taken for an account, and anyone may write to an account.
  if (group == groups_.end()) return true;
  const auto& members = group->second.members;
  return std::find(members.begin(), members.end(), account) != members.end();
}

void LoopbackMessagingService::route(const std::string& sender, const im::Message& sent) {
  // Receivers get a changed copy. The local paths name files on the sender's side, so they are
  // removed, and the media status goes back to 0 because the receiver has yet to download the
  // file.
  im::Message delivered = sent;
  delivered.state = 2;
  delivered.isRead = false;
  if (delivered.body) {
    delivered.body->localPath.reset();
    delivered.body->thumbLocalPath.reset();
    if (isMediaKind(delivered.body->kind)) delivered.body->mediaDownloadStatus = 0;
  }
  const std::string to = sent.to.value_or(std::string());
  std::vector<std::pair<std::string, std::shared_ptr<LoopbackMessagingClient>>> receivers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> accounts;
    groupsReady();
    auto group = groups_.find(to);
    if (group != groups_.end()) {
      delivered.isGroup = true;
      auto card = group->second.cards.find(sender);
      // The sender's card in the group fills in the name only when the message does not bring one.
      if (card != group->second.cards.end() && !delivered.groupSenderName) delivered.groupSenderName = card->second;
      for (const auto& member : group->second.members) {
        if (member != sender) accounts.push_back(member);
      }
    } else if (!to.empty()) {
      accounts.push_back(to);
    }
    // The online check and the queueing share one lock with login. A message queued just before a
    // login is therefore in the queue when the deliverOffline task that follows it looks.
    for (const auto& account : accounts) {
      auto client = onlineClient(account);
      if (client) receivers.emplace_back(account, client);
      else offline_[account].push_back(delivered);
    }
  }
  for (const auto& [account, client] : receivers) {
    // The task keeps the client alive, but the delegate is looked up only when the task runs. If
    // it is gone by then, the message is dropped.
    post([client, delivered] {
      if (auto delegate = client->delegate()) delegate->onReceiveMessage(delivered);
    });
  }
}

void LoopbackMessagingService::sendMessageNotice(const std::string& account, int32_t kind,
                                                 const std::string& messageId) {
  std::shared_ptr<LoopbackMessagingClient> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    client = onlineClient(account);
  }
  // Notices are not kept for later: an account that is offline does not get them.
  if (!client) return;
  post([client, kind, messageId] {
    if (auto delegate = client->delegate()) delegate->onMessageNotice(kind, messageId);
  });
}

// ================================================================ client

LoopbackMessagingClient::LoopbackMessagingClient(std::shared_ptr<LoopbackMessagingService> service)
    : service_(std::move(service)) {}

void LoopbackMessagingClient::setDelegate(std::weak_ptr<MessagingDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Held weakly, so the client does not keep its delegate alive. delegate() returns a strong
  // pointer, which protects it for the length of one call.
  delegate_ = std::move(delegate);
}

std::shared_ptr<MessagingDelegate> LoopbackMessagingClient::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_.lock();
}

std::optional<std::string> LoopbackMessagingClient::account() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_;
}

std::string LoopbackMessagingClient::accountOrEmpty() const { return account().value_or(std::string()); }

void LoopbackMessagingClient::setVoiceRecorder(std::shared_ptr<VoiceRecorder> recorder) {
  std::lock_guard<std::mutex> lock(mutex_);
  recorder_ = std::move(recorder);
}

void LoopbackMessagingClient::setVoicePlayer(std::shared_ptr<VoicePlayer> player) {
  std::lock_guard<std::mutex> lock(mutex_);
  player_ = std::move(player);
}

// This switch and the ones below act once: the operation concerned swaps the value with its
// default under mutex_, and the next one behaves normally. With completeLater the refused send is
// still accepted, completed and routed, although its caller received no id.
void LoopbackMessagingClient::refuseNextSend(bool completeLater) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseNextSend_ = true;
  completeRefused_ = completeLater;
}

void LoopbackMessagingClient::completeNextSendWith(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextSendCode_ = code;
}

void LoopbackMessagingClient::completeNextSendBeforeReturn() {
  std::lock_guard<std::mutex> lock(mutex_);
  completeBeforeReturn_ = true;
}

void LoopbackMessagingClient::failLogin(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  loginCode_ = code;
}

// A code other than 200 leaves the group unchanged; with 200 a logged-in user still joins in the
// ordinary way.
void LoopbackMessagingClient::answerJoinWith(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinCode_ = code;
}

// Unlike for a join, any code set here, 200 included, skips the change: quitGroup reports it and
// leaves the member list as it is.
void LoopbackMessagingClient::answerQuitWith(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  quitCode_ = code;
}

void LoopbackMessagingClient::failNextFetch() {
  std::lock_guard<std::mutex> lock(mutex_);
  failNextFetch_ = true;
}

void LoopbackMessagingClient::answerOwnGroupsEmpty() {
  std::lock_guard<std::mutex> lock(mutex_);
  ownGroupsEmpty_ = true;
}

void LoopbackMessagingClient::holdNextCompletion() {
  std::lock_guard<std::mutex> lock(mutex_);
  holdNext_ = true;
}

void LoopbackMessagingClient::releaseHeld() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock and posted after it, in the order they were held.
    held.swap(held_);
  }
  for (auto& task : held) service_->post(std::move(task));
}

void LoopbackMessagingClient::complete(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only one completion is held for each call of holdNextCompletion. Those that follow are
    // posted directly and can run before it.
    if (holdNext_) {
      holdNext_ = false;
      held_.push_back(std::move(task));
      return;
    }
  }
  service_->post(std::move(task));
}

void LoopbackMessagingClient::login(const im::LoginInfo& info, im::ErrorCompletion completion) {
  std::optional<int32_t> forced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forced.swap(loginCode_);
  }
  auto self = shared_from_this();
  // A forced code keeps the service out of it altogether, so the client does not come online.
  const bool ok = !forced && service_->login(self, info);
  if (ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    account_ = info.userName;
  }
  const int32_t code = ok ? 200 : forced.value_or(LoopbackMessagingService::kBadLogin);
  // Posted before deliverOffline posts its own task, so the login completion runs before the
  // offline messages arrive, unless it is being held.
  complete([completion, code] {
    if (completion) completion(errorOf(code));
  });
  if (ok) service_->deliverOffline(self, info.userName);
}

void LoopbackMessagingClient::setPersonInfo(const std::string& account, const std::string& nickName,
                                            im::ErrorCompletion completion) {
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    service_->nickNames_[account] = nickName;
  }
  complete([completion] {
    if (completion) completion(std::nullopt);
  });
}

void LoopbackMessagingClient::logout(im::ErrorCompletion completion) {
  // Also succeeds when nobody is logged in; the service then finds no entry for this client.
  service_->logout(shared_from_this());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    account_.reset();
  }
  complete([completion] {
    if (completion) completion(std::nullopt);
  });
}

void LoopbackMessagingClient::getUserState(const std::string& account, im::StateCompletion completion) {
  im::UserState state;
  state.account = account;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    auto nick = service_->nickNames_.find(account);
    // An unknown account is no error: it is reported as offline and without a nickname.
    if (nick != service_->nickNames_.end()) state.nickName = nick->second;
    state.isOnline = service_->onlineClient(account) != nullptr;
    state.presence = state.isOnline ? 1 : 0;
  }
  complete([completion, state] {
    if (completion) completion(std::nullopt, state);
  });
}

std::optional<std::string> LoopbackMessagingClient::sendMessage(const im::Message& message,
                                                                im::MessageCompletion completion) {
  bool refuse = false;
  bool completeRefused = false;
  bool beforeReturn = false;
  std::optional<int32_t> forced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // All four switches are taken together, so a send that is refused also uses up a forced code
    // meant for it.
    std::swap(refuse, refuseNextSend_);
    std::swap(completeRefused, completeRefused_);
    std::swap(beforeReturn, completeBeforeReturn_);
    forced.swap(nextSendCode_);
  }
  const std::string sender = accountOrEmpty();
  // Without a login, or when refused, the caller gets no id. No completion follows either, except
  // for a refused send that was told to complete later.
  if (refuse || sender.empty()) {
    if (refuse && completeRefused) {
      auto late = service_->accept(sender, message, std::nullopt);
      complete([completion, late] {
        if (completion) completion(late.error, late.echo);
      });
      if (!late.error) service_->route(sender, late.echo);
    }
    return std::nullopt;
  }
  auto sent = service_->accept(sender, message, forced);
  // No id: refused at once, with no completion.
  if (!sent.id) return std::nullopt;
  auto task = [completion, sent] {
    if (completion) completion(sent.error, sent.echo);
  };
  // Called directly on the caller's thread, so the completion sees the message id before
  // sendMessage has returned it. No lock is held, and the completion may call the client again.
  if (beforeReturn) task();
  else complete(task);
  // Routed after the completion was run or posted: in queue order the sender hears of success
  // before a receiver gets the message. Failed messages are not routed.
  if (!sent.error) service_->route(sender, sent.echo);
  return sent.id;
}

// Nothing is removed on the service side; the message comes back unchanged with success.
void LoopbackMessagingClient::deleteMessage(const im::Message& message, im::MessageCompletion completion) {
  complete([completion, message] {
    if (completion) completion(std::nullopt, message);
  });
}

void LoopbackMessagingClient::fetch(const im::Message& message, bool thumbnail, im::MessageCompletion completion) {
  bool fail = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(fail, failNextFetch_);
  }
  im::Message fetched = message;
  int32_t code = 200;
  if (!fetched.body) {
    code = LoopbackMessagingService::kFetchFailed;
  } else {
    auto& body = *fetched.body;
    auto key = mediaKey(thumbnail ? body.thumbRemotePath : body.remotePath);
    const std::string local = (thumbnail ? body.thumbLocalPath : body.localPath).value_or(std::string());
    std::error_code ec;
    const fs::path source = key ? fs::path(service_->mediaFolder()) / *key : fs::path();
    // The copy is made here, before the call returns; only the completion is posted. A missing
    // address, target path or source file all end in the same code.
    if (fail || !key || local.empty() || !fs::is_regular_file(source, ec)) {
      code = LoopbackMessagingService::kFetchFailed;
    } else {
      if (fs::path(local).has_parent_path()) fs::create_directories(fs::path(local).parent_path(), ec);
      if (!copyFileAtomically(source.string(), local)) {
        // The body's status, for the thumbnail or the media, follows the code: 2 after a
        // successful copy and 3 after a failure.
        code = LoopbackMessagingService::kFetchFailed;
      }
    }
    (thumbnail ? body.thumbDownloadStatus : body.mediaDownloadStatus) = code == 200 ? 2 : 3;
  }
  complete([completion, fetched, code] {
    if (completion) completion(errorOf(code), fetched);
  });
}

void LoopbackMessagingClient::downloadMedia(const im::Message& message, im::MessageCompletion completion) {
  fetch(message, false, std::move(completion));
}

void LoopbackMessagingClient::downloadThumbnail(const im::Message& message, im::MessageCompletion completion) {
  fetch(message, true, std::move(completion));
}

void LoopbackMessagingClient::startVoiceRecording(const im::Body& voice, im::BodyCompletion completion) {
  std::shared_ptr<VoiceRecorder> recorder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    recorder = recorder_;
    // Remembered before the recorder starts, because its callback may arrive at any time after
    // that and clears this value. stopVoiceRecording needs it to know which body to complete.
    if (recorder) recording_ = voice;
  }
  if (!recorder) {
    complete([completion, voice] {
      if (completion) completion(im::Error{LoopbackMessagingService::kNoRecorder}, voice);
    });
    return;
  }
  // The recorder keeps these callbacks. A strong pointer in them could hold the client, which
  // itself holds the recorder, in a cycle.
  std::weak_ptr<LoopbackMessagingClient> weak = weak_from_this();
  recorder->start(
      voice.localPath.value_or(std::string()),
      [weak](double amplitude) {
        auto self = weak.lock();
        if (!self) return;
        // Posted directly and not through complete, so an amplitude cannot use up the hold meant
        // for a completion.
        self->service_->post([self, amplitude] {
          if (auto delegate = self->delegate()) delegate->onRecordingAmplitude(amplitude);
        });
      },
      [weak, completion, voice](int32_t code, int32_t seconds) {
        auto self = weak.lock();
        if (!self) return;
        im::Body body = voice;
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->recording_.reset();
        }
        body.duration = seconds;
        std::error_code ec;
        if (body.localPath) body.fileLength = static_cast<int64_t>(fs::file_size(*body.localPath, ec));
        // On an error file_size returns the largest value of its type, which the cast would turn
        // into -1; an unreadable recording counts as 0 bytes.
        if (ec) body.fileLength = 0;
        self->complete([completion, body, code] {
          if (completion) completion(errorOf(code), body);
        });
      });
}

void LoopbackMessagingClient::stopVoiceRecording(im::BodyCompletion completion) {
  std::shared_ptr<VoiceRecorder> recorder;
  std::optional<im::Body> voice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    recorder = recorder_;
    // Taking the body out ends the recording for this client: a second stop finds nothing and
    // reports kNotRecording.
    voice.swap(recording_);
  }
  if (!recorder || !voice) {
    complete([completion] {
      if (completion) completion(im::Error{LoopbackMessagingService::kNotRecording}, im::Body{});
    });
    return;
  }
  std::weak_ptr<LoopbackMessagingClient> weak = weak_from_this();
  // The lambda is mutable because it fills duration and length into its own copy of the body. The
  // lock is already released here, so a recorder that answers at once can go through complete,
  // which locks mutex_.
  recorder->stop([weak, completion, body = *voice](int32_t code, int32_t seconds) mutable {
    auto self = weak.lock();
    if (!self) return;
    body.duration = seconds;
    std::error_code ec;
    if (body.localPath) body.fileLength = static_cast<int64_t>(fs::file_size(*body.localPath, ec));
    if (ec) body.fileLength = 0;
    self->complete([completion, body, code] {
      if (completion) completion(errorOf(code), body);
    });
  });
}

void LoopbackMessagingClient::playVoice(const im::Body& voice, im::ErrorCompletion completion) {
  std::shared_ptr<VoicePlayer> player;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    player = player_;
  }
  if (!player) {
    complete([completion] {
      if (completion) completion(im::Error{LoopbackMessagingService::kNoPlayer});
    });
    return;
  }
  std::weak_ptr<LoopbackMessagingClient> weak = weak_from_this();
  player->play(voice.localPath.value_or(std::string()), [weak, completion](int32_t code) {
    if (auto self = weak.lock()) {
      self->complete([completion, code] {
        if (completion) completion(errorOf(code));
      });
    }
  });
}

void LoopbackMessagingClient::stopPlayingVoice() {
  std::shared_ptr<VoicePlayer> player;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    player = player_;
  }
  // Called without the lock: if stopping makes the player run its callback at once, that callback
  // reaches complete, which locks mutex_.
  if (player) player->stop();
}

// ---------------------------------------------------------------- groups

void LoopbackMessagingClient::createGroup(const im::Group& group, int32_t, int32_t, im::GroupCompletion completion) {
  const std::string me = accountOrEmpty();
  std::optional<im::Group> made;
  int32_t code = 200;
  if (me.empty()) {
    code = LoopbackMessagingService::kNotLoggedIn;
  } else {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    std::optional<std::string> groupId;
    // The groups must be loaded before an id is chosen; otherwise it could match one in a file not
    // yet read.
    if (!service_->groupsReady()) {
      code = LoopbackMessagingService::kNotSaved;
    } else if (!(groupId = service_->newGroupId())) {
      code = LoopbackMessagingService::kNoGroupId;
    } else {
      // Taken after newGroupId has raised the counter. If the save fails, the group disappears but
      // its number stays spent.
      auto before = service_->groupsState();
      LoopbackMessagingService::GroupState state;
      state.group = group;
      state.group.groupId = groupId;
      state.group.createTime = service_->nowText();
      if (!state.group.owner || state.group.owner->empty()) state.group.owner = me;
      // The creator is the only first member, even when the given group names another owner or
      // lists members.
      state.members.push_back(me);
      // Built before the state is moved into the map, which leaves the local one empty.
      made = service_->groupValue(state);
      service_->groups_[*state.group.groupId] = std::move(state);
      if (!service_->saveGroups(std::move(before))) {
        code = LoopbackMessagingService::kNotSaved;
        made.reset();
      }
    }
  }
  complete([completion, made, code] {
    if (completion) completion(errorOf(code), made);
  });
}

void LoopbackMessagingClient::modifyGroup(const im::Group& group, im::GroupCompletion completion) {
  std::optional<im::Group> changed;
  int32_t code = 200;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    const bool ready = service_->groupsReady();
    // Follows groupsReady, so that a rollback restores what the file holds and not the empty map
    // from before a retry.
    auto before = service_->groupsState();
    auto it = service_->groups_.find(group.groupId.value_or(std::string()));
    if (!ready) {
      code = LoopbackMessagingService::kNotSaved;
    } else if (it == service_->groups_.end()) {
      code = LoopbackMessagingService::kUnknownGroup;
    } else {
      // These three fields are overwritten even when the new value is absent. Members, cards and
      // the creation time stay.
      it->second.group.name = group.name;
      it->second.group.declared = group.declared;
      it->second.group.owner = group.owner;
      // Read through the iterator before saveGroups, which may replace the map and leave the
      // iterator dangling.
      changed = service_->groupValue(it->second);
      if (!service_->saveGroups(std::move(before))) {
        code = LoopbackMessagingService::kNotSaved;
        changed.reset();
      }
    }
  }
  complete([completion, changed, code] {
    if (completion) completion(errorOf(code), changed);
  });
}

void LoopbackMessagingClient::deleteGroup(const std::string& groupId, im::ErrorCompletion completion) {
  int32_t code = 200;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    const bool ready = service_->groupsReady();
    auto before = service_->groupsState();
    if (!ready) {
      // The erase happens inside the condition, so the last branch is reached only when a group
      // was removed. saveGroups brings it back if the write fails.
      code = LoopbackMessagingService::kNotSaved;
    } else if (service_->groups_.erase(groupId) == 0) {
      code = LoopbackMessagingService::kUnknownGroup;
    } else if (!service_->saveGroups(std::move(before))) {
      code = LoopbackMessagingService::kNotSaved;
    }
  }
  complete([completion, code] {
    if (completion) completion(errorOf(code));
  });
}

void LoopbackMessagingClient::getGroupDetail(const std::string& groupId, im::GroupCompletion completion) {
  std::optional<im::Group> group;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    // A read does not depend on the result: while the file is unreadable the group is simply not
    // found.
    service_->groupsReady();
    auto it = service_->groups_.find(groupId);
    if (it != service_->groups_.end()) group = service_->groupValue(it->second);
  }
  const int32_t code = group ? 200 : LoopbackMessagingService::kUnknownGroup;
  complete([completion, group, code] {
    if (completion) completion(errorOf(code), group);
  });
}

void LoopbackMessagingClient::joinGroup(const std::string& groupId, const std::string&,
                                        im::ErrorCompletion completion) {
  std::optional<int32_t> forced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forced.swap(joinCode_);
  }
  const std::string me = accountOrEmpty();
  int32_t code = forced.value_or(200);
  if (me.empty() || groupId.empty()) {
    // A forced code wins over these checks as well.
    code = forced.value_or(me.empty() ? LoopbackMessagingService::kNotLoggedIn
                                      : LoopbackMessagingService::kUnknownGroup);
  } else if (code == 200) {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    if (!service_->groupsReady()) {
      code = LoopbackMessagingService::kNotSaved;
    } else {
      auto before = service_->groupsState();
      // Creates an empty entry for an unknown id. The snapshot was taken before, so a failed save
      // removes that entry again.
      auto& state = service_->groups_[groupId];
      if (!state.group.groupId) {
        // A group id the service does not know: the family service owns group
        // ids, so the group comes into being with its first member.
        state.group.groupId = groupId;
        state.group.owner = me;
        state.group.createTime = service_->nowText();
      }
      // Joining twice leaves one entry in the list and still reports success.
      if (std::find(state.members.begin(), state.members.end(), me) == state.members.end()) {
        state.members.push_back(me);
      }
      // A joined id can have the service's own form. After joining "g5" with the counter at 3, the
      // counter is 5 and the next new group is "g6".
      service_->keepIdFree(groupId);
      if (!service_->saveGroups(std::move(before))) code = LoopbackMessagingService::kNotSaved;
    }
  }
  complete([completion, code] {
    if (completion) completion(errorOf(code));
  });
}

void LoopbackMessagingClient::removeMember(const std::string& groupId, const std::string& member,
                                           im::ErrorCompletion completion) {
  int32_t code = 200;
  std::shared_ptr<LoopbackMessagingClient> removed;
  im::GroupNotice notice;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    const bool ready = service_->groupsReady();
    auto before = service_->groupsState();
    auto it = service_->groups_.find(groupId);
    if (!ready) {
      code = LoopbackMessagingService::kNotSaved;
    } else if (it == service_->groups_.end()) {
      code = LoopbackMessagingService::kUnknownGroup;
    } else {
      auto pos = std::find(it->second.members.begin(), it->second.members.end(), member);
      if (pos == it->second.members.end()) {
        // A person who is not in the group gives the same code as a group that does not exist.
        code = LoopbackMessagingService::kUnknownGroup;
      } else {
        it->second.members.erase(pos);
        if (!service_->saveGroups(std::move(before))) {
          code = LoopbackMessagingService::kNotSaved;
        } else {
          // Set only after the save has succeeded, so nobody is told of a removal that was rolled
          // back. An offline member gets no notice.
          removed = service_->onlineClient(member);
          // Locks the client's mutex_ while the service's is held. The methods here do not nest
          // the two the other way round; doing so could deadlock two threads.
          notice.sender = accountOrEmpty();
          notice.groupId = groupId;
          notice.groupName = it->second.group.name;
          notice.kind = 5;
          notice.createTime = service_->nowText();
        }
      }
    }
  }
  complete([completion, code] {
    if (completion) completion(errorOf(code));
  });
  if (removed) {
    // Bypasses complete, so a held completion does not hold back the notice to the removed member.
    service_->post([removed, notice] {
      if (auto delegate = removed->delegate()) delegate->onReceiveGroupNotice(notice);
    });
  }
}

void LoopbackMessagingClient::quitGroup(const std::string& groupId, im::ErrorCompletion completion) {
  std::optional<int32_t> forced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forced.swap(quitCode_);
  }
  const std::string me = accountOrEmpty();
  int32_t code = forced.value_or(200);
  if (!forced && (me.empty() || groupId.empty())) {
    code = me.empty() ? LoopbackMessagingService::kNotLoggedIn : LoopbackMessagingService::kUnknownGroup;
  } else if (!forced) {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    const bool ready = service_->groupsReady();
    auto before = service_->groupsState();
    auto it = service_->groups_.find(groupId);
    // A group the service has no member list for has none of this user
    // either (groups come into being with their first member).
    code = ready ? LoopbackMessagingService::kNotInGroup : LoopbackMessagingService::kNotSaved;
    if (ready && it != service_->groups_.end()) {
      auto& members = it->second.members;
      auto pos = std::find(members.begin(), members.end(), me);
      if (pos != members.end()) {
        // The group remains even when its last member leaves; only deleteGroup removes it.
        members.erase(pos);
        code = service_->saveGroups(std::move(before)) ? 200 : LoopbackMessagingService::kNotSaved;
      }
    }
  }
  complete([completion, code] {
    if (completion) completion(errorOf(code));
  });
}

void LoopbackMessagingClient::setMemberCard(const im::GroupMember& member, im::MemberCompletion completion) {
  int32_t code = 200;
  {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    const bool ready = service_->groupsReady();
    auto before = service_->groupsState();
    auto it = service_->groups_.find(member.groupId.value_or(std::string()));
    const std::string id = member.memberId.value_or(std::string());
    if (!ready) {
      code = LoopbackMessagingService::kNotSaved;
    } else if (it == service_->groups_.end() ||
        std::find(it->second.members.begin(), it->second.members.end(), id) == it->second.members.end()) {
      code = LoopbackMessagingService::kUnknownGroup;
    } else {
      // The card is kept apart from the member list, and route uses it as the sender's name. An
      // absent name is stored as an empty one.
      it->second.cards[id] = member.displayName.value_or(std::string());
      if (!service_->saveGroups(std::move(before))) code = LoopbackMessagingService::kNotSaved;
    }
  }
  complete([completion, member, code] {
    if (completion) completion(errorOf(code), member);
  });
}

void LoopbackMessagingClient::ownGroups(int32_t, im::GroupsCompletion completion) {
  bool empty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(empty, ownGroupsEmpty_);
  }
  const std::string me = accountOrEmpty();
  std::vector<im::Group> groups;
  // Without a login the answer is an empty list and no error, the same as when the switch asks for
  // an empty one.
  if (!empty && !me.empty()) {
    std::lock_guard<std::mutex> lock(service_->mutex_);
    service_->groupsReady();
    for (const auto& [id, state] : service_->groups_) {
      if (std::find(state.members.begin(), state.members.end(), me) != state.members.end()) {
        groups.push_back(service_->groupValue(state));
      }
    }
  }
  complete([completion, groups] {
    if (completion) completion(std::nullopt, groups);
  });
}

}  // namespace platform
