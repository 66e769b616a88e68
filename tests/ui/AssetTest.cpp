// SPDX-License-Identifier: GPL-3.0-or-later
// Images, the asset catalog and the string tables.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DeviceProfile.h"
#include "platform/Strings.h"
#include "support/TempDir.h"
#include "ui/kit/AssetArt.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/FittingFontSize.h"
#include "ui/kit/Font.h"
#include "ui/kit/IconFonts.h"
#include "ui/kit/Image.h"
#include "ui/kit/Painter.h"
#include "ui/kit/PixelStore.h"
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
          "broken line\n"
          "white/key_mute.png 60 60 key Mute | key mdi:volume-off   # a drawn key\n"
          "img_temp_26.png 100 80 icon 26 | label fg=#fff\n"
          "bg_fade.png 10 40 background Fade | gradient bg=white bg2=#000\n");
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

// Opaque pixels of an image (alpha above one half).
int covered(const ui::Image& image) {
  const QImage argb = image.qimage()->convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(row[x]) > 127) ++n;
  }
  return n;
}

// A drawn line gives its drawing (no placeholder); a real picture of the
// same name still wins over it.
TEST_F(AssetTest, DrawingsAndTheRealPictureOverThem) {
  {
    ui::AssetCatalog catalog(dir.str());
    EXPECT_TRUE(catalog.problems().empty()) << catalog.problems().front();
    const ui::Image key = catalog.image("white/key_mute");
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(key.size(), (ui::Size{60, 60}));
    EXPECT_EQ(key.scale(), 2);
    EXPECT_EQ(catalog.drawnPlaceholders(), 0);
    // The round key's body, and its symbol cut out of it in the middle.
    EXPECT_GT(key.pixel(60, 10).alpha, 0.9);
    EXPECT_EQ(key.pixel(1, 1).alpha, 0);
    EXPECT_LT(covered(key), 120 * 120 * 0.8);
    EXPECT_GT(covered(key), 120 * 120 * 0.5);
    // The key's pressed picture keeps the symbol apart from the body.
    const ui::Image pressed = key.colorControls(1.0, 3.25, 1.5);
    EXPECT_EQ(covered(pressed), covered(key));
    EXPECT_NEAR(pressed.pixel(60, 10).red, 1, 0.01);
    // A text in white on a clear ground.
    const ui::Image temp = catalog.image("img_temp_26.png");
    EXPECT_EQ(temp.size(), (ui::Size{100, 80}));
    EXPECT_GT(covered(temp), 100);
    EXPECT_EQ(temp.pixel(0, 0).alpha, 0);
    // A gradient from its top colour to its bottom one.
    const ui::Image fade = catalog.image("bg_fade.png");
    EXPECT_GT(fade.pixel(10, 2).red, 0.9);
    EXPECT_LT(fade.pixel(10, 77).red, 0.1);
    EXPECT_NEAR(fade.pixel(10, 40).red, 0.5, 0.1);
    EXPECT_EQ(catalog.namesWithoutArt(),
              (std::vector<std::string>{"img_add_gray.png", "JSRing/angle-mask.png", "Fixture/only-here.png", "bg_home"}));
  }
  // A device profile of scale 3 draws at scale 3.
  {
    platform::DeviceProfile sharp = platform::DeviceProfile::phone();
    sharp.scale = 3;
    useProfile(sharp);
    ui::AssetCatalog catalog(dir.str());
    const ui::Image key = catalog.image("white/key_mute.png");
    EXPECT_EQ(key.scale(), 3);
    EXPECT_EQ(key.pixelWidth(), 180);
    useProfile(platform::DeviceProfile::phone());
  }
  writePng(dir / "white" / "key_mute.png", {20, 20}, ui::Color::greenColor());
  ui::AssetCatalog catalog(dir.str());
  const ui::Image real = catalog.image("white/key_mute.png");
  EXPECT_EQ(real.size(), (ui::Size{20, 20}));
  EXPECT_NEAR(real.pixel(5, 5).green, 1, 0.01);
  EXPECT_TRUE(catalog.image("white/key_unknown.png").isNull());
}

