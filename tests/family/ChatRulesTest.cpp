// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "family/ChatRules.h"
#include "support/TempDir.h"
#include "tests/model/ModelFixtures.h"
#include "net/WebLinks.h"

namespace {

using namespace std::chrono;

// A local (Asia/Shanghai, UTC+8) moment.
Date local(int year, int month, int day, int hour, int minute, int second, int millis = 0) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 2026-03 is stored as 126 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // With -1 mktime works out for itself whether summer time applies. The zero from the initialiser
  // would claim standard time and could shift the result by an hour.
  tm.tm_isdst = -1;
  // mktime reads the fields in the zone the process has at that moment, so a test must pin
  // Asia/Shanghai before it calls this. time_t holds whole seconds here, which is why the
  // milliseconds are added afterwards.
  return system_clock::from_time_t(std::mktime(&tm)) + milliseconds(millis);
}
// The cast to unsigned needs a moment from 1970 on; an earlier one would wrap to a huge number.
uint64_t ms(Date d) { return static_cast<uint64_t>(duration_cast<milliseconds>(d.time_since_epoch()).count()); }

TEST(ChatRules, TimeHeaders) {
  struct Case {
    const char* name;
    bool first, afterMarker;
    uint64_t t, previous;
    bool shows;
  };
  // The first two rows have equal times, so nothing but their flag can bring up the header. Then
  // the limit is exclusive: 180005 - 5 = 180000 ms stays hidden and 180006 - 5 = 180001 ms shows.
  // In the last row an unsigned 5 - 900000 would wrap to a huge gap and show a header, so the
  // order of the two times has to be considered.
  for (const auto& c : std::vector<Case>{{"first row", true, false, 1000, 1000, true},
                                         {"after the marker", false, true, 1000, 1000, true},
                                         {"exactly three minutes", false, false, 180000 + 5, 5, false},
                                         {"one millisecond more", false, false, 180001 + 5, 5, true},
                                         {"older than the row above", false, false, 5, 900000, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chat::showsTime(c.first, c.afterMarker, c.t, c.previous), c.shows);
  }
}

TEST(ChatRules, TimeLineTexts) {
  // This has to stand before the first local() call, because both the inputs and the expected
  // texts depend on the zone.
  PinnedTimeZone zone("Asia/Shanghai");
  const Date now = local(2026, 12, 12, 22, 30, 0);
  struct Case {
    const char* name;
    uint64_t t;
    std::string text;
  };
  // The calendar day decides, not the hours passed: 00:00:01 is almost 22 and a half hours before
  // now and still today, while 23:59:59, two seconds earlier, is already yesterday. The November
  // rows repeat day numbers 12 and 11, so comparing the day of the month alone would fail.
  for (const auto& c : std::vector<Case>{
           {"today", ms(local(2026, 12, 12, 8, 5, 9)), "08:05:09"},
           {"just after local midnight", ms(local(2026, 12, 12, 0, 0, 1)), "00:00:01"},
           {"yesterday", ms(local(2026, 12, 11, 23, 59, 59)), "昨天 23:59:59"},
           {"two days ago", ms(local(2026, 12, 10, 12, 0, 0)), "12-10 12:00:00"},
           {"same day of an earlier month", ms(local(2026, 11, 12, 9, 0, 0)), "11-12 09:00:00"},
           {"the day before, earlier month", ms(local(2026, 11, 11, 9, 0, 0)), "11-11 09:00:00"},
           {"last year", ms(local(2025, 12, 12, 22, 30, 0)), "2025-12-12 22:30:00"},
           {"milliseconds dropped", ms(local(2026, 12, 12, 10, 0, 0, 999)), "10:00:00"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chat::timeLineText(c.t, now), c.text);
  }
  // 1999 ms after 1970 is second 1 (08:00:01 in Shanghai, 1970).
  EXPECT_EQ(chat::timeLineText(1999, now), "1970-01-01 08:00:01");
}

TEST(ChatRules, TextRows) {
  struct Case {
    double measured, row, bubble;
  };
  // The bubble is the text (at least 40 high) and 6 at any height.
  for (const auto& c : std::vector<Case>{
           {0, 95, 46}, {18, 95, 46}, {44.9, 95, 50.9}, {45, 95, 51}, {60, 110, 66}, {995, 1045, 1001}}) {
    SCOPED_TRACE(c.measured);
    // The row and the bubble stop shrinking at different heights. The expected rows follow
    // max(measured, 45) + 50 and the bubbles max(measured, 40) + 6, so at 44.9 the row is still 95
    // while the bubble has already grown to 50.9.
    EXPECT_DOUBLE_EQ(chat::textRowHeight(c.measured), c.row);
    EXPECT_DOUBLE_EQ(chat::textBubbleHeight(c.measured), c.bubble);
  }
}

// The bubble's picture (70 × 46 points, its corners rounded by a fifth of
// 46) stretches by its middle column and row only (after caps of 33): its
// rounded ends keep their size, shrunk alike only where the bubble is
// narrower than the picture's edges. Every corner of the text, placed as the
// cells place it (9 from the left in a sender's bubble, 16 in a receiver's,
// the inset from the top), lies inside that shape, for texts of one line to
// the longest, narrow to wide; the bubble fits its text (no band above or
// below it); and the row holds the bubble under the sender's name.
TEST(ChatRules, TextStaysInsideItsRoundedBubble) {
  // Tells whether a point lies in a rectangle with elliptical corners. The point is compared with
  // the nearest corner's centre; between the corners the centre takes the point's own coordinate,
  // so that distance is zero and just the straight edges limit it.
  auto inside = [](double x, double y, double width, double height) {
    // Everything but the one stretching column: 33 + (70 - 33 - 1) = 69. The cap cancels out, so
    // this stays 69 if the cap changes.
    const double edges = chat::kBubbleCap + (70 - chat::kBubbleCap - 1);
    // 9.2 is a fifth of 46. The radii shrink separately, so a bubble narrower than 69 gets corners
    // that are ellipses and not circles.
    const double rx = 9.2 * std::min(1.0, width / edges), ry = 9.2 * std::min(1.0, height / 46);
    // For a width of 100, x = 2 gives cx = 9.2 and a dx of about -0.78, while x = 50 gives cx = 50
    // and a dx of 0.
    const double cx = x < rx ? rx : x > width - rx ? width - rx : x;
    const double cy = y < ry ? ry : y > height - ry ? height - ry : y;
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return x >= 0 && y >= 0 && x <= width && y <= height && dx * dx + dy * dy <= 1.0;
  };
  // One line to some thousand lines (a text of 100,000 characters).
  for (double measured = 18; measured <= 80000; measured = measured < 1000 ? measured + 18 : measured * 2) {
    // The heights run 18, 36, ... 1008 in steps of 18 and then double up to 64512, which covers
    // short texts closely and long ones without thousands of rounds.
    for (double textWidth : {20.0, 100.0, chat::kTextMaxWidth}) {
      for (double left : {9.0, 16.0}) {
        SCOPED_TRACE("text " + std::to_string(textWidth) + " × " + std::to_string(measured) + " at " +
                     std::to_string(left));
        const double width = chat::textBubbleWidth(textWidth);
        const double height = chat::textBubbleHeight(measured);
        const double top = chat::textVerticalInset(measured);
        // The lines as measured, centred in a label of the smallest height.
        const double lines = measured;
        // Half of what the label is taller than its text lies above the first line, so a text that
        // fills its label starts right at the inset.
        const double first = top + (chat::textLabelHeight(measured) - lines) / 2;
        // The four corners are enough: the shape is convex, so a rectangle whose corners lie
        // inside it lies inside as a whole.
        for (double x : {left, left + textWidth})
          for (double y : {first, first + lines}) EXPECT_TRUE(inside(x, y, width, height)) << x << ", " << y;
        // 30 is the space above the bubble that holds the sender's name. For a text 45 high this
        // compares 30 + 51 = 81 with a row of 95.
        EXPECT_LE(30 + height, chat::textRowHeight(measured)) << "the bubble runs out of its row";
        // Shorter texts are left out because their bubble keeps its smallest height: at 18 it is
        // 46 high, 28 more than the text.
        if (measured >= chat::kTextMinHeight) {
          EXPECT_DOUBLE_EQ(height - measured, 6) << "a band around the text";
        }
      }
    }
  }
}

TEST(ChatRules, Pictures) {
  struct Case {
    double w, h;
    std::optional<double> shown;
  };
  // The wide picture ends at 200 and the tall one at 70, with the square one between them at 120.
  // A height of zero has no proportions to work from, so the answer is empty and the caller must
  // cope without a width.
  for (const auto& c : std::vector<Case>{{1000, 500, 200}, {100, 1000, 70}, {120, 120, 120}, {300, 0, std::nullopt},
                                         {0, 0, std::nullopt}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(chat::pictureShownWidth(c.w, c.h), c.shown);
  }
  // The bubble adds 20 to the picture's width.
  EXPECT_DOUBLE_EQ(chat::pictureBubbleWidth(70), 90);
  // The case of the ending does not matter, and the last ending decides: a.gif.jpg is no GIF.
  EXPECT_TRUE(chat::isGifPath("/d/a.GIF"));
  EXPECT_FALSE(chat::isGifPath("/d/a.gif.jpg"));
  EXPECT_FALSE(chat::isGifPath(std::nullopt));
}

TEST(ChatRules, VoiceLengthsAndWidths) {
  // The two lengths together show that fractions are dropped: at any fixed rate that turns 6500
  // into 10, 600 is more than 0.9 of a second and would round up to 1.
  EXPECT_EQ(chat::voiceDuration(6500), 10);
  EXPECT_EQ(chat::voiceLengthText(10), "10″");
  EXPECT_EQ(chat::voiceDuration(600), 0);
  struct Case {
    int64_t seconds;
    double width;
  };
  // Zero seconds has a width of its own, wider than one second. From 2 to 10 each second adds 9,
  // so 9 gives 80 + 7 × 9 = 143. After that each full ten seconds adds 9, so 19 is still 152 and
  // 20 is 161, and from 60 on the width stays at 200.
  for (const auto& c : std::vector<Case>{{0, 140}, {1, 80}, {2, 80}, {3, 89}, {9, 143}, {10, 152}, {19, 152},
                                         {20, 161}, {50, 188}, {59, 188}, {60, 200}, {600, 200}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_DOUBLE_EQ(chat::voiceBubbleWidth(c.seconds), c.width);
  }
}

TEST(ChatRules, AmplitudeLadder) {
  struct Case {
    double level;
    std::optional<std::string> image;
  };
  // A level on a boundary belongs to the step above it, as 0.13 and 0.14 show. The number in the
  // image name falls as the level rises. 0.71 and 0.8 expect no name at all, so a caller has to
  // handle an empty answer between two levels that do have images.
  for (const auto& c : std::vector<Case>{{0, "press_speak_icon_07"},
                                         {0.13, "press_speak_icon_07"},
                                         {0.14, "press_speak_icon_05"},
                                         {0.28, "press_speak_icon_04"},
                                         {0.42, "press_speak_icon_03"},
                                         {0.57, "press_speak_icon_02"},
                                         {0.71, std::nullopt},
                                         {0.8, std::nullopt},
                                         {0.85, "press_speak_icon_01"},
                                         {1.0, "press_speak_icon_01"}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(chat::amplitudeImage(c.level), c.image);
  }
}

TEST(ChatRules, FileNames) {
  PinnedTimeZone zone("Asia/Shanghai");
  const Date at = local(2026, 3, 4, 5, 6, 7, 89);
  // The name is the local time to the second and then the counter, padded to three digits. The 89
  // milliseconds do not appear, so two recordings within one second differ by their counter alone.
  EXPECT_EQ(chat::voiceFileName(at, 7), "tmp20260304050607007.amr");
  // Three digits is a minimum: 1000 is written in full and makes the name one character longer.
  EXPECT_EQ(chat::voiceFileName(at, 1000), "tmp202603040506071000.amr");
  struct Case {
    int counter, next;
  };
  // After 1000 the counter goes back to 1, not to 0, so 0 occurs just as a starting value.
  for (const auto& c : std::vector<Case>{{0, 1}, {7, 8}, {999, 1000}, {1000, 1}}) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(chat::nextVoiceCounter(c.counter), c.next);
  }
}

TEST(ChatRules, PicturePaths) {
  auto image = [](std::optional<std::string> path) {
    auto m = MVMessage::imageMessageWithPath(path.value_or(""), "x");
    // The field is overwritten so that a missing path is really absent, and not whatever the
    // factory made of the empty text.
    m->_localPath = path;
    return m;
  };
  // One path a picture: the stored one while its file is there, else the
  // file of the same name in Documents.
  testing_support::TempDir dir;
  const std::string docs = (dir.path() / "docs").string();
  std::filesystem::create_directories(dir.path() / "docs");
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // paths are looked up. a.jpg is deliberately not created.
  std::ofstream(dir.path() / "docs" / "b.jpg") << "b";
  auto a = image("/old/a.jpg");
  auto b = image(docs + "/b.jpg");
  // A text that happens to read like a picture's path must not be counted as a picture.
  auto text = MVMessage::textMessageWithText(docs + "/b.jpg");
  auto none = image(std::nullopt);
  const auto paths = chat::imagePaths({a, text, none, b}, docs);
  // The order of the messages is kept, and the text and the picture without a path are skipped.
  // /old/a.jpg moves to Documents although no such file exists there either.
  EXPECT_EQ(paths, (std::vector<std::string>{docs + "/a.jpg", docs + "/b.jpg"}));
  EXPECT_EQ(chat::imagePaths({b}, docs).size(), 1u) << "a single picture is one picture";
  EXPECT_EQ(chat::imageIndex(paths, docs + "/b.jpg"), 1u);
  // The old path is not in the list, but its file name is, so a record stored under an earlier
  // folder still finds its picture.
  EXPECT_EQ(chat::imageIndex(paths, "/old/a.jpg"), 0u);
  EXPECT_EQ(chat::imageIndex({docs + "/b.jpg", "/old/a.jpg"}, "/old/a.jpg"), 1u);
  EXPECT_EQ(chat::imageIndex({"/x/a.jpg", docs + "/b.jpg"}, "/old/b.jpg"), 1u);
  // No match gives 0, the same as a match on the first picture, so a caller cannot tell the two
  // apart.
  EXPECT_EQ(chat::imageIndex(paths, "/elsewhere/c.jpg"), 0u);
  EXPECT_EQ(chat::imageIndex(paths, std::nullopt), 0u);
}

TEST(ChatRules, LinkHits) {
  const std::string text = "看 www.x.cn 和 https://a.b/c?d=1.";
  const auto links = weblinks::detect(text);
  ASSERT_EQ(links.size(), 2u);
  // Positions count UTF-16 units: the first character is one unit though three UTF-8 bytes, and
  // the space makes two.
  EXPECT_EQ(links[0].location, 2);
  EXPECT_EQ(links[0].length, 8);
  EXPECT_EQ(links[0].url, "http://www.x.cn");
  // The full stop that ends the sentence is not part of the address.
  EXPECT_EQ(links[1].text, "https://a.b/c?d=1");
  struct Case {
    std::optional<int64_t> index;
    std::optional<std::string> opens;
  };
  // The first link covers 2 to 9 and opens from 3 to 9. The second starts at 13, so 15 lies well
  // inside it.
  for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                         {2, std::nullopt},  // the first character does not count
                                         {3, "http://www.x.cn"},
                                         {9, "http://www.x.cn"},
                                         {10, std::nullopt},  // just past the end
                                         {15, "https://a.b/c?d=1"}}) {
    SCOPED_TRACE(c.index ? std::to_string(*c.index) : "none");
    EXPECT_EQ(chat::linkToOpen(links, c.index), c.opens);
  }
  // Addresses of other schemes never open, even when handed in as links.
  for (const std::string url : {"file:///etc/passwd", "foo://x", "javascript:alert(1)", "http://", "https:///x"}) {
    SCOPED_TRACE(url);
    // Index 5 is well within the range 0 to 19, so the url alone can be the reason for refusing.
    // The last two have an accepted scheme but no host.
    EXPECT_EQ(chat::linkToOpen({{0, 20, url, url}}, 5), std::nullopt);
  }
  EXPECT_TRUE(weblinks::detect("file:///etc/passwd foo://x").empty());
}

TEST(WebLinks, Detection) {
  struct Case {
    std::string text;
    std::vector<std::string> links;
  };
  // A closing bracket stays while it has a partner inside the address: x_(y)) keeps one and loses
  // the other. Www must not follow a Latin letter, whereas http may follow a Chinese character
  // directly, and a Chinese character ends the address. Bytes that are not valid UTF-8 end a link
  // without spoiling the search.
  for (const auto& c : std::vector<Case>{
           {"", {}},
           {"no links here", {}},
           {"(see http://a.cn/x_(y)) and http://b.cn).", {"http://a.cn/x_(y)", "http://b.cn"}},
           {"HTTP://UP.CN end", {"HTTP://UP.CN"}},
           {"mailwww.x.cn is not a link", {}},
           {"https:// alone", {}},
           {"bad \xff utf8 www.ok.cn\xfe", {"www.ok.cn"}},
           {"中文http://x.cn/路径", {"http://x.cn/"}},
       }) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> found;
    for (const auto& m : weblinks::detect(c.text)) found.push_back(m.text);
    EXPECT_EQ(found, c.links);
  }
  // Ranges count UTF-16 units: an emoji before the link takes two.
  const auto after = weblinks::detect("\xF0\x9F\x98\x80 www.e.cn");
  ASSERT_EQ(after.size(), 1u);
  // Two units for the emoji and one for the space give 3; counting bytes would give 5, and code
  // points 2.
  EXPECT_EQ(after[0].location, 3);
}

}  // namespace
