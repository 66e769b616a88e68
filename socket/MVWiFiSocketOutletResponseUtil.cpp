// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletResponseUtil.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "emitters/MVIrData.h"
#include "emitters/MorvekDevUtil.h"
#include "model/MVAirRemoteState.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHeartBeatData.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"

namespace {

using Streams = MVWiFiSocketOutletResponseUtil::Streams;

// Makes a view, not a copy: the text is valid only as long as the bytes behind it.
std::string_view asText(std::span<const uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The first stream of a reply; null when the reply brought none.
const MVWiFiSocketOutletStream* firstStream(const Streams& streams) {
  if (!streams || streams->empty()) return nullptr;
  // A null first entry also comes out as null, so callers treat it like a reply without streams.
  return streams->front().get();
}

// The value of a successful stream when it is a JSON object.
const Json* objectValue(const MVWiFiSocketOutletStream& stream) {
  // Null covers a failed stream, a missing value and a value of another type alike. Callers that
  // need to tell these apart look at _errorcode themselves. The pointer leads into the stream and
  // must not outlive it.
  if (stream._errorcode != 0 || !stream._value || !stream._value->is_object()) return nullptr;
  return &*stream._value;
}

// A key that holds JSON null still gives a pointer; only a missing key gives nullptr. The result
// points into `object`.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The bytes of the Base64 text under `key`; nothing when absent or not Base64.
std::optional<Bytes> base64Member(const Json& object, const char* key) {
  const Json* text = member(object, key);
  // The type test must come first, because get_ref throws when the value is not a string.
  if (text == nullptr || !text->is_string()) return std::nullopt;
  return platform::base64Decode(text->get_ref<const std::string&>());
}

// Whether each of `keys` that `object` holds is a whole number of 32 bits.
bool hasWholeFields(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Json* value = member(object, key);
    // A missing key passes, but a key that is present must hold a number that fits. {"id": 1302}
    // is accepted, {"id": 1302, "errorcode": null} is not.
    if (value != nullptr && !MVWiFiSocketOutletResponseUtil::wholeInt32(*value)) return false;
  }
  return true;
}

// Gives 0 when the key is missing, so callers cannot tell a missing field from a written 0.
int32_t intMember(const Json& object, const char* key) {
  int32_t out = 0;
  if (const Json* value = member(object, key)) mvmodel_detail::readInt32(*value, out);
  return out;
}

// The signal of a learned-signal reply held in Base64 under "wave".
std::shared_ptr<MVIrData> learnedSignal(const Json& object) {
  return MorvekDevUtil::socketIrIn(base64Member(object, "wave"));
}

// Fills a step's or point's code from its {"wave", "description"} object:
// carrier and code blob from the learned-signal reply (left as they are
// when it cannot be read), the packet from the description.
template <class Step>
void readInfrared(const Json* infrared, Step& step) {
  if (infrared == nullptr || !infrared->is_object()) return;
  if (auto signal = learnedSignal(*infrared)) {
    step._freq = signal->_freq;
    step._wave = signal->_data;
  }
  // Set in every case, unlike the carrier and blob above: a missing or unreadable description
  // clears the packet.
  step._desc = base64Member(*infrared, "description");
}

template <class Record>
std::vector<std::shared_ptr<Record>> recordsOfList(const Json& list) {
  return Record::objectsWithDictionaryArray(list);
}

}  // namespace

std::optional<Json> MVWiFiSocketOutletResponseUtil::readStreamList(std::string_view payload) {
  // The size is tested before parsing, so an oversized message costs no parse. A payload of
  // exactly kMaxMessageBytes is still read.
  if (payload.size() > kMaxMessageBytes) return std::nullopt;
  auto reply = platform::parseJson(payload);
  if (!reply || !reply->is_object()) return std::nullopt;
  auto streams = reply->find("streams");
  if (streams == reply->end() || !streams->is_array()) return std::nullopt;
  // The parsed reply ends with this function, so its array is moved out and not copied.
  return std::move(*streams);
}

// Accepts 5 and 5.0; refuses 5.5, "5", true and null. Numbers outside 32 bits are refused and not
// cut down, so 2147483648 gives nothing.
std::optional<int32_t> MVWiFiSocketOutletResponseUtil::wholeInt32(const Json& value) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Unsigned numbers are handled first because is_number_integer is true for them as well. Read as
  // int64_t, 18446744073709551615 would turn into -1 and pass the range test below.
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(kMax)) return std::nullopt;
    return static_cast<int32_t>(n);
  }
  if (value.is_number_integer()) {
    const int64_t n = value.get<int64_t>();
    if (n < kMin || n > kMax) return std::nullopt;
    return static_cast<int32_t>(n);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // All tests come before the cast, since converting a double that is out of range or not finite
    // to int32_t is undefined. Both limits are exact as doubles, so the comparison loses nothing.
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(kMin) || d > static_cast<double>(kMax)) {
      return std::nullopt;
    }
    return static_cast<int32_t>(d);
  }
  return std::nullopt;
}

