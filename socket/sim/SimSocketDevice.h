// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated smart socket: the state the streams protocol reads and writes,
// and the one request handler both front ends (MQTT and CoAP) share. A front
// end hands the handler the request text it received and gets back the
// reply text with the fault scripted for that request; the front end then
// delivers (or withholds) the reply as the fault says.
//
// The handler checks the request envelope as it reads it ("user_token"
// present, writes without "method", reads with method 1, the switch-status
// read as 1302, 1301, 1303, 1304); a failed check is recorded, never thrown.
// Front ends record their own transport checks in the same list.
//
// Every member is safe from any thread: the front ends call in from their
// network threads while the test reads the state.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <deque>
#include <utility>
#include <vector>

#include "platform/Types.h"

// What the socket does with one request besides answering it normally.
struct SimSocketFault {
  // How the front end delivers the answer.
  enum class Delivery {
    Answer,     // once, after delayMs
    Silent,     // never
    Twice,      // twice, after delayMs
    AfterNext,  // kept until the next request's answer has gone out, then sent (replies out of order)
    Hold,       // kept until the test releases it through the front end
    // CoAP only
    Separate,   // an empty acknowledgement at once, the answer as a separate response after delayMs
    NoPayload,  // a 2.05 acknowledgement without payload
    Reset,      // RST in place of the acknowledgement
  };
  // What the answer holds; applied by the device.
  enum class Body {
    Reply,         // the socket's reply
    NotJson,       // text that is not JSON
    NoStreams,     // a JSON object without "streams"
    EmptyStreams,  // {"streams": []}
  };
  // Topics that only look like the one a message belongs on.
  enum class NearMiss {
    LongerTopic,    // the topic with "0" appended (…/streams/2020 for …/streams/202)
    DeeperTopic,    // the topic with "/x" appended
    OtherToken,     // the same topic under another device token
    UnknownStream,  // …/streams/1305 of the same token
  };

  // The fault waits for the next request whose first stream has this id;
  // without one it takes the next request.
  std::optional<int32_t> stream;
  // Waits for a request that writes (reads of the stream pass it by).
  bool writesOnly = false;
  Delivery delivery = Delivery::Answer;
  Body body = Body::Reply;
  // How long the answer waits. The MQTT front end waits on the main queue's
  // clock (virtual under a test's run loop); the CoAP front end waits on its
  // I/O thread in real time, so CoAP tests that need a late answer hold it
  // (Delivery::Hold) and release it after advancing the virtual clock.
  int64_t delayMs = 0;
  // Stream id to errorcode: those streams fail with the code and change nothing.
  std::map<int32_t, int32_t> errorcodes;
  // MQTT: the same message is first published on these near-miss topics of
  // its real topic (the answer's response topic, or the upgrade finish).
  std::vector<NearMiss> nearMisses;
};

// The handler's result for one request.
struct SimSocketAnswer {
  int64_t sequence = 0;  // 1 for the first request read, then counting
  std::string reply;     // the text to send
  SimSocketFault fault;  // the fault this request took (a default one when none was scripted)
  // After an accepted firmware upgrade, the finish message to publish on
  // …/streams/202 once the reply has gone; nothing when no finish is due.
  std::optional<std::string> upgradeFinish;
};

// One request as the device received it.
struct SimSocketReceived {
  int64_t sequence = 0;
  std::string text;
  std::vector<int32_t> streamIds;  // the ids of its streams, in order
  std::chrono::steady_clock::time_point at;
};

// One infrared code the socket was told to send.
struct SimSocketIrSend {
  Bytes wave;                  // as received: length (u16 LE) and scrambled body
  std::optional<Bytes> plain;  // the device payload unscrambled; nothing when the wave is malformed
  std::optional<Bytes> description;
};

// The network the socket was told to join.
struct SimSocketJoin {
  std::string ssid;
  std::string bssid;
  std::string password;
};

