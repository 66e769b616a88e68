// SPDX-License-Identifier: GPL-3.0-or-later
// The web image cache against a loopback web server: one download, then the
// memory, then the file in the caches folder; failures and other schemes
// leave the placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "fakes/FakeWebServer.h"
#include "platform/HttpClient.h"
#include "platform/Paths.h"
#include "support/TempDir.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/WebImageCache.h"
#include "ui/kit/testing/AppHarness.h"

namespace web_image_cache_test {

// Upper limit for each wait on the loop. A wait ends once its condition holds, so the full time is
// spent only when an expected answer does not come.
constexpr int64_t kWaitMs = 10000;

// A PNG of `width` × `height` pixels.
std::string pngOfSize(int width, int height) {
  // At scale 1 a point is a pixel, so the decoded picture's pixelWidth() equals `width`. Nothing
  // is painted because the tests tell pictures apart by width alone.
  auto image = ui::Image::render({static_cast<double>(width), static_cast<double>(height)}, 1, true,
                                 [](ui::Painter&) {});
  const Bytes data = image.pngData();
  return std::string(data.begin(), data.end());
}

// Runs the shared cache against a real HTTP client and a local server. Tests script replies by
// path, ask through setImage() or loadAndWait(), then check two things: the width of the picture
// shown, which tells where it came from, and the server's request count, which tells whether the
// network was used. Replies arrive through the main queue, so a test must run the loop before it
// looks at a downloaded picture.
class WebImageCacheTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start());
    platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    ui::WebImageCache::resetForTesting();
    // The placeholder is 3 pixels wide, a width no served picture has, so widthOf() == 3 means
    // that no download has replaced it.
    placeholder_ = ui::Image::render({3, 3}, 1, true, [](ui::Painter&) {});
  }
  void TearDown() override {
    ui::WebImageCache::resetForTesting();
    platform::setHttpClient(nullptr);  // closes kept-alive connections first
    server_.stop();
  }

  std::string url(const std::string& path) const { return server_.baseUrl() + path; }
  void serve(const std::string& path, int status, const std::string& body, const std::string& type) {
    server_.setDefault(path, fakes::ScriptedReply::raw(status, body, type));
  }
  ui::WebImageCache& cache() { return ui::WebImageCache::shared(); }

  // Loads `address` and waits (bounded) for the answer.
  std::optional<ui::Image> loadAndWait(const std::string& address) {
    // Keeps "no answer yet" apart from "answered with a null image", which is how a failed load
    // reports. After a timeout the result is empty, so callers assert on it before reading the
    // image.
    std::optional<ui::Image> answer;
    cache().load(address, [&](const ui::Image& image) { answer = image; });
    // This holds for remembered pictures too: load() answers later even on a memory hit, while
    // setImage() shows such a picture at once.
    EXPECT_FALSE(answer.has_value()) << "answered before the main queue ran";
    EXPECT_TRUE(loop().runUntil([&] { return answer.has_value(); }, kWaitMs));
    return answer;
  }
  static int widthOf(const ui::ImageView& view) {
    return view.image().isNull() ? 0 : view.image().pixelWidth();
  }

  fakes::FakeWebServer server_;
  ui::Image placeholder_;
};

