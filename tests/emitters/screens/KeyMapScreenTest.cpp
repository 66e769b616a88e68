// SPDX-License-Identifier: GPL-3.0-or-later
// The key-map screen of the Bluetooth accessory: the symbol images and their
// tint, the rendered picture, and the screen as a user meets it: the keys
// left without a place, taps on free keys, the picker of unplaced keys and
// its rows, placements, Done and going back. Key names come from the shipped
// key-image table.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "emitters/KeyMapDrawing.h"
#include "emitters/MorvekDevUtil.h"
#include "irengine/IrDbTables.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/RemoteIdParts.h"
#include "support/BuiltDataSet.h"
#include "emitters/screens/StoredKeyCodes.h"
#include "emitters/MorvekDevUtilFixture.h"
#include "emitters/PindleKeyMapUtil.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "emitters/screens/StdRemoteImage.h"
#include "model/KeyNames.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/Strings.h"
#include "remote/KeyLayoutPlanner.h"
#include "remote/screens/RemoteIrKeySelectHelper.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/Font.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Painter.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"

namespace keymap_screen_test {
namespace {

using Screen = ShowSDRemoteMapViewController;
using P = KeyMapDrawing::Point;

// ---------------------------------------------------------------- remotes

std::shared_ptr<MVIrKey> keyOf(int32_t keyType, std::optional<std::string> displayText = std::nullopt) {
  auto key = std::make_shared<MVIrKey>();
  key->_id = "key-" + std::to_string(keyType);
  key->_keyType = keyType;
  key->_displayText = std::move(displayText);
  auto code = std::make_shared<MVInfrared>();
  code->_keyType = keyType;
  // A code of its own that the accessory can take.
  code->_infraredValue =
      devformats_test::blobOf(devformats_test::runLength({100 + (keyType & 0x3F), 50, 35, 35, 2000}));
  key->setInfrareds(std::vector{code});
  return key;
}

std::shared_ptr<MVRemote> remoteOf(int32_t machineType, const std::vector<int32_t>& keyTypes,
                                   std::vector<std::shared_ptr<MVIrKey>> extra = {}) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "remote-" + std::to_string(machineType);
  remote->_name = "Living room";
  auto machine = std::make_shared<MVMachine>();
  machine->_machineType = machineType;
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const int32_t t : keyTypes) keys.push_back(keyOf(t));
  for (auto& k : extra) keys.push_back(std::move(k));
  remote->setKeys(std::move(keys));
  return remote;
}

std::vector<int32_t> typesOf(const std::vector<std::shared_ptr<MVIrKey>>& keys) {
  std::vector<int32_t> out;
  for (const auto& k : keys) out.push_back(k->_keyType);
  return out;
}

class RecordingDelegate : public ShowSDRemoteMapViewControllerDelegate {
 public:
  explicit RecordingDelegate(std::shared_ptr<int> calls) : calls_(std::move(calls)) {}
  void keyReflectionFinished(std::shared_ptr<MVLiteRemote> remote) override {
    ++*calls_;
    received.push_back(std::move(remote));
  }
  std::vector<std::shared_ptr<MVLiteRemote>> received;

 private:
  std::shared_ptr<int> calls_;
};

// ---------------------------------------------------------------- symbol images

class StdRemoteImageTest : public ui::test::AppHarness {};

TEST_F(StdRemoteImageTest, SymbolsByTypeTintedWhite) {
  for (const int64_t type : {1, 4, 5, 23, 26}) {
    SCOPED_TRACE(type);
    const ui::Image image = StdRemoteImage::imageWithType(type);
    ASSERT_FALSE(image.isNull());
    // Every pixel the symbol covers is white, and it covers some.
    int covered = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
      for (int x = 0; x < image.pixelWidth(); ++x) {
        const ui::Color px = image.pixel(x, y);
        if (px.alpha < 0.99) continue;
        ++covered;
        if (px.red < 0.99 || px.green < 0.99 || px.blue < 0.99) {
          ADD_FAILURE() << "not white at " << x << ", " << y << ": " << px;
          break;
        }
      }
    }
    EXPECT_GT(covered, image.pixelWidth());
  }
  for (const int64_t type : {0, -1, 27}) EXPECT_TRUE(StdRemoteImage::imageWithType(type).isNull()) << type;
}

TEST_F(StdRemoteImageTest, ANameMissingFromTheCatalogGivesNoImage) {
  const std::filesystem::path images = folder() / "images";
  std::filesystem::create_directories(images);
  std::ofstream(images / "manifest.txt") << "s_power.png 48 48 key Power\n";
  ui::AssetCatalog::setSharedFolder(images.string());
  EXPECT_FALSE(StdRemoteImage::imageWithType(5).isNull());
  EXPECT_TRUE(StdRemoteImage::imageWithType(6).isNull());
  ui::AssetCatalog::setSharedFolder("");
}

