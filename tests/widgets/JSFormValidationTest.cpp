// SPDX-License-Identifier: GPL-3.0-or-later
// Form validation: rules asked in order, the first failure reported, a
// released field counting as empty.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/JSFormValidation.h"

namespace {

// Runs the form rules against small fields whose text the tests set directly. A sender made with
// TextSender::weak reads a field's text when validate is called and does not keep the field alive,
// so one validator can be asked again after a field has changed or gone. Rules are asked in the
// order they were added, and the answer is either a message built from the field's label or
// nothing.
struct Field {
  std::string value;
  std::string offeredText() const { return value; }
};

TEST(JSFormValidation, RequireRuleTable) {
  struct Row {
    const char* text;
    std::optional<std::string> message;
  };
  // Blanks, tabs and line breaks alone count as empty, but blanks around a real character do no
  // harm.
  const std::vector<Row> rows{
      {" \n\t ", "Model is empty"},
      {"", "Model is empty"},
      {"  a  ", std::nullopt},
  };
  for (const auto& row : rows) {
    auto field = std::make_shared<Field>(Field{row.text});
    app::JSFormValidation validator;
    validator.addReuqireRule(app::TextSender::weak(field), "Model");
    EXPECT_EQ(validator.validate(), row.message) << '"' << row.text << '"';
  }
}

TEST(JSFormValidation, ReportsOnlyTheFirstFailure) {
  auto name = std::make_shared<Field>();
  auto model = std::make_shared<Field>();
  app::JSFormValidation validator;
  validator.addReuqireRule(app::TextSender::weak(name), "Name");
  validator.addReuqireRule(app::TextSender::weak(model), "Model");
  // Both fields are empty here, so the answer depends on the order of adding; the second message
  // shows only after the first field is filled.
  EXPECT_EQ(validator.validate(), "Name is empty");
  name->value = "x";
  EXPECT_EQ(validator.validate(), "Model is empty");
}

TEST(JSFormValidation, EmptyValidatorAnswersNothing) {
  EXPECT_EQ(app::JSFormValidation().validate(), std::nullopt);
}

TEST(JSFormValidation, ReleasedFieldCountsAsEmpty) {
  auto field = std::make_shared<Field>(Field{"filled"});
  app::JSFormValidation validator;
  validator.addReuqireRule(app::TextSender::weak(field), "Model");
  EXPECT_EQ(validator.validate(), std::nullopt);
  // This drops the only owner. The rule stays in the validator and now fails, where the same field
  // passed a moment ago.
  field.reset();
  EXPECT_EQ(validator.validate(), "Model is empty");
}

TEST(JSFormValidation, OtherRulesTable) {
  auto a = std::make_shared<Field>();
  auto b = std::make_shared<Field>();
  struct Row {
    const char* name;
    std::string first, second;
    std::shared_ptr<app::JSFormRule> rule;
    std::optional<std::string> message;
  };
  // The rules are made once and read a and b anew for each row, so the loop must set both values
  // before it validates.
  const auto minLength = std::make_shared<app::JSFormMinLengthRule>(app::TextSender::weak(a), "Code", 3);
  const auto email = std::make_shared<app::JSFormEmailRule>(app::TextSender::weak(a), "Mail");
  const auto same = std::make_shared<app::JSFormConsistentRule>(app::TextSender::weak(a), app::TextSender::weak(b),
                                                                "Password");
  // "  ab  " has two characters once trimmed, one below the minimum of 3.
  const std::vector<Row> rows{
      {"short after trimming", "  ab  ", "", minLength, "Code is too short"},
      {"three characters", "\xE4\xB8\xAD\xE6\x96\x87x", "", minLength, std::nullopt},
      {"bad address", "a@b", "", email, "Mail is invalid"},
      {"good address", "a@b.cn", "", email, std::nullopt},
      {"different", "x", "y", same, "Password does not match"},
      {"equal", "x", "x", same, std::nullopt},
  };
  for (const auto& row : rows) {
    a->value = row.first;
    b->value = row.second;
    // A new validator for each row, since rules left from earlier rows would be asked first and
    // could answer in place of the row's own.
    app::JSFormValidation validator;
    validator.addRules({row.rule});
    EXPECT_EQ(validator.validate(), row.message) << row.name;
  }
  // A plain base rule has nothing to check and passes.
  EXPECT_EQ(app::JSFormRule().validate(), std::nullopt);
}

}  // namespace
