// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/FakeSocketService.h"

#include "platform/Base64.h"
#include "platform/MainQueue.h"

namespace fakes {

namespace {

// Operations on the service are turned into a recorded call plus a scripted answer: the arguments
// become JSON, one answer is taken for the operation's name, and the completion is run when that
// answer's timing says. The setters, cancel and close are recorded too but take no answer. The
// factory at the end hooks into the helper's registry, so that services requested there are these
// scripted ones, and keeps each for the test to inspect. An absent string is recorded as JSON
// null, which keeps it distinct from an empty one.
Json text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

// A null record becomes JSON null, so the argument's key is still present in the recorded call.
Json record(const std::shared_ptr<MVModel>& value) { return value ? value->toJsonObject() : Json(); }

template <typename T>
Json records(const std::vector<std::shared_ptr<T>>& values) {
  Json list = Json::array();
  // A null entry keeps its place as JSON null, so the recorded list has the same length and order
  // as the one passed in.
  for (const auto& value : values) list.push_back(record(value));
  return list;
}

}  // namespace

FakeSocketService::FakeSocketService(MVWiFiSocketOutletHelper::Transport transport,
                                     std::optional<std::string> userToken, std::shared_ptr<MVWiFiSocketOutlet> device)
    : transport_(transport), userToken_(std::move(userToken)), device_(std::move(device)) {}

// Replaces the operation's previous standing answer, which otherwise serves any number of calls.
// Queued answers still go first.
void FakeSocketService::setAnswer(const std::string& operation, Answer answer) {
  standing_[operation] = std::move(answer);
}

// Each queued answer serves one call, in the order queued. The name must match the one the
// operation records, as no check is made here.
void FakeSocketService::queueAnswer(const std::string& operation, Answer answer) {
  queued_[operation].push_back(std::move(answer));
}

std::vector<FakeSocketService::Call> FakeSocketService::callsOf(const std::string& operation) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.operation == operation) found.push_back(call);
  }
  return found;
}

std::vector<std::string> FakeSocketService::operations() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) names.push_back(call.operation);
  return names;
}

// Records the call before choosing an answer, so a call is kept even when its answer never comes.
// With codes 5 and 6 queued and a standing code 1, four calls get 5, 6, 1 and 1.
FakeSocketService::Answer FakeSocketService::take(const std::string& operation, Json arguments) {
  calls_.push_back(Call{operation, std::move(arguments)});
  // A used-up queue stays in the map as an empty vector, so finding the key is not enough.
  if (auto queued = queued_.find(operation); queued != queued_.end() && !queued->second.empty()) {
    // Copied out before the erase, which destroys the element.
    Answer answer = queued->second.front();
    queued->second.erase(queued->second.begin());
    return answer;
  }
  if (auto standing = standing_.find(operation); standing != standing_.end()) return standing->second;
  return Answer{};
}

// The parameter hides the method of the same name, so deliver() below runs the callback and does
// not recurse.
void FakeSocketService::deliver(const Answer& answer, std::function<void()> deliver) {
  switch (answer.timing) {
    case Timing::AtOnce:
      deliver();
      break;
    case Timing::Deferred:
      platform::mainQueue().async(std::move(deliver));
      break;
    case Timing::Delayed:
      platform::mainQueue().after(answer.delayMs, std::move(deliver));
      break;
    case Timing::Never:
      break;
  }
}

void FakeSocketService::answerCode(const std::string& operation, Json arguments, CodeCallback completion) {
  const Answer answer = take(operation, std::move(arguments));
  // Without a completion nothing is scheduled, but the call has been recorded and a queued answer
  // used up all the same.
  if (completion) deliver(answer, [completion, code = answer.code] { completion(code); });
}

void FakeSocketService::connect(CodeCallback completion) {
  const Answer answer = take("connect", Json::object());
  // A deferred answer must not keep the service alive. If it is gone by then, the completion still
  // runs and only the connected flag is skipped.
  std::weak_ptr<FakeSocketService> weak = weak_from_this();
  // Delivered even without a completion, since the connected flag depends on it. The flag is set
  // first, so a completion given 0 already reads isConnected() as true. Another code leaves the
  // flag as it was.
  deliver(answer, [weak, completion, code = answer.code] {
    if (auto self = weak.lock(); self && code == 0) self->connected_ = true;
    if (completion) completion(code);
  });
}