// The tint keeps each pixel's coverage and nothing of its colour; the
// picture stays upright.
TEST_F(StdRemoteImageTest, TintKeepsCoverageSizeScaleAndOrientation) {
  // 4 x 3 points at scale 2: an opaque blue mark in the top-left point, a
  // half-transparent red one in the bottom-right point, the rest clear.
  const ui::Image source = ui::Image::render({4, 3}, 2, false, [](ui::Painter& p) {
    p.fillRect(ui::Rect(0, 0, 1, 1), ui::Color::blueColor());
    p.fillRect(ui::Rect(3, 2, 1, 1), ui::Color::rgba(1, 0, 0, 0.5));
  });
  struct Case {
    const char* name;
    ui::Color color;
  };
  for (const auto& c : std::vector<Case>{{"green", ui::Color::greenColor()},
                                         {"half-transparent white", ui::Color::fromWhite(1, 0.5)}}) {
    SCOPED_TRACE(c.name);
    const ui::Image tinted = StdRemoteImage::imageWithColor(source, c.color);
    ASSERT_FALSE(tinted.isNull());
    EXPECT_EQ(tinted.size(), source.size());
    EXPECT_EQ(tinted.scale(), 2);
    EXPECT_EQ(tinted.pixelWidth(), 8);
    EXPECT_EQ(tinted.pixelHeight(), 6);
    struct Pixel {
      int x, y;
      double alpha;
    };
    for (const auto& px : std::vector<Pixel>{{0, 0, 1}, {1, 1, 1}, {7, 5, 0.5}, {6, 4, 0.5},
                                             // where nothing was: the other corners and the middle
                                             {0, 5, 0}, {7, 0, 0}, {4, 3, 0}}) {
      SCOPED_TRACE(::testing::Message() << px.x << "," << px.y);
      const ui::Color got = tinted.pixel(px.x, px.y);
      EXPECT_NEAR(got.alpha, px.alpha * c.color.alpha, 0.01);
      if (px.alpha > 0) {
        EXPECT_NEAR(got.red, c.color.red, 0.02);
        EXPECT_NEAR(got.green, c.color.green, 0.02);
        EXPECT_NEAR(got.blue, c.color.blue, 0.02);
      }
    }
  }
  EXPECT_TRUE(StdRemoteImage::imageWithColor(ui::Image(), ui::Color::whiteColor()).isNull());
}

// ---------------------------------------------------------------- the screen

class KeyMapScreenTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::openStoreOnShippedDatabases(documents()));
    registerShellScreens();
  }
  void TearDown() override {
    if (auto picker = ui::HQActionSheetCustomPicker::sharedPickerView()) picker->hide();
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    loop().runUntilIdle();
    MVDataManager::resetForTesting();
  }

  // What the location picker does: the screen made by name, its delegate
  // and remote set, the compact remote of the remote with the chosen storage
  // location handed in, and the screen pushed over the picker.
  void open(const std::shared_ptr<MVRemote>& remote, int32_t storeLoc = 0) {
    auto lite = PindleKeyMapUtil::makeLiteRemote(remote);
    if (lite) lite->setStoreLoc(storeLoc);
    openWith(remote, lite);
  }
  void openWith(const std::shared_ptr<MVRemote>& remote, std::shared_ptr<MVLiteRemote> lite) {
    opener_ = ui::make<ui::ViewController>();
    nav_ = ui::make<ui::NavigationController>(opener_);
    setRoot(nav_);
    screen_ = std::dynamic_pointer_cast<Screen>(ui::Storyboard::make("ShowSDRemoteMapViewController"));
    ASSERT_TRUE(screen_) << "ShowSDRemoteMapViewController is not registered";
    screen_->setDelegate(delegate_);
    screen_->setRemote(remote);
    screen_->showLiteRemote(std::move(lite));
    nav_->push(screen_, true);
    settle();
  }

  // Taps the picture at a grid point, scrolling it into view first.
  void tapPicture(P grid) {
    ui::ScrollView& scroll = *screen_->scrollView();
    const ui::Point at{grid.x * screen_->unit(), grid.y * screen_->unit()};
    const double top = scroll.contentOffset().y;
    const double height = scroll.bounds().height();
    if (at.y < top + 20 || at.y > top + height - 20) {
      scrollTo(scroll, scroll.clampOffset({0, at.y - height / 2}));
      settle();
    }
    tapAt(screen_->imageView()->convertPoint(at, nullptr));
    settle();
  }

  std::shared_ptr<ui::HQActionSheetCustomPicker> shownPicker() {
    auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
    return picker && ui::test::isShown(*picker) ? picker : nullptr;
  }

  // Picks the row of the picker and taps its done button.
  void choose(int row) {
    auto picker = shownPicker();
    ASSERT_TRUE(picker) << "no picker";
    if (row != 0) spin(*picker->pickerView(), 0, row);
    ASSERT_TRUE(tap(*picker->doneButton()));
    settle();
  }

  // Places the key of picker row `row` on the free key at `location`.
  void place(int32_t location, int row) {
    tapPicture(crossCentre(location));
    choose(row);
  }

  static P crossCentre(int32_t location) {
    for (const auto& k : KeyMapDrawing::crossCenters())
      if (k.location == location) return k.crossCenter;
    ADD_FAILURE() << "no cross for " << location;
    return {};
  }

  // What the picture shows now: label texts by location.
  std::map<int32_t, std::string> shownLabels() {
    std::map<int32_t, std::string> out;
    for (const auto& label : screen_->makeDrawing().all<KeyMapDrawing::Label>())
      for (const auto& place : KeyMapDrawing::labelPlaces())
        if (place.textPoint == label.textPoint) out[place.location] = label.text;
    return out;
  }
  std::set<int32_t> shownCrosses() {
    std::set<int32_t> out;
    for (const auto& cross : screen_->makeDrawing().all<KeyMapDrawing::Cross>()) out.insert(cross.location);
    return out;
  }
  bool hasLabel(const std::string& text) {
    for (const auto& label : screen_->makeDrawing().all<KeyMapDrawing::Label>())
      if (label.text == text) return true;
    return false;
  }

  void tapDone() {
    auto bar = nav_->navigationBar();
    ASSERT_EQ(bar->rightViews().size(), 1u);
    ASSERT_TRUE(tap(*bar->rightViews().front()));
    settle();
  }

  std::shared_ptr<int> calls_ = std::make_shared<int>(0);
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>(calls_);
  ui::ViewControllerPtr opener_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::shared_ptr<Screen> screen_;
};

