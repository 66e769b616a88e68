// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON texts of the smart-socket streams requests. Every request is one
// envelope {"user_token": …, "streams": [stream, …]}; a stream object has
// "id", "method" only for reads (1; writes carry none) and "value" when
// there is one (JSON null counts as none). Byte values travel as Base64.
// Every builder makes one stream except the switch-status read (four).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

class MVAirRemoteState;
class MVWiFiSocketOutletConstTemp;
class MVWiFiSocketOutletSleepCurve;
class MVWiFiSocketOutletTimerTask;

class MVWiFiSocketOutletPayloadUtil {
 public:
  static constexpr int32_t kMethodRead = 1;
  static constexpr int32_t kMethodWrite = 2;
  // The description sent with an infrared code that stands for no
  // air-conditioner state: 19 zero bytes in Base64.
  static constexpr const char* kNoStateDescription = "AAAAAAAAAAAAAAAAAAAAAAAAAA==";

  MVWiFiSocketOutletPayloadUtil() = default;
  explicit MVWiFiSocketOutletPayloadUtil(std::optional<std::string> userToken) : userToken_(std::move(userToken)) {}

  // The logged-in user's token; sent as "" when absent.
  const std::optional<std::string>& userToken() const { return userToken_; }
  void setUserToken(std::optional<std::string> token) { userToken_ = std::move(token); }

  // ---- primitives
  // The envelope with one stream; "method" written only when it is not 2.
  std::string formPayload(int32_t streamId, const std::optional<Json>& value, int32_t method) const;
  // The write form.
  std::string formPayload(int32_t streamId, const std::optional<Json>& value) const;
  // The read form.
  std::string formReadPayload(int32_t streamId, const std::optional<Json>& value) const;

  // ---- one builder per operation
  std::string getDeviceInfo() const;                                    // 200
  std::string setDeviceName(const std::optional<std::string>& name) const;  // 201
  // 202: {"url": url or "", "ver": version (only when not empty)}.
  std::string upgradeFirmware(const std::optional<std::string>& url, const std::optional<std::string>& version) const;
  // 210: the tasks as the record writes them, without the action's "errorcode".
  std::string addTimerTask(const std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>>& tasks) const;
  // Read of 210 (kind 0), 1200 (kind 1) or 1203 (any other kind).
  std::string getScheduledTask(int32_t kind) const;
  // 402: join a network in station mode; an absent text is written as "".
  std::string joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                          const std::optional<std::string>& password) const;
  std::string setMainAccount(const std::optional<std::string>& userToken) const;     // 1100
  std::string deleteMainAccount(const std::optional<std::string>& userToken) const;  // 1101
  // 1102: {"user_token": token or "", "group": type}.
  std::string addAccount(const std::optional<std::string>& userToken, int32_t type) const;
  std::string deleteAccount(const std::optional<std::string>& userToken) const;  // 1103
  // 1200: {"enable", "data": [{"infrareds": {"wave", "description"}, "duration"}]}.
  std::string setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task) const;
  std::string getAirCondState() const;  // read of 1201
  // 1202: [{"wave": the socket infrared payload, "description": the state's
  // packet or kNoStateDescription}]; nothing when the code cannot be carried.
  std::optional<std::string> sendIR(int32_t freq, const std::optional<Bytes>& data,
                                    const std::shared_ptr<MVAirRemoteState>& state) const;
  // 1203: [{"enable", "timers": [{"timestamp", "infrared": {"wave", "description"}}]}].
  std::string addSleepCurve(const std::vector<std::shared_ptr<MVWiFiSocketOutletSleepCurve>>& curves) const;
  std::string learnIR() const;                            // 1204
  std::string setTempThreshold(int32_t threshold) const;  // 1205
  // Writes `operation` (1 on, 0 off) to a switch stream (1301 USB, 1302 power, 1303 repeat).
  std::string setSwicth(int32_t streamId, int32_t operation) const;
  // Reads 1302, 1301, 1303 and 1304, in this order.
  std::string getSwicthStatus() const;

 private:
  std::string envelope(Json streams) const;

  std::optional<std::string> userToken_;
};
