// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/sim/SimSocketDevice.h"

#include <algorithm>

#include "emitters/MorvekDevUtil.h"
#include "emitters/SocketIrScramble.h"
#include "model/MVModel.h"
#include "platform/Base64.h"
#include "platform/Json.h"

namespace {

// Answers one streams request at a time against an in-memory socket state. handleRequest parses
// the text, records envelope faults as check failures, picks a scripted fault, then passes the
// streams in order to apply and collects one reply entry per stream with an integer id. A failed
// check does not stop a request: its streams still reach apply. Public members that touch the
// changing state take the mutex themselves, while takeFault, apply and deviceRecordLocked expect
// it to be held, since std::mutex cannot be locked twice by one thread. The functions towards the
// end build the payloads, topics and paths for the front ends.
constexpr int32_t kMethodRead = 1;
// The errorcode of a stream the socket does not know or cannot apply.
constexpr int32_t kRefused = 1;

// The switch-status read, stream by stream.
constexpr int32_t kSwitchRead[] = {1302, 1301, 1303, 1304};

// Used for the envelope check alone; apply does not consult it. A read of 200 is recorded as a
// failure and still answered with the device record.
bool isReadable(int32_t id) {
  switch (id) {
    case 210: case 1200: case 1201: case 1203: case 1301: case 1302: case 1303: case 1304: return true;
    default: return false;
  }
}

// Streams that may come without a "method". 200 and 1204 are here although they answer with a
// value, while a write of 1304 is recorded as a failure and still applied.
bool isWritable(int32_t id) {
  switch (id) {
    case 200: case 201: case 202: case 210: case 402: case 1100: case 1101: case 1102: case 1103:
    case 1200: case 1202: case 1203: case 1204: case 1205: case 1301: case 1302: case 1303: return true;
    default: return false;
  }
}

bool isSwitchRead(int32_t id) { return id >= 1301 && id <= 1304; }

// Starts from 0, so a value that readInt32 leaves unread counts as 0.
int32_t intOf(const Json& value) {
  int32_t out = 0;
  mvmodel_detail::readInt32(value, out);
  return out;
}

// A missing key and a value that is not text both give an empty string; callers cannot tell them
// apart.
std::string textOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Low byte first: 2C 01 gives 0x012C, which is 300. The caller makes sure that at + 1 is still
// inside the bytes.
uint16_t little16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }

// Keeps the low 16 bits only: 300 is written as 2C 01, and 65536 would be written as 00 00.
void putLittle16(Bytes& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// One code of a 1202 write: the wave as sent and its unscrambled payload.
SimSocketIrSend irSendOf(const Json& entry) {
  SimSocketIrSend send;
  if (!entry.is_object()) return send;
  // A wave that does not decode becomes empty bytes and so leaves plain unset; a description that
  // does not decode stays without a value.
  send.wave = platform::base64Decode(textOf(entry, "wave")).value_or(Bytes());
  send.description = platform::base64Decode(textOf(entry, "description"));
  // The two length bytes must be there before little16 reads them; the scrambled body starts right
  // after them.
  if (send.wave.size() >= 2) {
    const size_t length = little16(send.wave, 0);
    send.plain = SocketIrScramble::unscramble(std::span<const uint8_t>(send.wave).subspan(2), length);
  }
  return send;
}

std::string replyText(const Json& streams) { return platform::dumpJson(Json{{"streams", streams}}); }

}  // namespace

SimSocketDevice::SimSocketDevice(std::string token) : token_(std::move(token)) {}

// Searches in script order and removes the first match; faults that do not fit stay for later
// requests. With a writes-only fault for 1302 queued before one without a stream, a read of 1302
// takes the second, and the next write of 1302 takes the first. A request without streams matches
// only faults that name no stream.
std::optional<SimSocketFault> SimSocketDevice::takeFault(std::optional<int32_t> firstStream, bool writes) {
  auto it = std::find_if(faults_.begin(), faults_.end(), [&](const SimSocketFault& f) {
    return (!f.stream || f.stream == firstStream) && (writes || !f.writesOnly);
  });
  if (it == faults_.end()) return std::nullopt;
  // Moved out first, because erase destroys the element.
  SimSocketFault fault = std::move(*it);
  faults_.erase(it);
  return fault;
}

