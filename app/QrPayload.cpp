// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QrPayload.h"

#include "app/SharedHelpers.h"
#include "model/MVModel.h"
#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"

namespace app {

// Tries the digit test first and the Base64 and JSON decoding after it; a failed decoding returns
// the payload still Unrecognized.
QrPayload QrPayload::classify(const std::string& text) {
  QrPayload payload;
  // Must come before the Base64 step: digits are Base64 characters too, so "12345678" would decode
  // to bytes.
  if (isDigitsOnly(text)) {
    payload.kind = Kind::Group;
    payload.groupCode = text;
    return payload;
  }
  const auto bytes = MVNetUtil::base64DecodeString(text);
  if (!bytes) return payload;
  const auto json = MVModel::jsonDecodeData(*bytes);
  if (!json || !json->is_object() || json->empty()) return payload;
  payload.kind = Kind::Socket;
  payload.shareCode = std::make_shared<MVWiFiSocketOutletAuthCode>();
  payload.shareCode->initWithDictionary(*json);
  return payload;
}

}  // namespace app
