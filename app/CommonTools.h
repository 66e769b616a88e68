// SPDX-License-Identifier: GPL-3.0-or-later
// Class-level tools: emoji texts by expression id, character-class checks,
// phone-number and e-mail checks, picture types of image data, a duration
// text, phone-number cleaning and Base64. The image operations live in the UI
// (ui/widgets/CommonToolsImages.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace app {

// Turns a text with SoftBank private-use emoji into Unicode emoji.
class EmojiConverter {
 public:
  virtual ~EmojiConverter() = default;
  virtual std::string convertEmojiSoftbankToUnicode(const std::string& text) = 0;
};

// Gives every text back unchanged (until the family converter is installed).
class PassThroughEmojiConverter final : public EmojiConverter {
 public:
  std::string convertEmojiSoftbankToUnicode(const std::string& text) override { return text; }
};

class CommonTools {
 public:
  enum ImageType { Jpeg = 0, Gif = 1, Bmp = 2, Png = 3, Unknown = 4 };

  // The private-use code point of the expression id as UTF-8 text; E056 for
  // any id outside 0-170.
  static std::string getExpressionById(int64_t id);
  // The same text through the installed emoji converter.
  static std::string getExpressionStrById(int64_t id);
  // The converter getExpressionStrById uses; nullptr installs the pass-through.
  static void setEmojiConverter(std::shared_ptr<EmojiConverter> converter);
  static std::shared_ptr<EmojiConverter> emojiConverter();

  // Whether no character of the text lies outside the named set; the empty
  // text passes every one.
  static bool isNumberCharaterString(std::string_view text);  // letters and digits
  static bool isCharaterString(std::string_view text);        // ASCII letters
  static bool isNumberString(std::string_view text);          // digits
  static bool isValidSmsString(std::string_view text);        // digits and "+"
  // True only for a non-empty text made of illegal marks alone.
  static bool hasillegalString(std::string_view text);

  // The picture type from the leading signature bytes.
  static int getImageTypeByData(const Bytes& data);

  static bool verifyEmail(std::string_view text);
  static bool verifyPhone(std::string_view text);
  static bool verifyMobilePhone(std::string_view text);

  // "05秒", "01分00秒", "01小时02分05秒".
  static std::string getTimeString(int64_t seconds);
  // Without a leading "+86", or else a leading "0086".
  static std::string cleanPhone(std::string_view text);
  static std::string base64forData(const Bytes& data);
};

}  // namespace app
