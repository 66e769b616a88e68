// SPDX-License-Identifier: GPL-3.0-or-later
// Images, the asset catalog and the string tables.
#include <gtest/gtest.h>

#include <QPainter>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Strings.h"
#include "support/TempDir.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

void writePng(const fs::path& file, ui::Size size, ui::Color color) {
  fs::create_directories(file.parent_path());
  const ui::Image image = ui::Image::render(size, 1, true, [&](ui::Painter& p) {
    p.fillRect(ui::Rect({0, 0}, size), color);
  });
  const Bytes png = image.pngData();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
}

class AssetTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    write(dir / "manifest.txt",
          "# fixture\n"
          "img_add_gray.png 30 20 icon Add   # trailing comment\n"
          "white/key_power.png 40 40 key Power\n"
          "JSRing/angle-mask.png 64 64 mask\n"
          "Fixture/only-here.png 16 16 icon\n"
          "bg_home 100 50 background Home\n"
          "broken line\n");
    writePng(dir / "white" / "key_power.png", {10, 12}, ui::Color::redColor());
  }
  testing_support::TempDir dir;
};

TEST_F(AssetTest, OnlyRealPicturesCountAsFiles) {
  writePng(dir / "retina@2x.png", {4, 4}, ui::Color::blueColor());
  ui::AssetCatalog catalog(dir.str());
  struct Case {
    const char* name;
    bool file;
  };
  for (const auto& c : std::vector<Case>{{"white/key_power.png", true},
                                         {"retina.png", true},
                                         {"img_add_gray.png", false},  // a drawn placeholder
                                         {"missing.png", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(catalog.hasFile(c.name), c.file);
  }
}

TEST_F(AssetTest, LooksUpExactNamesThenWithPng) {
  ui::AssetCatalog catalog(dir.str());
  struct Case {
    const char* name;
    bool found;
    ui::Size size;
  };
  for (const auto& c : std::vector<Case>{{"img_add_gray", true, {30, 20}},
                                         {"img_add_gray.png", true, {30, 20}},
                                         {"bg_home", true, {100, 50}},
                                         {"white/key_power.png", true, {10, 12}},  // the real picture wins
                                         {"white/key_power", true, {10, 12}},
                                         {"nothing.png", false, {}},
                                         {"broken", false, {}},
                                         {"", false, {}}}) {
    const ui::Image image = catalog.image(c.name);
    EXPECT_EQ(!image.isNull(), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(image.size(), c.size) << c.name;
    }
  }
  const ui::Image real = catalog.image("white/key_power.png");
  EXPECT_EQ(real.scale(), 1);
  EXPECT_NEAR(real.pixel(5, 5).red, 1, 0.01);
}

TEST_F(AssetTest, PlaceholdersAreDrawnOnceAtScaleTwo) {
  ui::AssetCatalog catalog(dir.str());
  const ui::Image a = catalog.image("img_add_gray");
  const ui::Image b = catalog.image("img_add_gray.png");
  EXPECT_TRUE(a.sameAs(b));
  EXPECT_EQ(catalog.drawnPlaceholders(), 1);
  EXPECT_EQ(a.scale(), 2);
  EXPECT_EQ(a.pixelWidth(), 60);
  EXPECT_EQ(a.pixel(0, 0).alpha, 0);  // rounded shape on a transparent background
  EXPECT_GT(a.pixel(30, 20).alpha, 0.9);
  // The mask sweeps its alpha around the centre.
  const ui::Image mask = catalog.image("JSRing/angle-mask.png");
  ASSERT_FALSE(mask.isNull());
  const double top = mask.pixel(64, 10).alpha, left = mask.pixel(10, 64).alpha, bottom = mask.pixel(64, 118).alpha;
  EXPECT_NE(std::round(top * 10), std::round(bottom * 10));
  EXPECT_NE(std::round(left * 10), std::round(bottom * 10));
  EXPECT_EQ(ui::Image::fromBundle("Fixture", "only-here", "png").isNull(), true) << "the shared catalog is the bundle's";
  ui::AssetCatalog::setSharedFolder(dir.str());
  EXPECT_FALSE(ui::Image::fromBundle("Fixture", "only-here", "png").isNull());
  EXPECT_FALSE(ui::Image::named("bg_home").isNull());
  ui::AssetCatalog::setSharedFolder("");
}

TEST_F(AssetTest, ImagesRenderEncodeAndDecode) {
  const ui::Image drawn = ui::Image::render({20, 10}, 0, false, [](ui::Painter& p) {
    p.fillRect(ui::Rect(0, 0, 10, 10), ui::Color::blueColor());
  });
  EXPECT_EQ(drawn.scale(), 2);  // the profile's
  EXPECT_EQ(drawn.size(), (ui::Size{20, 10}));
  EXPECT_NEAR(drawn.pixel(5, 5).blue, 1, 0.01);
  EXPECT_EQ(drawn.pixel(30, 5).alpha, 0);
  EXPECT_EQ(drawn.pixel(-1, 0).alpha, 0);

  const ui::Image png = ui::Image::fromData(drawn.pngData(), 2);
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), drawn.size());
  EXPECT_NEAR(png.pixel(5, 5).blue, 1, 0.01);
  const Bytes low = drawn.jpegData(0.1), high = drawn.jpegData(1.0);
  ASSERT_FALSE(low.empty());
  EXPECT_LT(low.size(), high.size());
  EXPECT_FALSE(ui::Image::fromData(high).isNull());
  EXPECT_TRUE(ui::Image::fromData(Bytes{1, 2, 3}).isNull());
  EXPECT_TRUE(ui::Image::fromFile((dir / "none.png").string()).isNull());
}

