// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ShareService.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/PhotoBrowser.h"

namespace photo_browser_test {

// Drives a photo browser through an album of three photos: one held in memory, one read from a PNG
// file and one behind an address. Album is the delegate that tells how many photos there are and
// hands them out by index. The test pushes the browser on a navigation controller, swipes both
// ways and checks the index, title and image it arrives at. It then presses the action button and
// reads the call that the share service recorded.
class Album : public ui::PhotoBrowserDelegate {
 public:
  size_t numberOfPhotosInPhotoBrowser(ui::PhotoBrowser&) override { return photos.size(); }
  std::optional<ui::Photo> photoAtIndex(ui::PhotoBrowser&, size_t i) override {
    // An index past the end gives no photo instead of reading outside the vector.
    if (i >= photos.size()) return std::nullopt;
    return photos[i];
  }
  std::vector<ui::Photo> photos;
};

using PhotoBrowserTest = ui::test::AppHarness;

TEST_F(PhotoBrowserTest, SwipesThroughPicturesFilesAndAddresses) {
  auto red = ui::Image::render({40, 30}, 1, true, [](ui::Painter& p) { p.fillRect({0, 0, 40, 30}, ui::Color::rgba(1, 0, 0, 1)); });
  const auto path = (documents() / "blue.png").string();
  const Bytes png =
      ui::Image::render({20, 60}, 1, true, [](ui::Painter& p) { p.fillRect({0, 0, 20, 60}, ui::Color::rgba(0, 0, 1, 1)); })
          .pngData();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  auto album = std::make_shared<Album>();
  album->photos = {ui::Photo::withImage(red), ui::Photo::withPath(path), ui::Photo::withUrl("http://127.0.0.1:9/none.png")};
  auto share = std::make_shared<platform::LinuxShareService>();
  platform::setShareService(share);

  auto browser = ui::make<ui::PhotoBrowser>(album);
  // Set before the push, so the browser opens on the second photo: index 1 of 3 reads "2 / 3", and
  // the 20 × 60 file gives the height of 60.
  browser->setCurrentPhotoIndex(1);
  auto nav = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
  setRoot(nav);
  nav->push(browser, false);
  settle();
  EXPECT_EQ(browser->title(), "2 / 3");
  EXPECT_EQ(browser->shownImage().pixelHeight(), 60);
  swipe(*browser->imageView(), 2);  // to the left: the next
  settle();
  EXPECT_EQ(browser->currentIndex(), 2u);
  EXPECT_TRUE(browser->shownImage().isNull());  // the address gives nothing
  swipe(*browser->imageView(), 2);  // no further
  EXPECT_EQ(browser->currentIndex(), 2u);
  swipe(*browser->imageView(), 1);
  swipe(*browser->imageView(), 1);
  settle();
  EXPECT_EQ(browser->currentIndex(), 0u);
  EXPECT_EQ(browser->title(), "1 / 3");
  // The action button hands the picture to the share sheet; the desktop
  // shares nothing.
  ASSERT_TRUE(browser->navigationItem().rightBarButtonItem());
  browser->navigationItem().rightBarButtonItem()->trigger();
  const auto calls = share->callsNamed("presentShareSheet");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_GT(calls[0].arguments["imageBytes"].get<size_t>(), 0u);
  // 99 lies past the last of the three photos, so the index is brought back to 2.
  browser->setCurrentPhotoIndex(99);
  EXPECT_EQ(browser->currentIndex(), 2u);
  platform::setShareService(nullptr);
}

}  // namespace photo_browser_test
