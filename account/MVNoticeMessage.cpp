// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/MVNoticeMessage.h"

#include <charconv>

#include "net/MVNetUtil.h"

// Reads a notice from its dictionary and answers whether it is current and which languages it is
// for. setObject handles the two dates itself and leaves the other keys to the base class. A date
// that is not text, or does not parse, ends up empty, and isActive takes a missing date as not
// active.
void MVNoticeMessage::setObject(const Json& value, const std::string& key) {
  if (key == "begin" || key == "end") {
    std::optional<Date> date;
    if (value.is_string()) date = MVNetUtil::parseDateString(value.get_ref<const std::string&>());
    (key == "begin" ? _begin : _end) = date;
    return;
  }
  MVStringIdModel::setObject(value, key);
}

bool MVNoticeMessage::isActive(Date now) const {
  return _begin && _end && _level != 0 && *_begin <= *_end && *_end >= now;
}

std::vector<int32_t> MVNoticeMessage::languages() const {
  std::vector<int32_t> out;
  if (!_lang) return out;
  const std::string& text = *_lang;
  size_t start = 0;
  // With "1&&3" the parts are 1, an empty one that is dropped, and 3; the start then reaches 5,
  // past the size of 4, and the loop ends.
  while (start <= text.size()) {
    size_t amp = text.find('&', start);
    if (amp == std::string::npos) amp = text.size();
    if (amp > start) {
      // Each part reads as an int: its leading number, 0 when it has none.
      std::string_view part(text.data() + start, amp - start);
      while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
      // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off
      // here.
      if (!part.empty() && part.front() == '+') part.remove_prefix(1);
      int32_t number = 0;
      // A number too large for int32_t leaves the 0 set above, and that 0 is still added.
      std::from_chars(part.data(), part.data() + part.size(), number);
      out.push_back(number);
    }
    start = amp + 1;
  }
  return out;
}

MV_MODEL_FIELDS(MVNoticeMessage, std::nullopt, MV_FIELD(_name), MV_FIELD(_name_en), MV_FIELD(_begin), MV_FIELD(_end),
                MV_FIELD(_type), MV_FIELD(_level), MV_FIELD(_group), MV_FIELD(_detail), MV_FIELD(_detail_en),
                MV_FIELD(_img_url), MV_FIELD(_img_url_en), MV_FIELD(_link), MV_FIELD(_link_en), MV_FIELD(_link_jd),
                MV_FIELD(_link_ebay), MV_FIELD(_link_aliexpress), MV_FIELD(_link_taobao), MV_FIELD(_link_amazon),
                MV_FIELD(_lang), MV_FIELD(_remarks), MV_FIELD(_deleted), MV_FIELD(_pkg_names), MV_FIELD(_share),
                MV_FIELD(_shareData), MV_FIELD(_ad_link))
