// SPDX-License-Identifier: GPL-3.0-or-later
// The byte streams of the set-top box's frames: the encodings, growth from
// the write position's point of view, seeks, failed reads and what they
// leave behind, text that is not UTF-8 and pictures that do not decode.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "fakes/ScriptedBoxTransport.h"
#include "platform/ImageDecoder.h"
#include "support/TempDir.h"
#include "tv/MVByteInputStream.h"
#include "tv/MVByteOutputStream.h"

namespace byte_stream_test {

using testing_support::concat;
using testing_support::text;
using testing_support::u4;

// Pins the wire format and the edge behaviour of the output and input byte streams. The writing
// tests build frames and compare bytes, length and capacity; the reading tests lay out bytes by
// hand and follow the position after successes and failures. The fixture installs an image decoder
// before each test and removes it afterwards, because the picture reads depend on it. The streams
// are local to each test, so the decoder is the state the tests have in common.
class ByteStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setImageDecoder(std::make_shared<platform::PngHeaderDecoder>()); }
  void TearDown() override { platform::setImageDecoder(nullptr); }
};

TEST_F(ByteStreamTest, WritesItemsLittleEndianWithCountedStrings) {
  struct Row {
    const char* name;
    std::function<void(MVByteOutputStream&)> write;
    Bytes expected;
  };
  // Numbers go out bare, while texts and blobs carry a four-byte count first. The count is in
  // bytes, not characters: the two characters of the UTF-8 row take three bytes each, hence 6. A
  // null blob is written as count 0 even though the caller claims 5 bytes.
  const std::vector<Row> rows = {
      {"code and text", [](MVByteOutputStream& o) { o.writeU4(1), o.writeString("getAppList"); },
       concat({Bytes{1, 0, 0, 0, 10, 0, 0, 0}, text("getAppList")})},
      {"empty text", [](MVByteOutputStream& o) { o.writeString(""); }, Bytes{0, 0, 0, 0}},
      {"absent C text", [](MVByteOutputStream& o) { o.writeCString(nullptr); }, Bytes{0, 0, 0, 0}},
      {"absent blob", [](MVByteOutputStream& o) { o.writeBytes(nullptr, 5); }, Bytes{0, 0, 0, 0}},
      {"widths", [](MVByteOutputStream& o) { o.writeU1(0xAB), o.writeU2(0x1234), o.writeU8(0x0102030405060708ULL); },
       Bytes{0xAB, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"UTF-8 text", [](MVByteOutputStream& o) { o.writeString("鼠标"); }, concat({u4(6), text("鼠标")})},
      {"blob", [](MVByteOutputStream& o) { o.writeData(Bytes{9, 8}); }, Bytes{2, 0, 0, 0, 9, 8}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MVByteOutputStream out;
    row.write(out);
    EXPECT_EQ(out.getData(), row.expected);
    EXPECT_EQ(out.length(), row.expected.size());
  }
}

TEST_F(ByteStreamTest, GrowsByDoublingFromLengthAndKeepsTheBytes) {
  MVByteOutputStream out;
  EXPECT_EQ(out.capacity(), 1024u);
  // Exactly 1024 writes fill the first buffer, so growth has to wait for the 1025th byte.
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(out.writeU1(static_cast<uint8_t>(i)));
  EXPECT_EQ(out.capacity(), 1024u);
  ASSERT_TRUE(out.writeU1(0xEE));
  EXPECT_EQ(out.capacity(), 2048u);
  const auto data = out.getData();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), 1025u);
  // 1000 wraps to 232 in a byte; finding it here shows that the old contents survived the growth.
  EXPECT_EQ((*data)[1000], static_cast<uint8_t>(1000));
  EXPECT_EQ(data->back(), 0xEE);

  // Writing again inside the valid bytes neither grows nor shortens it.
  EXPECT_EQ(out.seek(0, 0), 0u);
  ASSERT_TRUE(out.writeU1(0x55));
  EXPECT_EQ(out.length(), 1025u);
  EXPECT_EQ(out.capacity(), 2048u);
  EXPECT_EQ(out.getData()->size(), 1025u);
  EXPECT_EQ(out.getData()->front(), 0x55);

  // A large blob doubles as often as it needs.
  ASSERT_TRUE(out.writeData(Bytes(5000, 7)));
  // The rewrite left the position at 1, so the four-byte count and 5000 bytes end at 5005. Neither
  // 2048 nor 4096 holds that; 8192 does.
  EXPECT_EQ(out.capacity(), 8192u);
}

TEST_F(ByteStreamTest, SeeksOfBothStreams) {
  MVByteOutputStream out;
  out.writeU4(0xFFFFFFFF);
  // Origin 2 counts from the end, 0 from the start and 1 from the position. Here 4 + 10 = 14, and
  // the output stream lengthens itself to reach it.
  EXPECT_EQ(out.seek(10, 2), 14u);
  EXPECT_EQ(out.length(), 14u);
  EXPECT_EQ(out.getData(), concat({u4(0xFFFFFFFF), Bytes(10, 0)})) << "the gap is zero-filled";
  EXPECT_EQ(out.seek(-2, 1), 12u);
  // 12 - 13 would land at -1, before the first byte.
  EXPECT_EQ(out.seek(-13, 1), MVByteOutputStream::kSeekFailed);
  EXPECT_EQ(out.seek(0, 3), MVByteOutputStream::kSeekFailed);
  EXPECT_EQ(out.index(), 12u);

  const Bytes bytes{1, 2, 3, 4};
  MVByteInputStream in(bytes);
  EXPECT_EQ(in.seek(2, 0), 2u);
  // The input stream does not extend its data, so 10 past the end fails where the output stream
  // grew.
  EXPECT_EQ(in.seek(10, 2), MVByteInputStream::kSeekFailed);
  EXPECT_EQ(in.seek(-3, 1), MVByteInputStream::kSeekFailed);
  EXPECT_EQ(in.seek(1, 7), MVByteInputStream::kSeekFailed);
  EXPECT_EQ(in.index(), 2u);
  // The end itself is a valid position, with nothing left to read.
  EXPECT_EQ(in.seek(0, 2), 4u);
  EXPECT_FALSE(in.hasData());
}

