// SPDX-License-Identifier: GPL-3.0-or-later
// A socket service whose answers a test scripts, for the screens that talk to
// sockets. It implements the whole service interface, records every call
// (operations and setters, not reads) with its arguments in call order, and
// answers each operation from a script of its own: a code and a record,
// delivered at once (inside the call), deferred on the main queue, after a
// delay on the main queue's clock, or never.
//
// Each operation takes its queued one-time answers first, then its standing
// answer (code 0, deferred, no record, unless set). A connect answered with
// 0 makes the service read as connected; close() makes it read as not
// connected and takes it out of the registry, as a real service does.
// isConnected is settable.
//
// Install it in the registry with FakeSocketServiceFactory. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emitters/MVIrData.h"
#include "model/MVAirRemoteState.h"
#include "platform/Types.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletDeviceInfo.h"
#include "socket/MVWiFiSocketOutletHelper.h"
#include "socket/MVWiFiSocketOutletService.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletSwitchStatus.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"

namespace fakes {

class FakeSocketService final : public MVWiFiSocketOutletService,
                                public std::enable_shared_from_this<FakeSocketService> {
 public:
  enum class Timing {
    AtOnce,    // inside the call, before it returns
    Deferred,  // on the main queue
    Delayed,   // on the main queue after delayMs
    Never,
  };

  // One answer: the code, the record the operation's completion carries (the
  // others are ignored), and when it comes.
  struct Answer {
    int32_t code = 0;
    Timing timing = Timing::Deferred;
    int64_t delayMs = 0;
    std::shared_ptr<MVWiFiSocketOutletDeviceInfo> deviceInfo{};
    std::optional<MVWiFiSocketOutletTimerTaskList> timerTasks{};
    std::shared_ptr<MVWiFiSocketOutletConstTemp> constTemp{};
    std::optional<MVWiFiSocketOutletSleepCurveList> sleepCurves{};
    std::shared_ptr<MVAirRemoteState> airState{};
    std::shared_ptr<MVWiFiSocketOutletSwitchStatus> switchStatus{};
    std::shared_ptr<MVIrData> irData{};  // learnIR
    // What sendIR and learnIR return; a completion follows kOk only.
    int started = MVIrDevice::kOk;
  };

  // One call: the operation's name ("setDeviceName", "sendIR", "close", ...)
  // and its arguments by parameter name; records as their JSON, bytes as Base64.
  struct Call {
    std::string operation;
    Json arguments = Json::object();
  };

  FakeSocketService(MVWiFiSocketOutletHelper::Transport transport, std::optional<std::string> userToken,
                    std::shared_ptr<MVWiFiSocketOutlet> device);

  MVWiFiSocketOutletHelper::Transport transport() const { return transport_; }

  // ---- scripting
  void setAnswer(const std::string& operation, Answer answer);
  void queueAnswer(const std::string& operation, Answer answer);
  void setConnected(bool connected) { connected_ = connected; }
  // A read of the timer tasks without a queued answer answers what `held`
  // holds at the time of the read (with the standing answer's code and timing).
  void answerTimerTasksFrom(std::shared_ptr<const MVWiFiSocketOutletTimerTaskList> held) {
    heldTimerTasks_ = std::move(held);
  }

  // ---- what it was asked
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsOf(const std::string& operation) const;
  std::vector<std::string> operations() const;
  void clearCalls() { calls_.clear(); }

  // ---- the interface
  void connect(CodeCallback completion) override;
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
  void setUserToken(std::optional<std::string> userToken) override;
  std::shared_ptr<MVWiFiSocketOutlet> currentDevice() const override { return device_; }
  void setCurrentDevice(std::shared_ptr<MVWiFiSocketOutlet> device) override;
  void joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                   const std::optional<std::string>& password, CodeCallback completion) override;

  int sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) override;
  int learnIR(int32_t seconds, MVIrCompletion completion) override;
  void cancel() override;
  void close() override;
  bool supportLearning() const override { return true; }
  bool isConnected() const override { return connected_; }

 private:
  // Records the call and takes the operation's answer.
  Answer take(const std::string& operation, Json arguments);
  // Runs `deliver` as the answer's timing says.
  void deliver(const Answer& answer, std::function<void()> deliver);
  void answerCode(const std::string& operation, Json arguments, CodeCallback completion);

  const MVWiFiSocketOutletHelper::Transport transport_;
  std::optional<std::string> userToken_;
  std::shared_ptr<MVWiFiSocketOutlet> device_;
  bool connected_ = false;
  std::vector<Call> calls_;
  std::map<std::string, Answer> standing_;
  std::map<std::string, std::vector<Answer>> queued_;
  std::shared_ptr<const MVWiFiSocketOutletTimerTaskList> heldTimerTasks_;
};

// Makes FakeSocketServices for the registry and keeps them, in order.
class FakeSocketServiceFactory {
 public:
  // Called on each service before the registry gets it (e.g. to script it).
  std::function<void(FakeSocketService&)> prepare;

  // Installs this factory in the registry; uninstall() (or the destructor) removes it.
  void install();
  void uninstall();
  ~FakeSocketServiceFactory();

  const std::vector<std::shared_ptr<FakeSocketService>>& made() const { return made_; }

 private:
  std::vector<std::shared_ptr<FakeSocketService>> made_;
  bool installed_ = false;
};

}  // namespace fakes
