// SPDX-License-Identifier: GPL-3.0-or-later
// XML property lists: the JSON mapping, reading back and atomic files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PropertyList.h"
#include "support/TempDir.h"

namespace {

using platform::PropertyList;

TEST(PropertyListTest, RoundTripKeepsEveryKind) {
  // The big integer is 2^53 + 1, the first whole number a double cannot hold; a detour through
  // double would bring back 9007199254740992. The list holds an empty array and an empty object
  // because these must stay distinct from each other.
  const Json value = {
      {"text", "a < b & \"c\""},
      {"int", -42},
      {"big", 9007199254740993LL},
      {"real", 2.5},
      {"whole real", 3.0},
      {"yes", true},
      {"no", false},
      {"list", Json::array({1, "two", Json::array(), Json::object()})},
      {"nested", {{"inner", {{"deep", 1}}}}},
      {"bytes", Json::binary({0, 1, 2, 255})},
  };
  auto back = PropertyList::fromXml(PropertyList::toXml(value).value());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, value);
  // Json compares 3 and 3.0 as equal, so the comparison above cannot show a real that came back as
  // an integer. The kinds are therefore checked separately.
  EXPECT_TRUE((*back)["whole real"].is_number_float());
  EXPECT_TRUE((*back)["int"].is_number_integer());
}

TEST(PropertyListTest, WritesPlistXml) {
  // Only fragments are searched for below, which leaves indentation and the order of the keys free
  // to change.
  const std::string xml =
      PropertyList::toXml(Json{{"k", Json::array({"v", 1, 1.5, true})}, {"gone", nullptr}}).value();
  EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
  EXPECT_NE(xml.find("<!DOCTYPE plist"), std::string::npos);
  EXPECT_NE(xml.find("<key>k</key>"), std::string::npos);
  EXPECT_NE(xml.find("<string>v</string>"), std::string::npos);
  EXPECT_NE(xml.find("<integer>1</integer>"), std::string::npos);
  EXPECT_NE(xml.find("<real>1.5</real>"), std::string::npos);
  EXPECT_NE(xml.find("<true/>"), std::string::npos);
  EXPECT_EQ(xml.find("gone"), std::string::npos);  // a null member is left out
}

TEST(PropertyListTest, RejectsWhatIsNotAPlist) {
  // The rows cover empty input, text that is not XML, a cut-off document, a foreign root, a
  // dictionary value without its key, an unknown element, a number that does not parse, and two
  // top-level values where one is allowed.
  const std::vector<std::string> bad = {
      "",
      "not xml",
      "<plist><array><string>open",
      "<html><body/></html>",
      "<plist><dict><string>value without key</string></dict></plist>",
      "<plist><unknown/></plist>",
      "<plist><integer>x</integer></plist>",
      "<plist><string>a</string><string>b</string></plist>",
  };
  for (const auto& text : bad) EXPECT_EQ(PropertyList::fromXml(text), std::nullopt) << text;
  // White space between elements is layout and is skipped, while the blanks inside the string
  // belong to the value and must survive.
  auto ok = PropertyList::fromXml("<plist version=\"1.0\">\n<array>\n\t<string> spaced </string>\n</array>\n</plist>");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, Json::array({" spaced "}));
}

TEST(PropertyListTest, FilesAreWrittenAtomically) {
  testing_support::TempDir dir;
  const std::string path = (dir / "list.plist").string();
  EXPECT_EQ(PropertyList::readFile(path), std::nullopt);
  ASSERT_TRUE(PropertyList::writeFile(path, Json::array({"a"})));
  EXPECT_EQ(PropertyList::readFile(path), Json::array({"a"}));
  // No temporary file may stay beside the list after a successful write.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A write that cannot happen leaves the old file.
  const std::string blocked = (dir / "blocked.plist").string();
  ASSERT_TRUE(PropertyList::writeFile(blocked, Json::array({"old"})));
  {
    // The limit applies only inside these braces; it has to end before the file is read back and
    // before the directory is cleaned up.
    testing_support::ScopedFileSizeLimit full(8);
    EXPECT_FALSE(PropertyList::writeFile(blocked, Json::array({"new"})));
  }
  EXPECT_EQ(PropertyList::readFile(blocked), Json::array({"old"}));
}

