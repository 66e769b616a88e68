// SPDX-License-Identifier: GPL-3.0-or-later
// The QR reader: symbols read as text only when they are UTF-8, the
// application's stand-in that says there is no camera reader, and the test
// kit's fake that records what the screen asks and delivers what a test gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/kit/QrReaderView.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/kit/testing/FakeQrReaderView.h"

namespace qr_reader_view_test {

class QrReaderViewTest : public ui::test::AppHarness {
 protected:
  // Runs even when a failed ASSERT ends a test early, so the fake does not stay installed for the
  // next test.
  void TearDown() override { ui::test::FakeQrReaderView::uninstall(); }
};

TEST_F(QrReaderViewTest, ASymbolIsTextOnlyWhenItsDataIsUtf8) {
  struct Case {
    const char* name;
    Bytes data;
    bool text;
  };
  const std::vector<Case> cases = {
      {"digits", Bytes{'1', '2', '3'}, true},
      {"empty", Bytes{}, true},
      {"two-byte character", Bytes{0xC3, 0xA9}, true},
      {"four-byte character", Bytes{0xF0, 0x9F, 0x98, 0x80}, true},
      {"stray continuation byte", Bytes{0x80}, false},
      {"cut short", Bytes{0xE4, 0xBD}, false},
      {"overlong form", Bytes{0xC0, 0xAF}, false},
      {"surrogate", Bytes{0xED, 0xA0, 0x80}, false},
      {"beyond U+10FFFF", Bytes{0xF4, 0x90, 0x80, 0x80}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto symbol = ui::QrSymbol::make("QR-Code", c.data);
    // The bytes are kept as given whether or not they are UTF-8; only `text` goes missing. Empty
    // data still has a text, the empty string.
    EXPECT_EQ(symbol.data, c.data);
    EXPECT_EQ(symbol.text.has_value(), c.text);
    if (c.text) {
      EXPECT_EQ(*symbol.text, std::string(c.data.begin(), c.data.end()));
    }
  }
}

TEST_F(QrReaderViewTest, WithoutACameraReaderTheStandInSaysSoAndDeliversNothing) {
  auto reader = ui::QrReaderView::make(ui::Rect(0, 0, 375, 600));
  ASSERT_TRUE(reader);
  EXPECT_FALSE(std::dynamic_pointer_cast<ui::test::FakeQrReaderView>(reader));
  EXPECT_TRUE(ui::test::find<ui::Label>(*reader, "qrReaderNoCamera"));
  int calls = 0;
  reader->setSymbolsHandler([&calls](std::vector<ui::QrSymbol>) { ++calls; });
  reader->start();
  advance(5);
  reader->stop();
  EXPECT_EQ(calls, 0);
}

TEST_F(QrReaderViewTest, TheFakeRecordsAndDeliversWhileRunning) {
  ui::test::FakeQrReaderView::install();
  auto reader = ui::QrReaderView::make(ui::Rect(0, 0, 375, 600));
  auto fake = ui::test::FakeQrReaderView::last();
  ASSERT_TRUE(fake);
  // make() returned the fake itself, so what the test delivers through `fake` reaches the handler
  // set through `reader`.
  EXPECT_EQ(fake, reader);
  reader->setScanCrop(ui::Rect(0.25, 0.35, 0.5, 1.0 / 3));
  EXPECT_EQ(fake->scanCrop(), ui::Rect(0.25, 0.35, 0.5, 1.0 / 3));
  std::vector<std::vector<std::string>> frames;
  reader->setSymbolsHandler([&frames](std::vector<ui::QrSymbol> symbols) {
    std::vector<std::string> texts;
    // A symbol without text gets a mark of its own, so the comparison shows that it was delivered
    // and not dropped.
    for (const auto& s : symbols) texts.push_back(s.text.value_or("<bytes>"));
    frames.push_back(texts);
  });
  fake->deliver({ui::QrSymbol::fromText("QR-Code", "before start")});
  reader->start();
  fake->deliver({});  // a frame without symbols is not reported
  fake->deliver({ui::QrSymbol::fromText("QR-Code", "123456"), ui::QrSymbol::make("QR-Code", Bytes{0xFF})});
  reader->stop();
  fake->deliver({ui::QrSymbol::fromText("QR-Code", "after stop")});
  EXPECT_EQ(fake->starts(), 1);
  EXPECT_EQ(fake->stops(), 1);
  // Of the four deliveries only the third is reported: the first comes before start(), the second
  // is empty and the last comes after stop().
  EXPECT_EQ(frames, (std::vector<std::vector<std::string>>{{"123456", "<bytes>"}}));
  ui::test::FakeQrReaderView::uninstall();
  EXPECT_FALSE(std::dynamic_pointer_cast<ui::test::FakeQrReaderView>(ui::QrReaderView::make(ui::Rect(0, 0, 10, 10))));
}

}  // namespace qr_reader_view_test
