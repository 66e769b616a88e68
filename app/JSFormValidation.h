// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the input fields of a form before it is submitted: one rule per
// field, asked in the order they were added; the first failure message wins.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A weak reference to anything that offers a text: reading it gives the
// current text, or nothing once the owner is gone.
class TextSender {
 public:
  TextSender() = default;
  explicit TextSender(std::function<std::optional<std::string>()> read) : read_(std::move(read)) {}

  // Any object with `std::string offeredText() const` (the kit's text field),
  // held weakly.
  template <typename T>
  static TextSender weak(const std::shared_ptr<T>& object) {
    std::weak_ptr<T> weakObject = object;
    return TextSender([weakObject]() -> std::optional<std::string> {
      if (auto strong = weakObject.lock()) return strong->offeredText();
      return std::nullopt;
    });
  }

  // The text, or nothing when the field is gone.
  std::optional<std::string> text() const;

 private:
  std::function<std::optional<std::string>()> read_;
};

class JSFormRule {
 public:
  virtual ~JSFormRule() = default;
  // The failure message, or nothing when the rule is met.
  virtual std::optional<std::string> validate() const { return std::nullopt; }
};

// The trimmed text must not be empty: "%@ is empty".
class JSFormRequireRule : public JSFormRule {
 public:
  JSFormRequireRule(TextSender sender, std::string fieldName);
  std::optional<std::string> validate() const override;

 private:
  TextSender sender_;
  std::string fieldName_;
};

// The trimmed text must hold at least `length` characters: "%@ is too short".
class JSFormMinLengthRule : public JSFormRule {
 public:
  JSFormMinLengthRule(TextSender sender, std::string fieldName, size_t length);
  std::optional<std::string> validate() const override;

 private:
  TextSender sender_;
  std::string fieldName_;
  size_t length_;
};

// The text must be an e-mail address: "%@ is invalid".
class JSFormEmailRule : public JSFormRule {
 public:
  JSFormEmailRule(TextSender sender, std::string fieldName);
  std::optional<std::string> validate() const override;

 private:
  TextSender sender_;
  std::string fieldName_;
};

// The two texts must be equal: "%@ does not match". A gone field never matches.
class JSFormConsistentRule : public JSFormRule {
 public:
  JSFormConsistentRule(TextSender sender1, TextSender sender2, std::string fieldName);
  std::optional<std::string> validate() const override;

 private:
  TextSender sender1_;
  TextSender sender2_;
  std::string fieldName_;
};

class JSFormValidation {
 public:
  void addRule(std::shared_ptr<JSFormRule> rule);
  void addRules(const std::vector<std::shared_ptr<JSFormRule>>& rules);
  void addReuqireRule(TextSender sender, std::string fieldName);
  void addMinLengthRule(TextSender sender, std::string fieldName, size_t length);
  void addEmailRule(TextSender sender, std::string fieldName);
  void addConsistentRule(TextSender sender1, TextSender sender2, std::string fieldName);

  // The first failure message in the order the rules were added; nothing
  // when every rule is met or there is none.
  std::optional<std::string> validate() const;

  const std::vector<std::shared_ptr<JSFormRule>>& rules() const { return rules_; }

 private:
  std::vector<std::shared_ptr<JSFormRule>> rules_;
};

}  // namespace app
