// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/JSFormValidation.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "app/SharedHelpers.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

namespace app {

namespace {

// Checks form fields by rules that run in the order they were added. The rules here read their
// text through a TextSender when validate runs, not when they are added, and answer nullopt on
// success or a message naming the field. JSFormValidation stops at the first failure. A reader
// that throws counts as having no text, and a message that cannot be formatted falls back to the
// bare field name.
std::string message(const char* key, const std::string& fieldName) {
  try {
    return platform::format(platform::localized(key), {fieldName});
  } catch (...) {
    return fieldName;
  }
}

// Counts characters rather than bytes: "密码" is six bytes but counts as 2. An ill-formed sequence
// adds to the count too.
size_t codePointCount(const std::string& text) {
  size_t count = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    (void)c;
    ++count;
  }
  return count;
}

}  // namespace

std::optional<std::string> TextSender::text() const {
  // No reader means no text, which fails the require, email and consistent rules and counts as
  // zero characters for the minimum length.
  if (!read_) return std::nullopt;
  try {
    return read_();
  } catch (...) {
    return std::nullopt;
  }
}

JSFormRequireRule::JSFormRequireRule(TextSender sender, std::string fieldName)
    : sender_(std::move(sender)), fieldName_(std::move(fieldName)) {}

std::optional<std::string> JSFormRequireRule::validate() const {
  const auto text = sender_.text();
  // The trimmed text decides, so a field holding only spaces is reported as empty.
  if (text && !mvstring::trim(*text).empty()) return std::nullopt;
  return message(platform::textKey("%@ is empty"), fieldName_);
}

JSFormMinLengthRule::JSFormMinLengthRule(TextSender sender, std::string fieldName, size_t length)
    : sender_(std::move(sender)), fieldName_(std::move(fieldName)), length_(length) {}

std::optional<std::string> JSFormMinLengthRule::validate() const {
  const auto text = sender_.text();
  // Padding does not help to reach the minimum: " abc12 " counts 5 and fails a length of 6. A
  // length of 0 passes even without text.
  const size_t count = text ? codePointCount(mvstring::trim(*text)) : 0;
  if (count >= length_) return std::nullopt;
  return message(platform::textKey("%@ is too short"), fieldName_);
}

JSFormEmailRule::JSFormEmailRule(TextSender sender, std::string fieldName)
    : sender_(std::move(sender)), fieldName_(std::move(fieldName)) {}

std::optional<std::string> JSFormEmailRule::validate() const {
  const auto text = sender_.text();
  // Unlike the two rules above, this one hands the text over untrimmed, so surrounding spaces
  // reach isValidEmail.
  if (text && isValidEmail(*text)) return std::nullopt;
  return message(platform::textKey("%@ is invalid"), fieldName_);
}

JSFormConsistentRule::JSFormConsistentRule(TextSender sender1, TextSender sender2, std::string fieldName)
    : sender1_(std::move(sender1)), sender2_(std::move(sender2)), fieldName_(std::move(fieldName)) {}

std::optional<std::string> JSFormConsistentRule::validate() const {
  const auto a = sender1_.text();
  const auto b = sender2_.text();
  // The comparison is exact, without trimming. Two empty texts match, but two absent ones do not,
  // so an empty pair has to be caught by a require rule.
  if (a && b && *a == *b) return std::nullopt;
  return message(platform::textKey("%@ does not match"), fieldName_);
}

void JSFormValidation::addRule(std::shared_ptr<JSFormRule> rule) {
  // Null rules are dropped here, which lets validate dereference every entry unchecked.
  if (rule) rules_.push_back(std::move(rule));
}

void JSFormValidation::addRules(const std::vector<std::shared_ptr<JSFormRule>>& rules) {
  for (const auto& rule : rules) addRule(rule);
}

void JSFormValidation::addReuqireRule(TextSender sender, std::string fieldName) {
  addRule(std::make_shared<JSFormRequireRule>(std::move(sender), std::move(fieldName)));
}

void JSFormValidation::addMinLengthRule(TextSender sender, std::string fieldName, size_t length) {
  addRule(std::make_shared<JSFormMinLengthRule>(std::move(sender), std::move(fieldName), length));
}

void JSFormValidation::addEmailRule(TextSender sender, std::string fieldName) {
  addRule(std::make_shared<JSFormEmailRule>(std::move(sender), std::move(fieldName)));
}

void JSFormValidation::addConsistentRule(TextSender sender1, TextSender sender2, std::string fieldName) {
  addRule(std::make_shared<JSFormConsistentRule>(std::move(sender1), std::move(sender2), std::move(fieldName)));
}

std::optional<std::string> JSFormValidation::validate() const {
  for (const auto& rule : rules_) {
    // The order of adding picks the message: with the require rule ahead of the minimum length, an
    // empty field is reported as empty rather than too short.
    if (auto failure = rule->validate()) return failure;
  }
  return std::nullopt;
}

}  // namespace app
