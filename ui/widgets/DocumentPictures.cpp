// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/DocumentPictures.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/SharedHelpers.h"
#include "platform/Clock.h"

namespace ui {

std::string pictureTimeStamp(Date date) {
  const int64_t ms = platform::millisecondsSinceEpoch(date);
  const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char stamp[32];
  const size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  char millis[8];
  std::snprintf(millis, sizeof millis, "%03d", static_cast<int>(ms - seconds * 1000));
  return std::string(stamp, n) + millis;
}

std::string newDocumentPicturePath() {
  // A name a kept picture has already (the clock set back since, or two
  // pictures within one millisecond) is passed over for the next
  // millisecond's: nothing kept is written over.
  const std::string folder = app::documentsDirectoryPath() + "/";
  Date at = platform::currentClock()->now();
  for (;;) {
    const std::string path = folder + pictureTimeStamp(at) + ".jpg";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !std::filesystem::exists(path + ".jpg_thum", ec)) return path;
    at += std::chrono::milliseconds(1);
  }
}

}  // namespace ui