// The colour-controls filter with the pressed-key settings (brightness 1,
// contrast 3.25, saturation 1.5) on single pixels.
TEST(ColorControls, PressedKeySettingsPerPixel) {
  struct Case {
    const char* name;
    ui::Color in;
    ui::Color out;
  };
  const std::vector<Case> cases{
      {"black", ui::Color::rgba(0, 0, 0, 1), ui::Color::rgba(1, 1, 1, 1)},
      {"white", ui::Color::rgba(1, 1, 1, 1), ui::Color::rgba(1, 1, 1, 1)},
      {"red", ui::Color::rgba(1, 0, 0, 1), ui::Color::rgba(1, 1, 1, 1)},
      // grey 0.9279; blue: (0.9279 - 0.9279 * 1.5 + 1 - 0.5) * 3.25 + 0.5
      {"yellow", ui::Color::rgba(1, 1, 0, 1), ui::Color::rgba(1, 1, 0.6172, 1)},
      {"half-transparent black", ui::Color::rgba(0, 0, 0, 0.5), ui::Color::rgba(1, 1, 1, 0.5)},
      {"transparent", ui::Color::clearColor(), ui::Color::clearColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::Image in = ui::Image::render({4, 2}, 2, false, [&](ui::Painter& p) {
      p.qpainter().setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(ui::Rect(0, 0, 4, 2), c.in);
    });
    const ui::Image out = in.colorControls(1.0, 3.25, 1.5);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.size(), in.size());
    EXPECT_EQ(out.scale(), in.scale());
    const ui::Color px = out.pixel(3, 2);
    EXPECT_NEAR(px.alpha, c.out.alpha, 0.005);
    if (c.out.alpha > 0) {
      EXPECT_NEAR(px.red, c.out.red, 0.01);
      EXPECT_NEAR(px.green, c.out.green, 0.01);
      EXPECT_NEAR(px.blue, c.out.blue, 0.01);
    }
  }
  EXPECT_TRUE(ui::Image().colorControls(1.0, 3.25, 1.5).isNull());
}