// Each label's words stand whole inside the picture, in both languages, at
// a readable size: broken into lines where their side is too narrow where
// the language lets a line end (between Chinese words too), never cut by
// the picture's edges or inside a word.
TEST_F(KeyMapScreenTest, LabelTextsStandWholeInsideThePicture) {
  std::vector<int32_t> everyKey;
  for (int32_t t = 800; t <= 830; ++t) everyKey.push_back(t);
  for (int32_t t = 0; t <= 9; ++t) everyKey.push_back(t);
  for (const char* code : {"en", "zh-Hans"}) {
    ASSERT_TRUE(platform::setLanguage(code));
    for (int32_t machineType : {1, 2, 3, 5, 6}) {
      SCOPED_TRACE(std::string(code) + " machine " + std::to_string(machineType));
      open(remoteOf(machineType, everyKey));
      const KeyMapDrawing drawing = screen_->makeDrawing();
      const auto labels = drawing.all<KeyMapDrawing::Label>();
      ASSERT_FALSE(labels.empty());
      for (const auto& label : labels) {
        if (label.text.empty()) continue;
        SCOPED_TRACE(label.text);
        const auto text = Screen::placeLabelText(label, drawing.unit(), drawing.width());
        ASSERT_FALSE(text.lines.empty());
        EXPECT_GE(text.font.pointSize, ui::Label::kReadableSmallest);
        EXPECT_GE(text.box.minX(), 0);
        EXPECT_LE(text.box.maxX(), drawing.width());
        std::string joined;
        for (const auto& line : text.lines) {
          EXPECT_LE(ui::textWidth(line, text.font), text.box.width() + 0.5) << line;
          joined += line;
        }
        // Whole, each line ending where a line may end.
        const auto blanksOut = [](std::string t) {
          std::erase(t, ' ');
          return t;
        };
        EXPECT_EQ(blanksOut(joined), blanksOut(label.text));
        EXPECT_TRUE(ui::linesAtWords(label.text, text.font, text.box.width() + 0.5).has_value());
      }
      window().setRootViewController(nullptr);
      loop().runUntilIdle();
    }
  }
  platform::setLanguage("en");
  // The words that ran past the picture's edges before.
  open(remoteOf(1, everyKey));
  const KeyMapDrawing drawing = screen_->makeDrawing();
  int seen = 0;
  for (const auto& label : drawing.all<KeyMapDrawing::Label>()) {
    if (label.text != "remote switch") continue;
    ++seen;
    const auto text = Screen::placeLabelText(label, drawing.unit(), drawing.width());
    EXPECT_EQ(text.lines, (std::vector<std::string>{"remote", "switch"}));
  }
  EXPECT_EQ(seen, 1);
  saveSnapshot("keymap_labels.png");
}

