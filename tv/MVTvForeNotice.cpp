// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVTvForeNotice.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "net/MVNetUtil.h"
#include "platform/MVStringUtil.h"

namespace {

// Milliseconds since 1970 as a date; nothing for values a date cannot hold.
std::optional<Date> fromMilliseconds(double ms) {
  // NaN has to be stopped here: both range comparisons below are false for it, so it would reach
  // llround.
  if (!std::isfinite(ms)) return std::nullopt;
  const double micros = ms * 1000.0;
  constexpr double kLimit = 9.0e15;  // well inside the range of Date (about ±292 years in ns)
  if (micros > kLimit || micros < -kLimit) return std::nullopt;
  // Rounding at microseconds keeps fractions of a millisecond: 1.5 ms becomes 1500 microseconds.
  const auto duration = std::chrono::microseconds(static_cast<int64_t>(std::llround(micros)));
  return Date(std::chrono::duration_cast<Date::duration>(duration));
}

// Takes a time as a JSON number or as text. Text counts as milliseconds only if the number uses
// all of it: "2024-01-02" stops at the first dash and goes to the date parser instead.
std::optional<Date> readTime(const Json& value) {
  if (value.is_number()) return fromMilliseconds(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  double ms = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return fromMilliseconds(ms);
  return MVNetUtil::parseDateString(text);
}

}  // namespace

std::string MVTvForeNotice::multiLineName() const {
  if (!_pn) return {};
  // A name such as "A:B" is shown as A and B on separate lines.
  return mvstring::join("\n", mvstring::splitByChars(*_pn, ":- \t\uFF1A\u2014"));
}

// The two times are read here because they may come as milliseconds or as date text. A value that
// gives no time clears the field, even if it was set before.
void MVTvForeNotice::setObject(const Json& value, const std::string& key) {
  if (key == "pt") {
    _pt = readTime(value);
  } else if (key == "et") {
    _et = readTime(value);
  } else {
    MVIntIdModel::setObject(value, key);
  }
}

MV_MODEL_FIELDS(MVTvForeNotice, std::nullopt, MV_FIELD(_channel_id), MV_FIELD(_pt), MV_FIELD(_et), MV_FIELD(_pn),
                MV_FIELD(_pp), MV_FIELD(_js), MV_FIELD(_fid), MV_FIELD(_fid2), MV_FIELD(_tvshow_img),
                MV_FIELD(_tvshow))
