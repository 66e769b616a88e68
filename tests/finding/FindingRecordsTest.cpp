// SPDX-License-Identifier: GPL-3.0-or-later
// JSON forms of the finding questions and of a comment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finding/MVComment.h"
#include "finding/MVExactMatchPageInfo.h"
#include "finding/MVMatchPageInfo.h"
#include "finding/MVSearchPageInfo.h"

namespace {

// Builds question and comment records, turns them into JSON and checks which keys are written and
// with what values. Match questions are also read back from JSON, both from their own output and
// from hand-written dictionaries with repeated or wrongly typed entries. The tests use the records
// alone, with no store or session, and share only this helper, which makes one mark from a key
// type and a code mark.
std::shared_ptr<MVMatchedIrMark> mark(int32_t keyType, int32_t irMark) {
  auto m = std::make_shared<MVMatchedIrMark>();
  m->_key_type = keyType;
  m->_ir_mark = irMark;
  return m;
}

TEST(FindingRecordsTest, NewQuestionsAskForPagesOfThirty) {
  EXPECT_EQ(MVSearchPageInfo()._page_size, 30);
  EXPECT_EQ(MVMatchPageInfo()._page_size, 30);
  EXPECT_EQ(MVExactMatchPageInfo()._page_size, 30);
  // A dictionary still decides.
  EXPECT_EQ(MVSearchPageInfo::objectWithDictionary(Json{{"page_size", 10}})->_page_size, 10);
}

// The match type decides, not the list alone: 1 and -1 send the brands, 0 holds back a list that
// is set, and 1 without a list writes no key rather than a null.
TEST(FindingRecordsTest, BrandNumbersTravelOnlyWithABrandChoice) {
  struct Case {
    int32_t matchType;
    std::optional<Json> brands;
    std::optional<Json> sent;
  };
  const std::vector<Case> cases = {
      {1, Json::array({"B1"}), Json::array({"B1"})},
      {-1, Json::array({"B1", "B2"}), Json::array({"B1", "B2"})},
      {0, Json::array({"B1"}), std::nullopt},
      {1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.matchType);
    // The plain and the exact question must follow the same rule.
    for (bool exact : {false, true}) {
      std::shared_ptr<MVMatchPageInfo> info =
          exact ? std::make_shared<MVExactMatchPageInfo>() : std::make_shared<MVMatchPageInfo>();
      info->_match_type = c.matchType;
      info->_brand_numbers = c.brands;
      const Json json = info->toJsonObject();
      if (c.sent) {
        // A missing key reads as null here, so it fails the comparison with the expected list.
        EXPECT_EQ(json.value("brand_numbers", Json()), *c.sent);
      } else {
        EXPECT_FALSE(json.contains("brand_numbers"));
      }
    }
  }
}

TEST(FindingRecordsTest, BareExactMatchQuestionCarriesOnlyItsSixNumbers) {
  const Json json = MVExactMatchPageInfo().toJsonObject();
  for (const char* key : {"machineType", "match_type", "page_size", "langue", "remote_source", "next_key"})
    EXPECT_TRUE(json.contains(key)) << key;
  for (const char* key : {"keyword", "match_diy", "page_index", "okMarks", "wrongMarks", "failedKeys", "user_id",
                          "brand_numbers"})
    EXPECT_FALSE(json.contains(key)) << key;
  EXPECT_EQ(json["page_size"], 30);
  // With the six names found above, a size of six rules out any other key, including ones the
  // second list doesn't name.
  EXPECT_EQ(json.size(), 6u);
  // The plain match question keeps its page and the keyword it has.
  MVMatchPageInfo match;
  match._keyword = "k";
  const Json plain = match.toJsonObject();
  EXPECT_TRUE(plain.contains("page_index"));
  EXPECT_TRUE(plain.contains("match_diy"));
  EXPECT_EQ(plain["keyword"], "k");
}

TEST(FindingRecordsTest, MarksReadBackAsEqualSets) {
  MVExactMatchPageInfo info;
  info._okMarks = std::vector<std::shared_ptr<MVMatchedIrMark>>{mark(800, 5), mark(801, 9)};
  info._wrongMarks = std::vector<std::shared_ptr<MVMatchedIrMark>>{mark(802, 1)};
  info._failedKeys = Json::array({809, 810});
  const Json json = info.toJsonObject();
  auto back = MVExactMatchPageInfo::objectWithDictionary(json);
  // Checked first because the lines below dereference the set and index into it.
  ASSERT_TRUE(back->_okMarks);
  ASSERT_EQ(back->_okMarks->size(), 2u);
  // Compared by position, so the order of the marks has to survive the round trip too.
  EXPECT_TRUE((*back->_okMarks)[0]->isEqual(mark(800, 5)));
  EXPECT_TRUE((*back->_okMarks)[1]->isEqual(mark(801, 9)));
  ASSERT_TRUE(back->_wrongMarks);
  EXPECT_EQ(back->_wrongMarks->size(), 1u);
  EXPECT_EQ(back->_failedKeys, Json::array({809, 810}));

  // A set keeps each mark and each key once.
  auto twice = MVExactMatchPageInfo::objectWithDictionary(Json::parse(
      R"({"okMarks":[{"key_type":800,"ir_mark":5},{"key_type":800,"ir_mark":5},{"key_type":800,"ir_mark":6}],
          "failedKeys":[809,809,"x"]})"));
  ASSERT_TRUE(twice->_okMarks);
  // The repeated 800/5 is dropped, but 800/6 stays: marks of one key type with different code
  // marks are distinct.
  EXPECT_EQ(twice->_okMarks->size(), 2u);
  // The second 809 goes as a duplicate and "x" because it is no number.
  EXPECT_EQ(twice->_failedKeys, Json::array({809}));
  // Values that are not lists leave the sets absent.
  auto none = MVExactMatchPageInfo::objectWithDictionary(Json{{"okMarks", "x"}, {"failedKeys", 3}});
  EXPECT_FALSE(none->_okMarks);
  EXPECT_FALSE(none->_failedKeys);
}

TEST(FindingRecordsTest, CommentWritesTheVerdictTwice) {
  for (bool verdict : {true, false}) {
    MVComment comment;
    comment._goodOrBad = verdict;
    comment._controller_id = "123";
    const Json json = comment.toJsonObject();
    EXPECT_EQ(json["goodOrBad"], verdict);
    // The two keys differ only in the case of one letter, and both must carry the same verdict.
    EXPECT_EQ(json["goodOrbad"], verdict);
    EXPECT_EQ(json["controller_id"], "123");
    // An unset reason stays out even when the verdict is false.
    EXPECT_FALSE(json.contains("bad_reason"));
  }
}

}  // namespace
