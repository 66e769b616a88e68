// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric rules of the chat screen and its bubble cells, free of any
// window: when a row shows its time line and what it reads, row and bubble
// sizes, voice lengths, the recording amplitude picture, the names of voice
// and picture files, the picture list of the photo browser and which link a
// tap opens.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/MVMessage.h"
#include "net/WebLinks.h"
#include "platform/Types.h"

namespace chat {

// ---- time lines
inline constexpr uint64_t kTimeHeaderGapMs = 180000;
inline constexpr double kTimeHeaderHeight = 30;
// The first row, the row after the load-more marker and a message more than
// kTimeHeaderGapMs after the one above show a time line.
bool showsTime(bool firstRow, bool afterMarker, uint64_t timestamp, uint64_t previousTimestamp);
// The time line of a message sent at `ms` (milliseconds since 1970, read as
// whole seconds) seen at `now`, in the local time zone: "HH:mm:ss" today,
// "昨天 HH:mm:ss" for the day before in the same month, "MM-dd HH:mm:ss" in the
// same year, else "yyyy-MM-dd HH:mm:ss".
std::string timeLineText(uint64_t ms, Date now);

// ---- bubbles
// The bubble pictures' left and top caps: only the column and the row after
// them stretch.
inline constexpr double kBubbleCap = 33;

// ---- text rows
inline constexpr double kTextFontSize = 15;
inline constexpr double kTextMaxWidth = 180;
inline constexpr double kTextMinHeight = 40;
// The row height (without the time line) of a text measured `h` high.
double textRowHeight(double measuredHeight);
// The height of the text inside its bubble: never below kTextMinHeight.
double textLabelHeight(double measuredHeight);
// The space above and below the text inside its bubble: 2. The bubble's
// picture stretches by its middle only (kBubbleCap), so its rounded ends
// keep their size and the bubble fits its text at any height.
double textVerticalInset(double measuredHeight);
// The bubble around a text of the given measured size.
inline double textBubbleWidth(double measuredWidth) { return measuredWidth + 25; }
inline double textBubbleHeight(double measuredHeight) {
  return textLabelHeight(measuredHeight) + 2 * textVerticalInset(measuredHeight) + 2;
}

// ---- pictures
inline constexpr double kPictureRowHeight = 180;
inline constexpr double kPictureHeight = 120;
// The shown width of a picture of pw × ph: pw × 120 ÷ ph within 70 to 200;
// nothing for a picture without height (the cell sizes for its placeholder).
std::optional<double> pictureShownWidth(double pixelWidth, double pixelHeight);
inline double pictureBubbleWidth(double shownWidth) { return shownWidth + 20; }
inline constexpr double kPictureBubbleHeight = 130;
// Whether a local path names an animated picture (".gif", any case).
bool isGifPath(const std::optional<std::string>& path);

// ---- voice
inline constexpr double kVoiceRowHeight = 95;
inline constexpr uint64_t kVoiceBytesPerSecond = 650;
// Whole seconds of a voice file of `bytes` bytes.
int32_t voiceDuration(uint64_t bytes);
// The bubble width for a voice message of `seconds`.
double voiceBubbleWidth(int64_t seconds);
// "10″".
std::string voiceLengthText(int32_t seconds);
// The amplitude picture for a recording level, or nothing when the level
// leaves the picture as it is (0.71 up to 0.85).
std::optional<std::string> amplitudeImage(double amplitude);

// The recording counter of the process after `counter`: 1 to 1000, then 1.
int nextVoiceCounter(int counter);
// "tmp" + local "yyyyMMddHHmmss" + the counter in at least three digits + ".amr".
std::string voiceFileName(Date now, int counter);

// ---- the photo browser's list
// The pictures of the chat, one for each image message with a local path:
// that path while its file is there, else the file of the same name in
// `documents` (where pictures are kept when the data folder moved).
std::vector<std::string> imagePaths(const std::vector<std::shared_ptr<MVMessage>>& messages,
                                    const std::string& documents);
// The last position of `localPath` in the list, or of the file of its name
// when the list holds the other folder's; else 0.
size_t imageIndex(const std::vector<std::string>& paths, const std::optional<std::string>& localPath);

// ---- links
// Whether `index` lies inside the range, its first character excluded.
bool isIndexInRange(std::optional<int64_t> index, int location, int length);
// The address a tap at character `index` opens: the first link whose range
// holds the index (first character excluded), when it is an http or https
// address; nothing otherwise.
std::optional<std::string> linkToOpen(const std::vector<weblinks::Match>& links, std::optional<int64_t> index);

}  // namespace chat
