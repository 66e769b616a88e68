// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutletPayloadUtil.h"

#include "emitters/MorvekDevUtil.h"
#include "model/MVAirRemoteState.h"
#include "model/MVModel.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "socket/MVWiFiSocketOutletConstTemp.h"
#include "socket/MVWiFiSocketOutletSleepCurve.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"

namespace {

// For fields that must be present in their object even without a text: an absent text becomes "".
// Where absence should leave the stream without a "value", textValue is used instead.
Json textOrEmpty(const std::optional<std::string>& text) { return Json(text.value_or(std::string())); }

// Keeps absent and empty apart. An absent text gives nothing, so formPayload writes no "value"; an
// empty text is still handed on as "".
std::optional<Json> textValue(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return Json(*text);
}

// {"wave": the socket infrared payload of the code, or null when it cannot
// be made; "description": the packet in Base64, "" without one}.
Json infraredObject(int32_t freq, const std::optional<Bytes>& wave, const std::optional<Bytes>& desc) {
  Json infrared = Json::object();
  const auto payload = MorvekDevUtil::socketIrOut(freq, wave);
  // A code that cannot be made keeps its "wave" key with null, so the step or point around it
  // stays in the list. sendIR treats the same failure differently and makes no request.
  infrared["wave"] = payload ? Json(platform::base64Encode(*payload)) : Json(nullptr);
  infrared["description"] = desc ? platform::base64Encode(*desc) : std::string();
  return infrared;
}

// Any non-zero flag is written as 1, so both 5 and -1 become 1.
int32_t onOff(int32_t enable) { return enable != 0 ? 1 : 0; }

}  // namespace

// The last stage of each request built here. `streams` must already be a JSON array; it is taken
// by value and moved in, so a caller that is done with it can hand it over without a copy.
std::string MVWiFiSocketOutletPayloadUtil::envelope(Json streams) const {
  Json request = Json::object();
  request["user_token"] = textOrEmpty(userToken_);
  request["streams"] = std::move(streams);
  return platform::dumpJson(request);
}

std::string MVWiFiSocketOutletPayloadUtil::formPayload(int32_t streamId, const std::optional<Json>& value,
                                                       int32_t method) const {
  Json stream = Json::object();
  stream["id"] = streamId;
  // Only 2 is left out. Any other number is written as given, not just the read method.
  if (method != kMethodWrite) stream["method"] = method;
  // The null test makes an optional that holds JSON null behave like an empty optional. Values
  // such as 0 or an empty array are not null and stay in the stream.
  if (value && !value->is_null()) stream["value"] = MVModel::toJsonValue(*value);
  return envelope(Json::array({std::move(stream)}));
}

std::string MVWiFiSocketOutletPayloadUtil::formPayload(int32_t streamId, const std::optional<Json>& value) const {
  return formPayload(streamId, value, kMethodWrite);
}

std::string MVWiFiSocketOutletPayloadUtil::formReadPayload(int32_t streamId, const std::optional<Json>& value) const {
  return formPayload(streamId, value, kMethodRead);
}

// Sent in the write form although it asks for data: the stream holds its id alone, with neither
// "method" nor "value".
std::string MVWiFiSocketOutletPayloadUtil::getDeviceInfo() const { return formPayload(200, std::nullopt); }

std::string MVWiFiSocketOutletPayloadUtil::setDeviceName(const std::optional<std::string>& name) const {
  return formPayload(201, textValue(name));
}

std::string MVWiFiSocketOutletPayloadUtil::upgradeFirmware(const std::optional<std::string>& url,
                                                           const std::optional<std::string>& version) const {
  Json value = Json::object();
  value["url"] = textOrEmpty(url);
  // An absent and an empty version are treated alike, while "url" is kept even when it is "".
  if (version && !version->empty()) value["ver"] = *version;
  return formPayload(202, value);
}

// Null tasks are skipped. With no task left, formPayload still receives an empty array, which
// differs from a request without a value.
std::string MVWiFiSocketOutletPayloadUtil::addTimerTask(
    const std::vector<std::shared_ptr<MVWiFiSocketOutletTimerTask>>& tasks) const {
  Json list = Json::array();
  for (const auto& task : tasks) {
    if (!task) continue;
    Json object = task->toJsonObject();
    auto action = object.find("action");
    // The type is checked before the erase because removing by key works only on JSON objects. The
    // edits touch this local object, not the task.
    if (action != object.end() && action->is_object()) {
      // This erase comes before the search for "value", so it cannot invalidate the iterator found
      // there.
      action->erase("errorcode");
      // A JSON null value counts as none, as in every stream written.
      auto value = action->find("value");
      if (value != action->end() && value->is_null()) action->erase(value);
    }
    list.push_back(std::move(object));
  }
  return formPayload(210, list);
}

std::string MVWiFiSocketOutletPayloadUtil::getScheduledTask(int32_t kind) const {
  // These are the streams that addTimerTask, setConstTemp and addSleepCurve write. Every kind but
  // 0 and 1, negative ones included, falls through to 1203.
  const int32_t stream = kind == 0 ? 210 : kind == 1 ? 1200 : 1203;
  return formReadPayload(stream, std::nullopt);
}