// A label's own signs never run into its leader line: every text stands a
// small gap clear of the point its line starts at, on its side, in any
// language ("Kanal -" in German, "CH-" in Thai keep their minus); and no
// two labels of different keys read alike.
TEST_F(KeyMapScreenTest, ALabelStandsClearOfItsLeaderLine) {
  std::vector<int32_t> everyKey;
  for (int32_t t = 800; t <= 830; ++t) everyKey.push_back(t);
  for (const char* code : {"en", "de", "ru", "th"}) {
    ASSERT_TRUE(platform::setLanguage(code, MORVEK_SOURCE_DIR "/resources/strings"));
    for (int32_t machineType : {1, 3, 5}) {
      SCOPED_TRACE(std::string(code) + " machine " + std::to_string(machineType));
      open(remoteOf(machineType, everyKey));
      const KeyMapDrawing drawing = screen_->makeDrawing();
      size_t signs = 0;
      // Two labels alike name one key placed on two physical keys.
      std::map<std::string, std::set<int32_t>> typesByText;
      for (const auto& label : drawing.all<KeyMapDrawing::Label>()) {
        if (label.text.empty()) continue;
        SCOPED_TRACE(label.text);
        for (const auto& place : KeyMapDrawing::labelPlaces())
          if (place.textPoint == label.textPoint && drawing.drawnMap().contains(place.location))
            typesByText[label.text].insert(drawing.drawnMap().at(place.location));
        signs += label.text.back() == '-' || label.text.back() == '+' ? 1 : 0;
        const auto text = Screen::placeLabelText(label, drawing.unit(), drawing.width());
        const ui::Point from{label.textPoint.x * drawing.unit(), label.textPoint.y * drawing.unit()};
        const double gap = Screen::kTextGap - 1e-9;
        switch (label.direction) {
          case KeyMapDrawing::kLeft: EXPECT_LE(text.box.maxX(), from.x - gap); break;
          case KeyMapDrawing::kRight: EXPECT_GE(text.box.minX(), from.x + gap); break;
          case KeyMapDrawing::kAbove: EXPECT_LE(text.box.maxY(), from.y - gap); break;
          case KeyMapDrawing::kBelow: EXPECT_GE(text.box.minY(), from.y + gap); break;
          default: break;
        }
      }
      for (const auto& [text, types] : typesByText) EXPECT_EQ(types.size(), 1u) << "two keys labelled " << text;
      if (machineType == 1 && (std::string(code) == "de" || std::string(code) == "th")) {
        EXPECT_GT(signs, 0u) << "a TV's channel keys end in a sign";
      }
      window().setRootViewController(nullptr);
      loop().runUntilIdle();
    }
  }
  platform::setLanguage("en");
}

// The picture stays in place sideways whatever the finger does at the
// scroll's ends: dragged past its bottom and its top, slanting, and let go.
TEST_F(KeyMapScreenTest, ThePictureStaysInPlaceAtTheScrollsEnds) {
  open(remoteOf(1, {800, 807, 808, 809, 810}));
  ui::ScrollView& scroll = *screen_->scrollView();
  const ui::Rect image = screen_->imageView()->frame();
  const std::vector<std::pair<const char*, std::vector<ui::Point>>> strokes = {
      {"past the bottom", {{-20, -300}, {-60, -1500}, {-90, -2500}}},
      {"past the top", {{30, 300}, {70, 1500}, {120, 2500}}},
      {"across", {{-120, -10}, {-200, -20}}},
  };
  for (const auto& [what, stroke] : strokes) {
    SCOPED_TRACE(what);
    pan(scroll, stroke);
    advance(2.0);
    settle();
    EXPECT_EQ(scroll.contentOffset().x, 0);
    EXPECT_EQ(screen_->imageView()->frame(), image);
    EXPECT_EQ(scroll.contentSize().width, scroll.bounds().width());
  }
}

