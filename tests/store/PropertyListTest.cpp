// SPDX-License-Identifier: GPL-3.0-or-later
// XML property lists: the JSON mapping, reading back and atomic files.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/PropertyList.h"
#include "support/TempDir.h"

namespace {

using platform::PropertyList;

TEST(PropertyListTest, RoundTripKeepsEveryKind) {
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
  auto back = PropertyList::fromXml(PropertyList::toXml(value));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, value);
  EXPECT_TRUE((*back)["whole real"].is_number_float());
  EXPECT_TRUE((*back)["int"].is_number_integer());
}

TEST(PropertyListTest, WritesPlistXml) {
  const std::string xml = PropertyList::toXml(Json{{"k", Json::array({"v", 1, 1.5, true})}, {"gone", nullptr}});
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
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A write that cannot happen leaves the old file.
  const std::string blocked = (dir / "blocked.plist").string();
  ASSERT_TRUE(PropertyList::writeFile(blocked, Json::array({"old"})));
  std::filesystem::create_directory(blocked + ".tmp");
  std::ofstream(blocked + ".tmp/x") << "x";
  EXPECT_FALSE(PropertyList::writeFile(blocked, Json::array({"new"})));
  EXPECT_EQ(PropertyList::readFile(blocked), Json::array({"old"}));
}

}  // namespace
