// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry, colours, the device profile and fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>
#include <QTextBoundaryFinder>

#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "ui/kit/Color.h"
#include "ui/kit/Font.h"
#include "ui/kit/Geometry.h"

namespace {

using ui::Point;
using ui::Rect;

TEST(Geometry, RectEdgesAndTests) {
  const Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.minX(), 10);
  EXPECT_EQ(r.midX(), 25);
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.minY(), 20);
  EXPECT_EQ(r.midY(), 40);
  EXPECT_EQ(r.maxY(), 60);

  struct Case {
    Point p;
    bool inside;
  };
  for (const Case& c : std::vector<Case>{{{10, 20}, true}, {{39.99, 59.99}, true}, {{40, 30}, false},
                                         {{20, 60}, false}, {{9.99, 30}, false}}) {
    EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
  }
  EXPECT_TRUE(r.intersects(Rect(39, 59, 5, 5)));
  EXPECT_FALSE(r.intersects(Rect(40, 20, 5, 5)));  // touching edges do not intersect
  EXPECT_EQ(r.inset(5, 10), Rect(15, 30, 20, 20));
  EXPECT_EQ(r.inset(ui::EdgeInsets{1, 2, 3, 4}), Rect(12, 21, 24, 36));
  EXPECT_EQ(r.offset(-10, 5), Rect(0, 25, 30, 40));
  EXPECT_EQ(r.intersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10));
}

TEST(Color, NamedColoursAndConstructors) {
  struct Case {
    const char* name;
    ui::Color color;
    ui::Color expected;
  };
  const std::vector<Case> cases{
      {"black", ui::Color::blackColor(), {0, 0, 0, 1}},
      {"white", ui::Color::whiteColor(), {1, 1, 1, 1}},
      {"clear", ui::Color::clearColor(), {0, 0, 0, 0}},
      {"red", ui::Color::redColor(), {1, 0, 0, 1}},
      {"blue", ui::Color::blueColor(), {0, 0, 1, 1}},
      {"gray", ui::Color::grayColor(), {0.5, 0.5, 0.5, 1}},
      {"lightGray", ui::Color::lightGrayColor(), {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}},
      {"darkGray", ui::Color::darkGrayColor(), {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}},
      {"255 components", ui::Color::fromRGB255(236, 240, 241), {236 / 255.0, 240 / 255.0, 241 / 255.0, 1}},
      {"white level", ui::Color::fromWhite(0.9, 0.4), {0.9, 0.9, 0.9, 0.4}},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.color.red, c.expected.red) << c.name;
    EXPECT_DOUBLE_EQ(c.color.green, c.expected.green) << c.name;
    EXPECT_DOUBLE_EQ(c.color.blue, c.expected.blue) << c.name;
    EXPECT_DOUBLE_EQ(c.color.alpha, c.expected.alpha) << c.name;
  }
}

TEST(DeviceProfile, PresetsAndResolutionText) {
  struct Case {
    platform::DeviceProfile profile;
    const char* resolution;
    bool pad;
    const char* machine;
  };
  for (const auto& c : std::vector<Case>{{platform::DeviceProfile::phone(), "375:667", false, "x86_64"},
                                         {platform::DeviceProfile::smallPhone(), "320:568", false, "iPhone6,1"},
                                         {platform::DeviceProfile::pad(), "768:1024", true, "iPad4,1"}}) {
    EXPECT_EQ(c.profile.resolutionText(), c.resolution);
    EXPECT_EQ(c.profile.isPad(), c.pad);
    EXPECT_EQ(c.profile.machine, c.machine);
    EXPECT_EQ(c.profile.scale, 2);
    EXPECT_EQ(c.profile.platformLevel, "9.0");
  }
}