TEST_F(KeyMapScreenTest, LoadsThePictureOfTheAccessory) {
  open(remoteOf(1, {800, 807, 828, 809, 810, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  saveSnapshot("keymap_tv.png");
  EXPECT_EQ(screen_->title(), "Key mapping");
  EXPECT_EQ(nav_->navigationBar()->titleLabel()->text(), "Key mapping");
  auto done = screen_->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->systemItem(), ui::BarButtonItem::SystemItem::Done);
  EXPECT_EQ(screen_->view()->backgroundColor(), ui::Color::whiteColor());
  EXPECT_EQ(screen_->cols(), 24u);
  EXPECT_EQ(screen_->rows(), 60u);
  EXPECT_DOUBLE_EQ(screen_->unit(), 15.625);
  EXPECT_EQ(screen_->allKeyPos(), (std::vector<int32_t>{4, 12, 10, 11, 9, 2, 18, 5, 13, 21, 6, 7, 14, 15, 22, 23, 16, 24}));
  auto scroll = screen_->scrollView();
  auto image = screen_->imageView();
  EXPECT_EQ(scroll->frame(), screen_->view()->bounds());
  EXPECT_EQ(image->frame(), ui::Rect(0, 0, 375, 937.5));
  EXPECT_EQ(scroll->contentSize(), (ui::Size{375, 937.5}));
  EXPECT_EQ(image->contentMode(), ui::ContentMode::ScaleAspectFit);
  EXPECT_TRUE(image->isUserInteractionEnabled());
  // 375 x 937.5 points at scale 1: whole pixels, the half row rounded up.
  EXPECT_EQ(image->image().size(), (ui::Size{375, 938}));
  EXPECT_EQ(image->image().scale(), 1);

  // The remote's machine type and storage location; 807 shows at 6, the
  // key the accessory keeps there (828 goes there too by the lists).
  EXPECT_EQ(screen_->machineType(), 1);
  EXPECT_EQ(screen_->storeLocation(), 1);
  ASSERT_TRUE(screen_->locationKeyMap());
  EXPECT_EQ(screen_->locationKeyMap()->at(6), 807);
  EXPECT_EQ(shownLabels().at(6), "Channel up");
  EXPECT_EQ(typesOf(screen_->missKeys()), std::vector<int32_t>{828});
  EXPECT_EQ(shownCrosses(), (std::set<int32_t>{12, 10, 11, 9, 2, 18, 5, 13, 21, 7, 14, 15, 16, 24}));

  // Each showing draws afresh.
  const ui::Image first = image->image();
  auto other = ui::make<ui::ViewController>();
  nav_->push(other, false);
  nav_->pop(false);
  settle();
  EXPECT_FALSE(image->image().sameAs(first));
}

// The rendered picture: its size, the body colour away from the keys, the
// red of a free key's cross and a placed key without one.
TEST_F(KeyMapScreenTest, RenderedPicture) {
  open(remoteOf(1, {800, 809, 810}));
  const ui::Image picture = screen_->generateImage();
  // 375 x 937.5 points at scale 1: whole pixels, the half row rounded up.
  EXPECT_EQ(picture.pixelWidth(), 375);
  EXPECT_EQ(picture.pixelHeight(), 938);
  EXPECT_EQ(picture.scale(), 1);
  const auto near = [](const ui::Color& a, const ui::Color& b) {
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02 &&
           std::abs(a.alpha - b.alpha) < 0.02;
  };
  const ui::Color body = ui::Color::rgba(0.2, 0.2, 49.0 / 255, 1);
  const ui::Color red = ui::Color::redColor();
  struct Row {
    const char* name;
    P grid;
    ui::Color color;
    bool same;
  };
  for (const auto& row : std::vector<Row>{{"body below the keys", {18, 52}, body, true},
                                          {"body beside the ring", {5.5, 27}, body, true},
                                          {"outside the body", {2, 30}, ui::Color::clearColor(), true},
                                          {"cross of free key 12", {12, 11.5}, red, true},
                                          {"cross of free key 24", {16, 43.5}, red, true},
                                          {"placed power key", {8, 11.5}, red, false},
                                          {"placed volume key", {16, 34.5}, red, false}}) {
    SCOPED_TRACE(row.name);
    const ui::Color got = picture.pixel(static_cast<int>(row.grid.x * 15.625), static_cast<int>(row.grid.y * 15.625));
    EXPECT_EQ(near(got, row.color), row.same) << got;
  }
}

TEST_F(KeyMapScreenTest, EveryKeyPlacedLeavesNothingToOffer) {
  open(remoteOf(1, {800, 809, 810}));
  EXPECT_TRUE(screen_->missKeys().empty());
  EXPECT_TRUE(shownCrosses().count(12));
  tapPicture(crossCentre(12));
  EXPECT_EQ(screen_->keyLocation(), 12);
  EXPECT_FALSE(shownPicker());
  EXPECT_EQ(toasts(*screen_->view()), std::vector<std::string>{"No free key to map"});
  advance(2.5);
  EXPECT_TRUE(toasts(*screen_->view()).empty());
  // Beside every tap area nothing happens.
  tapPicture({12, 14});
  tapPicture({2, 50});
  EXPECT_FALSE(shownPicker());
  EXPECT_TRUE(toasts(*screen_->view()).empty());
}

TEST_F(KeyMapScreenTest, PickerOfUnplacedKeysAndItsRows) {
  open(remoteOf(1, {800, 802, 815}, {keyOf(-91, "Lamp")}));
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{802, 815, -91}));
  tapPicture(crossCentre(14));
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  saveSnapshot("keymap_picker.png");
  EXPECT_EQ(screen_->keyLocation(), 14);
  EXPECT_EQ(screen_->selectIndex(), 0);
  EXPECT_EQ(picker->title(), std::optional<std::string>("Choose a key"));
  EXPECT_EQ(picker->doneButtonTitle(), "OK");
  EXPECT_EQ(picker->cancelButtonTitle(), "Cancel");
  EXPECT_EQ(picker->origin(), screen_->view());
  auto wheel = picker->pickerView();
  ASSERT_TRUE(wheel);
  EXPECT_FALSE(wheel->showsSelectionIndicator());
  EXPECT_EQ(wheel->numberOfComponents(), 1);
  EXPECT_EQ(wheel->numberOfRowsInComponent(0), 3);
  EXPECT_DOUBLE_EQ(wheel->rowHeightForComponent(0), 42);
  EXPECT_EQ(wheel->selectedRowInComponent(0), 0);

  struct Row {
    int row;
    std::string name;
    std::string buttonTitle;
    bool image;
  };
  for (const auto& row : std::vector<Row>{{0, "Key 802", "", true}, {2, "Lamp", "Lamp", true}}) {
    SCOPED_TRACE(row.name);
    if (row.row != wheel->selectedRowInComponent(0)) spin(*wheel, 0, row.row);
    EXPECT_EQ(screen_->selectIndex(), row.row);
    auto view = wheel->viewForRow(row.row, 0);
    ASSERT_TRUE(view);
    ui::Label* label = nullptr;
    ui::Button* button = nullptr;
    for (const auto& sub : view->subviews()) {
      if (!label) label = dynamic_cast<ui::Label*>(sub.get());
      if (!button) button = dynamic_cast<ui::Button*>(sub.get());
    }
    ASSERT_TRUE(label);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), ui::Rect(0.3 * 375 - 42, 0, 42, 42));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(!button->currentBackgroundImage().isNull(), row.image);
    EXPECT_EQ(button->currentTitle(), row.buttonTitle);
    if (!row.buttonTitle.empty()) {
      EXPECT_EQ(button->currentTitleColor(), ui::Color::blackColor());
      EXPECT_EQ(button->titleLabel()->font(), ui::Font::system(12));
      EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
      EXPECT_DOUBLE_EQ(button->titleLabel()->minimumScaleFactor(), 2.0 / 3.0);
    }
    EXPECT_EQ(label->frame(), ui::Rect(150, 0, 225, 42));
    EXPECT_EQ(label->text(), row.name);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    EXPECT_DOUBLE_EQ(label->minimumScaleFactor() * label->font().pointSize, 9);
  }

  // Placing the user-defined key names its physical key after it.
  choose(2);
  EXPECT_FALSE(shownPicker());
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{802, 815}));
  EXPECT_EQ(shownLabels().at(14), "Lamp");
  EXPECT_FALSE(shownCrosses().count(14));
  saveSnapshot("keymap_placed.png");
}

