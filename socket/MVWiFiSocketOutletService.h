// SPDX-License-Identifier: GPL-3.0-or-later
// What every socket screen talks to: one object per socket and transport that
// offers each socket operation as one call with one completion, and that also
// serves as an infrared emitter (device type 4) sending through the socket's
// blaster.
//
// Completions run once, on the main queue, with an int code first and the
// record second: 0 success, the socket's own non-zero errorcode of the first
// stream, -1 when no reply came (time-out, not connected, no stream), 100
// when a reply held nothing usable or the broker refused the connection. A
// change (a completion with a code only) that went out and had no reply in
// time has -2 when it was published on a connected broker channel (it may
// still reach the socket) and -3 when it was sent over CoAP (the socket may
// have taken it); one that could not go out has -1.
// Nothing here throws.
//
// Services are made and kept by the registry (MVWiFiSocketOutletHelper); a
// service's own close() takes it out of the registry that handed it out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "emitters/MVSocketIrDevice.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"

class MVAirRemoteState;
class MVWiFiSocketOutlet;
class MVWiFiSocketOutletConstTemp;
class MVWiFiSocketOutletHelper;

class MVWiFiSocketOutletService : public MVSocketIrDevice {
 public:
  using CodeCallback = MVWiFiSocketOutletResponseUtil::CodeCallback;
  using DeviceInfoCallback = MVWiFiSocketOutletResponseUtil::DeviceInfoCallback;
  using TimerTasksCallback = MVWiFiSocketOutletResponseUtil::TimerTasksCallback;
  using ConstTempCallback = MVWiFiSocketOutletResponseUtil::ConstTempCallback;
  using SleepCurvesCallback = MVWiFiSocketOutletResponseUtil::SleepCurvesCallback;
  using AirStateCallback = MVWiFiSocketOutletResponseUtil::AirStateCallback;
  using SwitchStatusCallback = MVWiFiSocketOutletResponseUtil::SwitchStatusCallback;

  // Time-outs of the requests, in seconds.
  static constexpr int32_t kRequestTimeout = 20;
  static constexpr int32_t kTimerTaskTimeout = 15;
  static constexpr int32_t kLearnTimeout = 60;
  static constexpr int32_t kUpgradeFinishTimeout = 150;
  // The stream on which a socket reports the end of a firmware upgrade.
  static constexpr int32_t kUpgradeStream = 202;

  // (Re)connects the transport; the completion (may be empty) gets the code.
  virtual void connect(CodeCallback completion) = 0;
  virtual void getDeviceInfo(DeviceInfoCallback completion) = 0;
  virtual void setDeviceName(const std::optional<std::string>& name, CodeCallback completion) = 0;
  virtual void setMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) = 0;
  virtual void deleteMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) = 0;
  // `type`: the access group (1 main account, 2 shared user).
  virtual void addAccount(const std::optional<std::string>& userToken, int32_t type, CodeCallback completion) = 0;
  virtual void deleteAccount(const std::optional<std::string>& userToken, CodeCallback completion) = 0;
  // The socket's complete task list.
  virtual void addTimerTask(const MVWiFiSocketOutletTimerTaskList& tasks, CodeCallback completion) = 0;
  virtual void getTimerTask(TimerTasksCallback completion) = 0;
  virtual void setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task, CodeCallback completion) = 0;
  virtual void getConstTemp(ConstTempCallback completion) = 0;
  virtual void addSleepCurve(const MVWiFiSocketOutletSleepCurveList& curves, CodeCallback completion) = 0;
  virtual void getSleepCurve(SleepCurvesCallback completion) = 0;
  virtual void getAirCondState(AirStateCallback completion) = 0;
  // Sends one code blob with an air-conditioner state (none: the state-less
  // description). kNoData without a completion when the code cannot be
  // carried; otherwise kOk and the completion gets no signal and the code.
  using MVIrDevice::sendIR;
  virtual int sendIR(int32_t freq, const Bytes& blob, const std::shared_ptr<MVAirRemoteState>& state,
                     MVIrCompletion completion) = 0;
  // Asks the socket to fetch and install a firmware, then waits for the
  // socket to report the end of the upgrade.
  virtual void upgradeFirmware(const std::optional<std::string>& url, const std::optional<std::string>& version,
                               CodeCallback completion) = 0;
  // `streamId`: 1301 USB, 1302 power, 1303 repeat; `operation`: 1 on, 0 off.
  virtual void setSwicth(int32_t streamId, int32_t operation, CodeCallback completion) = 0;
  virtual void getSwicthStatus(SwitchStatusCallback completion) = 0;
  virtual void setTempThreshold(int32_t threshold, CodeCallback completion) = 0;
  // The logged-in user's token the requests carry ("" when absent).
  virtual std::optional<std::string> userToken() const = 0;
  virtual void setUserToken(std::optional<std::string> userToken) = 0;
  // The socket served.
  std::shared_ptr<MVWiFiSocketOutlet> currentDevice() const override = 0;
  virtual void setCurrentDevice(std::shared_ptr<MVWiFiSocketOutlet> device) = 0;

  // Hands the socket a Wi-Fi network to join (ssid, bssid, password). Only a
  // socket's own access point is reached this way, over the local network;
  // the broker service has no such request and answers -1.
  virtual void joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                           const std::optional<std::string>& password, CodeCallback completion) = 0;

  // The registry that holds this service; set by the registry.
  void setRegistry(std::weak_ptr<MVWiFiSocketOutletHelper> registry) { registry_ = std::move(registry); }

 protected:
  // Takes this service out of the registry that holds it (part of close()).
  void leaveRegistry();

 private:
  std::weak_ptr<MVWiFiSocketOutletHelper> registry_;
};