void FakeSocketService::getDeviceInfo(DeviceInfoCallback completion) {
  const Answer answer = take("getDeviceInfo", Json::object());
  // The answer is captured by value, so rescripting the operation after the call does not change a
  // reply already on its way.
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.deviceInfo); });
}

void FakeSocketService::setDeviceName(const std::optional<std::string>& name, CodeCallback completion) {
  answerCode("setDeviceName", {{"name", text(name)}}, std::move(completion));
}

void FakeSocketService::setMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) {
  answerCode("setMainAccount", {{"userToken", text(userToken)}}, std::move(completion));
}

void FakeSocketService::deleteMainAccount(const std::optional<std::string>& userToken, CodeCallback completion) {
  answerCode("deleteMainAccount", {{"userToken", text(userToken)}}, std::move(completion));
}

void FakeSocketService::addAccount(const std::optional<std::string>& userToken, int32_t type,
                                   CodeCallback completion) {
  answerCode("addAccount", {{"userToken", text(userToken)}, {"type", type}}, std::move(completion));
}

void FakeSocketService::deleteAccount(const std::optional<std::string>& userToken, CodeCallback completion) {
  answerCode("deleteAccount", {{"userToken", text(userToken)}}, std::move(completion));
}

void FakeSocketService::addTimerTask(const MVWiFiSocketOutletTimerTaskList& tasks, CodeCallback completion) {
  answerCode("addTimerTask", {{"tasks", records(tasks)}}, std::move(completion));
}

void FakeSocketService::getTimerTask(TimerTasksCallback completion) {
  auto queued = queued_.find("getTimerTask");
  // Must be worked out before take(), which removes the queued answer: after it, the last scripted
  // read would look unscripted and be overwritten by the held list.
  const bool scripted = queued != queued_.end() && !queued->second.empty();
  Answer answer = take("getTimerTask", Json::object());
  // The held list is copied now, at the read, so changes made to it before a deferred delivery do
  // not show in this reply. It replaces any list in the standing answer.
  if (!scripted && heldTimerTasks_) answer.timerTasks = *heldTimerTasks_;
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.timerTasks); });
}

void FakeSocketService::setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task,
                                     CodeCallback completion) {
  answerCode("setConstTemp", {{"task", record(task)}}, std::move(completion));
}

void FakeSocketService::getConstTemp(ConstTempCallback completion) {
  const Answer answer = take("getConstTemp", Json::object());
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.constTemp); });
}

void FakeSocketService::addSleepCurve(const MVWiFiSocketOutletSleepCurveList& curves, CodeCallback completion) {
  answerCode("addSleepCurve", {{"curves", records(curves)}}, std::move(completion));
}

void FakeSocketService::getSleepCurve(SleepCurvesCallback completion) {
  const Answer answer = take("getSleepCurve", Json::object());
  // An answer scripted without curves passes on the unset optional, which is not the same as an
  // empty list.
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.sleepCurves); });
}

void FakeSocketService::getAirCondState(AirStateCallback completion) {
  const Answer answer = take("getAirCondState", Json::object());
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.airState); });
}

// Two results are scripted apart: `started` is returned from the call, while `code` goes to the
// completion. A `started` other than kOk means no completion at all. With AtOnce timing the
// completion runs before the caller has the return value.
int FakeSocketService::sendIR(int32_t freq, const Bytes& blob, const std::shared_ptr<MVAirRemoteState>& state,
                              MVIrCompletion completion) {
  const Answer answer =
      take("sendIR", {{"freq", freq}, {"blob", platform::base64Encode(blob)}, {"state", record(state)}});
  if (answer.started == kOk && completion) {
    deliver(answer, [completion, code = answer.code] { completion(nullptr, code); });
  }
  return answer.started;
}

int FakeSocketService::sendIR(int32_t freq, const Bytes& blob, MVIrCompletion completion) {
  // Shares the name "sendIR" with the overload above, and so its scripted answers too. The
  // recorded arguments tell them apart: this one has no "state" key, while the other has one even
  // for a null state.
  const Answer answer = take("sendIR", {{"freq", freq}, {"blob", platform::base64Encode(blob)}});
  if (answer.started == kOk && completion) {
    deliver(answer, [completion, code = answer.code] { completion(nullptr, code); });
  }
  return answer.started;
}

