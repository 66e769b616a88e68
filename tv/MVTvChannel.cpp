// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVTvChannel.
#include "tv/MVTvChannel.h"

#include "model/MVRecordLookup.h"
#include "platform/MVStringUtil.h"

// Chooses the name to display. The content language decides which of the first two names is tried
// first, and the first candidate with text left after trimming wins. With language 0, a blank name
// and an English name " News ", the result is "News"; with no usable name it is the channel id.
std::string MVTvChannel::localeName() const {
  const int32_t lang = mvlookup::curLang();
  const bool chinese = lang == 0 || lang == 1;
  const std::optional<std::string>* order[3] = {chinese ? &_name : &_en_name, chinese ? &_en_name : &_name,
                                                &_other_name};
  for (const auto* candidate : order) {
    if (!*candidate) continue;
    std::string text = mvstring::trim(**candidate);
    if (!text.empty()) return text;
  }
  return std::to_string(_tv_id);
}

MV_MODEL_FIELDS(MVTvChannel, "tb_channel", MV_FIELD(_name), MV_FIELD(_en_name), MV_FIELD(_other_name),
                MV_FIELD(_tv_id), MV_FIELD(_logo_url), MV_FIELD(_sort_key), MV_FIELD(_enable),
                MV_FIELD(_country_codes), MV_FIELD(_priority))
