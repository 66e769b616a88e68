// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MVDoVavClient.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <utility>

#include "account/MVDoVavUtil.h"
#include "net/ServiceEndpoints.h"

namespace {

// Sends the task service's calls through one V2Client and hands each outcome to a typed callback.
// A public method builds the JSON parameters, request() posts them and reduces the outcome to a
// code and optional data, and the helpers below read that data leniently, so a missing member
// becomes zero or false and a missing list stays absent. The shared instance is made and dropped
// under gSharedMutex.
std::mutex gSharedMutex;
std::unique_ptr<MVDoVavClient> gShared;

// An absent text is sent as an empty one, so the parameter is present in the JSON either way.
std::string textOrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// Reads a number leniently: true is 1, a fraction is cut towards zero, and text is parsed up to
// the first character that does not fit, so "12abc" gives 12 and "abc" gives 0. Null, arrays and
// objects give 0.
int64_t int64Of(const Json& value) {
  constexpr auto lo = std::numeric_limits<int64_t>::min();
  constexpr auto hi = std::numeric_limits<int64_t>::max();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    return v > static_cast<uint64_t>(hi) ? hi : static_cast<int64_t>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // NaN must be caught first: it fails both range checks below and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(lo)) return lo;
    // As a double, the largest int64 rounds up to 2^63, which no longer fits. The test therefore
    // has to be >= and not >, or 2^63 itself would reach the cast.
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(v);
  }
  if (value.is_string()) return std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t int32Of(const Json& value) {
  const int64_t v = int64Of(value);
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// A flag as the service sends it: true, a non-zero number, or a text that
// begins with y, t or a digit 1-9 (after blanks and zeros).
bool boolOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    size_t i = text.find_first_not_of(" \t\n\r");
    if (i == std::string::npos) return false;
    // One sign is skipped before the zeros, so "-05" is true by its 5, while "00" runs out of
    // characters and is false.
    if (text[i] == '+' || text[i] == '-') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    const char c = text[i];
    return c == 'y' || c == 'Y' || c == 't' || c == 'T' || (c >= '1' && c <= '9');
  }
  return false;
}

// The member of an object, else null.
Json memberOf(const std::optional<Json>& data, const char* name) {
  // The null returned here reads as 0 in int64Of and int32Of and as false in boolOf, so callers
  // need no check for presence.
  if (!data || !data->is_object()) return Json();
  auto it = data->find(name);
  return it == data->end() ? Json() : *it;
}

// Data that is absent or not an array gives nullopt; an array is converted even when it is empty.
template <class T>
MVDoVavClient::List<T> listOf(const std::optional<Json>& data) {
  if (!data || !data->is_array()) return std::nullopt;
  return T::objectsWithDictionaryArray(*data);
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\v\f";
  const size_t start = text.find_first_not_of(blanks);
  if (start == std::string::npos) return {};
  // The last non-blank exists because a first one was found. For "  AB 1 " start is 2 and the last
  // is 5, so 4 characters are kept, inner blank included.
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Only the base address is set here; the rest keeps the defaults of V2ClientConfig. The address is
// read when the shared client is made, so a later change of the user default does not reach an
// existing one.
V2ClientConfig defaultConfig() {
  V2ClientConfig config;
  config.baseUrl = ServiceEndpoints::fromUserDefaults().task;
  return config;
}

}  // namespace

// The lock covers creation and lookup only, not the use of the returned reference.
MVDoVavClient& MVDoVavClient::sharedClient() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = std::make_unique<MVDoVavClient>(defaultConfig());
  return *gShared;
}

// Destroys the instance, so references obtained earlier from sharedClient() must not be used
// afterwards.
void MVDoVavClient::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gShared.reset();
}

MVDoVavClient::MVDoVavClient(V2ClientConfig config) : http_(std::move(config)) {}

