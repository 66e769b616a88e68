// SPDX-License-Identifier: GPL-3.0-or-later
// The picture taker over the file chooser: a picture file chosen gives the
// picture, its file URL and the still-picture media type; a cancel, a file
// that is not a picture or one that does not decode gives a cancel. The
// desktop chooser itself opens beside the window without blocking it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/qt/TestPictures.h"
#include "ui/kit/FileChooser.h"
#include "ui/kit/ImagePickerController.h"
#include "ui/kit/testing/AppHarness.h"

namespace image_picker_test {

using Source = ui::ImagePickerController::SourceType;
// Long enough for a modal screen to come or go.
constexpr double kTransition = 0.4;

// Notes what the taker answers, then lets it go as a delegate does.
class Recorder : public ui::ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerMediaInfo& info) override {
    // The info is stored by value, so a test can still read the picture and its URL after the
    // taker has been dismissed.
    picked.push_back(info);
    // The dismissal is animated, so root_ is on top again only once a test has advanced by
    // kTransition.
    picker.dismissViewController(true);
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
    ++cancels;
    picker.dismissViewController(true);
  }
  std::vector<ui::ImagePickerMediaInfo> picked;
  int cancels = 0;
};

// One recorder serves all the takers a test presents, so its counts add up from round to round;
// the looping tests either clear them or count along.
class ImagePickerTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    root_ = ui::make<ui::ViewController>();
    setRoot(root_);
  }
  // Presents a taker on `source` and lets it appear.
  std::shared_ptr<ui::ImagePickerController> present(Source source = Source::PhotoLibrary) {
    auto picker = ui::make<ui::ImagePickerController>();
    picker->setSourceType(source);
    // Source and delegate are set before presenting because a camera taker gives its cancel while
    // present() is still waiting for the transition.
    picker->setDelegate(recorder_);
    root_->presentViewController(picker, true);
    advance(kTransition);
    return picker;
  }
  std::string file(const std::string& name, const Bytes& data) {
    return testing_support::writeBytes(folder() / name, data);
  }

  std::shared_ptr<ui::ViewController> root_;
  // GoogleTest builds a new fixture for each test, so picked and cancels start empty and at zero.
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(ImagePickerTest, TheLibraryIsAvailableAndTheCameraIsNot) {
  EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(Source::SavedPhotosAlbum));
  EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(Source::Camera));
  EXPECT_EQ(ui::ImagePickerController::availableMediaTypesForSourceType(Source::PhotoLibrary),
            std::vector<std::string>{ui::ImagePickerController::kMediaTypeImage});
  EXPECT_TRUE(ui::ImagePickerController::availableMediaTypesForSourceType(Source::Camera).empty());
  EXPECT_FALSE(ui::ImagePickerController::isCameraDeviceAvailable(ui::ImagePickerController::CameraDevice::Front));
}

TEST_F(ImagePickerTest, AChosenPictureComesWithItsFileUrlAndMediaType) {
  const std::string png = file("my pic.png", testing_support::quadrantPicture(30, 20).pngData());
  // Orientation 6 means the stored 30 × 20 pixels show turned a quarter clockwise. The row below
  // therefore expects 20 × 30 and the Right flag.
  const std::string tagged =
      file("camera.JPG", testing_support::jpegWithExifOrientation(testing_support::quadrantPicture(30, 20), 6));
  // The smallest GIF: one pixel (Qt reads GIF but does not write it).
  const std::string gif = file("still.gif", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                             0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                             0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                             0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  struct Case {
    const char* name;
    std::string path;
    std::string url;
    // The size as it shows, with the orientation applied, not the stored pixel size.
    double width, height;
    ui::ImageOrientation orientation;
  };
  // The folder goes into the expected URL unescaped; only the space in "my pic.png" is written out
  // as %20.
  const std::string base = "file://" + folder().string() + "/";
  const std::vector<Case> cases = {
      {"a PNG file", png, base + "my%20pic.png", 30, 20, ui::ImageOrientation::Up},
      {"a camera JPEG", tagged, base + "camera.JPG", 20, 30, ui::ImageOrientation::Right},
      {"a GIF file", gif, base + "still.gif", 1, 1, ui::ImageOrientation::Up},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round expects exactly one picture, so the one from the round before has to go. The
    // cancel count needs no reset, as it must stay 0 throughout.
    recorder_->picked.clear();
    auto picker = present();
    EXPECT_EQ(topViewController(), picker);
    saveSnapshot("image-picker.png");
    ASSERT_TRUE(fileChooser().isOpen());
    // Requests pile up over the rounds; the last one belongs to the taker just presented.
    const auto& request = fileChooser().requests().back();
    // One filter entry has to hold all the patterns, so the user need not switch filters to see
    // another picture format.
    ASSERT_EQ(request.nameFilters.size(), 1u);
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif"})
      EXPECT_NE(request.nameFilters.front().find(pattern), std::string::npos) << pattern;
    ASSERT_TRUE(fileChooser().choose(c.path));
    EXPECT_TRUE(recorder_->picked.empty()) << "the answer waits for the main queue";
    // This one wait covers both steps: the queued answer reaches the delegate, then the dismissal
    // it starts runs to its end.
    advance(kTransition);
    ASSERT_EQ(recorder_->picked.size(), 1u);
    const auto& info = recorder_->picked.front();
    EXPECT_EQ(info.mediaType, "public.image");
    EXPECT_EQ(info.referenceURL, c.url);
    EXPECT_EQ(info.originalImage.size().width, c.width);
    EXPECT_EQ(info.originalImage.size().height, c.height);
    EXPECT_EQ(info.originalImage.orientation(), c.orientation);
    EXPECT_EQ(recorder_->cancels, 0);
    EXPECT_EQ(topViewController(), root_) << "the delegate dismissed the taker";
  }
}

TEST_F(ImagePickerTest, NothingUsableChosenIsACancel) {
  // The temporary stream is closed at the end of this statement, so the words are on disk before a
  // taker reads the file.
  std::ofstream(folder() / "notes.png") << "these are words, not pixels";
  const Bytes png = testing_support::quadrantPicture(30, 20).pngData();
  // Forty bytes keep the PNG signature (8) and the whole header chunk (25) but not the pixel data.
  // The file still looks like a 30 × 20 PNG, yet cannot be decoded.
  const std::string cut = file("cut.jpg", Bytes(png.begin(), png.begin() + 40));
  struct Case {
    const char* name;
    // Empty stands for closing the chooser without a choice; otherwise it is the path chosen.
    std::optional<std::string> answer;
  };
  const std::vector<Case> cases = {
      {"cancelled in the chooser", std::nullopt},
      {"a text file", (folder() / "notes.png").string()},
      {"a picture cut short", cut},
      {"a file that is gone", (folder() / "gone.png").string()},
  };
  int cancels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = present();
    ASSERT_TRUE(c.answer ? fileChooser().choose(*c.answer) : fileChooser().cancel());
    advance(kTransition);
    EXPECT_TRUE(recorder_->picked.empty());
    // The recorder is not cleared here, so the count must run 1, 2, 3, 4. A round that reported
    // its cancel twice, or not at all, would fail.
    EXPECT_EQ(recorder_->cancels, ++cancels);
    EXPECT_TRUE(picker->hasAnswered());
    EXPECT_EQ(topViewController(), root_);
  }
}