// Everything the streams read and write.
struct SimSocketState {
  std::string name = "MorVek Socket";
  std::string ip = "127.0.0.1";
  std::string mac = "AA:BB:CC:00:11:22";
  std::string sn = "SN0001";
  std::string version = "MV_S1_V12";
  int32_t power = 0;   // 1302
  int32_t usb = 0;     // 1301
  int32_t repeat = 0;  // 1303
  int32_t wifi = 1;    // 1304
  std::optional<std::string> mainAccount;                 // 1100 / 1101
  std::vector<std::pair<std::string, int32_t>> accounts;  // 1102 / 1103: user token, group
  Json timerTasks = Json::array();                        // 210, as written
  std::optional<Json> constTemp;                          // 1200, as written
  Json sleepCurves = Json::array();                       // 1203, as written
  std::optional<int32_t> threshold;                       // 1205
  Bytes airState = Bytes(19, 0);                          // 1201: the 19-byte packet
  std::vector<SimSocketIrSend> irSends;                   // 1202
  // 1204: the learned signal, as run-length bytes (bit 7 set on marks), and
  // the carrier measurement sent with it.
  Bytes learnedSignal = {0xA3, 0x23, 0xE9, 0x23, 0xA3, 0x23};
  uint16_t learnedTime = 1000;   // measuring time, microseconds
  uint16_t learnedCycles = 38;   // carrier cycles in that time
  int32_t learnCount = 0;
  std::optional<Json> upgrade;   // 202: the last accepted {"url", "ver"}
  // The errorcode of the upgrade finish; nothing: the socket never reports it.
  std::optional<int32_t> upgradeFinishCode = 0;
  std::optional<SimSocketJoin> join;  // 402
};

class SimSocketDevice {
 public:
  explicit SimSocketDevice(std::string token);
  SimSocketDevice(const SimSocketDevice&) = delete;
  SimSocketDevice& operator=(const SimSocketDevice&) = delete;

  const std::string& token() const { return token_; }

  // ---- the handler
  // Reads one request text, applies it to the state and answers it.
  SimSocketAnswer handleRequest(std::string_view requestText);

  // ---- scripting
  // Appends a fault; each request takes the first fault that applies to it.
  void script(SimSocketFault fault);
  // Faults not taken yet.
  size_t scriptedFaults() const;
  // A copy of the state, and a change of it.
  SimSocketState state() const;
  void edit(const std::function<void(SimSocketState&)>& change);

  // ---- checks
  void recordCheckFailure(std::string what);
  std::vector<std::string> checkFailures() const;
  std::vector<SimSocketReceived> received() const;

  // ---- what the socket publishes by itself
  // {"name", "ip", "mac", "sn", "version", "token"}.
  Json deviceRecord() const;
  // {"streams": [{"id", "value", "at"}]}.
  static std::string heartBeatPayload(int32_t streamId, int32_t value, int32_t at);
  // {"streams": [{"id": 202, "errorcode": code}]}.
  static std::string upgradeFinishPayload(int32_t code);
  // {"streams": [{"id": 403, "value": the device record, or its JSON text}]}.
  std::string provisioningPayload(bool valueAsText) const;

  // ---- topics and paths
  static constexpr const char* kFeedsPrefix = "v1/feeds/";
  std::string requestTopicBase() const;                  // v1/feeds/<token>/request/
  std::string responseTopic(std::string_view id) const;  // v1/feeds/<token>/response/<id>
  std::string streamTopic(int32_t streamId) const;       // v1/feeds/<token>/streams/<id>
  // A topic that only looks like `topic` (a v1/feeds/<token>/… topic).
  static std::string nearMissTopic(SimSocketFault::NearMiss kind, std::string_view topic);
  // The Uri-Path segments of the CoAP request resource: v1, feeds, token, request.
  std::vector<std::string> coapPath() const;

  // The learned-signal reply of stream 1204: byte 102, scrambled length,
  // measuring time, carrier cycles, plain length (u16 LE each), the scrambled body.
  static Bytes learnedReply(const Bytes& plain, uint16_t time, uint16_t cycles);

 private:
  // What one stream did: refused, or accepted with the value a read answers.
  struct Applied {
    bool refused = false;
    std::optional<Json> value;
  };
  // The following run with mutex_ held.
  std::optional<SimSocketFault> takeFault(std::optional<int32_t> firstStream, bool writes);
  Applied apply(int32_t streamId, bool read, const Json& value);
  Json deviceRecordLocked() const;

  const std::string token_;
  mutable std::mutex mutex_;
  SimSocketState state_;
  std::deque<SimSocketFault> faults_;
  std::vector<std::string> checkFailures_;
  std::vector<SimSocketReceived> received_;
  int64_t sequence_ = 0;
};