// One lock spans the whole request, so state, log and fault queue change together and the sequence
// numbers follow the order of received_.
SimSocketAnswer SimSocketDevice::handleRequest(std::string_view requestText) {
  std::lock_guard<std::mutex> lock(mutex_);
  SimSocketAnswer answer;
  answer.sequence = ++sequence_;
  // Appends directly instead of calling recordCheckFailure, which would lock mutex_ again.
  auto fail = [&](const std::string& what) {
    checkFailures_.push_back("request " + std::to_string(answer.sequence) + ": " + what);
  };

  SimSocketReceived received;
  received.sequence = answer.sequence;
  received.text = std::string(requestText);
  received.at = std::chrono::steady_clock::now();

  const auto request = platform::parseJson(requestText);
  // Stays an empty array when the envelope is unusable; both loops then do nothing and the normal
  // reply is an empty "streams" list.
  Json streams = Json::array();
  if (!request || !request->is_object()) {
    fail("not a JSON object");
  } else {
    auto token = request->find("user_token");
    if (token == request->end() || !token->is_string()) fail("no \"user_token\" text");
    auto list = request->find("streams");
    if (list == request->end() || !list->is_array() || list->empty())
      fail("no \"streams\" list");
    else
      streams = *list;
  }

  // The envelope's streams, checked one by one.
  std::vector<int32_t> readIds;
  // This pass changes no state: the fault is chosen by the first id and by whether anything is
  // written, and must be known before the first stream is applied.
  for (const auto& stream : streams) {
    if (!stream.is_object() || !stream.contains("id") || !stream["id"].is_number_integer()) {
      fail("a stream without a numeric id");
      // The 0 keeps streamIds in step with the request's list. As readIds gets no entry, the
      // stream also counts as a write when the fault is chosen.
      received.streamIds.push_back(0);
      continue;
    }
    const int32_t id = stream["id"].get<int32_t>();
    received.streamIds.push_back(id);
    const std::string where = "stream " + std::to_string(id) + ": ";
    auto method = stream.find("method");
    if (method == stream.end()) {
      if (!isWritable(id)) fail(where + "written without being writable");
    } else if (*method != Json(kMethodRead)) {
      // Such a stream is not added to readIds, so it counts as a write here, and the second pass
      // applies it as one.
      fail(where + "\"method\" " + platform::dumpJson(*method) + " (writes carry none, reads 1)");
    } else {
      if (!isReadable(id)) fail(where + "read without being readable");
      readIds.push_back(id);
    }
    if (stream.contains("value") && stream["value"].is_null()) fail(where + "a null \"value\"");
  }
  const bool switchRead = std::any_of(readIds.begin(), readIds.end(), isSwitchRead);
  // Compares all reads of the request, not just the switch ones: reading 1302 alone fails, and so
  // does adding 210 to the four.
  if (switchRead && !std::equal(readIds.begin(), readIds.end(), std::begin(kSwitchRead), std::end(kSwitchRead)))
    fail("the switch status is read as 1302, 1301, 1303, 1304");
  if (switchRead && readIds.size() != received.streamIds.size()) fail("the switch status read mixes in writes");
  // Logged before the fault is taken, so a request whose answer is withheld still shows up in
  // received().
  received_.push_back(received);

  const std::optional<int32_t> first =
      received.streamIds.empty() ? std::nullopt : std::optional<int32_t>(received.streamIds.front());
  // Fewer reads than streams means at least one write. Without a matching fault a default one is
  // used: normal reply, delivered once, no errorcodes.
  answer.fault = takeFault(first, readIds.size() < received.streamIds.size()).value_or(SimSocketFault{});

  Json replies = Json::array();
  // Streams take effect in order, so a read sees a write placed before it, and a refused stream
  // does not undo earlier ones. Streams without an integer id get no reply entry.
  for (const auto& stream : streams) {
    if (!stream.is_object() || !stream.contains("id") || !stream["id"].is_number_integer()) continue;
    const int32_t id = stream["id"].get<int32_t>();
    const bool read = stream.value("method", Json()) == Json(kMethodRead);
    // A missing value becomes null, which the type checks in apply refuse; 200 and 1204 do not
    // look at it.
    const Json value = stream.contains("value") ? stream["value"] : Json();
    Json reply = Json{{"id", id}, {"errorcode", 0}};
    // Looked up before apply runs, which is why a stream with a scripted errorcode leaves the
    // state alone.
    auto scripted = answer.fault.errorcodes.find(id);
    if (scripted != answer.fault.errorcodes.end()) {
      reply["errorcode"] = scripted->second;
    } else if (auto result = apply(id, read, value); result.refused) {
      reply["errorcode"] = kRefused;
    } else {
      if (result.value) reply["value"] = std::move(*result.value);
      // Tests whether a code is present, not whether it is non-zero: the default 0 still makes a
      // finish message due.
      if (id == 202 && state_.upgradeFinishCode) answer.upgradeFinish = upgradeFinishPayload(*state_.upgradeFinishCode);
    }
    replies.push_back(std::move(reply));
  }

  // Only the text is swapped here. The streams have already been applied, so the state has changed
  // even when the reply is not JSON.
  switch (answer.fault.body) {
    case SimSocketFault::Body::Reply: answer.reply = replyText(replies); break;
    case SimSocketFault::Body::NotJson: answer.reply = "streams: not JSON"; break;
    case SimSocketFault::Body::NoStreams: answer.reply = R"({"errorcode":0})"; break;
    case SimSocketFault::Body::EmptyStreams: answer.reply = replyText(Json::array()); break;
  }
  return answer;
}

