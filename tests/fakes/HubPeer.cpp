// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/HubPeer.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"

namespace fakes {

namespace im = platform::im;

namespace {

// Plays a home hub on the messaging service and writes the small PNG picture it sends as a photo.
// A message enters at onReceiveMessage(), which notes it as an Order and passes it to answer(), at
// once or through the main queue; answer() settles the command id and the number of copies, and
// send() builds each reply. The script set by a test and the noted orders are shared between
// threads under mutex_, which is let go before a message is sent. The picture is built from chunks
// whose numbers are written high byte first.
void putWord(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data. The closing
// IEND chunk thus has length 0 but still a checksum over its four letters.
void putChunk(std::string& out, const std::string& type, const std::string& data) {
  putWord(out, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  putWord(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}

}  // namespace

void writeSmallPng(const std::string& path) {
  const uint32_t width = 4;
  const uint32_t height = 3;
  std::string header;
  putWord(header, width);
  putWord(header, height);
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    // Each PNG row begins with a filter byte, 0 for none, so the raw data is 3 rows of 1 + 4 × 3
    // bytes, 39 in all.
    raw.push_back('\0');
    for (uint32_t x = 0; x < width; ++x) raw += std::string("\x30\x80\xC0", 3);
  }
  // compressBound() gives the worst case; compress() then writes the true size back, and the
  // string is cut to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", "");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << png;
}

HubPeer::HubPeer(std::string account, std::string picturePath)
    : account_(std::move(account)), picturePath_(std::move(picturePath)) {}

std::shared_ptr<HubPeer> HubPeer::create(const std::shared_ptr<platform::LoopbackMessagingService>& service,
                                         const std::string& account, const std::string& folder) {
  // The private constructor rules out std::make_shared. The hub must be owned by a shared_ptr,
  // since a delayed answer relies on weak_from_this().
  auto hub = std::shared_ptr<HubPeer>(new HubPeer(account, folder + "/hub-photo.png"));
  writeSmallPng(hub->picturePath_);
  hub->client_ = service->makeClient();
  // Set before the login so that no message can arrive without a receiver.
  hub->client_->setDelegate(hub);
  hub->client_->login(im::LoginInfo{account, 1, std::string(project::kMessagingAppKey),
                                    std::string(project::kMessagingAppToken)},
                      nullptr);
  return hub;
}

void HubPeer::setTasks(Json tasks) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_ = std::move(tasks);
}
// A copy of the list as it stands, with the changes made by add and change orders since
// setTasks().
Json HubPeer::tasks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_;
}
void HubPeer::setListText(std::optional<std::string> text) {
  std::lock_guard<std::mutex> lock(mutex_);
  listText_ = std::move(text);
}
void HubPeer::setMeterId(std::string id) {
  std::lock_guard<std::mutex> lock(mutex_);
  meterId_ = std::move(id);
}
void HubPeer::setSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}
void HubPeer::setDelayMs(int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  delayMs_ = ms;
}
// An empty optional goes back to echoing the order's own id.
void HubPeer::setAnswerCommandId(std::optional<std::string> commandId) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerCommandId_ = std::move(commandId);
}
void HubPeer::setAnswerTwice(bool twice) {
  std::lock_guard<std::mutex> lock(mutex_);
  twice_ = twice;
}

std::vector<HubPeer::Order> HubPeer::orders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orders_;
}

size_t HubPeer::orderCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orders_.size();
}

// With nothing received this is an empty Order, whose type accessors give 0, so a test should
// check orderCount() to tell the two apart.
HubPeer::Order HubPeer::lastOrder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orders_.empty() ? Order() : orders_.back();
}

// Every message is noted, even one that is no order; its content is then null and send() drops it
// later. The silence and delay are read under the same lock that stores the order, so changing
// them affects later messages only.
void HubPeer::onReceiveMessage(const im::Message& message) {
  Order order;
  order.from = message.from;
  order.to = message.to;
  if (message.body && message.body->kind == 1) order.text = message.body->text;
  order.content = CommandContent::fromText(order.text);
  if (message.userData) order.userData = MVModel::jsonDecode(*message.userData).value_or(Json());
  bool silent;
  int64_t delay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    orders_.push_back(order);
    silent = silent_;
    delay = delayMs_;
  }
  if (silent) return;
  if (delay <= 0) {
    answer(order);
    return;
  }
  // A weak pointer keeps a pending answer from prolonging the hub's life; if the hub is gone the
  // timer does nothing.
  std::weak_ptr<HubPeer> weak = weak_from_this();
  // The first hop moves to the main queue, so the delay counts from when that block runs there.
  platform::mainQueue().async([weak, order, delay] {
    platform::mainQueue().after(delay, [weak, order] {
      if (auto self = weak.lock()) self->answer(order);
    });
  });
}

void HubPeer::answer(const Order& order) {
  std::string commandId;
  bool twice;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read when the answer is made, so for a delayed answer a change made in the meantime still
    // counts. The lock must end before send(), which takes it again.
    commandId = answerCommandId_.value_or(order.commandId());
    twice = twice_;
  }
  send(order, commandId);
  // Repeating an add order does not double the task: the second pass finds the same taskId and
  // replaces it.
  if (twice) send(order, commandId);
}

void HubPeer::send(const Order& order, const std::string& commandId) {
  if (!order.content || !order.from) return;
  const uint64_t task = order.taskType();
  const uint64_t command = order.commandType();
  im::Message reply;
  reply.to = order.from;
  Json userData = {{"morvekMessageType", 1}, {"commandId", commandId}};
  reply.userData = userData.dump();
  im::Body body;
  auto textBody = [&body](const std::string& text) {
    body.kind = 1;
    body.text = text;
  };
  Json content = {{"commandId", commandId}, {"taskType", task}, {"commandType", command}};
  std::unique_lock<std::mutex> lock(mutex_);
  if (task == 2 && command == 1) {
    content["taskObj"] = tasks_;
    // The raw text replaces the body only; the user data still carries the command id.
    textBody(listText_.value_or(content.dump()));
  } else if (task == 2 && (command == 0 || command == 2)) {
    // The hub keeps what it was told before it says so: an added task joins
    // its list, a changed one replaces the task of its id.
    const Json given = order.taskObj();
    if (given.is_object() && tasks_.is_array()) {
      auto same = std::find_if(tasks_.begin(), tasks_.end(), [&given](const Json& kept) {
        // A missing taskId reads as null, so two tasks without one count as the same.
        return kept.is_object() && kept.value("taskId", Json()) == given.value("taskId", Json());
      });
      if (same != tasks_.end()) {
        *same = given;
      } else if (command == 0) {
        // Only an add order extends the list. With task 1 kept, 2/0 for task 2 makes two entries,
        // while 2/2 for task 3 changes nothing and is still confirmed.
        tasks_.push_back(given);
      }
    }
    textBody(content.dump());
  } else if (task == 3 && command == 0) {
    // A picture has no text body, so its command id travels in the user data alone.
    body.kind = 4;
    body.localPath = picturePath_;
    body.displayName = "hub-photo.png";
  } else if (task == 4 && command == 1) {
    content["taskObj"] = meterId_;
    textBody(content.dump());
  } else {
    return;
  }
  // Released before sending, so a receiver that calls back into this hub does not block on the
  // mutex.
  lock.unlock();
  reply.body = body;
  client_->sendMessage(reply, nullptr);
}

}  // namespace fakes