std::string MVWiFiSocketOutletPayloadUtil::joinNetwork(const std::optional<std::string>& ssid,
                                                       const std::optional<std::string>& bssid,
                                                       const std::optional<std::string>& password) const {
  Json station = Json::object();
  station["ssid"] = textOrEmpty(ssid);
  station["bssid"] = textOrEmpty(bssid);
  station["password"] = textOrEmpty(password);
  Json value = Json::object();
  value["mode"] = "Station";
  // The credentials sit two levels down: {"mode": "Station", "station": {"Connect_Station":
  // {"ssid", "bssid", "password"}}}.
  value["station"] = Json{{"Connect_Station", std::move(station)}};
  return formPayload(402, value);
}

// The argument is the account the request is about. The envelope still carries userToken_, so the
// two tokens may differ.
std::string MVWiFiSocketOutletPayloadUtil::setMainAccount(const std::optional<std::string>& userToken) const {
  return formPayload(1100, textValue(userToken));
}

std::string MVWiFiSocketOutletPayloadUtil::deleteMainAccount(const std::optional<std::string>& userToken) const {
  return formPayload(1101, textValue(userToken));
}

std::string MVWiFiSocketOutletPayloadUtil::addAccount(const std::optional<std::string>& userToken,
                                                      int32_t type) const {
  // Unlike the other account builders, this one sends an object, so an absent token shows up as ""
  // and does not remove the value. `type` is passed on unchecked.
  Json value = Json::object();
  value["user_token"] = textOrEmpty(userToken);
  value["group"] = type;
  return formPayload(1102, value);
}

std::string MVWiFiSocketOutletPayloadUtil::deleteAccount(const std::optional<std::string>& userToken) const {
  return formPayload(1103, textValue(userToken));
}

std::string MVWiFiSocketOutletPayloadUtil::setConstTemp(const std::shared_ptr<MVWiFiSocketOutletConstTemp>& task) const {
  // No task gives a 1200 write without a value. A task without steps is different: it gives an
  // object whose "data" is an empty array.
  if (!task) return formPayload(1200, std::nullopt);
  Json data = Json::array();
  if (task->_durations) {
    for (const auto& step : *task->_durations) {
      if (!step) continue;
      Json entry = Json::object();
      entry["infrareds"] = infraredObject(step->_freq, step->_wave, step->_desc);
      entry["duration"] = step->_duration;
      data.push_back(std::move(entry));
    }
  }
  Json value = Json::object();
  value["enable"] = onOff(task->_enable);
  value["data"] = std::move(data);
  return formPayload(1200, value);
}

std::string MVWiFiSocketOutletPayloadUtil::getAirCondState() const { return formReadPayload(1201, std::nullopt); }

std::optional<std::string> MVWiFiSocketOutletPayloadUtil::sendIR(int32_t freq, const std::optional<Bytes>& data,
                                                                 const std::shared_ptr<MVAirRemoteState>& state) const {
  // The payload is made first, so a code that cannot be carried ends here and the caller gets no
  // text to send.
  const auto wave = MorvekDevUtil::socketIrOut(freq, data);
  if (!wave) return std::nullopt;
  Json code = Json::object();
  code["wave"] = platform::base64Encode(*wave);
  code["description"] = state ? platform::base64Encode(state->toSocketOutletPacket()) : std::string(kNoStateDescription);
  // The value is an array even though it holds a single code.
  return formPayload(1202, Json::array({std::move(code)}));
}

std::string MVWiFiSocketOutletPayloadUtil::addSleepCurve(
    const std::vector<std::shared_ptr<MVWiFiSocketOutletSleepCurve>>& curves) const {
  // The value is the bare list, since each curve has its own "enable"; setConstTemp has one flag
  // beside its data. A curve without points is still written, with empty "timers".
  Json list = Json::array();
  for (const auto& curve : curves) {
    if (!curve) continue;
    Json timers = Json::array();
    if (curve->_timers) {
      for (const auto& point : *curve->_timers) {
        if (!point) continue;
        Json entry = Json::object();
        entry["timestamp"] = point->_timestamp;
        // The key is "infrared" here but "infrareds" in setConstTemp. onGetSleepCurveTask and
        // onGetConstTempTask read the same two spellings, so they must change together.
        entry["infrared"] = infraredObject(point->_freq, point->_wave, point->_desc);
        timers.push_back(std::move(entry));
      }
    }
    Json object = Json::object();
    object["enable"] = onOff(curve->_enable);
    object["timers"] = std::move(timers);
    list.push_back(std::move(object));
  }
  return formPayload(1203, list);
}

std::string MVWiFiSocketOutletPayloadUtil::learnIR() const { return formPayload(1204, std::nullopt); }

// A threshold of 0 is a real value and is sent as such. No range is checked.
std::string MVWiFiSocketOutletPayloadUtil::setTempThreshold(int32_t threshold) const {
  return formPayload(1205, Json(threshold));
}

// Neither the stream id nor the operation is checked, so the caller must pass a valid pair.
std::string MVWiFiSocketOutletPayloadUtil::setSwicth(int32_t streamId, int32_t operation) const {
  return formPayload(streamId, Json(operation));
}

std::string MVWiFiSocketOutletPayloadUtil::getSwicthStatus() const {
  Json streams = Json::array();
  // formPayload wraps exactly one stream, so the four reads are put together here.
  // onGetSwicthStatus matches the answers by id and does not depend on their order.
  for (const int32_t id : {1302, 1301, 1303, 1304}) streams.push_back(Json{{"id", id}, {"method", kMethodRead}});
  return envelope(std::move(streams));
}