// Each case checks its input before it assigns, so a refusal leaves the state as it was. Only 210,
// 1200, 1203 and 1301 to 1304 look at read; the others act the same either way.
SimSocketDevice::Applied SimSocketDevice::apply(int32_t id, bool read, const Json& value) {
  SimSocketState& s = state_;
  Applied out;
  auto refuse = [&] {
    out.refused = true;
    return out;
  };
  switch (id) {
    case 200: out.value = deviceRecordLocked(); break;
    case 201:
      if (!value.is_string()) return refuse();
      s.name = value.get<std::string>();
      break;
    case 202:
      if (!value.is_object()) return refuse();
      s.upgrade = value;
      break;
    case 210:
      if (read) {
        // The read wraps the list in an object of its own, while the write takes the bare array;
        // 1203 uses the bare array both ways.
        out.value = Json{{"streams", s.timerTasks}};
      } else {
        if (!value.is_array()) return refuse();
        s.timerTasks = value;
      }
      break;
    case 402: {
      if (!value.is_object()) return refuse();
      const Json station = value.value("station", Json::object()).value("Connect_Station", Json::object());
      s.join = SimSocketJoin{textOf(station, "ssid"), textOf(station, "bssid"), textOf(station, "password")};
      break;
    }
    case 1100:
      if (!value.is_string()) return refuse();
      s.mainAccount = value.get<std::string>();
      break;
    case 1101:
      // The name must equal the bound account. With none bound the comparison fails too, so a
      // second unbinding is refused.
      if (!value.is_string() || s.mainAccount != value.get<std::string>()) return refuse();
      s.mainAccount.reset();
      break;
    case 1102: {
      if (!value.is_object()) return refuse();
      const std::string user = textOf(value, "user_token");
      const int32_t group = intOf(value.value("group", Json(0)));
      // One entry per user: writing group 1 and then group 2 for the same user leaves a single
      // entry with 2.
      auto it = std::find_if(s.accounts.begin(), s.accounts.end(), [&](const auto& a) { return a.first == user; });
      if (it == s.accounts.end())
        s.accounts.emplace_back(user, group);
      else
        it->second = group;
      break;
    }
    case 1103: {
      if (!value.is_string()) return refuse();
      const auto before = s.accounts.size();
      std::erase_if(s.accounts, [&](const auto& a) { return a.first == value.get<std::string>(); });
      // An unchanged size means that the user was not listed, which is refused.
      if (s.accounts.size() == before) return refuse();
      break;
    }
    case 1200:
      if (read) {
        out.value = s.constTemp.value_or(Json{{"enable", 0}, {"data", Json::array()}});
      } else {
        if (!value.is_object()) return refuse();
        s.constTemp = value;
      }
      break;
    case 1201: out.value = Json{{"description", platform::base64Encode(s.airState)}}; break;
    case 1202:
      if (!value.is_array() || value.empty()) return refuse();
      // Entries are not refused one by one; a malformed one is still recorded, with plain unset.
      for (const auto& entry : value) s.irSends.push_back(irSendOf(entry));
      break;
    case 1203:
      if (read) {
        out.value = s.sleepCurves;
      } else {
        if (!value.is_array()) return refuse();
        s.sleepCurves = value;
      }
      break;
    case 1204:
      ++s.learnCount;
      out.value = Json{{"wave", platform::base64Encode(learnedReply(s.learnedSignal, s.learnedTime, s.learnedCycles))}};
      break;
    case 1205:
      if (!value.is_number()) return refuse();
      s.threshold = intOf(value);
      break;
    case 1301:
    case 1302:
    case 1303:
    case 1304: {
      // One reference serves both read and write; 1304 is what remains at the end of the chain.
      int32_t& field = id == 1301 ? s.usb : id == 1302 ? s.power : id == 1303 ? s.repeat : s.wifi;
      if (read) {
        out.value = field;
      } else {
        if (!value.is_number() && !value.is_boolean()) return refuse();
        // Stored as 0 or 1 only, so a written 5 reads back as 1.
        field = intOf(value) != 0 ? 1 : 0;
      }
      break;
    }
    default: return refuse();
  }
  return out;
}