TEST(DeviceProfile, VersionsCompareNumerically) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (const auto& c : std::vector<Case>{{"9.0", "8.4", 1},
                                         {"9.0", "9", 0},
                                         {"10.0", "9.1", 1},
                                         {"8.0", "8.0.1", -1},
                                         {"7.1.2", "7.1.10", -1}}) {
    const int got = platform::compareVersionTexts(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_GT(platform::DeviceProfile::phone().compareLevel("8.0"), 0);
}

TEST(DeviceProfile, FeedsTheDeviceFactsScreenSize) {
  platform::setDeviceProfile(platform::DeviceProfile::smallPhone());
  platform::setDeviceFacts(nullptr);
  EXPECT_EQ(platform::deviceFacts()->screenSize().width, 320);
  EXPECT_EQ(platform::deviceFacts()->screenSize().height, 568);
  platform::SettableDeviceFacts sim;
  EXPECT_EQ(sim.screenSize().width, 320);  // follows the profile until pinned
  sim.setScreenSize({100, 200});
  EXPECT_EQ(sim.screenSize().width, 100);
  platform::setDeviceProfile(platform::DeviceProfile::phone());
}

TEST(Font, MeasuresWithTheFixedFamilyAndCutsToFit) {
  const ui::Font font = ui::Font::system(17);
  EXPECT_GT(font.lineHeight(), 17);
  EXPECT_LT(font.lineHeight(), 24);
  const double one = ui::textWidth("Remote", font);
  EXPECT_GT(one, 0);
  EXPECT_GT(ui::textWidth("Remote", ui::Font::boldSystem(17)), one);

  const std::string longText = "A long sentence that cannot fit into a narrow label at all";
  const std::string cut = ui::truncateTail(longText, font, 100);
  EXPECT_NE(cut, longText);
  EXPECT_LE(ui::textWidth(cut, font), 100);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");

  // Cut in the middle, or once keeping the end from a character: what is
  // kept stays, whole characters as the user sees them, the cut fits, and
  // there is one "…" only, never one at each end.
  struct Case {
    std::string text;
    size_t keep;  // the byte the end is kept from, or npos for the middle cut
    std::string start, end;
  };
  const std::string hindi = "\u0924\u0938\u094d\u0935\u0940\u0930 \u092e\u094b\u0921 +";  // "picture mode +"
  const auto ellipses = [](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("\u2026"); at != std::string::npos; at = text.find("\u2026", at + 1)) ++n;
    return n;
  };
  for (const Case& c : std::vector<Case>{
           {"Picture mode adjustments+", std::string::npos, "Pic", "+"},
           {"IndexSearchBackward(TV/VTR)", 24, "Ind", "\u2026TR)"},
           {"IndexSearchBackward(TV/VTR)", 11, "\u2026", "TV/VTR)"},
           {"IndexSearchBackward(TV/VTR)", 0, "\u2026", ")"},
           {hindi + hindi, std::string::npos, "\u0924", "+"},
       }) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.keep));
    const std::string shown = c.keep == std::string::npos ? ui::truncateMiddle(c.text, font, 90)
                                                          : ui::truncateKeepingEnd(c.text, font, 90, c.keep);
    EXPECT_LE(ui::textWidth(shown, font), 90);
    EXPECT_TRUE(shown.starts_with(c.start)) << shown;
    EXPECT_TRUE(shown.ends_with(c.end)) << shown;
    EXPECT_EQ(ellipses(shown), 1u) << shown;
    // No vowel sign or virama left without the letter it belongs to.
    for (const char* mark : {"\u2026\u094d", "\u2026\u0940", "\u2026\u094b"}) EXPECT_EQ(shown.find(mark), std::string::npos) << shown;
  }
  EXPECT_EQ(ui::truncateKeepingEnd("Fits", font, 90, 2), "Fits");
  // Any text at any width, the kept byte anywhere (past the end too): an
  // empty text stays empty; any other is whole, or cut once: a start of it,
  // "…", and an end of it.
  for (const std::string& text : {std::string(), std::string("x"), std::string("e\u0301"), std::string("IndexSearch"), hindi}) {
    for (const double width : {-100.0, -1.0, 0.0, 1.0, 20.0, 1000.0}) {
      for (const size_t keep : {size_t{0}, text.size() / 2, text.size(), text.size() + 5}) {
        SCOPED_TRACE(text + " in " + std::to_string(width) + " keeping byte " + std::to_string(keep));
        const std::string shown = ui::truncateKeepingEnd(text, font, width, keep);
        if (text.empty()) {
          EXPECT_EQ(shown, "");
          continue;
        }
        EXPECT_LE(ellipses(shown), 1u) << shown;
        const size_t cut = shown.find("\u2026");
        if (cut == std::string::npos) {
          EXPECT_TRUE(shown.empty() || shown == text) << shown;
          continue;
        }
        EXPECT_TRUE(text.starts_with(shown.substr(0, cut))) << shown;
        EXPECT_TRUE(text.ends_with(shown.substr(cut + 3))) << shown;
      }
    }
  }
  EXPECT_EQ(ui::truncateMiddle("Fits", font, 90), "Fits");

  // Wrapped into two lines at most, the second truncated.
  const ui::Size two = ui::measureText(longText, font, {120, 0}, 2);
  EXPECT_DOUBLE_EQ(two.height, 2 * font.lineHeight());
  EXPECT_LE(two.width, 120);
  // The maximum height limits the lines as well.
  const ui::Size limited = ui::measureText(longText, font, {120, font.lineHeight() * 3.5}, 0);
  EXPECT_DOUBLE_EQ(limited.height, 3 * font.lineHeight());
  EXPECT_EQ(ui::measureText("", font, {100, 100}).height, 0);
  // Chinese glyphs are measured too (fallback family).
  EXPECT_GT(ui::textWidth("遥控器", font), 30);
}

