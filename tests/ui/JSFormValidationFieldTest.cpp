// SPDX-License-Identifier: GPL-3.0-or-later
// Form validation reading the kit's text fields.
#include <gtest/gtest.h>

#include <memory>

#include "app/JSFormValidation.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

// Runs one required rule against a live text field through a weak reference, so blank text and a
// destroyed field give the same message.
class JSFormValidationFieldTest : public ui::test::AppHarness {};

TEST_F(JSFormValidationFieldTest, TextFieldIsASender) {
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 30));
  app::JSFormValidation validator;
  validator.addReuqireRule(app::TextSender::weak(field), "Model");
  // A blank and a line break count as empty, while " a " passes.
  field->setText(" \n ");
  EXPECT_EQ(validator.validate(), "Model is empty");
  field->setText(" a ");
  EXPECT_EQ(validator.validate(), std::nullopt);
  field.reset();
  EXPECT_EQ(validator.validate(), "Model is empty");
}

}  // namespace
