// SPDX-License-Identifier: GPL-3.0-or-later
// Converts emoji in a text between the carrier (SoftBank private-use) code
// points of older phones and the Unicode emoji, over a table of 456 pairs
// generated from the Unicode data files.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class EmojiConvertor {
 public:
  // A pair: index 0 the Unicode emoji, index 1 the carrier code (UTF-8).
  using EmojiPair = std::array<std::string, 2>;
  using EmojiMap = std::vector<EmojiPair>;

  // The one converter, made on first use with the generated table.
  static EmojiConvertor& sharedInstance();

  EmojiConvertor();

  // Both conversions work on whole code points (invalid UTF-8 is read as
  // U+FFFD) and walk the table in its order, replacing every occurrence of
  // one side by the other. An absent text gives an absent result.
  std::optional<std::string> convertEmojiSoftbankToUnicode(const std::optional<std::string>& text) const;
  std::optional<std::string> convertEmojiUnicodeToSoftbank(const std::optional<std::string>& text) const;

  // New lists of the carrier codes / Unicode emoji in table order.
  std::vector<std::string> getEmojisOfSoftbank() const;
  std::vector<std::string> getEmojisOfUnicode() const;

  EmojiMap emojiMap() const;
  void setEmojiMap(EmojiMap map);

 private:
  struct Table;
  std::shared_ptr<const Table> table() const;
  std::optional<std::string> convert(const std::optional<std::string>& text, int from) const;

  mutable std::mutex mutex_;
  std::shared_ptr<const Table> table_;
};

// The shared converter as the emoji converter of CommonTools (installed at
// start-up, so the expression panel shows Unicode emoji).
#include "app/CommonTools.h"

class EmojiConvertorAdapter final : public app::EmojiConverter {
 public:
  std::string convertEmojiSoftbankToUnicode(const std::string& text) override {
    return EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(text).value_or(std::string());
  }
};
