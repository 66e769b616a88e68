// SPDX-License-Identifier: GPL-3.0-or-later
// The key pictures and key names of the shipped key-image table: every image
// name the store answers for a key type has an image, and every key name
// reads as a text in each shipped string table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/Image.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

struct KeyRow {
  int32_t keyType;
  std::string keyName;
};

class KeyImagesTest : public ui::test::AppHarness {
 protected:
  void SetUp() override {
    MVDataManager::resetForTesting();
    ASSERT_TRUE(testing_support::copyShippedDatabase("iquendar", documents()));
    auto db = MVDataManager::sharedManager()->db();
    ASSERT_TRUE(db);
    for (const auto& row : db->fetchAll("SELECT keyid, keyname FROM tb_key_image ORDER BY keyid"))
      rows.push_back({row["keyid"].get<int32_t>(), row["keyname"].get<std::string>()});
    ASSERT_GT(rows.size(), 90u);
  }
  void TearDown() override { MVDataManager::resetForTesting(); }

  std::vector<KeyRow> rows;
};

TEST_F(KeyImagesTest, EveryKeyTypeOfTheTableHasItsImage) {
  auto store = MVDataManager::sharedManager();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keyType);
    const std::string name = store->getKeyImage(row.keyType);
    // User-defined keys name their picture without the folder.
    EXPECT_EQ(name.rfind("white/", 0) == 0, row.keyType < -97 || row.keyType > -91) << name;
    const ui::Image image = ui::Image::named(name);
    EXPECT_FALSE(image.isNull()) << name;
  }
}

TEST_F(KeyImagesTest, EveryKeyNameReadsAsATextInEachLanguage) {
  for (const char* code : {"en", "zh-Hans", "zh-Hant"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(platform::setLanguage(code));
    for (const auto& row : rows) {
      EXPECT_TRUE(platform::hasTranslation(row.keyName)) << row.keyName;
      EXPECT_NE(platform::localized(row.keyName), row.keyName);
    }
    for (const char* title : {"Number key", "Extended key"}) EXPECT_TRUE(platform::hasTranslation(title)) << title;
  }
  platform::setLanguage("en");
}

}  // namespace