// Every text reads back equal, in a value and in a key, through a file;
// what XML 1.0 cannot hold comes back as U+FFFD and leaves the file readable.
TEST(PropertyListTest, TextsReadBackEqualOrWithTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string name;
    std::string text;
    std::string back;
  };
  // An XML reader turns a literal CR or CRLF into a line feed, so the first two rows pass only if
  // the carriage return is written as a character reference. Bytes that are not UTF-8 are replaced
  // one by one, hence three marks for the three-byte surrogate. Some literals are split because a
  // "b" directly after a hex escape would be read as another hex digit.
  std::vector<Case> cases = {
      {"carriage return", "a\rb", "a\rb"},
      {"CRLF", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"tab and line feed", "\ta\nb\n", "\ta\nb\n"},
      {"white space only", " \r\n\t ", " \r\n\t "},
      {"delete and C1 controls", "\x7F\xC2\x80\xC2\x9F", "\x7F\xC2\x80\xC2\x9F"},
      {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF", "a" + fffd + "b" + fffd},
      {"U+FDD0 and U+FFFD", "\xEF\xB7\x90\xEF\xBF\xBD", "\xEF\xB7\x90\xEF\xBF\xBD"},
      {"astral characters", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"not UTF-8", "a\xFF" "b\xC3", "a" + fffd + "b" + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"markup", "<a href='x'>&amp;</a> ]]>", "<a href='x'>&amp;</a> ]]>"},
  };
  // XML 1.0 allows only tab, line feed and carriage return below 0x20, so the other 29 controls
  // are replaced. Building the string from a count and a character keeps the NUL of c = 0 inside
  // the text.
  for (int c = 0; c < 0x20; ++c) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    cases.push_back({"control " + std::to_string(c), "x" + std::string(1, static_cast<char>(c)) + "y", "x" + fffd + "y"});
  }
  testing_support::TempDir dir;
  const std::string path = (dir / "texts.plist").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "k" prefix keeps the second key different from "v" whatever the text is, so neither
    // entry can overwrite the other.
    ASSERT_TRUE(PropertyList::writeFile(path, Json{{"v", c.text}, {"k" + c.text, Json::array({c.text})}}));
    const auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (Json{{"v", c.back}, {"k" + c.back, Json::array({c.back})}}));
  }
}

// A file the application keeps and writes again: a damaged one is moved
// aside whole rather than replaced unseen, and the next write starts afresh.
TEST(PropertyListTest, ADamagedStoredFileIsMovedAside) {
  testing_support::TempDir dir;
  const std::string path = (dir / "cache.plist").string();
  // A file that was never written is reported apart from a damaged one, and looking for it must
  // not create a .corrupt file.
  EXPECT_EQ(PropertyList::readStoredFile(path).state, platform::StoredRead::absent);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));

  ASSERT_TRUE(PropertyList::writeFile(path, Json{{"a", 1}}));
  EXPECT_EQ(PropertyList::readStoredFile(path).value, (Json{{"a", 1}}));
  // The markup is complete, but the character 0x01 is not allowed in XML 1.0, so the whole file
  // counts as damaged.
  const std::string damaged = "<plist><dict><key>a</key><string>\x01</string></dict></plist>";
  { std::ofstream(path, std::ios::trunc) << damaged; }
  // The read itself does the moving: afterwards the path is free and the old bytes are found,
  // unchanged, under the .corrupt name.
  EXPECT_EQ(PropertyList::readStoredFile(path).state, platform::StoredRead::damaged);
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ifstream aside(path + ".corrupt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
  ASSERT_TRUE(PropertyList::writeFile(path, Json{{"b", 2}}));
  EXPECT_EQ(PropertyList::readStoredFile(path).value, (Json{{"b", 2}}));
}

}  // namespace