// Turns each entry that is an object into one stream, in order. Good entries are parsed in full;
// entries with a bad number field become placeholders that carry kUnusableReply.
std::optional<MVWiFiSocketOutletStreamList> MVWiFiSocketOutletResponseUtil::readStreams(std::string_view payload) {
  auto list = readStreamList(payload);
  if (!list) return std::nullopt;
  MVWiFiSocketOutletStreamList streams;
  bool usable = false;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    if (hasWholeFields(entry, {"id", "method", "errorcode"})) {
      streams.push_back(MVWiFiSocketOutletStream::objectWithDictionary(entry));
      usable = true;
      continue;
    }
    // The placeholder keeps the entry's position. If it were dropped, a handler that reads the
    // first stream would take the next stream's answer for this one. {"id": 1301, "errorcode":
    // "x"} keeps id 1301; an id that is no whole number becomes 0.
    auto unusable = std::make_shared<MVWiFiSocketOutletStream>();
    if (const Json* id = member(entry, "id")) unusable->_id = wholeInt32(*id).value_or(0);
    unusable->_errorcode = kUnusableReply;
    streams.push_back(std::move(unusable));
  }
  // An empty list is a valid reply and gives an empty result. A list with entries but no good one,
  // such as [1, 2], counts as no reply at all.
  if (!list->empty() && !usable) return std::nullopt;
  return streams;
}

std::optional<MVWiFiSocketOutletStreamList> MVWiFiSocketOutletResponseUtil::readStreams(
    std::span<const uint8_t> payload) {
  return readStreams(asText(payload));
}

std::optional<MVWiFiSocketOutletHeartBeatList> MVWiFiSocketOutletResponseUtil::readHeartBeatData(
    std::string_view payload) {
  auto list = readStreamList(payload);
  if (!list) return std::nullopt;
  MVWiFiSocketOutletHeartBeatList readings;
  for (const Json& entry : *list) {
    // Bad readings are dropped without a placeholder, so the result may be shorter than the list,
    // or empty, and still count as read.
    if (entry.is_object() && hasWholeFields(entry, {"id", "value", "at"})) {
      readings.push_back(MVWiFiSocketOutletHeartBeatData::objectWithDictionary(entry));
    }
  }
  return readings;
}

std::optional<MVWiFiSocketOutletHeartBeatList> MVWiFiSocketOutletResponseUtil::readHeartBeatData(
    std::span<const uint8_t> payload) {
  return readHeartBeatData(asText(payload));
}

void MVWiFiSocketOutletResponseUtil::onGetResponse(const Streams& streams, const CodeCallback& callback) {
  // Calling an empty std::function throws, so each handler here leaves first when there is no
  // callback.
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  // Only the first stream's code counts; later streams are not looked at.
  callback(s0 ? s0->_errorcode : kNoReply);
}

std::string MVWiFiSocketOutletResponseUtil::shownName(const std::string& name) {
  // The whole name is replaced, not just the matching part. The match may sit anywhere in the name
  // and is case-sensitive.
  return name.find("MorVek") != std::string::npos ? std::string(kProductName) : name;
}

void MVWiFiSocketOutletResponseUtil::onGetDeviceInfo(const Streams& streams, const DeviceInfoCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(kNoReply, nullptr);
  const Json* value = objectValue(*s0);
  // The stream's own code is passed on. It can be 0 when the value is missing or no object, so a
  // receiver must test the record and not just the code.
  if (!value) return callback(s0->_errorcode, nullptr);
  auto info = MVWiFiSocketOutletDeviceInfo::objectWithDictionary(*value);
  // Must run before the next line, which may overwrite _name; afterwards the name as the socket
  // sent it would be lost.
  info->_sentName = info->_name;
  if (info->_name) info->_name = shownName(*info->_name);
  callback(0, info);
}

void MVWiFiSocketOutletResponseUtil::onGetAirCondState(const Streams& streams, const AirStateCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(kNoReply, nullptr);
  const Json* value = objectValue(*s0);
  auto state = value ? MVAirRemoteState::fromSocketOutletPacket(base64Member(*value, "description")) : nullptr;
  // Every failure past the first-stream test ends in kUnusableReply: an error code from the
  // socket, a missing description or a packet that gives no state. The socket's own code is not
  // passed on here.
  if (!state) return callback(kUnusableReply, nullptr);
  callback(0, state);
}

void MVWiFiSocketOutletResponseUtil::onSendIR(const Streams& streams, const IrDataCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  // The data argument comes first and the code second, the reverse of the other handlers. Sending
  // brings no signal back, so the data is null in every case.
  callback(nullptr, s0 ? s0->_errorcode : kNoReply);
}

void MVWiFiSocketOutletResponseUtil::onLearnIR(const Streams& streams, const IrDataCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(nullptr, kNoReply);
  const Json* value = objectValue(*s0);
  // Signal and code are reported independently: code 0 may come with a null signal when the value
  // is no object or its wave cannot be read.
  callback(value ? learnedSignal(*value) : nullptr, s0->_errorcode);
}

