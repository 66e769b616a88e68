// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletStreamsService.h"

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletMQTTMessageListener.h"
#include "socket/MVWiFiSocketOutletStream.h"
#include "store/MVAirRemoteStateManager.h"

using Reply = MVWiFiSocketOutletResponseUtil;

// Turns each socket operation into a payload, a time-out and a matching reply reader, and passes
// the three to request(), which sends over the subclass's channel. The caller's completion travels
// with the reader and gets the outcome. A firmware upgrade goes another way: it calls send()
// itself, and an accepted reply starts a second wait on a listener kept in upgradeListener_.
// close() ends the channel and that listener before the service leaves the registry.
MVWiFiSocketOutletStreamsService::MVWiFiSocketOutletStreamsService(std::optional<std::string> userToken,
                                                                   std::shared_ptr<MVWiFiSocketOutlet> device)
    : userToken_(userToken), currentDevice_(std::move(device)), payloadUtil_(std::move(userToken)) {}

// Read from the device at each call, so it follows setCurrentDevice().
std::string MVWiFiSocketOutletStreamsService::token() const {
  return currentDevice_ ? currentDevice_->_token.value_or(std::string()) : std::string();
}

// The builder holds its own copy of the token, so both must change together. It is given its copy
// first, because the move leaves the argument unspecified.
void MVWiFiSocketOutletStreamsService::setUserToken(std::optional<std::string> userToken) {
  payloadUtil_.setUserToken(userToken);
  userToken_ = std::move(userToken);
}

void MVWiFiSocketOutletStreamsService::getDeviceInfo(DeviceInfoCallback completion) {
  request(payloadUtil_.getDeviceInfo(), kRequestTimeout, Reply::onGetDeviceInfo, std::move(completion));
}