TEST_F(WebImageCacheTest, DownloadsOnceThenAnswersFromMemoryThenFromTheCachesFile) {
  serve("/head.png", 200, pngOfSize(7, 5), "image/png");
  const std::string address = url("/head.png");
  const std::string file = ui::WebImageCache::diskPath(address);
  EXPECT_TRUE(file.starts_with(platform::Paths::caches() + "/"));
  EXPECT_EQ(std::filesystem::path(file).filename().string().size(), 40u);

  // Two views ask at once: one request, both get the picture.
  auto first = std::make_shared<ui::ImageView>();
  auto second = std::make_shared<ui::ImageView>();
  cache().setImage(first, address, placeholder_);
  cache().setImage(second, address, placeholder_);
  EXPECT_EQ(widthOf(*first), 3) << "the placeholder shows while loading";
  ASSERT_TRUE(loop().runUntil([&] { return widthOf(*first) == 7 && widthOf(*second) == 7; }, kWaitMs));
  EXPECT_EQ(server_.requestCount(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));

  // From memory: at once, no request.
  auto third = std::make_shared<ui::ImageView>();
  cache().setImage(third, address, placeholder_);
  // Read without running the loop in between, so the picture must have been set inside setImage()
  // itself.
  EXPECT_EQ(widthOf(*third), 7);
  auto fromMemory = loadAndWait(address);
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->pixelWidth(), 7);
  EXPECT_EQ(server_.requestCount(), 1u);

  // From the file after the memory is dropped (and in a fresh cache).
  cache().clearMemory();
  // cachedImage() looks in memory only: it is null here although the file is still on disk.
  EXPECT_TRUE(cache().cachedImage(address).isNull());
  auto fromDisk = loadAndWait(address);
  ASSERT_TRUE(fromDisk);
  EXPECT_EQ(fromDisk->pixelWidth(), 7);
  // Drops the cache's state but not its file, so the fourth view gets its picture with the request
  // count still at 1.
  ui::WebImageCache::resetForTesting();
  auto fourth = std::make_shared<ui::ImageView>();
  cache().setImage(fourth, address, placeholder_);
  ASSERT_TRUE(loop().runUntil([&] { return widthOf(*fourth) == 7; }, kWaitMs));
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(WebImageCacheTest, AFailedOrUnreadableDownloadLeavesThePlaceholderAndNoFile) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* type;
  };
  // The status counts as well as the body: the 500 reply carries a valid 4-pixel picture and must
  // still be refused.
  const Case cases[] = {
      {"not found", 404, "missing", "text/plain"},
      {"a picture under an error status", 500, pngOfSize(4, 4), "image/png"},
      {"a page instead of a picture", 200, "<html>hello</html>", "text/html"},
      {"a picture type with a broken body", 200, "\x89PNG broken", "image/png"},
      {"an empty body", 200, "", "image/png"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new path for each case, /bad1.png, /bad2.png and so on, keeps one case's result from
    // answering the next.
    const std::string path = "/bad" + std::to_string(++n) + ".png";
    serve(path, c.status, c.body, c.type);
    const size_t before = server_.requestCount();
    auto view = std::make_shared<ui::ImageView>();
    cache().setImage(view, url(path), placeholder_);
    auto answer = loadAndWait(url(path));  // shares the view's download
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isNull());
    // Lets pending work for the view finish, so a late change to its picture would be seen by the
    // next check.
    loop().runUntilIdle();
    EXPECT_EQ(widthOf(*view), 3);
    EXPECT_EQ(server_.requestCount(), before + 1);
    EXPECT_FALSE(std::filesystem::exists(ui::WebImageCache::diskPath(url(path))));
    // Nothing is remembered: the next ask tries again.
    EXPECT_TRUE(cache().cachedImage(url(path)).isNull());
    loadAndWait(url(path));
    EXPECT_EQ(server_.requestCount(), before + 2);
  }
  // No partial files are left in the folder.
  const auto folder = std::filesystem::path(ui::WebImageCache::diskPath(url("/x"))).parent_path();
  if (std::filesystem::exists(folder)) { EXPECT_TRUE(std::filesystem::is_empty(folder)); }
}