// The identity settings leave pixels as they are (the filter works on
// un-premultiplied colour).
TEST(ColorControls, NeutralSettingsKeepColours) {
  const ui::Color teal = ui::Color::rgba(0.2, 0.6, 0.4, 0.8);
  const ui::Image in =
      ui::Image::render({2, 2}, 1, false, [&](ui::Painter& p) { p.fillRect(ui::Rect(0, 0, 2, 2), teal); });
  const ui::Color px = in.colorControls(0, 1, 1).pixel(1, 1);
  EXPECT_NEAR(px.red, 0.2, 0.01);
  EXPECT_NEAR(px.green, 0.6, 0.01);
  EXPECT_NEAR(px.blue, 0.4, 0.01);
  EXPECT_NEAR(px.alpha, 0.8, 0.005);
}

// Every image name listed in a constants header of the source tree gives an
// image from the shipped catalog.
TEST_F(AssetTest, EveryListedImageNameHasAnImage) {
  const fs::path root = MORVEK_SOURCE_DIR;
  ASSERT_TRUE(fs::exists(root / "ui" / "kit")) << root;
  const std::regex literal("\"([^\"]+)\"");
  int names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_regular_file() || file.size() < 12 || file.substr(file.size() - 12) != "ImageNames.h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (std::sregex_iterator it(body.begin(), body.end(), literal), end; it != end; ++it) {
      const std::string name = (*it)[1];
      EXPECT_FALSE(ui::Image::named(name).isNull()) << name << " in " << entry.path();
      ++names;
    }
  }
  EXPECT_GT(names, 0);
}

TEST_F(AssetTest, StringTablesByLanguage) {
  write(dir / "strings" / "zh-Hans.json", R"({"Cancel": "取消", "%@ is empty": "%@为空", "n": 3})");
  write(dir / "strings" / "bad.json", "{not json");
  // A folder with an English table: it names only what reads better than its key.
  write(dir / "english" / "en.json", R"({"IRKeyType_Mute": "Mute"})");
  write(dir / "broken" / "en.json", "{not json");
  struct Case {
    const char* folder;
    const char* code;
    bool loads;
    const char* cancel;
    const char* mute;
  };
  for (const auto& c : std::vector<Case>{{"strings", "zh-Hans", true, "取消", "IRKeyType_Mute"},
                                         {"strings", "en", true, "Cancel", "IRKeyType_Mute"},
                                         {"strings", "fr", false, "Cancel", "IRKeyType_Mute"},
                                         {"strings", "bad", false, "Cancel", "IRKeyType_Mute"},
                                         {"english", "en", true, "Cancel", "Mute"},
                                         {"english", "en-GB", true, "Cancel", "Mute"},
                                         {"english", "zh-Hans", false, "Cancel", "IRKeyType_Mute"},
                                         {"broken", "en", false, "Cancel", "IRKeyType_Mute"}}) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.code);
    EXPECT_EQ(platform::setLanguage(c.code, (dir / c.folder).string()), c.loads);
    EXPECT_EQ(platform::currentLanguage(), c.code);
    EXPECT_EQ(platform::localized("Cancel"), c.cancel);
    EXPECT_EQ(platform::localized("IRKeyType_Mute"), c.mute);
    EXPECT_EQ(platform::localized("Unknown key"), "Unknown key");
  }
  platform::setLanguage("zh-Hans", (dir / "strings").string());
  EXPECT_TRUE(platform::hasTranslation("Cancel"));
  EXPECT_FALSE(platform::hasTranslation("n"));  // only texts count
  EXPECT_EQ(platform::format(platform::localized("%@ is empty"), {"名称"}), "名称为空");
  // The shipped tables load from the bundle.
  EXPECT_TRUE(platform::setLanguage("zh-Hant"));
  EXPECT_EQ(platform::localized("Cancel"), "取消");
  EXPECT_TRUE(platform::setLanguage("en"));
}

TEST(StringFormat, FillsPlaceholdersInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{{"%@ is empty", {"Name"}, "Name is empty"},
                                         {"%@ %@℃", {"Cool", "26"}, "Cool 26℃"},
                                         {"%@ and %@", {"one"}, "one and %@"},
                                         {"no placeholder", {"x"}, "no placeholder"},
                                         {"100% sure %@", {"!"}, "100% sure !"}}) {
    EXPECT_EQ(platform::format(c.text, c.args), c.expected) << c.text;
  }
}

}  // namespace