// A key reads the same on every screen that names it: the missing-key
// picker's rows, the picture's label of a key placed by hand, the remote's
// sheet and its key picker all name a key as the remote's keys read
// together ("balance l" beside "balance r" is the balance's left key,
// "Search Rw" beside "Search forward" the search's back), in any language.
TEST_F(KeyMapScreenTest, EveryScreenNamesAKeyAsItsRemoteReadsIt) {
  for (const char* language : {"en", "de", "ru", "th"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    const auto remote = remoteOf(1, {800}, {keyOf(-101, "balance l"), keyOf(-102, "balance r"),
                                            keyOf(-103, "Search Rw"), keyOf(-104, "Search forward")});
    const std::vector<std::shared_ptr<MVIrKey>> keys = *remote->keys();
    // The sheet's titles.
    const std::vector<std::string> sheet = ::remote::KeyLayoutPlanner::extendedKeyTitles(keys, keys);
    ASSERT_EQ(sheet.size(), keys.size());
    EXPECT_NE(sheet[1], "balance l") << "beside its twin the letter reads as a direction";
    EXPECT_NE(sheet[3], "Search Rw") << "beside its forward key the search reads back";
    // The key picker's rows.
    {
      RemoteIrKeySelectHelper picker;
      picker.showKeyList(keys);
      settle();
      for (size_t row = 0; row < keys.size(); ++row) {
        auto cell = picker.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), sheet[row]) << "key picker, row " << row;
      }
      picker.dismiss();
      settle();
    }
    // The missing-key picker's rows, then the picture's label of each key
    // placed on a free key.
    open(remote);
    ASSERT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{-101, -102, -103, -104}));
    tapPicture(crossCentre(14));
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    for (int row = 0; row < 4; ++row) {
      auto view = picker->pickerView()->viewForRow(row, 0);
      ASSERT_TRUE(view);
      std::string text;
      for (const auto& sub : view->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(sub.get()); label && text.empty()) text = label->text();
      EXPECT_EQ(text, sheet[static_cast<size_t>(row) + 1]) << "missing-key picker, row " << row;
    }
    choose(0);
    place(21, 0);
    place(22, 0);
    place(23, 0);
    const std::map<int32_t, std::string> labels = shownLabels();
    const std::vector<std::pair<int32_t, size_t>> placed = {{14, 1}, {21, 2}, {22, 3}, {23, 4}};
    for (const auto& [location, key] : placed) {
      ASSERT_TRUE(labels.contains(location)) << location;
      EXPECT_EQ(labels.at(location), sheet[key]) << "the picture's label at " << location;
    }
    window().setRootViewController(nullptr);
    nav_.reset();
    screen_.reset();
    settle();
  }
  platform::setLanguage("en", "");
}

