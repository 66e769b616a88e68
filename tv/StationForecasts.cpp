// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/StationForecasts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>

#include "net/MVNetUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/PropertyList.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"

namespace {

// Decides what the station guide shows from programmes and dates handed in by the caller. Cached
// records pass from readCache into filterForecasts, which drops the ended ones and groups the rest
// by the codes in categories(). The time functions take the moment as an argument instead of
// reading a clock, so one `now` can serve a whole pass. No state is kept here beyond the fixed
// category table; the cache lives in a file and a user default.
constexpr const char* kCacheFile = "forecasts";
constexpr const char* kCacheTimeKey = "lastUpdateForecastsTime";

// Seconds between two dates, counted in microseconds (the finest step a
// forecast's time has) so that dates centuries apart cannot overflow.
double secondsBetween(Date from, Date to) {
  using std::chrono::microseconds;
  // floor rounds down on both sides of 1970, so dates before the epoch lose their finer part in
  // the same direction as later ones.
  const auto span = std::chrono::floor<microseconds>(to.time_since_epoch()) -
                    std::chrono::floor<microseconds>(from.time_since_epoch());
  return std::chrono::duration<double>(span).count();
}

}  // namespace

const std::vector<StationForecasts::Category>& StationForecasts::categories() {
  // The table is built once, but each title is a function, so the text is looked up again on every
  // call and follows a change of language.
  static const std::vector<Category> kCategories = {
      {[] { return platform::localized("Entertainment"); }, "56"},
      {[] { return platform::localized("News"); }, "76"},
      {[] { return platform::localized("PE"); }, "57"},
      {[] { return platform::localized("Children"); }, "60"},
      {[] { return platform::localized("TV series"); }, "92"},
      {[] { return platform::localized("Movie"); }, "93"}};
  return kCategories;
}

std::vector<std::string> StationForecasts::codesOf(const MVTvForeNotice& forecast) {
  if (!forecast._pp) return {};
  return mvstring::splitByChars(*forecast._pp, ", ");
}

StationForecasts::ByCategory StationForecasts::filterForecasts(const Forecasts& list, Date now) {
  ByCategory out;
  for (const auto& forecast : list) {
    // Null entries are skipped, and requiring both dates here is what lets the sort below
    // dereference _pt unchecked. A programme ending exactly at `now` is kept.
    if (!forecast || !forecast->_pt || !forecast->_et || *forecast->_et < now) continue;
    const std::vector<std::string> pieces = codesOf(*forecast);
    for (const auto& category : categories()) {
      // Whole pieces are compared, so "560" does not match "56". Looping over the categories
      // rather than the pieces adds a programme once even if its code is repeated; "56,92" puts
      // the same shared object in two lists.
      if (std::find(pieces.begin(), pieces.end(), category.code) != pieces.end()) {
        out[category.code].push_back(forecast);
      }
    }
  }
  for (auto& [code, forecasts] : out) {
    // Stable, so programmes with equal starts keep their order from the input list.
    std::stable_sort(forecasts.begin(), forecasts.end(),
                     [](const Forecast& a, const Forecast& b) { return *a->_pt < *b->_pt; });
  }
  return out;
}

std::string StationForecasts::cachePath() { return MVNetUtil::documentDirectory() + "/" + kCacheFile; }

bool StationForecasts::cacheIsFresh(Date now) {
  const std::optional<Date> last = platform::UserDefaults::standard().dateForKey(kCacheTimeKey);
  if (!last) return false;
  // Compared this way round: the difference of two far-apart dates would not fit.
  return *last > now - std::chrono::seconds(kCacheLifetimeSeconds);
}

std::optional<StationForecasts::Forecasts> StationForecasts::readCache() {
  const std::optional<Json> list = platform::PropertyList::readStoredFile(cachePath()).value;
  // An empty list counts as no cache, yet a list holding only non-objects still returns an empty
  // vector, so callers must cope with both.
  if (!list || !list->is_array() || list->empty()) return std::nullopt;
  Forecasts out;
  for (const Json& entry : *list) {
    if (entry.is_object()) out.push_back(MVTvForeNotice::objectWithDictionary(entry));
  }
  return out;
}

std::string StationForecasts::generateDateString(Date start, Date end) {
  auto hhmm = [](Date date) {
    const std::string text = MVNetUtil::formatDateTime(date);
    // In "2024-05-01 19:30:00" the five characters from index 11 are "19:30"; a shorter text
    // yields an empty string instead of making substr throw.
    return text.size() >= 16 ? text.substr(11, 5) : std::string();
  };
  return platform::format(platform::localized("今天: %@-%@"), {hhmm(start), hhmm(end)});
}

double StationForecasts::progress(Date start, Date end, Date now) {
  // Not clamped: for 20:00 to 21:00, 20:15 gives 900 / 3600 = 0.25, but 21:30 gives 1.5. While
  // isRunning holds, the value stays within 0 to 1.
  return secondsBetween(start, now) / secondsBetween(start, end);
}

bool StationForecasts::isRunning(const MVTvForeNotice& forecast, Date now) {
  return forecast._pt && forecast._et && *forecast._pt < now && now < *forecast._et;
}

int32_t StationForecasts::numberOfText(const std::string& text) {
  const std::string trimmed = mvstring::trim(text);
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over first.
  if (begin != end && *begin == '+') ++begin;
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Digits too many even for 64 bits saturate by sign, so a huge entry still ends up as "999" in
  // the channel box.
  if (ec == std::errc::result_out_of_range) return (begin != end && *begin == '-') ? INT32_MIN : INT32_MAX;
  if (ec != std::errc()) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string StationForecasts::clampChannelNumberText(const std::string& text) {
  const int32_t value = numberOfText(text);
  if (value >= 1000) return "999";
  if (value <= 0) return "1";
  // The text itself is returned, not the parsed number, so "007" keeps its zeros.
  return text;
}

double StationForecasts::gridItemWidth(double width, int perLine) {
  const double n = std::max(1, perLine);
  // There are n + 1 gaps of 4/320 of the width: at width 320 with 3 items, (320 - 24 - 16) / 3 is
  // about 93.3. The max above keeps a count of zero from dividing by zero.
  return (width - 24 - 4 * width * (n + 1) / 320) / n;
}

double StationForecasts::listSpacing(double width) { return width * 4 / 320; }

double StationForecasts::listItemWidth(double width, int perLine) {
  const double n = std::max(1, perLine);
  // Here n gaps are taken off, not n + 1: at width 320 with 3 items, (320 - 16 - 12) / 3 is about
  // 97.3.
  return (width - 16 - n * listSpacing(width)) / n;
}

double StationForecasts::episodeWidth(double width, int perLine) { return width / std::max(1, perLine); }