// A drawing the fonts or the line format cannot give is refused when the
// manifest is read, with its line; its name keeps the placeholder box.
TEST_F(AssetTest, DrawingsThatCannotBeDrawnAreRefusedWithTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  const std::vector<Case> cases{
      {"a.png 30 30 icon A | mdi:no-such-glyph", "manifest.txt:2: a.png: no glyph \"no-such-glyph\" in Material Design Icons"},
      {"a.png 30 30 icon A | mi:no_such_glyph", "manifest.txt:2: a.png: no glyph \"no_such_glyph\" in Material Icons"},
      {"a.png 30 30 icon A | xx:power", "manifest.txt:2: a.png: no icon font \"xx\" (mdi or mi)"},
      {"a.png 30 30 icon A | round fg=#12", "manifest.txt:2: a.png: no colour \"#12\""},
      {"a.png 30 30 icon A | round sparkle", "manifest.txt:2: a.png: no word \"sparkle\" in a drawing"},
      {"a.png 30 30 icon A | \"open", "manifest.txt:2: a.png: a text without its closing quote"},
      {"a.png 30 30 icon | label", "manifest.txt:2: a.png: \"label\" on a line without a label"},
      {"a.png 30 30 icon A | round size=2", "manifest.txt:2: a.png: size must lie in 0-1, not \"2\""},
      {"a.png 30 30 icon A | fg=red", "manifest.txt:2: a.png: a drawing with neither shape nor symbol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    write(dir / "manifest.txt", std::string("# one name\n") + c.line + "\n");
    ui::AssetCatalog catalog(dir.str());
    ASSERT_EQ(catalog.problems().size(), 1u);
    EXPECT_EQ(catalog.problems().front(), c.message);
    EXPECT_EQ(catalog.namesWithoutArt(), std::vector<std::string>{"a.png"});
    EXPECT_FALSE(catalog.image("a.png").isNull());
    EXPECT_EQ(catalog.drawnPlaceholders(), 1);
  }
}

// Glyph names as the installed files list them: the SVG font's glyphs and
// the style sheet's code-point table; a font without its files draws nothing
// and is told once.
TEST_F(AssetTest, GlyphNamesFromTheFontFilesAndAFontNotInstalled) {
  write(dir / "fonts" / "icons.svg",
        "<svg><defs><font id=\"x\"><font-face units-per-em=\"512\"/>\n"
        "<glyph glyph-name=\"power\"\n  unicode=\"&#xF425;\"\n  horiz-adv-x=\"512\" d=\"M0 0L1 1\" />\n"
        "<glyph glyph-name=\"decimal\" unicode=\"&#61442;\" />\n"
        "<glyph glyph-name=\"letter\" unicode=\"A\" />\n"
        "<glyph glyph-name=\"no-code\" d=\"M0 0\" />\n"
        "<glyph unicode=\"&#xF000;\" />\n"
        "<glyph glyph-name=\"bad\" unicode=\"&#xZZ;\" />\n"
        "</font></defs></svg>\n");
  write(dir / "fonts" / "icons.scss",
        "$material-icons-codepoints: () !default;\n"
        "$material-icons-codepoints: map-merge((\n"
        "\t\"10k\": e951,\n"
        "\t\"ac_unit\": eb3b,\n"
        "\t\"wb_iridescent\": e436\n"
        "\t\"broken\": zz,\n"
        "), $material-icons-codepoints);\n");
  EXPECT_EQ(ui::IconFonts::readSvgGlyphNames((dir / "fonts" / "icons.svg").string()),
            (std::map<std::string, char32_t>{{"power", 0xF425}, {"decimal", 61442}, {"letter", U'A'}}));
  EXPECT_EQ(ui::IconFonts::readStyleSheetCodepoints((dir / "fonts" / "icons.scss").string()),
            (std::map<std::string, char32_t>{{"10k", 0xE951}, {"ac_unit", 0xEB3B}, {"wb_iridescent", 0xE436}}));
  EXPECT_TRUE(ui::IconFonts::readSvgGlyphNames((dir / "none.svg").string()).empty());

  ui::IconFonts fonts({{"mdi", "Material Design Icons", "", "", {}},
                       {"mi", "Material Icons", "", (dir / "fonts" / "icons.scss").string(), {}}});
  EXPECT_EQ(fonts.codepoint("mi", "ac_unit"), std::optional<char32_t>(0xEB3B));
  EXPECT_EQ(fonts.codepoint("mdi", "power"), std::nullopt);
  write(dir / "manifest.txt",
        "a.png 30 30 icon A | mdi:power\n"
        "b.png 30 30 icon B | round mdi:remote\n"
        "c.png 30 30 icon C | mi:no_such\n");
  ui::AssetCatalog catalog(dir.str(), fonts);
  EXPECT_EQ(catalog.problems(),
            (std::vector<std::string>{"manifest.txt:1: a.png: Material Design Icons is not installed",
                                      "manifest.txt:3: c.png: no glyph \"no_such\" in Material Icons"}));
  EXPECT_EQ(catalog.namesWithoutArt(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// Every name of the shipped manifest is drawn: a picture of its manifest
// size with something on it, never the placeholder box.
TEST_F(AssetTest, EveryShippedNameIsDrawn) {
  const fs::path images = fs::path(MORVEK_SOURCE_DIR) / "resources" / "images";
  ui::AssetCatalog catalog(images.string());
  ASSERT_GT(catalog.entries().size(), 100u);
  for (const std::string& problem : catalog.problems()) ADD_FAILURE() << problem;
  // Names still without a drawing, each with the reason.
  const std::set<std::string> withoutArt{};
  EXPECT_EQ(std::set<std::string>(catalog.namesWithoutArt().begin(), catalog.namesWithoutArt().end()), withoutArt);
  for (const auto& entry : catalog.entries()) {
    SCOPED_TRACE(entry.name + " (line " + std::to_string(entry.line) + ")");
    if (withoutArt.count(entry.name)) continue;
    const ui::Image image = catalog.image(entry.name);
    ASSERT_FALSE(image.isNull());
    // Whole pixels: a size of 33.3 points at scale 2 takes 67 pixels.
    EXPECT_NEAR(image.size().width, entry.size.width, 1 / image.scale());
    EXPECT_NEAR(image.size().height, entry.size.height, 1 / image.scale());
    EXPECT_GT(covered(image), 0);
  }
  EXPECT_EQ(catalog.drawnPlaceholders(), 0);
  // One sheet of every drawing in manifest order, 20 to a row on a mid grey,
  // written into the build tree for a person to look at.
  const int columns = 20, rows = static_cast<int>((catalog.entries().size() + columns - 1) / columns);
  const ui::Image sheet = ui::Image::render({columns * 72.0, rows * 72.0}, 1, true, [&](ui::Painter& p) {
    p.fillRect(ui::Rect(0, 0, columns * 72.0, rows * 72.0), ui::Color::fromWhite(0.55));
    for (size_t i = 0; i < catalog.entries().size(); ++i) {
      const auto& entry = catalog.entries()[i];
      const double fit = 64 / std::max(entry.size.width, entry.size.height);
      const double w = entry.size.width * fit, h = entry.size.height * fit;
      const double x = static_cast<double>(i % columns) * 72 + 4 + (64 - w) / 2;
      const double y = static_cast<double>(i / columns) * 72 + 4 + (64 - h) / 2;
      p.drawImage(catalog.image(entry.name), ui::Rect(x, y, w, h));
    }
  });
  // The pages and backgrounds at their own size, side by side.
  double width = 8, height = 0;
  for (const auto& entry : catalog.entries())
    if (entry.kind == "page" || entry.kind == "background")
      width += entry.size.width + 8, height = std::max(height, entry.size.height + 16);
  const ui::Image pages = ui::Image::render({width, height}, 2, true, [&](ui::Painter& p) {
    p.fillRect(ui::Rect(0, 0, width, height), ui::Color::fromWhite(0.92));
    double x = 8;
    for (const auto& entry : catalog.entries()) {
      if (entry.kind != "page" && entry.kind != "background") continue;
      p.drawImage(catalog.image(entry.name), ui::Rect(x, 8, entry.size.width, entry.size.height));
      x += entry.size.width + 8;
    }
  });
  fs::create_directories(screenshotFolder());
  for (const auto& [file, image] : {std::pair{"art.png", sheet}, std::pair{"art-pages.png", pages}}) {
    const Bytes png = image.pngData();
    std::ofstream(screenshotFolder() / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

// A word drawn into a picture as written reads the same in every language,
// so only the ones printed so on the appliances and their remotes are
// (a picture's word of the interface is its translated label); a quoted
// text with no letter (a number, a sign) reads in every language.
// Frames shown in turn never read as work going on: a level (step=<i>/<n>)
// advances along a bar at its foot and two of its frames that show the same
// thing (the same label) differ only there; a demonstration
// (approach=<i>/<n>), shown under a failure's text, draws nothing at its
// foot and moves its glyphs, so that no bar or ring fills under the text.
TEST_F(AssetTest, FramesShownInTurnNeverReadAsWorkGoingOn) {
  const fs::path images = fs::path(MORVEK_SOURCE_DIR) / "resources" / "images";
  ui::AssetCatalog catalog(images.string());
  // Frames by animation: the name without its frame number.
  std::map<std::string, std::vector<std::string>> animations;
  std::map<std::string, std::string> labels;
  std::map<std::string, bool> demonstrations;
  for (const auto& entry : catalog.entries()) {
    if (!entry.art || (entry.art->steps == 0 && entry.art->approaches == 0)) continue;
    labels[entry.name] = entry.label;
    std::string stem = entry.name.substr(0, entry.name.rfind('.'));
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    animations[stem].push_back(entry.name);
    demonstrations[stem] = entry.art->approaches > 0;
  }
  ASSERT_GE(animations.size(), 4u);
  // The demonstrations under the missing emitter's text and the socket
  // panel's guide are among them.
  for (const char* stem : {"Audio_GIF_", "GIF_Socket_", "Socket_GIF_"}) EXPECT_TRUE(demonstrations[stem]) << stem;
  for (const auto& [stem, frames] : animations) {
    SCOPED_TRACE(stem);
    // A picture drawn as one step of a progress (img_wifi_probing) is no
    // animation: nothing is shown in turn with it.
    if (frames.size() < 2) continue;
    const ui::Image first = catalog.image(frames.front());
    const int foot = first.pixelHeight() * 85 / 100;
    for (const std::string& name : frames) {
      SCOPED_TRACE(name);
      const ui::Image frame = catalog.image(name);
      ASSERT_EQ(frame.pixelWidth(), first.pixelWidth());
      if (demonstrations[stem]) {
        int drawn = 0;
        for (int y = foot; y < frame.pixelHeight(); ++y)
          for (int x = 0; x < frame.pixelWidth(); ++x) drawn += frame.pixel(x, y).alpha > 0 ? 1 : 0;
        EXPECT_EQ(drawn, 0) << "something drawn at the foot of a demonstration";
        continue;
      }
      if (labels[name] != labels[frames.front()]) continue;
      int differing = 0;
      for (int y = 0; y < foot; ++y)
        for (int x = 0; x < first.pixelWidth(); ++x) differing += frame.pixel(x, y) == first.pixel(x, y) ? 0 : 1;
      EXPECT_EQ(differing, 0) << "pixels above the foot change from frame to frame";
    }
    // And the frames do move on.
    EXPECT_FALSE(catalog.image(frames.back()).pngData() == first.pngData());
  }
}

TEST_F(AssetTest, NoPictureDrawsAWordOfOneLanguage) {
  const fs::path images = fs::path(MORVEK_SOURCE_DIR) / "resources" / "images";
  ui::AssetCatalog catalog(images.string());
  ASSERT_GT(catalog.entries().size(), 100u);
  const std::set<std::string> printed = {"OK", "CH", "VOL", "GIF"};
  std::vector<std::string> words;
  for (const auto& entry : catalog.entries()) {
    if (!entry.art) continue;
    for (const auto& symbol : entry.art->symbols) {
      if (symbol.translated || symbol.text.empty() || printed.count(symbol.text)) continue;
      // A word: two letters in a row (a key's mark such as "C1" is none), or another script's letters.
      bool word = false;
      for (size_t i = 0; i < symbol.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(symbol.text[i]);
        if (c & 0x80) word = true;
        if (i + 1 < symbol.text.size() && std::isalpha(c) && std::isalpha(static_cast<unsigned char>(symbol.text[i + 1])))
          word = true;
      }
      if (word) words.push_back(entry.name + ": \"" + symbol.text + "\"");
    }
  }
  EXPECT_EQ(words, std::vector<std::string>{});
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

// The catalog keeps its pictures in memory of its own: each is the same
// pixels as the plain drawing of its line, starts from a clear ground, and
// stays whole after the catalog is gone; the store's canvases (a large one
// included) start clear and outlive the store.
TEST_F(AssetTest, KeptPicturesAreThePlainDrawingsAndOutliveTheirCatalog) {
  std::vector<std::pair<ui::Image, QImage>> kept;
  {
    ui::AssetCatalog catalog(dir.str());
    for (const auto& e : catalog.entries()) {
      SCOPED_TRACE(e.name);
      const ui::Image picture = catalog.image(e.name);
      if (catalog.hasFile(e.name)) continue;
      const ui::Image plain =
          e.art ? ui::Image::render(e.size, 2, false, [&](ui::Painter& p) { e.art->draw(p, e.size, ui::IconFonts::shared()); })
                : ui::AssetCatalog::drawPlaceholder(e);
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(*picture.qimage(), *plain.qimage());
      kept.emplace_back(picture, plain.qimage()->copy());
    }
  }
  ASSERT_FALSE(kept.empty());
  for (const auto& [picture, pixels] : kept) EXPECT_EQ(*picture.qimage(), pixels);

  std::vector<QImage> canvases;
  {
    ui::PixelStore store;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {61, 33}, {3000, 3000}, {640, 480}}) {
      QImage canvas = store.canvas(w, h);
      ASSERT_FALSE(canvas.isNull());
      EXPECT_EQ(canvas.size(), QSize(w, h));
      QImage clear(w, h, QImage::Format_ARGB32_Premultiplied);
      clear.fill(Qt::transparent);
      EXPECT_EQ(canvas, clear);
      canvas.fill(Qt::red);
      canvases.push_back(canvas);
    }
  }
  for (const QImage& canvas : canvases) EXPECT_EQ(canvas.pixelColor(canvas.width() - 1, canvas.height() - 1), QColor(Qt::red));
}

// The search for the size a text fits at ends where measuring every size of
// the falling series from the top ends, for widths from nothing to more than
// the text needs.
TEST_F(AssetTest, FittingFontSizeIsTheFirstSizeOfTheSeriesThatFits) {
  struct Row {
    const char* text;
    bool bold;
    double start, step, floor;
  };
  const std::vector<Row> rows{{"Plug the accessory in", true, 25.6, 0.5, 4},
                              {"OK", true, 9.1, 0.5, 4},
                              {"电视直播 TV", true, 40, 0.5, 4},
                              {"No family yet", false, 14, 1, 4},
                              {"A", false, 4, 1, 4}};
  for (const Row& row : rows) {
    for (double width = 0; width <= 420; width += 2.5) {
      SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(width));
      double expected = row.start;
      while (expected > row.floor && ui::textWidth(row.text, ui::Font{expected, row.bold}) > width)
        expected -= row.step;
      EXPECT_EQ(ui::fittingFontSize(row.text, row.bold, width, row.start, row.step, row.floor), expected);
    }
  }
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

// A drawing's own label (a caption, "label") is drawn in the interface
// language; a quoted text stays as written.
TEST_F(AssetTest, ALabelIsDrawnInTheInterfaceLanguage) {
  ASSERT_TRUE(platform::setLanguage("zh-Hans", MORVEK_SOURCE_DIR "/resources/strings"));
  const std::string caption = platform::localized("Plug the accessory in");
  ASSERT_NE(caption, "Plug the accessory in");
  auto draw = [](const std::string& words, const std::string& label) {
    std::string error;
    auto art = ui::AssetArt::parse(words, label, ui::IconFonts::shared(), error);
    EXPECT_TRUE(art) << error;
    const ui::Size size{240, 240};
    return ui::Image::render(size, 2, false, [&](ui::Painter& p) {
      if (art) art->draw(p, size, ui::IconFonts::shared());
    });
  };
  const ui::Image labelled = draw("card mdi:remote label", "Plug the accessory in");
  const ui::Image translated = draw("card mdi:remote \"" + caption + "\"", "");
  const ui::Image quoted = draw("card mdi:remote \"Plug the accessory in\"", "");
  EXPECT_EQ(labelled.pngData(), translated.pngData());
  EXPECT_NE(labelled.pngData(), quoted.pngData());
  platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings");
}

// No picture draws a text smaller than it is read at, in any language the
// settings offer: a word too wide for its row at that size takes two lines
// where the row holds them, else it is cut at its tail, never shrunk on
// (the key pictures' and the page pictures' words, the quoted marks).
TEST_F(AssetTest, EveryPictureDrawsItsWordsAtAReadableSizeInEveryLanguage) {
  const fs::path images = fs::path(MORVEK_SOURCE_DIR) / "resources" / "images";
  ui::AssetCatalog catalog(images.string());
  std::vector<std::string> languages;
  for (const auto& file : fs::directory_iterator(fs::path(MORVEK_SOURCE_DIR) / "resources" / "strings"))
    if (file.path().extension() == ".json") languages.push_back(file.path().stem().string());
  ASSERT_GT(languages.size(), 20u);
  size_t texts = 0;
  std::vector<std::string> small;
  for (const std::string& language : languages) {
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    for (const auto& entry : catalog.entries()) {
      if (!entry.art) continue;
      std::vector<ui::AssetArt::DrawnText> drawn;
      ui::Image::render(entry.size, 1, false, [&](ui::Painter& p) { entry.art->draw(p, entry.size, ui::IconFonts::shared(), &drawn); });
      for (const auto& text : drawn) {
        ++texts;
        if (text.font.pointSize < ui::AssetArt::kSmallestTextSize - 1e-9 || text.lines.empty() || text.lines.size() > 2)
          small.push_back(language + " " + entry.name + ": " + (text.lines.empty() ? "" : text.lines.front()) + " @ " +
                          std::to_string(text.font.pointSize));
      }
    }
  }
  platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings");
  EXPECT_GT(texts, 100u);
  EXPECT_EQ(small, std::vector<std::string>{});
  // Long words on a key take its two lines at the smallest size, the second
  // cut at its tail; a page's picture holds them on two lines whole.
  struct Row {
    const char* words;
    ui::Size size;
    size_t lines;
    bool cut;
  };
  const Row rows[] = {
      {"key \"Enregistrement programm\u00e9\"", {60, 60}, 2, true},
      {"card mdi:remote \"Enregistrement programm\u00e9 du lundi au vendredi\"", {240, 240}, 2, false},
      {"key \"802\"", {60, 60}, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words);
    std::string error;
    auto art = ui::AssetArt::parse(row.words, "", ui::IconFonts::shared(), error);
    ASSERT_TRUE(art) << error;
    std::vector<ui::AssetArt::DrawnText> drawn;
    ui::Image::render(row.size, 1, false, [&](ui::Painter& p) { art->draw(p, row.size, ui::IconFonts::shared(), &drawn); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_GE(drawn[0].font.pointSize, ui::AssetArt::kSmallestTextSize);
    EXPECT_EQ(drawn[0].lines.size(), row.lines);
    EXPECT_EQ(drawn[0].lines.back().ends_with("\u2026"), row.cut) << drawn[0].lines.back();
  }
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
                                         // No table of its own: every text in English.
                                         {"english", "zh-Hans", false, "Cancel", "Mute"},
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
                                         {"100% sure %@", {"!"}, "100% sure !"},
                                         // Numbered markers take their own argument, in any order.
                                         {"%2$@-%1$@ testen (%3$@/%4$@)", {"TV", "Sony", "1", "10"},
                                          "Sony-TV testen (1/10)"},
                                         {"%1$@ (%1$@)", {"a"}, "a (a)"},
                                         {"%3$@ %1$@", {"a", "b"}, "%3$@ a"}}) {
    EXPECT_EQ(platform::format(c.text, c.args), c.expected) << c.text;
  }
}

}  // namespace