// A cut text, middle or tail, at any width: never wider than its room, and
// what it keeps is the text's start and end cut between two characters as
// the user sees them (no mark, virama or joiner left without its letter).
// Rows of the texts fuzzing found: a Devanagari word whose comma carries a
// virama, emoji sequences, combining marks, a surrogate pair.
TEST(Font, ACutIsNeverWiderThanItsRoomNorStartsInsideACharacter) {
  const std::string texts[] = {
      "\u0930\u093F\u092E\u094B\u091F \u0915\u093E \u092C\u091F\u0928,\u094D\u0930\u0940",  // "remote's key," + virama
      "e\u0301\u0301\u0301 a\u0308\u0323 Z\u0351\u0364\u0325 \u0915\u094D\u0937\u093F \u0915\u094D\u0937\u093F",
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA \U0001F44D\U0001F3FD \u2764\uFE0F end",
      "IndexSearchBackward(TV/VTR)",
      "\u0E42\u0E17\u0E23\u0E17\u0E31\u0E28\u0E19\u0E4C \u0E23\u0E35\u0E42\u0E21\u0E17",
      "\U00010400\U00010401\U00010402\U00010403\U00010404\U00010405",
  };
  const auto atBoundary = [](const QString& text, qsizetype at) {
    QTextBoundaryFinder places(QTextBoundaryFinder::Grapheme, text);
    places.setPosition(at);
    return places.isAtBoundary();
  };
  const std::string ellipsis = "\u2026";
  for (const std::string& text : texts) {
    for (const double points : {9.0, 12.0, 19.0}) {
      const ui::Font font = ui::Font::system(points);
      for (const double width : {0.0, 5.0, 12.0, 30.0, 60.0, 90.0}) {
        for (const bool middle : {true, false}) {
          SCOPED_TRACE(text + (middle ? " middle" : " tail") + " at " + std::to_string(points) + " in " +
                       std::to_string(width));
          const std::string cut = middle ? ui::truncateMiddle(text, font, width) : ui::truncateTail(text, font, width);
          EXPECT_LE(ui::textWidth(cut, font), width) << cut;
          if (cut == text || cut.empty()) continue;
          const size_t at = cut.find(ellipsis);
          ASSERT_NE(at, std::string::npos) << cut;
          const std::string head = cut.substr(0, at), tail = cut.substr(at + ellipsis.size());
          EXPECT_TRUE(text.starts_with(head)) << cut;
          EXPECT_TRUE(text.ends_with(tail)) << cut;
          if (!middle) { EXPECT_EQ(tail, "") << cut; }
          const QString whole = QString::fromStdString(text);
          EXPECT_TRUE(atBoundary(whole, QString::fromStdString(head).size())) << cut;
          EXPECT_TRUE(atBoundary(whole, whole.size() - QString::fromStdString(tail).size())) << cut;
        }
      }
    }
  }
  // The row the fuzzing found: 69.9 points wide in a room of 60.
  const std::string found = texts[0];
  EXPECT_LE(ui::textWidth(ui::truncateMiddle(found, ui::Font::system(19), 60), ui::Font::system(19)), 60);
}

}  // namespace
