// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "MorvekDevUtilFixture.h"
#include "emitters/BlueAirImageTable.h"
#include "emitters/MorvekDevUtil.h"
#include "platform/Bundle.h"
#include "support/TempDir.h"

namespace {

using namespace devformats_test;

// Tests a table of enciphered images keyed by protocol number: filling it, turning it into text
// and back, loading it from a file and deciphering single images. Blocks stay enciphered in the
// table, and a cipher is needed only when an image is asked for, so a block that cannot be
// deciphered is found out then and not on insert. The image data made here depends only on length
// and seed, so a test can build the expected bytes again for comparison.
Bytes imageBytes(size_t n, uint8_t seed) {
  Bytes out(n);
  // The cast wraps at 256: seed 1 gives 1, 14, 27 and so on, and index 20 gives 261, stored as 5.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 13);
  return out;
}

// An image enciphered with the device formats' own cipher instance.
Bytes enciphered(const Bytes& image) { return MorvekDevUtil::cipher().blobEncrypt(image).value_or(Bytes()); }

class BlueAirImageTableTest : public DevFormatTest {};

TEST_F(BlueAirImageTableTest, TextRoundTripAndLookup) {
  const Bytes image5 = imageBytes(192, 1);
  const Bytes image432 = imageBytes(992, 2);
  BlueAirImageTable table;
  // Inserted with the higher number first, so the list below shows ascending order and not
  // insertion order.
  ASSERT_TRUE(table.insert(432, enciphered(image432)));
  ASSERT_TRUE(table.insert(5, enciphered(image5)));

  const auto parsed = BlueAirImageTable::parse("# images\n\n" + table.toText());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->protocols(), (std::vector<int32_t>{5, 432}));
  EXPECT_EQ(parsed->enciphered(432), table.enciphered(432));
  EXPECT_EQ(parsed->image(5, MorvekDevUtil::cipher()), image5);
  EXPECT_EQ(parsed->image(432, MorvekDevUtil::cipher()), image432);
  EXPECT_FALSE(parsed->image(6, MorvekDevUtil::cipher()));
  // Any instance under the project key deciphers the images.
  EXPECT_EQ(parsed->image(432, otherUnitCipher()), image432);
}

TEST_F(BlueAirImageTableTest, InsertRejectsBadEntries) {
  const Bytes block = enciphered(imageBytes(100, 3));
  struct Case {
    const char* name;
    int32_t protocol;
    Bytes block;
    bool accepted;
  };
  // Both limits are probed from each side: 65535 is accepted and 65536 is not. A block of 32 bytes
  // passes while 31 and 40 fail, so being long enough does not suffice.
  const std::vector<Case> cases = {
      {"protocol 0", 0, block, false},      {"protocol above 65535", 65536, block, false},
      {"31 bytes", 7, Bytes(31, 1), false}, {"40 bytes", 7, Bytes(40, 1), false},
      {"32 bytes", 7, Bytes(32, 1), true},  {"largest protocol", 65535, block, true},
  };
  for (const auto& c : cases) {
    BlueAirImageTable table;
    EXPECT_EQ(table.insert(c.protocol, c.block), c.accepted) << c.name;
  }
  BlueAirImageTable table;
  ASSERT_TRUE(table.insert(9, block));
  // A protocol already present is refused even with a block that would be accepted in a new table,
  // and the first block stays.
  EXPECT_FALSE(table.insert(9, Bytes(32, 1)));
  EXPECT_EQ(table.enciphered(9), block);
}

TEST_F(BlueAirImageTableTest, MalformedTextGivesNothing) {
  // 64 digits make 32 bytes, a length that insert accepts, so each text below fails only for the
  // reason noted beside it.
  const std::string hex32(64, 'a');
  const std::vector<std::string> texts = {
      "12",                             // no block
      "x " + hex32,                     // no number
      "-1 " + hex32,                    // sign
      "0 " + hex32,                     // protocol 0
      "70000 " + hex32,                 // out of range
      "12 " + hex32 + "a",              // odd digits
      "12 " + hex32.substr(2) + "g0",   // not hexadecimal
      "12 " + std::string(62, 'a'),     // 31 bytes
      "12 " + hex32 + "\n12 " + hex32,  // twice
      "12" + hex32,                     // no separator
  };
  // One bad line voids the whole text: in the duplicate case the first line would be valid by
  // itself.
  for (const auto& text : texts) EXPECT_FALSE(BlueAirImageTable::parse(text)) << text;

  const auto spaced = BlueAirImageTable::parse("  12\t" + hex32 + " \r\n# note\n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->protocols(), std::vector<int32_t>{12});
}

TEST_F(BlueAirImageTableTest, ImagesThatDoNotDecipherOrDoNotFit) {
  BlueAirImageTable table;
  ASSERT_TRUE(table.insert(1, Bytes(64, 0x33)));                  // not a blob of our key
  // The limit of 4096 bytes applies to the deciphered image, so one of 4097 still enters the table
  // and is refused only when asked for.
  ASSERT_TRUE(table.insert(2, enciphered(imageBytes(4097, 4))));  // too long for the accessory
  ASSERT_TRUE(table.insert(3, enciphered(imageBytes(4096, 5))));  // just fits
  EXPECT_FALSE(table.image(1, MorvekDevUtil::cipher()));
  EXPECT_FALSE(table.image(2, MorvekDevUtil::cipher()));
  EXPECT_EQ(table.image(3, MorvekDevUtil::cipher()), imageBytes(4096, 5));
}

TEST_F(BlueAirImageTableTest, LoadsAFile) {
  testing_support::TempDir dir;
  BlueAirImageTable table;
  ASSERT_TRUE(table.insert(77, enciphered(imageBytes(208, 6))));
  const auto path = (dir / "images.txt").string();
  {
    // The inner scope closes the stream, so the text is in the file before load opens it.
    std::ofstream out(path, std::ios::binary);
    out << table.toText();
  }
  const auto loaded = BlueAirImageTable::load(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->image(77, MorvekDevUtil::cipher()), imageBytes(208, 6));
  EXPECT_FALSE(BlueAirImageTable::load((dir / "missing.txt").string()));
}

TEST_F(BlueAirImageTableTest, ShippedTableIsEmpty) {
  const auto path =
      platform::Bundle::main().pathForResource(BlueAirImageTable::kResourceName, BlueAirImageTable::kResourceType);
  ASSERT_TRUE(path) << "the image table ships in the resources folder";
  const auto loaded = BlueAirImageTable::load(*path);
  // A table without entries still loads as a value, unlike the missing file above, which gives
  // none.
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
  EXPECT_TRUE(BlueAirImageTable::shipped().empty());
  EXPECT_FALSE(BlueAirImageTable::shipped().image(432, MorvekDevUtil::cipher()));
}

}  // namespace
