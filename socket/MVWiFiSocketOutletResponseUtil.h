// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the replies of a smart socket. A transport first reads the reply
// text into a list of streams (readStreams); exactly one reader then turns
// the list into the result code and record an operation promises:
//   0     the socket accepted the stream (and a read was read)
//   other the first stream's own errorcode, unchanged
//   -1    no list, or an empty one (time-out, failure, no stream)
//   100   a reply without usable air-conditioner state or switch status, or
//         whose first stream is unusable (see readStreams)
// Each reader calls its callback exactly once (when one is given), on the
// calling thread. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "socket/MVWiFiSocketOutletRequest.h"

class MVAirRemoteState;
class MVIrData;
class MVWiFiSocketOutletConstTemp;
class MVWiFiSocketOutletDeviceInfo;
class MVWiFiSocketOutletHeartBeatData;
class MVWiFiSocketOutletSleepCurve;
class MVWiFiSocketOutletSwitchStatus;
class MVWiFiSocketOutletTimerTask;

using MVWiFiSocketOutletHeartBeatList = std::vector<std::shared_ptr<MVWiFiSocketOutletHeartBeatData>>;
using MVWiFiSocketOutletTimerTaskList = std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>>;
using MVWiFiSocketOutletSleepCurveList = std::vector<std::shared_ptr<MVWiFiSocketOutletSleepCurve>>;

class MVWiFiSocketOutletResponseUtil {
 public:
  // The code of a reply that brought no list.
  static constexpr int32_t kNoReply = -1;
  // The code of a change that went out and had no reply in time, the
  // socket may still take or may have taken: published on the broker while
  // the channel was connected (the broker hands it to the socket when it is
  // back), or sent to the socket over CoAP.
  static constexpr int32_t kUnanswered = -2;
  static constexpr int32_t kUnansweredLocal = -3;
  // Whether `code` says no reply came, the change sent or not.
  static bool noReply(int32_t code) { return code == kNoReply || code == kUnanswered || code == kUnansweredLocal; }
  // The code of a reply without usable content for a state or status read.
  static constexpr int32_t kUnusableReply = 100;
  // The name shown for a socket whose reported name holds "MorVek".
  static constexpr const char* kProductName = "Morvek智能遥控插座";
  // The name shown for a socket that reports `name`.
  static std::string shownName(const std::string& name);

  // ---- the reply text
  // The longest message read; a longer one is dropped before parsing.
  static constexpr size_t kMaxMessageBytes = size_t{1} << 20;
  // The "streams" list of a reply: the payload, at most kMaxMessageBytes,
  // read as UTF-8 JSON; nothing unless it is an object whose "streams" value
  // is a list.
  static std::optional<Json> readStreamList(std::string_view payload);
  // What a message says as a reply: that list as stream records, or nothing
  // when the message does not read as a reply (a message that answers
  // nothing). Entries that are not objects are skipped. "id", "method" and
  // "errorcode", when present, must be whole numbers of 32 bits: a stream
  // with a fraction, a text or a number out of range there is unusable and
  // reads as errorcode 100 without a value (its id kept when that one is
  // whole). A list that is not empty but holds no usable stream does not
  // read as a reply; an empty list does (it holds no stream).
  static std::optional<MVWiFiSocketOutletStreamList> readStreams(std::string_view payload);
  static std::optional<MVWiFiSocketOutletStreamList> readStreams(std::span<const uint8_t> payload);
  // The same list read as heartbeat readings ("id", "value", "at"): a reading
  // whose fields are not whole numbers of 32 bits is left out.
  static std::optional<MVWiFiSocketOutletHeartBeatList> readHeartBeatData(std::string_view payload);
  static std::optional<MVWiFiSocketOutletHeartBeatList> readHeartBeatData(std::span<const uint8_t> payload);
  // A JSON number that is whole and fits 32 bits; nothing for anything else.
  static std::optional<int32_t> wholeInt32(const Json& value);

  // ---- the readers
  using CodeCallback = std::function<void(int32_t code)>;
  using DeviceInfoCallback = std::function<void(int32_t code, std::shared_ptr<MVWiFiSocketOutletDeviceInfo>)>;
  using AirStateCallback = std::function<void(int32_t code, std::shared_ptr<MVAirRemoteState>)>;
  using IrDataCallback = std::function<void(std::shared_ptr<MVIrData>, int32_t code)>;
  using SwitchStatusCallback = std::function<void(int32_t code, std::shared_ptr<MVWiFiSocketOutletSwitchStatus>)>;
  using TimerTasksCallback = std::function<void(int32_t code, const std::optional<MVWiFiSocketOutletTimerTaskList>&)>;
  using ConstTempCallback = std::function<void(int32_t code, std::shared_ptr<MVWiFiSocketOutletConstTemp>)>;
  using SleepCurvesCallback =
      std::function<void(int32_t code, const std::optional<MVWiFiSocketOutletSleepCurveList>&)>;

  using Streams = std::optional<MVWiFiSocketOutletStreamList>;

  // The first stream's errorcode.
  static void onGetResponse(const Streams& streams, const CodeCallback& callback);
  // 200: the device information when the first stream succeeded with an
  // object value ("MorVek" in the name gives kProductName).
  static void onGetDeviceInfo(const Streams& streams, const DeviceInfoCallback& callback);
  // 1201: the state of the Base64 packet under "description"; 100 without one.
  static void onGetAirCondState(const Streams& streams, const AirStateCallback& callback);
  // 1202: never a signal; the first stream's errorcode.
  static void onSendIR(const Streams& streams, const IrDataCallback& callback);
  // 1204: the learned signal under "wave" (nothing when unreadable) and the
  // first stream's errorcode.
  static void onLearnIR(const Streams& streams, const IrDataCallback& callback);
  // 1302, 1301, 1303, 1304 from every successful stream; 100 when none was set.
  static void onGetSwicthStatus(const Streams& streams, const SwitchStatusCallback& callback);
  // 210: the tasks under the value's "streams"; an unusable task
  // (MVWiFiSocketOutletTimerTask::isUsable) is left out.
  static void onGetTimerTask(const Streams& streams, const TimerTasksCallback& callback);
  // 1200: the task of the value object.
  static void onGetConstTempTask(const Streams& streams, const ConstTempCallback& callback);
  // 1203: the curves of the value list.
  static void onGetSleepCurveTask(const Streams& streams, const SleepCurvesCallback& callback);
};