void SimSocketDevice::script(SimSocketFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(std::move(fault));
}

size_t SimSocketDevice::scriptedFaults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_.size();
}

SimSocketState SimSocketDevice::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

// The callback runs with the lock held, so it must not call members that lock, such as state() or
// script().
void SimSocketDevice::edit(const std::function<void(SimSocketState&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(state_);
}

void SimSocketDevice::recordCheckFailure(std::string what) {
  std::lock_guard<std::mutex> lock(mutex_);
  checkFailures_.push_back(std::move(what));
}

std::vector<std::string> SimSocketDevice::checkFailures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkFailures_;
}

std::vector<SimSocketReceived> SimSocketDevice::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

Json SimSocketDevice::deviceRecordLocked() const {
  return Json{{"name", state_.name}, {"ip", state_.ip},           {"mac", state_.mac},
              {"sn", state_.sn},     {"version", state_.version}, {"token", token_}};
}

Json SimSocketDevice::deviceRecord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceRecordLocked();
}

std::string SimSocketDevice::heartBeatPayload(int32_t streamId, int32_t value, int32_t at) {
  return replyText(Json::array({Json{{"id", streamId}, {"value", value}, {"at", at}}}));
}

std::string SimSocketDevice::upgradeFinishPayload(int32_t code) {
  return replyText(Json::array({Json{{"id", 202}, {"errorcode", code}}}));
}

std::string SimSocketDevice::provisioningPayload(bool valueAsText) const {
  const Json record = deviceRecord();
  // As text, the record is serialised first and then embedded as a JSON string, so the receiver
  // has to parse twice.
  const Json value = valueAsText ? Json(platform::dumpJson(record)) : record;
  return replyText(Json::array({Json{{"id", 403}, {"value", value}}}));
}

std::string SimSocketDevice::requestTopicBase() const { return kFeedsPrefix + token_ + "/request/"; }

std::string SimSocketDevice::responseTopic(std::string_view id) const {
  return kFeedsPrefix + token_ + "/response/" + std::string(id);
}

std::string SimSocketDevice::streamTopic(int32_t streamId) const {
  return kFeedsPrefix + token_ + "/streams/" + std::to_string(streamId);
}

// Cuts the topic after the prefix into token and rest, where rest keeps its slash. From
// v1/feeds/T1/streams/202, OtherToken gives v1/feeds/T1-other/streams/202 and UnknownStream gives
// v1/feeds/T1/streams/1305.
std::string SimSocketDevice::nearMissTopic(SimSocketFault::NearMiss kind, std::string_view topic) {
  const std::string_view prefix = kFeedsPrefix;
  std::string_view token;
  std::string_view rest;
  if (topic.starts_with(prefix)) {
    const std::string_view tail = topic.substr(prefix.size());
    const size_t slash = tail.find('/');
    // Without a further slash, substr takes the whole tail as the token and rest stays empty.
    token = tail.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : tail.substr(slash);
  }
  switch (kind) {
    case SimSocketFault::NearMiss::LongerTopic: return std::string(topic) + "0";
    case SimSocketFault::NearMiss::DeeperTopic: return std::string(topic) + "/x";
    case SimSocketFault::NearMiss::OtherToken: return std::string(prefix) + std::string(token) + "-other" + std::string(rest);
    case SimSocketFault::NearMiss::UnknownStream: return std::string(prefix) + std::string(token) + "/streams/1305";
  }
  return std::string(topic);
}

// The first two segments repeat kFeedsPrefix in split form; change both together.
std::vector<std::string> SimSocketDevice::coapPath() const { return {"v1", "feeds", token_, "request"}; }

Bytes SimSocketDevice::learnedReply(const Bytes& plain, uint16_t time, uint16_t cycles) {
  uint8_t filler = 0x35;
  // The filler bytes are a fixed sequence that wraps at 8 bits (0x80, 0xCB, 0x16 and so on) and
  // starts anew in each call, so replies are repeatable.
  const Bytes body = SocketIrScramble::scramble(plain, [&filler] { return filler += 0x4B; });
  Bytes out = {MorvekDevUtil::kSocketReplyTag};
  // The order is part of the format: one tag byte and four 16-bit fields, nine bytes before the
  // body. With the default signal, the last three fields are E8 03 (1000), 26 00 (38) and 06 00 (6
  // plain bytes).
  putLittle16(out, body.size());
  putLittle16(out, time);
  putLittle16(out, cycles);
  putLittle16(out, plain.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