TEST_F(KeyMapScreenTest, ASecondKeyOnTheSameLocationSendsTheFirstBack) {
  open(remoteOf(1, {800, 802, 815, 816}));
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{802, 815, 816}));
  const ui::Image before = screen_->imageView()->image();
  place(14, 0);  // K = 802
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{815, 816}));
  EXPECT_EQ(shownLabels().at(14), "Key 802");
  EXPECT_FALSE(shownCrosses().count(14));
  EXPECT_FALSE(screen_->imageView()->image().sameAs(before));  // redrawn
  // The filled key keeps its tap area.
  EXPECT_TRUE(screen_->missKeyPoints().count(14));
  place(14, 1);  // J = 816
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{815, 802}));
  EXPECT_EQ(shownLabels().at(14), "Key 816");
  ASSERT_TRUE(screen_->customKeyLocMap());
  EXPECT_EQ(screen_->customKeyLocMap()->size(), 1u);
  EXPECT_EQ(screen_->customKeyLocMap()->at(14)->_keyType, 816);

  tapDone();
  ASSERT_EQ(delegate_->received.size(), 1u);
  const auto lite = delegate_->received[0];
  ASSERT_TRUE(lite && lite->keys && !lite->keys->empty());
  EXPECT_EQ(lite->keys->front()->type, 816);
  EXPECT_EQ(lite->keys->front()->location, 14);
  EXPECT_EQ(lite->storeLoc, 1);
  EXPECT_EQ(stack().size(), 1u);  // closed
}

TEST_F(KeyMapScreenTest, DefaultStorageLocationOfASetTopBox) {
  open(remoteOf(5, {800, 809}), 0);
  EXPECT_EQ(screen_->storeLocation(), 2);
  EXPECT_TRUE(hasLabel("Box indicator"));
  EXPECT_FALSE(hasLabel("TV indicator"));
  tapDone();
  ASSERT_EQ(delegate_->received.size(), 1u);
  ASSERT_TRUE(delegate_->received[0]);
  EXPECT_EQ(delegate_->received[0]->storeLoc, 2);
  EXPECT_EQ(delegate_->received[0]->type, 5);

  // A location chosen by the picker stands.
  open(remoteOf(5, {800, 809}), 4);
  EXPECT_TRUE(hasLabel("Other indicator"));
  tapDone();
  ASSERT_EQ(delegate_->received.size(), 2u);
  EXPECT_EQ(delegate_->received[1]->storeLoc, 4);
}

TEST_F(KeyMapScreenTest, CancellingThePickerChangesNothing) {
  open(remoteOf(1, {800, 802}));
  tapPicture(crossCentre(14));
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  const ui::Image before = screen_->imageView()->image();
  ASSERT_TRUE(tap(*picker->cancelButton()));
  settle();
  EXPECT_FALSE(shownPicker());
  EXPECT_TRUE(screen_->imageView()->image().sameAs(before));
  EXPECT_EQ(typesOf(screen_->missKeys()), std::vector<int32_t>{802});
  EXPECT_FALSE(screen_->customKeyLocMap());
  EXPECT_TRUE(shownCrosses().count(14));
}

TEST_F(KeyMapScreenTest, WithoutDoneOrWithoutDelegateNothingIsHandedOver) {
  // Going back drops the choices.
  open(remoteOf(1, {800, 802}));
  place(14, 0);
  ASSERT_TRUE(tap(*nav_->navigationBar()->backButton()));
  settle();
  EXPECT_EQ(stack().size(), 1u);
  EXPECT_EQ(*calls_, 0);

  // Done after the delegate went away still closes the screen.
  open(remoteOf(1, {800, 802}));
  delegate_.reset();
  tapDone();
  EXPECT_EQ(stack().size(), 1u);
  EXPECT_EQ(*calls_, 0);
}

