// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/MVWiFiSocketOutlet.h"

#include <string_view>
#include <vector>

#include "model/MVRemoteUtil.h"

bool MVWiFiSocketOutlet::isEqualTo(const MVModel& other) const {
  const auto* o = dynamic_cast<const MVWiFiSocketOutlet*>(&other);
  if (o == nullptr) return false;
  // An empty text counts as no value.
  if (_mac && !_mac->empty()) return o->_mac && MVRemoteUtil::equalsIgnoringCase(*_mac, *o->_mac);
  if (_token && !_token->empty()) return o->_token && *_token == *o->_token;
  if (_ip && !_ip->empty()) return o->_ip && *_ip == *o->_ip;
  return false;
}

size_t MVWiFiSocketOutlet::hash() const {
  // Which field decides equality depends on the socket asked, so only a
  // constant is consistent with it.
  return 0x50c4e7;
}

MV_MODEL_FIELDS(MVWiFiSocketOutlet, std::nullopt, MV_FIELD(_category), MV_FIELD(_id), MV_FIELD(_name), MV_FIELD(_ip),
                MV_FIELD(_mac), MV_FIELD(_sn), MV_FIELD(_version), MV_FIELD(_token), MV_FIELD(_fromShared),
                MV_FIELD(_group), MV_FIELD(_usb), MV_FIELD(_power), MV_FIELD(_repeat), MV_FIELD(_connectState),
                MV_FIELD(_deviceTemp), MV_FIELD(_createTime))

int32_t MVWiFiSocketOutlet::versionCode() const {
  if (!_version) return 0;
  std::vector<std::string_view> parts;
  std::string_view rest = *_version;
  while (!rest.empty()) {
    const size_t cut = rest.find('_');
    const std::string_view part = rest.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (parts.size() < 3 || parts[2].size() < 2) return 0;
  // The rest read as the record base reads a number from text: its leading
  // decimal integer, 0 without one.
  int32_t number = 0;
  mvmodel_detail::readInt32(Json(std::string(parts[2].substr(1))), number);
  return number;
}
