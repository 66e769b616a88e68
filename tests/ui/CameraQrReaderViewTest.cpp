// SPDX-License-Identifier: GPL-3.0-or-later
// The application's QR reader: camera frames decoded through the real
// decoder inside the scan crop, the note and the picture button without a
// camera, and picture files read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/SimCamera.h"
#include "platform/Strings.h"
#include "support/QrPictures.h"
#include "support/qt/QrSymbols.h"
#include "support/qt/ShownTexts.h"
#include "ui/kit/CameraQrReaderView.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/kit/testing/FakeFileChooser.h"

namespace camera_qr_reader_test {
namespace {

using namespace testing_support;
using Reader = ui::CameraQrReaderView;

// Wraps a grey picture as a camera frame. The frame's width and height come from the picture
// itself, so they match the pixel buffer that rgbaOf makes from it.
platform::VideoFrame frameOf(const platform::GreyImage& picture) {
  return {picture.width, picture.height, rgbaOf(picture)};
}

// Fixture that joins a simulated camera to a real reader view. The tests push pictures into
// camera_, the reader decodes them, and its symbols handler writes what it found into frames_.
// Tests that need no camera swap the platform after SetUp has run.
class CameraQrReaderViewTest : public ui::test::AppHarness {
 protected:
  // The fixture keeps its own reference to the camera, so a test can still push frames or count
  // sessions after installing another platform or none.
  void SetUp() override {
    camera_ = std::make_shared<platform::SimCamera>();
    platform::setCameraPlatform(camera_);
  }
  // The camera platform is set through a free function and would outlive the fixture, so it is
  // cleared here or the next test would start with this one's camera.
  void TearDown() override {
    reader_.reset();
    platform::setCameraPlatform(nullptr);
  }
  // Puts a new reader in the window and points reader_ at it. An earlier reader stays in the
  // window until the caller removes it, which is why the looping tests call removeFromSuperview at
  // the end of each round.
  void makeReader() {
    reader_ = ui::make<Reader>(ui::Rect(0, 0, 375, 667));
    window().addSubview(reader_);
    // Each call of the handler appends one entry, even for an empty list, so a frame wrongly
    // reported as having no symbols would show up in frames_. A symbol without text is noted as
    // "<bytes>".
    reader_->setSymbolsHandler([this](std::vector<ui::QrSymbol> symbols) {
      std::vector<std::string> texts;
      for (const auto& s : symbols) texts.push_back(s.text.value_or("<bytes>"));
      frames_.push_back(texts);
    });
  }
  // Pushes a camera frame and waits (bounded, real time) for its decoding.
  bool show(const platform::GreyImage& picture) {
    // The count is read before the push, so a decoding that finishes at once is still noticed. It
    // counts decoded frames and not codes found, which lets show() return for blank pictures too.
    const int before = reader_->decodedFrames();
    camera_->push(frameOf(picture));
    return loop().runUntil([&] { return reader_->decodedFrames() > before; }, 10000);
  }
  // The stream is a temporary that ends with its statement, so the file is flushed and closed
  // before the path is handed to a reader.
  std::string writePng(const std::string& name, const platform::GreyImage& picture) {
    const auto path = (folder() / name).string();
    const Bytes png = imageOf(picture).pngData();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
  }

