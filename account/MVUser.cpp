// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVUser.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "app/SharedHelpers.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"

namespace {

// Converts a user account between JSON and its fields where the plain field table is not enough.
// setObject catches sex, birthday, location and the new password and hands the other keys to the
// base class; toJsonObject lets the base class write first and then replaces what needs another
// form. The key below is the outside name of passwordNew, which the reading and writing methods
// must share for the value to survive a round trip.
constexpr const char* kNewPasswordKey = "new_password";

// Whole seconds of a millisecond count, the remainder dropped toward zero;
// nothing when the value is no number or the instant does not fit a Date.
std::optional<Date> dateOfMilliseconds(const Json& value) {
  int64_t seconds = 0;
  if (value.is_number_integer()) {
    seconds = value.get<int64_t>() / 1000;
  } else if (value.is_number_unsigned()) {
    const uint64_t ms = value.get<uint64_t>();
    if (ms / 1000 > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    seconds = static_cast<int64_t>(ms / 1000);
  } else if (value.is_number_float()) {
    const double s = std::trunc(value.get<double>() / 1000);
    // The bound comes before the cast, since converting a double outside the int64_t range is
    // undefined; not-a-number and infinity stop here too.
    if (!std::isfinite(s) || std::fabs(s) > 9.0e15) return std::nullopt;
    seconds = static_cast<int64_t>(s);
  } else {
    return std::nullopt;
  }
  using Ticks = Date::duration;
  // The clock's largest tick count in whole seconds; beyond it the conversion to ticks below would
  // overflow.
  constexpr int64_t kLimit = std::chrono::duration_cast<std::chrono::seconds>(Ticks::max()).count();
  if (seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return Date(std::chrono::duration_cast<Ticks>(std::chrono::seconds(seconds)));
}

}  // namespace

bool MVUser::hasValidUserId() const {
  return _id && !mvstring::trim(*_id).empty();
}

std::string MVUser::getSexString() const { return _sex == 1 ? "Female" : "Male"; }

void MVUser::setObject(const Json& value, const std::string& key) {
  if (key == "sex") {
    if (value.is_null()) {
      _sex = 0;
    } else if (value.is_string()) {
      _sex = MVRemoteUtil::equalsIgnoringCase(value.get_ref<const std::string&>(), "Female") ? 1 : 0;
    } else if (value.is_number() || value.is_boolean()) {
      mvmodel_detail::readInt32(value, _sex);
    }
    return;
  }
  if (key == "birthday") {
    if (auto date = dateOfMilliseconds(value)) {
      std::string day = app::dayStringFromDate(*date);
      // An empty day text keeps the earlier birthday.
      if (!day.empty()) _birthday = std::move(day);
    }
    return;
  }
  if (key == "location") {
    if (value.is_string()) {
      _location.reset();
    } else if (value.is_object()) {
      _location = MVLocationInfo::objectWithDictionary(value);
    } else if (value.is_null()) {
      _location = std::make_shared<MVLocationInfo>();
    }
    return;
  }
  if (key == kNewPasswordKey) {
    // Passed on under the field's own name, which is the one in the field table.
    MVStringIdModel::setObject(value, "passwordNew");
    return;
  }
  MVStringIdModel::setObject(value, key);
}

Json MVUser::objectForKey(const std::string& key) const {
  if (key == kNewPasswordKey) return _passwordNew ? Json(*_passwordNew) : Json();
  return MVStringIdModel::objectForKey(key);
}

Json MVUser::toJsonObject(unsigned options) const {
  Json json = MVStringIdModel::toJsonObject(options);
  // These two replace what the base class wrote, so they must follow its call. The sex goes out as
  // text, and setObject turns "Female" back into 1 and "Male" into 0.
  json["emailVerified"] = _emailVerified;
  json["sex"] = getSexString();
  // Removed even when no new password is set, so the field name does not appear beside the outside
  // name.
  json.erase("passwordNew");
  if (_passwordNew) json[kNewPasswordKey] = *_passwordNew;
  return json;
}

MV_MODEL_FIELDS(MVUser, "tb_user", MV_FIELD(_account), MV_FIELD(_email), MV_FIELD(_nickName), MV_FIELD(_password),
                MV_FIELD(_score), MV_FIELD(_emailVerified), MV_FIELD(_type), MV_FIELD(_token), MV_FIELD(_user_id),
                MV_FIELD(_im_token), MV_FIELD(_member_id), MV_FIELD(_birthday), MV_FIELD(_sex), MV_FIELD(_location),
                MV_FIELD(_remarks), MV_FIELD(_passwordNew))
