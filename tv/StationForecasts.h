// SPDX-License-Identifier: GPL-3.0-or-later
// The live-TV guide's programmes: the six categories of the station grid,
// sorting the day's forecasts into them, the forecast cache, the texts and
// the progress a guide cell shows, the channel-number box rule and the item
// sizes of the guide's and the catalogue's grids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tv/MVTvForeNotice.h"

class StationForecasts {
 public:
  using Forecast = std::shared_ptr<MVTvForeNotice>;
  using Forecasts = std::vector<Forecast>;
  // Category code to the category's programmes, earliest start first; only
  // categories that received a programme.
  using ByCategory = std::map<std::string, Forecasts>;

  struct Category {
    std::string (*title)();  // the section's title in the chosen language
    const char* code;
  };
  // Entertainment 56, News 76, PE 57, Children 60, TV series 92, Movie 93:
  // the sections of the grid in this order.
  static const std::vector<Category>& categories();

  // The category codes of a programme's `pp`: the pieces between commas and
  // blanks, empty pieces dropped.
  static std::vector<std::string> codesOf(const MVTvForeNotice& forecast);
  // The programmes that have not ended at `now` (end not earlier than now)
  // sorted into the categories whose code is one of their pieces. Programmes
  // without start or end are never current.
  static ByCategory filterForecasts(const Forecasts& list, Date now);

  // ---- the forecast cache ("forecasts" of the Documents folder, and the
  // user default "lastUpdateForecastsTime" of its download)
  static constexpr int64_t kCacheLifetimeSeconds = 43200;
  static std::string cachePath();
  // True when the download time is known and less than twelve hours before `now`.
  static bool cacheIsFresh(Date now);
  // The cached programmes; nothing when the file is missing, unreadable, not a
  // list or empty. Elements that are not objects are skipped.
  static std::optional<Forecasts> readCache();

  // ---- a guide cell
  // "今天: HH:mm-HH:mm" in the device's time zone.
  static std::string generateDateString(Date start, Date end);
  // (now - start) / (end - start).
  static double progress(Date start, Date end, Date now);
  // Strictly between start and end.
  static bool isRunning(const MVTvForeNotice& forecast, Date now);

  // The channel-number box when its editing ends: a value of 1000 or more
  // becomes "999", one of 0 or less (an empty or unreadable box too) "1";
  // other texts stay.
  static std::string clampChannelNumberText(const std::string& text);
  // The integer value of a number box's text, 0 when it does not start with one.
  static int32_t numberOfText(const std::string& text);

  // ---- item sizes for a view `width` wide with `perLine` items per line
  // The guide's and the catalogue's grid: (W - 24 - 4 W (n + 1) / 320) / n
  // wide, 133/95 of that high.
  static double gridItemWidth(double width, int perLine);
  // The tag list and the video search: (W - 16 - n s) / n with s = 4 W / 320.
  static double listItemWidth(double width, int perLine);
  // Spacing of the tag list and the video search: 4 W / 320.
  static double listSpacing(double width);
  static double coverHeight(double itemWidth) { return itemWidth * 133.0 / 95.0; }
  // An episode cell: W / n wide, 0.4 of that high.
  static double episodeWidth(double width, int perLine);
  static double episodeHeight(double width, int perLine) { return episodeWidth(width, perLine) * 0.4; }
};