// A learned air conditioner yields no compact remote: the picture shows the
// default of machine type 0, every key waits in the list, Done hands none.
TEST_F(KeyMapScreenTest, MissingCompactRemote) {
  const auto remote = remoteOf(2, {800, 811, 812});
  ASSERT_FALSE(PindleKeyMapUtil::makeLiteRemote(remote));
  open(remote, 3);
  EXPECT_EQ(screen_->machineType(), 0);
  EXPECT_FALSE(screen_->locationKeyMap());
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{800, 811, 812}));
  EXPECT_EQ(shownLabels(), (std::map<int32_t, std::string>{{4, "Power"}}));
  EXPECT_TRUE(hasLabel("Other indicator"));
  EXPECT_EQ(screen_->storeLocation(), 4);
  // A placement finds no compact remote either and changes no picture.
  place(14, 0);
  EXPECT_EQ(typesOf(screen_->missKeys()), (std::vector<int32_t>{811, 812}));
  EXPECT_EQ(shownLabels(), (std::map<int32_t, std::string>{{4, "Power"}}));
  tapDone();
  ASSERT_EQ(delegate_->received.size(), 1u);
  EXPECT_FALSE(delegate_->received[0]);
  EXPECT_EQ(stack().size(), 1u);
}

}  // namespace
}  // namespace keymap_screen_test

namespace keymap_screen_test {

using accessory_screens::storedCodes;
using accessory_screens::typesSending;

// Over the built-in remotes: every label the key-map screen draws names a
// key whose code the accessory holds at that location, as the simulated
// accessory reads the image the download sends.
TEST_F(KeyMapScreenTest, EveryLabelNamesTheKeyTheAccessoryStoresThere) {
  const ir::LoadResult loaded = testing_support::builtDataSet();
  ASSERT_TRUE(loaded.ok());
  const ir::IrDbTables& t = loaded.tables;
  if (t.serialNames7.size() < 2900) GTEST_SKIP() << "the data set was made from the seed remotes";
  ir::ScopedIrDbTables installed(t);
  size_t remotes = 0;
  size_t labels = 0;
  std::vector<std::string> wrong;
  std::set<std::string> wrongRemotes;
  size_t refused = 0;
  for (uint32_t machineType = 1; machineType < 16; ++machineType) {
    if (machineType == 2) continue;  // air conditioners: the protocol's image, no keys
    const ir::IrDbCollection* collection = t.collection(7, static_cast<int>(machineType));
    if (collection == nullptr) continue;
    for (const ir::IrDbGroup& g : collection->groups) {
      if (g.brandIndex >= t.brands.size()) continue;
      const std::string id =
          ir::formatRemoteId({7, machineType, t.brands[g.brandIndex].brandId, g.countOrSubId, 0, g.brandIndex});
      const auto remote = MVLocalIrDb::getIrDb()->downloadReomte(id, std::nullopt, 2);
      if (!remote) continue;
      // A remote none of whose keys finds a location is not downloaded (the
      // picture shows the machine type's default).
      const auto lite = PindleKeyMapUtil::makeLiteRemote(remote);
      if (!lite || !lite->keys || lite->keys->empty()) {
        ++refused;
        continue;
      }
      auto screen = std::make_shared<Screen>();
      screen->setRemote(remote);
      screen->showLiteRemote(lite);
      const KeyMapDrawing drawing = screen->makeDrawing();
      // What the download sends, made afresh as Done makes it.
      const auto image = MorvekDevUtil::buildBlueRemote(0, 0, PindleKeyMapUtil::makeLiteRemote(remote));
      const auto stored = image ? storedCodes(*image) : std::map<int32_t, std::vector<int32_t>>{};
      ++remotes;
      for (const auto& label : drawing.all<KeyMapDrawing::Label>()) {
        int32_t location = 0;
        for (const auto& place : KeyMapDrawing::labelPlaces())
          if (place.textPoint == label.textPoint) location = place.location;
        if (location == 0 || (location == 12 && label.text == KeyMapDrawing::keyLabel(1800, 12, 0, nullptr)))
          continue;  // the TV-power indicator of the storage location
        ++labels;
        const auto at = stored.find(location);
        bool named = false;
        if (at != stored.end())
          for (const int32_t type : typesSending(*remote, at->second))
            named = named || KeyMapDrawing::keyLabel(type, location, static_cast<int32_t>(machineType), nullptr) ==
                                 label.text;
        if (!named) wrongRemotes.insert(id);
        if (!named && wrong.size() < 12)
          wrong.push_back(id + " " + remote->_name.value_or("") + ": location " + std::to_string(location) + " \"" +
                          label.text + "\"" + (at == stored.end() ? " (nothing stored)" : ""));
      }
    }
  }
  EXPECT_GT(remotes, 2000u);
  EXPECT_LT(refused, 100u);
  EXPECT_GT(labels, 10000u);
  std::string named;
  for (const std::string& w : wrong) named += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrongRemotes.size() << " of " << remotes
                             << " remotes label keys the accessory does not hold there, e.g." << named;
}

}  // namespace keymap_screen_test