// request() picks the no-reply code by the completion's exact type. Pass the CodeCallback itself,
// as here: a lambda wrapped around it would deduce another type, and a lost reply would go to the
// reader instead of giving the code from unansweredCode().
void MVWiFiSocketOutletStreamsService::setDeviceName(const std::optional<std::string>& name,
                                                     CodeCallback completion) {
  request(payloadUtil_.setDeviceName(name), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::setMainAccount(const std::optional<std::string>& userToken,
                                                      CodeCallback completion) {
  request(payloadUtil_.setMainAccount(userToken), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::deleteMainAccount(const std::optional<std::string>& userToken,
                                                         CodeCallback completion) {
  request(payloadUtil_.deleteMainAccount(userToken), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::addAccount(const std::optional<std::string>& userToken, int32_t type,
                                                  CodeCallback completion) {
  request(payloadUtil_.addAccount(userToken, type), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::deleteAccount(const std::optional<std::string>& userToken,
                                                     CodeCallback completion) {
  request(payloadUtil_.deleteAccount(userToken), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::addTimerTask(const MVWiFiSocketOutletTimerTaskList& tasks,
                                                    CodeCallback completion) {
  request(payloadUtil_.addTimerTask(tasks), kTimerTaskTimeout, Reply::onGetResponse, std::move(completion));
}

// getScheduledTask() serves three reads, and its argument selects which: 0 here, 1 for the
// constant-temperature task, 2 for the sleep curve. The reader has to match the number, since each
// one parses a different kind of record.
void MVWiFiSocketOutletStreamsService::getTimerTask(TimerTasksCallback completion) {
  request(payloadUtil_.getScheduledTask(0), kTimerTaskTimeout, Reply::onGetTimerTask, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task,
                                                    CodeCallback completion) {
  request(payloadUtil_.setConstTemp(task), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::getConstTemp(ConstTempCallback completion) {
  request(payloadUtil_.getScheduledTask(1), kRequestTimeout, Reply::onGetConstTempTask, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::addSleepCurve(const MVWiFiSocketOutletSleepCurveList& curves,
                                                     CodeCallback completion) {
  request(payloadUtil_.addSleepCurve(curves), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::getSleepCurve(SleepCurvesCallback completion) {
  request(payloadUtil_.getScheduledTask(2), kRequestTimeout, Reply::onGetSleepCurveTask, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::getAirCondState(AirStateCallback completion) {
  request(payloadUtil_.getAirCondState(), kRequestTimeout, Reply::onGetAirCondState, std::move(completion));
}

// There are two ways to learn the result. When no payload can be built, the return value is
// kNoData and the completion is never called. Otherwise kOk says only that the request was handed
// to the channel, and the completion reports how it went. That can happen before this returns, if
// the channel cannot send.
int MVWiFiSocketOutletStreamsService::sendIR(int32_t freq, const Bytes& blob,
                                             const std::shared_ptr<MVAirRemoteState>& state,
                                             MVIrCompletion completion) {
  const std::optional<std::string> payload = payloadUtil_.sendIR(freq, blob, state);
  if (!payload) return kNoData;
  request(*payload, kRequestTimeout, Reply::onSendIR, std::move(completion));
  return kOk;
}

// The shared state is taken at the moment of the call, so a later change on the remote does not
// alter this request.
int MVWiFiSocketOutletStreamsService::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  return sendIR(freq, blob, MVAirRemoteStateManager::sharedManager()->currentState(), std::move(completion));
}

int MVWiFiSocketOutletStreamsService::learnIR(int32_t /*seconds*/, MVIrCompletion completion) {
  request(payloadUtil_.learnIR(), kLearnTimeout, Reply::onLearnIR, std::move(completion));
  return kOk;
}

void MVWiFiSocketOutletStreamsService::upgradeFirmware(const std::optional<std::string>& url,
                                                       const std::optional<std::string>& version,
                                                       CodeCallback completion) {
  // The reply may arrive after the service is gone. A weak pointer lets the callback notice this
  // without keeping the service alive.
  std::weak_ptr<MVWiFiSocketOutletStreamsService> weak = weak_from_this();
  // Uses send() rather than request() because an accepted reply must not reach the completion yet:
  // it only starts the second wait.
  send(payloadUtil_.upgradeFirmware(url, version), kRequestTimeout,
       [weak, completion = std::move(completion)](const std::optional<MVWiFiSocketOutletStreamList>& streams) {
         auto self = weak.lock();
         // Each test guards the next: a reply may be missing, have no streams or hold a null first
         // stream, and all of these count as not accepted.
         const bool accepted = streams && !streams->empty() && (*streams)[0] && (*streams)[0]->_errorcode == 0;
         // Refused (or no reply, or a service already gone): the request's own code.
         if (!accepted || !self) {
           // A refusal passes its streams on, so a first errorcode of 5 reaches the completion as
           // 5. When the socket accepted but the service is gone, the streams are withheld: their
           // errorcode 0 would report a finished upgrade that nobody waited for.
           Reply::onGetResponse(accepted ? std::nullopt : streams, completion);
           return;
         }
         // From here the listener answers the completion, up to 150 s later, so the two steps
         // together can take about 170 s.
         self->waitUpgradeFirmwareFinish(completion);
       });
}

void MVWiFiSocketOutletStreamsService::waitUpgradeFirmwareFinish(CodeCallback completion) {
  // One listener is held at a time, so the earlier one is closed before its pointer is replaced.
  if (upgradeListener_) upgradeListener_->close();
  // The token is read now, so the report is awaited from the device that is current when the wait
  // starts.
  upgradeListener_ = MVWiFiSocketOutletMQTTMessageListener::initWithDevice(token(), kUpgradeStream);
  upgradeListener_->listen(kUpgradeFinishTimeout,
                           [completion = std::move(completion)](
                               const std::optional<MVWiFiSocketOutletStreamList>& streams) {
                             Reply::onGetResponse(streams, completion);
                           });
}

void MVWiFiSocketOutletStreamsService::setSwicth(int32_t streamId, int32_t operation, CodeCallback completion) {
  request(payloadUtil_.setSwicth(streamId, operation), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::getSwicthStatus(SwitchStatusCallback completion) {
  request(payloadUtil_.getSwicthStatus(), kRequestTimeout, Reply::onGetSwicthStatus, std::move(completion));
}

void MVWiFiSocketOutletStreamsService::setTempThreshold(int32_t threshold, CodeCallback completion) {
  request(payloadUtil_.setTempThreshold(threshold), kRequestTimeout, Reply::onGetResponse, std::move(completion));
}

// Also called from a subclass destructor. There the weak pointer no longer locks and the local
// owner stays empty, so this path must not rely on shared ownership.
void MVWiFiSocketOutletStreamsService::close() {
  // The registry's entry may be the last owner: leaving it must not end
  // this service while its close() still runs.
  const std::shared_ptr<MVWiFiSocketOutletStreamsService> keep = weak_from_this().lock();
  closeChannel();
  // Moving the pointer out empties the member before the listener closes, so a repeated close()
  // finds nothing left to close.
  if (auto listener = std::move(upgradeListener_)) listener->close();
  // Comes last because it may drop the registry's reference; the local owner above then holds the
  // object until this function returns.
  leaveRegistry();
}
