// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/ChatRules.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Strings.h"

namespace chat {
namespace {

// Works out what a chat view shows: time lines, row and bubble sizes, icons, file names, picture
// lists and tapped links. No state is kept between calls, so the caller passes in the clock, the
// previous timestamp and the voice counter. The list built by imagePaths is the one imageIndex is
// meant to search. Times are read in the device's local time zone.
std::tm localTm(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string format(const std::tm& tm, const char* pattern) {
  char buffer[64];
  const size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

}  // namespace

bool showsTime(bool firstRow, bool afterMarker, uint64_t timestamp, uint64_t previousTimestamp) {
  if (firstRow || afterMarker) return true;
  // The order test comes first because the values are unsigned: an earlier timestamp would wrap to
  // a huge gap and show a time line.
  return timestamp > previousTimestamp && timestamp - previousTimestamp > kTimeHeaderGapMs;
}

std::string timeLineText(uint64_t ms, Date now) {
  const auto seconds = static_cast<std::time_t>(ms / 1000);
  const std::tm then = localTm(seconds);
  const std::tm today = localTm(std::chrono::system_clock::to_time_t(now));
  if (then.tm_year == today.tm_year && then.tm_mon == today.tm_mon) {
    if (then.tm_mday == today.tm_mday) return format(then, "%H:%M:%S");
    if (then.tm_mday == today.tm_mday - 1)
      return platform::format(platform::localized("昨天 %@"), {format(then, "%H:%M:%S")});
  }
  if (then.tm_year == today.tm_year) return format(then, "%m-%d %H:%M:%S");
  return format(then, "%Y-%m-%d %H:%M:%S");
}

double textRowHeight(double measuredHeight) {
  // The two branches meet at 45, where 45 + 50 is 95, so the height never jumps.
  return measuredHeight > 45 ? measuredHeight + 50 : 95;
}

double textLabelHeight(double measuredHeight) { return std::max(measuredHeight, kTextMinHeight); }

double textVerticalInset(double) { return 2; }

std::optional<double> pictureShownWidth(double pixelWidth, double pixelHeight) {
  // The negated comparisons also reject NaN, which a plain "<= 0" test would let through to the
  // division.
  if (!(pixelHeight > 0) || !(pixelWidth >= 0)) return std::nullopt;
  return std::clamp(pixelWidth * kPictureHeight / pixelHeight, 70.0, 200.0);
}

bool isGifPath(const std::optional<std::string>& path) {
  if (!path) return false;
  std::string ext = std::filesystem::path(*path).extension().string();
  // Taking unsigned char matters because tolower is undefined for negative values, which plain
  // char can yield for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".gif";
}

int32_t voiceDuration(uint64_t bytes) { return static_cast<int32_t>(bytes / kVoiceBytesPerSecond); }

double voiceBubbleWidth(int64_t t) {
  if (t < 1) return 140;
  if (t <= 2) return 80;
  if (t <= 9) return static_cast<double>(t - 2) * 9 + 80;
  // Integer division widens the bubble once per ten seconds: 10 to 19 give (1 + 7) * 9 + 80 = 152,
  // and 59 gives 188.
  if (t <= 59) return static_cast<double>(t / 10 + 7) * 9 + 80;
  return 200;
}

std::string voiceLengthText(int32_t seconds) { return std::to_string(seconds) + "″"; }

std::optional<std::string> amplitudeImage(double a) {
  if (a != a) return std::nullopt;  // not a number
  if (a < 0.14) return "press_speak_icon_07";
  if (a < 0.28) return "press_speak_icon_05";
  if (a < 0.42) return "press_speak_icon_04";
  if (a < 0.57) return "press_speak_icon_03";
  if (a < 0.71) return "press_speak_icon_02";
  if (a < 0.85) return std::nullopt;
  return "press_speak_icon_01";
}

int nextVoiceCounter(int counter) {
  // The result stays within 1 to 1000: 999 gives 1000, and 1000 starts again at 1.
  if (counter >= 1000 || counter < 0) counter = 0;
  return counter + 1;
}

std::string voiceFileName(Date now, int counter) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", counter);
  return "tmp" + format(localTm(std::chrono::system_clock::to_time_t(now)), "%Y%m%d%H%M%S") + digits + ".amr";
}

std::vector<std::string> imagePaths(const std::vector<std::shared_ptr<MVMessage>>& messages,
                                    const std::string& documents) {
  std::vector<std::string> paths;
  for (const auto& m : messages) {
    if (!m || m->_messageType != 4 || !m->_localPath || m->_localPath->empty()) continue;
    std::error_code ec;
    // A stored path that no longer names a file keeps its place in the list, rebuilt from its file
    // name under `documents` without checking that it exists there. The error code keeps a failed
    // lookup from throwing.
    if (std::filesystem::is_regular_file(*m->_localPath, ec)) paths.push_back(*m->_localPath);
    else paths.push_back((std::filesystem::path(documents) / std::filesystem::path(*m->_localPath).filename()).string());
  }
  return paths;
}

size_t imageIndex(const std::vector<std::string>& paths, const std::optional<std::string>& localPath) {
  if (!localPath) return 0;
  std::optional<size_t> same, sameName;
  const auto name = std::filesystem::path(*localPath).filename();
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == *localPath) same = i;
    else if (std::filesystem::path(paths[i]).filename() == name) sameName = i;
  }
  // An exact path beats a match by file name, which is needed because imagePaths may have changed
  // the folder. Among duplicates the last one wins. No match gives 0, even for an empty list, so
  // check the size before indexing.
  return same.value_or(sameName.value_or(0));
}

bool isIndexInRange(std::optional<int64_t> index, int location, int length) {
  // Widening `location` first keeps the sum from overflowing int.
  return index && *index > location && *index < static_cast<int64_t>(location) + length;
}

std::optional<std::string> linkToOpen(const std::vector<weblinks::Match>& links, std::optional<int64_t> index) {
  // The first link that contains the index decides the result; later ones are not tried, even if
  // its URL can't be opened.
  for (const auto& link : links)
    if (isIndexInRange(index, link.location, link.length)) return weblinks::openableUrl(link.url);
  return std::nullopt;
}

}  // namespace chat