void MVWiFiSocketOutletResponseUtil::onGetSwicthStatus(const Streams& streams, const SwitchStatusCallback& callback) {
  if (!callback) return;
  // Tests only that a first stream is there. The loop below goes through all streams and picks
  // them by id, so the order of the answers does not matter.
  if (!firstStream(streams)) return callback(kNoReply, nullptr);
  auto status = std::make_shared<MVWiFiSocketOutletSwitchStatus>();
  bool set = false;
  for (const auto& stream : *streams) {
    if (!stream || stream->_errorcode != 0) continue;
    int32_t* field = nullptr;
    switch (stream->_id) {
      case 1302: field = &status->_power; break;
      case 1301: field = &status->_usb; break;
      case 1303: field = &status->_repeat; break;
      case 1304: field = &status->_wifi; break;
      // This `continue` belongs to the loop, not the switch: an unknown id skips the write through
      // `field`, which is still null, and does not mark the status as set.
      default: continue;
    }
    // Starts at 0, so a successful stream without a value reads as off. Any non-zero number is
    // stored as 1.
    int32_t value = 0;
    if (stream->_value) mvmodel_detail::readInt32(*stream->_value, value);
    *field = value != 0 ? 1 : 0;
    set = true;
  }
  // Reached when streams came but none was both successful and known. If at least one was, the
  // status is delivered and the other fields keep their defaults.
  if (!set) return callback(kUnusableReply, nullptr);
  callback(0, status);
}

void MVWiFiSocketOutletResponseUtil::onGetTimerTask(const Streams& streams, const TimerTasksCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(kNoReply, std::nullopt);
  const Json* value = objectValue(*s0);
  // The tasks are read from a "streams" array inside the value object, whereas addTimerTask writes
  // them as the bare value.
  const Json* list = value ? member(*value, "streams") : nullptr;
  if (!list || !list->is_array()) return callback(s0->_errorcode, std::nullopt);
  auto tasks = recordsOfList<MVWiFiSocketOutletTimerTask>(*list);
  // Null and unusable tasks are removed before delivery. If none remains, the receiver gets code 0
  // with an empty list, which differs from no list at all.
  std::erase_if(tasks, [](const auto& task) { return !task || !task->isUsable(); });
  callback(0, tasks);
}

void MVWiFiSocketOutletResponseUtil::onGetConstTempTask(const Streams& streams, const ConstTempCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(kNoReply, nullptr);
  const Json* value = objectValue(*s0);
  if (!value) return callback(s0->_errorcode, nullptr);
  auto task = std::make_shared<MVWiFiSocketOutletConstTemp>();
  task->_enable = intMember(*value, "enable");
  // Makes the list present from the start, so a value without a "data" array gives a task with
  // zero steps and not one without a list.
  task->_durations.emplace();
  const Json* data = member(*value, "data");
  if (data && data->is_array()) {
    for (const auto& entry : *data) {
      if (!entry.is_object()) continue;
      auto step = std::make_shared<MVWiFiSocketOutletInfraredDuration>();
      readInfrared(member(entry, "infrareds"), *step);
      // Read whether or not the infrared part could be, so a step with an unreadable code keeps
      // its place and its duration.
      step->_duration = intMember(entry, "duration");
      task->_durations->push_back(std::move(step));
    }
  }
  callback(0, task);
}

void MVWiFiSocketOutletResponseUtil::onGetSleepCurveTask(const Streams& streams,
                                                         const SleepCurvesCallback& callback) {
  if (!callback) return;
  const auto* s0 = firstStream(streams);
  if (!s0) return callback(kNoReply, std::nullopt);
  // The value must be an array here, so objectValue, which accepts objects only, cannot be used.
  // The stream's code is passed on even when it is 0 and only the type is wrong.
  if (s0->_errorcode != 0 || !s0->_value || !s0->_value->is_array()) return callback(s0->_errorcode, std::nullopt);
  MVWiFiSocketOutletSleepCurveList curves;
  for (const auto& entry : *s0->_value) {
    if (!entry.is_object()) continue;
    auto curve = std::make_shared<MVWiFiSocketOutletSleepCurve>();
    curve->_enable = intMember(entry, "enable");
    // As with the constant-temperature steps, the list exists even when "timers" is missing, so
    // the curve is kept with zero points.
    curve->_timers.emplace();
    const Json* timers = member(entry, "timers");
    if (timers && timers->is_array()) {
      for (const auto& item : *timers) {
        if (!item.is_object()) continue;
        auto point = std::make_shared<MVWiFiSocketOutletSleepPoint>();
        readInfrared(member(item, "infrared"), *point);
        point->_timestamp = intMember(item, "timestamp");
        curve->_timers->push_back(std::move(point));
      }
    }
    curves.push_back(std::move(curve));
  }
  // An empty array from the socket arrives as code 0 with an empty list: the read succeeded and
  // there are no curves.
  callback(0, curves);
}