// Copies the whole configuration, changes one value and puts it back, so that the time-out and
// other settings survive.
void MVDoVavClient::setBaseUrl(const std::string& baseUrl) {
  V2ClientConfig config = http_.config();
  config.baseUrl = baseUrl;
  http_.setConfig(std::move(config));
}

void MVDoVavClient::setTimeoutMs(int64_t timeoutMs) {
  V2ClientConfig config = http_.config();
  config.timeoutMs = timeoutMs;
  http_.setConfig(std::move(config));
}

// The raw way in: the caller gets V2Client's own success and failure handlers and the request
// handle, without the result codes of request().
platform::HttpRequestHandle MVDoVavClient::doPost(const std::string& path, const std::optional<Json>& param,
                                                  V2Client::Success onSuccess, V2Client::Failure onFailure) const {
  return http_.doPost(path, param, std::move(onSuccess), std::move(onFailure));
}

// The two constants are the codes to report for an unreadable reply and for a failed transport. No
// handle is returned, so callers of the typed methods cannot cancel their requests.
void MVDoVavClient::request(const std::string& path, const std::optional<Json>& param,
                            std::function<void(int32_t, const std::optional<Json>&)> done) const {
  http_.postForCode(path, param, kUnreadableReply, kTransportFailed, std::move(done));
}

void MVDoVavClient::setUmengPushToken(int64_t userId, const std::optional<std::string>& pushToken,
                                      CodeCallback callback) {
  Json param = {{"user_id", userId}, {"push_token", textOrEmpty(pushToken)}};
  // The callback is copied into the lambda because the reply arrives after this method has
  // returned. An empty callback is allowed; the request is sent all the same.
  request("user/setPushToken", param, [callback](int32_t code, const std::optional<Json>&) {
    if (callback) callback(code);
  });
}

// The amount is the reply's data itself, not a member of an object.
void MVDoVavClient::getUserTaskGold(int64_t userId, std::function<void(int32_t, int32_t)> callback) {
  request("task/get_gold", Json{{"user_id", userId}}, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    // Only a number counts: a text "120" gives 0.
    callback(code, data && data->is_number() ? int32Of(*data) : 0);
  });
}

void MVDoVavClient::getTaskProductList(std::function<void(int32_t, const List<MVTaskProduct>&)> callback) {
  request("task/get_products", std::nullopt, [callback](int32_t code, const std::optional<Json>& data) {
    if (callback) callback(code, listOf<MVTaskProduct>(data));
  });
}

void MVDoVavClient::exchangeTaskProduct(int64_t userId, int32_t productId, int64_t addressId, CodeCallback callback) {
  Json param = {{"user_id", userId}, {"product_id", productId}, {"address_id", addressId}};
  request("task/exchange", param, [callback](int32_t code, const std::optional<Json>&) {
    if (callback) callback(code);
  });
}

void MVDoVavClient::getTaskUserAddress(int64_t userId,
                                       std::function<void(int32_t, std::shared_ptr<MVTaskUserAddress>)> callback) {
  request("task/get_address", Json{{"user_id", userId}}, [callback](int32_t code, const std::optional<Json>& data) {
    if (!callback) return;
    std::shared_ptr<MVTaskUserAddress> address;
    // The address stays null both after a failure and when a successful reply holds no object, so
    // callbacks must check the pointer as well as the code.
    if (data && data->is_object()) address = MVTaskUserAddress::objectWithDictionary(*data);
    callback(code, std::move(address));
  });
}

void MVDoVavClient::submitTaskAddress(const std::shared_ptr<MVTaskUserAddress>& address,
                                      std::function<void(int32_t, int64_t)> callback) {
  if (!address) {
    if (callback) callback(kMissingArgument, 0);
    return;
  }
  // The user is taken from the address object, so its _user_id must be filled in before the call.
  Json param = {{"user_id", address->_user_id}, {"address", address->toJsonObject()}};
  request("task/submit_address", param, [callback](int32_t code, const std::optional<Json>& data) {
    // The id may come as a number or as text, "42" giving 42; without one the callback gets 0.
    if (callback) callback(code, int64Of(memberOf(data, "id")));
  });
}