TEST_F(ImagePickerTest, TheTakersOwnButtonsCancelOrOpenTheChooserAgain) {
  auto picker = present();
  ASSERT_TRUE(fileChooser().isOpen());
  ASSERT_TRUE(tap(*picker->chooseButton()));
  EXPECT_EQ(fileChooser().requests().size(), 2u) << "a chooser lost behind the window opens again";
  EXPECT_TRUE(fileChooser().isOpen());
  ASSERT_TRUE(tap(*picker->cancelButton()));
  // Checked before time is advanced, so the chooser must not wait for the taker's dismissal to
  // finish.
  EXPECT_FALSE(fileChooser().isOpen()) << "the chooser closes with the taker";
  advance(kTransition);
  // Exactly one: closing the chooser along with the taker must not report a second cancel.
  EXPECT_EQ(recorder_->cancels, 1);
  EXPECT_EQ(topViewController(), root_);
}

TEST_F(ImagePickerTest, ACameraTakerIsAMisuseAndCancels) {
  // Has to come before present(), since the misuse is noted while the taker is being presented.
  allowMisuse(true);
  present(Source::Camera);
  EXPECT_EQ(misuses().size(), 1u);
  EXPECT_TRUE(fileChooser().requests().empty());
  EXPECT_EQ(recorder_->cancels, 1);
  EXPECT_EQ(topViewController(), root_);
}

TEST_F(ImagePickerTest, TheDesktopChooserOpensBesideTheWindowAndAnswersLater) {
  // With the harness's fake removed, chooseFile opens a real Qt dialog.
  ui::test::FakeFileChooser::uninstall();
  const std::string png = file("desk.png", testing_support::quadrantPicture(8, 8).pngData());
  // Two things are told apart here: no new element means no answer came, while an empty element
  // means the user chose nothing.
  std::vector<std::optional<std::string>> answers;
  auto session = ui::FileChooser::chooseFile(ui::FileChooser::pictures("Pick"),
                                             [&](std::optional<std::string> path) { answers.push_back(path); });
  ASSERT_TRUE(session);
  // Finds the visible file dialog among the top-level widgets; one that is closed but not yet
  // destroyed is passed over. The cast on the null result gives both returns the same type, which
  // the lambda's deduced return type requires.
  auto findDialog = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return static_cast<QFileDialog*>(nullptr);
  };
  QFileDialog* dialog = findDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  dialog->selectFile(QString::fromStdString(png));
  // accept() is protected in QFileDialog, so it is invoked by name. On the same thread the call is
  // direct, so the dialog has already accepted when the next line finds no answer yet.
  QMetaObject::invokeMethod(dialog, "accept");  // the "Open" button
  EXPECT_TRUE(answers.empty()) << "the answer waits for the main queue";
  runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers.front());
  EXPECT_EQ(*answers.front(), png);

  // Closed by its caller: no answer at all; closed by the user: nothing chosen.
  auto closed = ui::FileChooser::chooseFile(ui::FileChooser::pictures(), [&](auto path) { answers.push_back(path); });
  ASSERT_NE(findDialog(), nullptr);
  closed->close();
  runUntilIdle();
  EXPECT_EQ(answers.size(), 1u);
  // The returned session is dropped at once, and the dialog must still stay open and answer.
  ui::FileChooser::chooseFile(ui::FileChooser::pictures(), [&](auto path) { answers.push_back(path); });
  // Looked up anew, because the old pointer belongs to the first dialog, which has already been
  // accepted.
  ASSERT_NE(dialog = findDialog(), nullptr);
  dialog->reject();
  runUntilIdle();
  // Two, not three: the dialog closed by its caller has not answered late either.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers.back());
}

}  // namespace image_picker_test
