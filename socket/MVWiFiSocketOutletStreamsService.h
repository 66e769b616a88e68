// SPDX-License-Identifier: GPL-3.0-or-later
// The socket operations over a streams channel, shared by the local (CoAP)
// and the broker (MQTT) service: each operation builds its request with the
// payload builder, sends it on the channel with its time-out (20 s; 15 s for
// the timer tasks; 60 s for learning) and hands the reply's streams to its
// reader, which calls the caller's completion.
//
// A firmware upgrade is awaited in two steps: the request (20 s), then, once
// the socket has accepted it, the socket's own report on stream 202 through a
// one-shot broker listener (150 s), whatever channel carried the request. A
// new wait closes the previous listener; the earlier wait still ends, with
// -1, when its own time is up.
//
// Main thread only; the service holds no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "socket/MVWiFiSocketOutletPayloadUtil.h"
#include "socket/MVWiFiSocketOutletRequest.h"
#include "socket/MVWiFiSocketOutletService.h"

class MVWiFiSocketOutletMQTTMessageListener;

class MVWiFiSocketOutletStreamsService : public MVWiFiSocketOutletService,
                                         public std::enable_shared_from_this<MVWiFiSocketOutletStreamsService> {
 public:
  void getDeviceInfo(DeviceInfoCallback completion) override;
  void setDeviceName(const std::optional<std::string>& name, CodeCallback completion) override;
  void setMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) override;
  void deleteMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) override;
  void addAccount(const std::optional<std::string>& userToken, int32_t type, CodeCallback completion) override;
  void deleteAccount(const std::optional<std::string>& userToken, CodeCallback completion) override;
  void addTimerTask(const MVWiFiSocketOutletTimerTaskList& tasks, CodeCallback completion) override;
  void getTimerTask(TimerTasksCallback completion) override;
  void setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task, CodeCallback completion) override;
  void getConstTemp(ConstTempCallback completion) override;
  void addSleepCurve(const MVWiFiSocketOutletSleepCurveList& curves, CodeCallback completion) override;
  void getSleepCurve(SleepCurvesCallback completion) override;
  void getAirCondState(AirStateCallback completion) override;
  int sendIR(int32_t freq, const Bytes& blob, const std::shared_ptr<MVAirRemoteState>& state,
             MVIrCompletion completion) override;
  void upgradeFirmware(const std::optional<std::string>& url, const std::optional<std::string>& version,
                       CodeCallback completion) override;
  void setSwicth(int32_t streamId, int32_t operation, CodeCallback completion) override;
  void getSwicthStatus(SwitchStatusCallback completion) override;
  void setTempThreshold(int32_t threshold, CodeCallback completion) override;
  std::optional<std::string> userToken() const override { return userToken_; }
  // Also the token the payload builder writes.
  void setUserToken(std::optional<std::string> userToken) override;
  std::shared_ptr<MVWiFiSocketOutlet> currentDevice() const override { return currentDevice_; }
  void setCurrentDevice(std::shared_ptr<MVWiFiSocketOutlet> device) override { currentDevice_ = std::move(device); }

  // ---- as an emitter
  // With the air-conditioner state of the remote on screen (none without one).
  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  // The seconds are not used: the socket learns for up to 60 s.
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override {}
  bool supportLearning() const override { return true; }
  // Closes the channel and the upgrade wait, and leaves the registry.
  void close() override;

  // The second half of an upgrade: waits 150 s for the socket's report on
  // stream 202; the completion gets its first errorcode, or -1.
  void waitUpgradeFirmwareFinish(CodeCallback completion);

  const MVWiFiSocketOutletPayloadUtil& payloadUtil() const { return payloadUtil_; }
  // Sends a request another service built on this service's channel (the
  // local service hands the broker what one CoAP message cannot carry).
  void forward(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) {
    send(payload, seconds, std::move(callback));
  }
  const std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener>& upgradeListener() const { return upgradeListener_; }

 protected:
  MVWiFiSocketOutletStreamsService(std::optional<std::string> userToken, std::shared_ptr<MVWiFiSocketOutlet> device);

  // The channel: sends one request with its time-out; the callback gets the
  // reply's streams or nothing, on the main queue (or at once when the
  // channel cannot send).
  virtual void send(const std::string& payload, int32_t seconds, MVWiFiSocketOutletStreamsCallback callback) = 0;
  virtual void closeChannel() = 0;
  // The code a change gets when `payload` goes out now and no reply comes
  // (kUnanswered, kUnansweredLocal), or kNoReply when it cannot go out now.
  virtual int32_t unansweredCode(const std::string& payload) = 0;
  // Sends `payload` and reads the reply with `reader` into `completion`. A
  // change without a reply has the code of how it went out.
  template <typename Reader, typename Completion>
  void request(const std::string& payload, int32_t seconds, Reader reader, Completion completion) {
    int32_t unanswered = MVWiFiSocketOutletResponseUtil::kNoReply;
    if constexpr (std::is_same_v<Completion, CodeCallback>) unanswered = unansweredCode(payload);
    send(payload, seconds, [reader, unanswered, completion = std::move(completion)](
                               const std::optional<MVWiFiSocketOutletStreamList>& streams) {
      if constexpr (std::is_same_v<Completion, CodeCallback>) {
        if (!streams && completion) return completion(unanswered);
      }
      reader(streams, completion);
    });
  }
  // The device token, "" without one.
  std::string token() const;

 private:
  std::optional<std::string> userToken_;
  std::shared_ptr<MVWiFiSocketOutlet> currentDevice_;
  MVWiFiSocketOutletPayloadUtil payloadUtil_;
  std::shared_ptr<MVWiFiSocketOutletMQTTMessageListener> upgradeListener_;
};