  std::shared_ptr<platform::SimCamera> camera_;
  std::shared_ptr<Reader> reader_;
  // One entry for each handler call, holding the texts of the symbols reported in that call.
  std::vector<std::vector<std::string>> frames_;
};

// A camera frame with a code in its middle (inside the dispatcher's window).
platform::GreyImage codeFrame(const std::string& text) {
  const auto code = qrPicture(text, 3);
  // Half of the leftover space goes on each side: a code 100 wide would start at x = (640 - 100) /
  // 2 = 270.
  return placed(code, 640, 480, (640 - code.width) / 2, (480 - code.height) / 2);
}

TEST_F(CameraQrReaderViewTest, CameraFramesOfACodeAreReportedOncePerFrameAndBlankOnesNever) {
  makeReader();
  // By the arithmetic of cropInFrame, a 640 × 480 frame in this 375 × 667 view is scanned from
  // about x 252 to 388 and y 168 to 328. The centred codes overlap that window, while the corner
  // code further down starts at the frame's top edge.
  reader_->setScanCrop(ui::Rect(0.25, 0.35, 0.5, 1.0 / 3));
  reader_->start();
  EXPECT_EQ(camera_->runningSessions(), 1);
  EXPECT_TRUE(reader_->noCameraLabel()->isHidden());
  EXPECT_FALSE(reader_->chooseButton()->isHidden());
  ASSERT_TRUE(show(codeFrame("12345")));
  ASSERT_TRUE(show(blankPicture(640, 480)));
  ASSERT_TRUE(show(codeFrame("12345")));
  // The same code in two frames gives two entries, and the blank frame between them adds none, not
  // even an empty one.
  EXPECT_EQ(frames_, (std::vector<std::vector<std::string>>{{"12345"}, {"12345"}}));
  EXPECT_FALSE(reader_->shownFrame().isNull());
  // A code outside the scan window is not read.
  ASSERT_TRUE(show(placed(qrPicture("corner", 3), 640, 480, 200, 0)));
  // show() has already waited for this frame's decoding, so the unchanged count means the crop
  // kept the code out and not that the result is still to come.
  EXPECT_EQ(frames_.size(), 2u);

  reader_->stop();
  EXPECT_EQ(camera_->runningSessions(), 0);
  // show() would wait out its whole time limit here, as a stopped reader decodes nothing. The
  // frame is pushed directly and the loop is run until idle instead.
  camera_->push(frameOf(codeFrame("12345")));
  runUntilIdle();
  // Four frames were decoded: code, blank, code and corner. The one pushed after stop() is not
  // counted.
  EXPECT_EQ(reader_->decodedFrames(), 4);
  EXPECT_EQ(frames_.size(), 2u);
}

// The crop goes in as fractions of the view and comes out as fractions of the frame. The frame is
// scaled to cover the view and centred, so one axis may lose equal strips at both ends, and the
// crop must be shifted and shrunk on that axis.
TEST_F(CameraQrReaderViewTest, TheCropFollowsTheFrameAsItFillsTheView) {
  struct Case {
    const char* name;
    ui::Rect crop;
    ui::Size view;
    ui::Size frame;
    platform::ScanCrop expected;
  };
  // In the last row a 100 × 100 frame fills 400 × 100 at scale 4 and becomes 400 high. That cuts
  // 150 off the top and the bottom, so y is 150 / 400 = 0.375 and the height 100 / 400 = 0.25,
  // while x is unchanged.
  const std::vector<Case> cases = {
      {"same shape", {0.25, 0.35, 0.5, 1.0 / 3}, {375, 667}, {750, 1334}, {0.25, 0.35, 0.5, 1.0 / 3}},
      // 640 × 480 fills 375 × 667 at 667/480: 889.3 wide, 257.2 cut off each side.
      {"wide frame in a tall view", {0, 0, 1, 1}, {375, 667}, {640, 480},
       {(640 * 667.0 / 480 - 375) / 2 / (640 * 667.0 / 480), 0, 375 / (640 * 667.0 / 480), 1}},
      {"tall frame in a wide view", {0.5, 0, 0.5, 1}, {400, 100}, {100, 100}, {0.5, 0.375, 0.5, 0.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto crop = Reader::cropInFrame(c.crop, c.view, c.frame);
    EXPECT_NEAR(crop.x, c.expected.x, 1e-6);
    EXPECT_NEAR(crop.y, c.expected.y, 1e-6);
    EXPECT_NEAR(crop.width, c.expected.width, 1e-6);
    EXPECT_NEAR(crop.height, c.expected.height, 1e-6);
  }
}

TEST_F(CameraQrReaderViewTest, WithoutACameraTheNoteAndThePictureButtonShow) {
  struct Case {
    const char* name;
    bool installed;
    bool present;
    bool failsToOpen;
  };
  const std::vector<Case> cases = {
      {"no camera platform", false, false, false},
      {"a platform without a camera", true, false, false},
      {"a camera that fails to open", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera_->setPresent(c.present);
    camera_->setFailsToOpen(c.failsToOpen);
    // The platform is chosen before the reader is made and started. In the first case camera_ is
    // not installed at all, yet it can still be asked for its sessions below.
    platform::setCameraPlatform(c.installed ? camera_ : nullptr);
    makeReader();
    reader_->start();
    settle();
    EXPECT_FALSE(reader_->noCameraLabel()->isHidden());
    EXPECT_EQ(reader_->noCameraLabel()->text(), "No camera found");
    EXPECT_FALSE(reader_->chooseButton()->isHidden());
    EXPECT_EQ(reader_->chooseButton()->titleForState(ui::control_state::Normal), "Choose a picture…");
    // A camera that failed to open must not leave a session counted as running.
    EXPECT_EQ(camera_->runningSessions(), 0);
    reader_->removeFromSuperview();
  }
}

// In every table's words, the note that no camera was found shows whole
// inside the frame a user aims at (the scan screen's), as does the stand-in
// reader's note.
TEST_F(CameraQrReaderViewTest, TheNoCameraNoteShowsWholeInsideTheAimingFrameInEveryLanguage) {
  platform::setCameraPlatform(nullptr);
  const ui::Rect crop(0.25, 0.35, 0.5, 1.0 / 3);
  std::vector<std::string> codes;
  // The languages are taken from the names of the string tables on disk, so a new table is covered
  // without a change here.
  for (const auto& entry : std::filesystem::directory_iterator(MORVEK_SOURCE_DIR "/resources/strings"))
    if (entry.path().extension() == ".json") codes.push_back(entry.path().stem().string());
  // Without this lower bound, an empty or wrong folder would let the loop below pass without
  // checking anything.
  ASSERT_GE(codes.size(), 21u);
  for (const auto& code : codes) {
    SCOPED_TRACE(code);
    // The language is set before either reader is made, so words fetched during construction are
    // already in it.
    ASSERT_TRUE(platform::setLanguage(code));
    makeReader();
    ui::QrReaderView::setFactory(nullptr);
    auto standIn = ui::QrReaderView::make(ui::Rect(0, 0, 375, 667));
    window().addSubview(standIn);
    for (ui::QrReaderView* reader : {static_cast<ui::QrReaderView*>(reader_.get()), standIn.get()}) {
      reader->setScanCrop(crop);
      reader->start();
      settle();
      auto* note = ui::test::find<ui::Label>(*reader, "qrReaderNoCamera");
      ASSERT_TRUE(note);
      EXPECT_FALSE(note->isHidden());
      const ui::Rect aim = reader->scanRect();
      // scanRect is in the reader's coordinates, so the note's bounds are converted to them before
      // the two are compared.
      const ui::Rect drawn = note->convertRect(note->bounds(), reader);
      EXPECT_TRUE(aim.contains(drawn)) << note->text();
      // Lying inside the frame is not enough, since a label can fit there and still cut its words
      // short.
      EXPECT_EQ(testing_support::cutTexts(*note), std::vector<std::string>{});
    }
    reader_->removeFromSuperview();
    standIn->removeFromSuperview();
  }
  // The language is a setting shared by the whole process, so English is put back for the tests
  // that follow.
  platform::setLanguage("en");
}

TEST_F(CameraQrReaderViewTest, AChosenPictureIsReadWhole) {
  ui::test::FakeFileChooser chooser;
  chooser.install();
  platform::setCameraPlatform(nullptr);
  makeReader();
  reader_->setScanCrop(ui::Rect(0.25, 0.35, 0.5, 1.0 / 3));
  reader_->start();
  settle();
  // The code sits in a corner: the crop frames a camera, not a file.
  const auto withCode = writePng("code.png", placed(qrPicture("picture code"), 800, 600, 0, 0));
  const auto withoutCode = writePng("blank.png", blankPicture(300, 200));
  const auto notAPicture = (folder() / "notes.png").string();
  std::ofstream(notAPicture) << "not a picture";
  struct Case {
    const char* name;
    std::optional<std::string> path;  // none: cancelled
    std::vector<std::vector<std::string>> frames;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"cancelled", std::nullopt, {}, {}},
      {"a picture without a code", withoutCode, {}, {"No code found in this picture"}},
      {"a file that is not a picture", notAPicture, {}, {"No code found in this picture"}},
      {"a missing file", (folder() / "missing.png").string(), {}, {"No code found in this picture"}},
      {"a picture of a code", withCode, {{"picture code"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the expected frames are those of this choice alone.
    frames_.clear();
    ASSERT_TRUE(tap(*reader_->chooseButton()));
    ASSERT_TRUE(chooser.isOpen());
    const auto& request = chooser.requests().back();
    // The chooser gets a single filter that holds all the patterns, so the user sees every
    // supported kind of picture at once.
    ASSERT_EQ(request.nameFilters.size(), 1u);
    for (const char* ext : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"}) {
      EXPECT_NE(request.nameFilters[0].find(ext), std::string::npos) << ext;
    }
    ASSERT_TRUE(c.path ? chooser.choose(*c.path) : chooser.cancel());
    runUntilIdle();
    EXPECT_EQ(frames_, c.frames);
    // Shown by the reader's holder, above what it lays over the reader.
    EXPECT_EQ(toasts(window()), c.toasts);
    // The toast must hang outside the reader's own view tree, or whatever its holder lays on top
    // could cover it.
    EXPECT_TRUE(toasts(*reader_).empty());
    EXPECT_TRUE(reader_->isRunning());
    // Waits until the toast has gone. Several rows in succession expect exactly one toast, and a
    // leftover would make it two.
    advance(Reader::kToastSeconds + 1);
  }
  ui::test::FakeFileChooser::uninstall();
}

}  // namespace
}  // namespace camera_qr_reader_test