void MVDoVavClient::completeTask(const std::shared_ptr<MVTask>& task, CodeCallback callback) {
  if (!task) {
    if (callback) callback(kMissingArgument);
    return;
  }
  // The task's own JSON is the whole parameter set; nothing is added here, so the task must
  // already carry what the service needs.
  request("task/complete_task", task->toJsonObject(), [callback](int32_t code, const std::optional<Json>&) {
    if (callback) callback(code);
  });
}

void MVDoVavClient::getUserCompletedTask(int64_t userId, std::function<void(int32_t, const List<MVTask>&)> callback) {
  request("task/get_completed_tasks", Json{{"user_id", userId}},
          [callback](int32_t code, const std::optional<Json>& data) {
            if (callback) callback(code, listOf<MVTask>(data));
          });
}

void MVDoVavClient::getTaskFirstGold(const std::optional<std::string>& deviceToken,
                                     std::function<void(int32_t, int32_t, int32_t)> callback) {
  request("task/get_first_gold", Json{{"device_token", textOrEmpty(deviceToken)}},
          [callback](int32_t code, const std::optional<Json>& data) {
            // Unlike getUserTaskGold, text counts here: a gold of "120" gives 120.
            if (callback) callback(code, int32Of(memberOf(data, "gold")), int32Of(memberOf(data, "average")));
          });
}

void MVDoVavClient::getAllProvince(std::function<void(int32_t, const List<MVTaskProvince>&)> callback) {
  request("common/province", std::nullopt, [callback](int32_t code, const std::optional<Json>& data) {
    if (callback) callback(code, listOf<MVTaskProvince>(data));
  });
}

void MVDoVavClient::getAllCity(const std::optional<std::string>& provinceId,
                               std::function<void(int32_t, const List<MVTaskCity>&)> callback) {
  // A missing id is not refused locally: the request goes out with an empty province_id.
  request("common/city", Json{{"province_id", textOrEmpty(provinceId)}},
          [callback](int32_t code, const std::optional<Json>& data) {
            if (callback) callback(code, listOf<MVTaskCity>(data));
          });
}

void MVDoVavClient::getAllArea(const std::optional<std::string>& cityId,
                               std::function<void(int32_t, const List<MVTaskArea>&)> callback) {
  request("common/area", Json{{"city_id", textOrEmpty(cityId)}},
          [callback](int32_t code, const std::optional<Json>& data) {
            if (callback) callback(code, listOf<MVTaskArea>(data));
          });
}

void MVDoVavClient::getTaskEnable(std::function<void(int32_t, bool)> callback) {
  request("task/get_enable", std::nullopt, [callback](int32_t code, const std::optional<Json>& data) {
    // A failed request also gives false, since absent data reads as null; only the code tells it
    // from a real "off".
    if (callback) callback(code, boolOf(memberOf(data, "enable")));
  });
}

void MVDoVavClient::loadNoticeMessage(std::function<void(int32_t, const List<MVNoticeMessage>&)> callback) {
  // The path is spelt as the service spells it.
  request("common/load_messges", std::nullopt, [callback](int32_t code, const std::optional<Json>& data) {
    auto notices = listOf<MVNoticeMessage>(data);
    // An empty or failed reply skips the save, so it does not replace notices stored earlier.
    if (code == kSuccess && notices && !notices->empty()) MVDoVavUtil::saveNoticeMessage(*notices);
    if (callback) callback(code, notices);
  });
}

void MVDoVavClient::reportMissingRemoteModel(int32_t applianceType, int64_t brandId,
                                             const std::optional<std::string>& model) {
  if (!model) return;
  const std::string text = trimmed(*model);
  if (text.empty()) return;
  Json param = {{"appliance_type", applianceType}, {"brand_id", brandId}, {"model", text}};
  // Bypasses request(), as there is no callback to give a code to.
  doPost("common/missing_model", param, nullptr, nullptr);
}