// The caches' rule of the data folder's list: a kept copy that does not
// read (damaged, empty, unreadable) is thrown away and fetched again, nothing
// said; the picture shows and the new copy is kept.
TEST_F(WebImageCacheTest, AKeptCopyThatDoesNotReadIsFetchedAgain) {
  struct Case {
    const char* name;
    std::string bytes;
    bool unreadable;
  };
  // The length of 12 keeps the zero byte inside the random bytes, where a plain literal would end.
  // The cut picture's 40 bytes cover the PNG signature (8) and header chunk (25), so it still
  // states its size but lacks its pixels. The unreadable file is a valid picture 2 pixels wide, so
  // a width of 6 can only come from the server.
  const Case cases[] = {
      {"random bytes", std::string("\x17\xfe\x00garbage\x9a", 12), false},
      {"a cut picture", pngOfSize(6, 6).substr(0, 40), false},
      {"empty", "", false},
      {"unreadable", pngOfSize(2, 2), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/kept" + std::to_string(++n) + ".png";
    serve(path, 200, pngOfSize(6, 6), "image/png");
    const std::string file = ui::WebImageCache::diskPath(url(path));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    {
      std::ofstream out(file, std::ios::binary);
      out << c.bytes;
    }
    std::optional<testing_support::ScopedPermissionsHold> hold;
    if (c.unreadable) {
      hold.emplace();
      std::filesystem::permissions(file, std::filesystem::perms::none);
    }
    const size_t before = server_.requestCount();
    auto answer = loadAndWait(url(path));
    hold.reset();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->isNull() ? 0 : answer->pixelWidth(), 6);
    EXPECT_EQ(server_.requestCount(), before + 1);
    // The new copy is kept and read back.
    ui::WebImageCache::resetForTesting();
    auto again = loadAndWait(url(path));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->isNull() ? 0 : again->pixelWidth(), 6);
    // With the memory dropped, an unchanged count shows that the second answer came from the
    // rewritten file.
    EXPECT_EQ(server_.requestCount(), before + 1);
  }
}

TEST_F(WebImageCacheTest, OtherSchemesAnswerNothingWithoutARequest) {
  serve("/head.png", 200, pngOfSize(7, 5), "image/png");
  // Points at the running server, so an address without a scheme that was wrongly taken for a web
  // one would show in the request count.
  const std::string hostPart = "127.0.0.1:" + std::to_string(server_.port()) + "/head.png";
  const std::string addresses[] = {"ftp://" + hostPart, "file:///etc/hostname", "data:image/png;base64,AAAA",
                                   hostPart, "", "http://", "https:///head.png"};
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(ui::WebImageCache::isWebAddress(address));
    auto answer = loadAndWait(address);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isNull());
    auto view = std::make_shared<ui::ImageView>();
    cache().setImage(view, address, placeholder_);
    loop().runUntilIdle();
    EXPECT_EQ(widthOf(*view), 3);
  }
  EXPECT_EQ(server_.requestCount(), 0u);
  // The scheme is matched whatever its case.
  EXPECT_TRUE(ui::WebImageCache::isWebAddress("HTTPS://example.test/a.png"));
}

TEST_F(WebImageCacheTest, AViewAskedAgainShowsOnlyItsLatestAddress) {
  serve("/old.png", 200, pngOfSize(5, 5), "image/png");
  serve("/new.png", 200, pngOfSize(9, 9), "image/png");
  auto view = std::make_shared<ui::ImageView>();
  cache().setImage(view, url("/old.png"), placeholder_);
  cache().setImage(view, url("/new.png"), placeholder_);
  bool oldDone = false;
  // Tells when the old picture has arrived. Waiting for it as well as for the new one makes the
  // final check meaningful whichever download ends first.
  cache().load(url("/old.png"), [&](const ui::Image&) { oldDone = true; });
  ASSERT_TRUE(loop().runUntil([&] { return oldDone && widthOf(*view) == 9; }, kWaitMs));
  loop().runUntilIdle();
  EXPECT_EQ(widthOf(*view), 9);

  // A view gone before its picture arrives is simply not set.
  serve("/late.png", 200, pngOfSize(6, 6), "image/png");
  auto gone = std::make_shared<ui::ImageView>();
  cache().setImage(gone, url("/late.png"), placeholder_);
  gone.reset();
  bool lateDone = false;
  // The flag is set only for a real picture, so a failed download ends in a timeout instead of
  // passing.
  cache().load(url("/late.png"), [&](const ui::Image& image) { lateDone = !image.isNull(); });
  EXPECT_TRUE(loop().runUntil([&] { return lateDone; }, kWaitMs));
}

}  // namespace web_image_cache_test