int FakeSocketService::learnIR(int32_t seconds, MVIrCompletion completion) {
  const Answer answer = take("learnIR", {{"seconds", seconds}});
  if (answer.started == kOk && completion) {
    // Unlike sendIR, the completion also gets the answer's irData, which is null unless scripted.
    deliver(answer, [completion, answer] { completion(answer.irData, answer.code); });
  }
  return answer.started;
}

void FakeSocketService::upgradeFirmware(const std::optional<std::string>& url,
                                        const std::optional<std::string>& version, CodeCallback completion) {
  answerCode("upgradeFirmware", {{"url", text(url)}, {"version", text(version)}}, std::move(completion));
}

void FakeSocketService::setSwicth(int32_t streamId, int32_t operation, CodeCallback completion) {
  answerCode("setSwicth", {{"streamId", streamId}, {"operation", operation}}, std::move(completion));
}

void FakeSocketService::getSwicthStatus(SwitchStatusCallback completion) {
  const Answer answer = take("getSwicthStatus", Json::object());
  if (completion) deliver(answer, [completion, answer] { completion(answer.code, answer.switchStatus); });
}

void FakeSocketService::setTempThreshold(int32_t threshold, CodeCallback completion) {
  answerCode("setTempThreshold", {{"threshold", threshold}}, std::move(completion));
}

void FakeSocketService::setUserToken(std::optional<std::string> userToken) {
  // Recorded before the move below, which would leave the argument without its value. No answer is
  // taken, so scripting this name has no effect.
  calls_.push_back(Call{"setUserToken", {{"userToken", text(userToken)}}});
  userToken_ = std::move(userToken);
}

void FakeSocketService::setCurrentDevice(std::shared_ptr<MVWiFiSocketOutlet> device) {
  // The device is stored in the record as JSON, a snapshot that later changes to the shared object
  // do not touch.
  calls_.push_back(Call{"setCurrentDevice", {{"device", record(device)}}});
  device_ = std::move(device);
}

void FakeSocketService::joinNetwork(const std::optional<std::string>& ssid, const std::optional<std::string>& bssid,
                                    const std::optional<std::string>& password, CodeCallback completion) {
  answerCode("joinNetwork", {{"ssid", text(ssid)}, {"bssid", text(bssid)}, {"password", text(password)}},
             std::move(completion));
}

// Only recorded: a completion already on the main queue still runs.
void FakeSocketService::cancel() { calls_.push_back(Call{"cancel"}); }

void FakeSocketService::close() {
  // Leaving the registry may drop the last other reference, so this one keeps the object alive
  // until the method ends. lock() gives null for a service not owned by a shared_ptr, where
  // shared_from_this() would throw.
  const std::shared_ptr<FakeSocketService> keep = weak_from_this().lock();
  calls_.push_back(Call{"close"});
  connected_ = false;
  leaveRegistry();
}

// ---------------------------------------------------------------- factory

void FakeSocketServiceFactory::install() {
  installed_ = true;
  // The registry's function holds a plain pointer to this factory, so the factory must stay in
  // place until it is uninstalled.
  MVWiFiSocketOutletHelper::setServiceFactoryForTesting(
      [this](MVWiFiSocketOutletHelper::Transport transport, const std::optional<std::string>& userToken,
             const std::shared_ptr<MVWiFiSocketOutlet>& device) -> std::shared_ptr<MVWiFiSocketOutletService> {
        auto service = std::make_shared<FakeSocketService>(transport, userToken, device);
        // Runs before the service is handed out, so answers set here already apply to its first
        // call. `prepare` is read for each service, and changing it affects only those made later.
        if (prepare) prepare(*service);
        // This reference keeps the service, with its recorded calls, readable after the code under
        // test has closed and released it.
        made_.push_back(service);
        return service;
      });
}

void FakeSocketServiceFactory::uninstall() {
  // A factory that is not installed must leave the registry alone, or its destructor would clear a
  // function set by another. This also makes a second call harmless.
  if (!installed_) return;
  installed_ = false;
  MVWiFiSocketOutletHelper::setServiceFactoryForTesting(nullptr);
}

// Takes the function out of the registry before the pointer it captured goes stale.
FakeSocketServiceFactory::~FakeSocketServiceFactory() { uninstall(); }

}  // namespace fakes