TEST_F(ByteStreamTest, ReadsAndFailedReads) {
  const Bytes three{1, 2, 3};
  MVByteInputStream short3(three);
  // Four bytes are asked of three, so the read fails whole and the position stays at 0 for the
  // narrower read below.
  EXPECT_FALSE(short3.readU4(nullptr));
  EXPECT_EQ(short3.index(), 0u);
  uint16_t u2 = 0;
  EXPECT_TRUE(short3.readU2(&u2));
  EXPECT_EQ(u2, 0x0201);
  // One byte is left. A 0 from this form looks the same as a stored 0, so the unmoved position is
  // what shows the failure.
  EXPECT_EQ(short3.readU8(), 0u) << "the value form answers 0";
  EXPECT_EQ(short3.index(), 2u);

  const Bytes le2{0x34, 0x12};
  EXPECT_EQ(MVByteInputStream(le2).readU2(), 0x1234);
  const Bytes le8{1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(MVByteInputStream(le8).readU8(), 1u);

  // A count of 10 with 6 bytes behind it: the count is consumed, nothing else.
  const Bytes cut = concat({u4(10), text("abcdef")});
  MVByteInputStream in(cut);
  std::optional<std::string> value = "untouched";
  // The count is not rewound on failure, so a retry would take the first four bytes of the text
  // for a count.
  EXPECT_FALSE(in.readString(&value));
  EXPECT_EQ(in.index(), 4u);
  EXPECT_EQ(value, "untouched");
  // A fixed-length read checks first and leaves the position alone.
  EXPECT_FALSE(in.readString(&value, 7));
  EXPECT_EQ(in.index(), 4u);
  EXPECT_EQ(in.readStringWithLength(6), "abcdef");

  // A null source overrides the claimed 99 bytes and behaves as an empty stream.
  MVByteInputStream none(nullptr, 99);
  EXPECT_EQ(none.length(), 0u);
  EXPECT_FALSE(none.readU1(nullptr));
}

TEST_F(ByteStreamTest, BadTextAndUndecodableLogosStillCountAsRead) {
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte. The item still fills 4
  // + 2 = 6 bytes.
  const Bytes badText = concat({u4(2), Bytes{0xC3, 0x28}});
  const Bytes logo = testing_support::tinyPng();
  const Bytes notAPicture = concat({u4(3), Bytes{1, 2, 3}});
  const Bytes data = concat({badText, notAPicture, u4(static_cast<uint32_t>(logo.size())), logo});
  MVByteInputStream in(data);
  // Starts with a value so that the check below proves bad text clears it, unlike a read cut
  // short, which leaves it.
  std::optional<std::string> value = "x";
  EXPECT_TRUE(in.readString(&value));
  EXPECT_FALSE(value);
  EXPECT_EQ(in.index(), 6u);
  std::optional<platform::Picture> picture;
  // Success means the counted bytes were there, not that they decoded. Moving past them keeps the
  // stream aligned on the logo's count.
  EXPECT_TRUE(in.readImage(&picture));
  EXPECT_FALSE(picture);
  EXPECT_TRUE(in.readImage(&picture));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->data, logo);
  EXPECT_FALSE(in.hasData());
}

TEST_F(ByteStreamTest, CloseStartsAfreshAndFilesAreBlobs) {
  MVByteOutputStream out;
  out.writeData(Bytes(3000, 1));
  // The blob and its count take 3004 bytes, more than the first buffer holds; the capacity of 1024
  // after the next write shows that closing drops the grown buffer.
  out.close();
  EXPECT_EQ(out.bytes(), nullptr);
  EXPECT_FALSE(out.getData());
  EXPECT_EQ(out.length(), 0u);
  ASSERT_TRUE(out.writeU1(5));
  EXPECT_EQ(out.capacity(), 1024u);
  EXPECT_EQ(out.getData(), Bytes{5});

  testing_support::TempDir dir;
  const auto path = (dir.path() / "logo.png").string();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << "PNG!";
  MVByteOutputStream file;
  EXPECT_TRUE(file.writeFile(path));
  EXPECT_FALSE(file.writeFile((dir.path() / "missing").string()));
  // The failed second call added no bytes, not even a count.
  EXPECT_EQ(file.getData(), concat({u4(4), text("PNG!")}));
}

TEST_F(ByteStreamTest, CountsBeyondFourGibibytesAreRefused) {
  MVByteOutputStream out;
  // One byte is enough for a count of 4294967296. Cut to 32 bits that count would become 0, so the
  // check has to be made on the 64-bit value.
  const uint8_t byte = 0;
  // The pointer is never read: the count is refused before anything is written.
  EXPECT_FALSE(out.writeBytes(&byte, uint64_t{std::numeric_limits<uint32_t>::max()} + 1));
  EXPECT_EQ(out.length(), 0u);
}

}  // namespace byte_stream_test
