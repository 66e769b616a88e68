// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope of the older web services. A request object (the SDK fields,
// the language, the device and the operation's data) is DES-enciphered under
// the envelope key, gzip-compressed and sent as {"md5", "request_params"}:
// Base64 of the compressed bytes' MD5 digest and of the bytes themselves. A
// reply comes back the same way as {"md5", "response_params"}.
// Stateless; safe on any thread; nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/MVNetUtil.h"
#include "net/MVWebResponseParam.h"
#include "platform/Types.h"

class MVHttpClientUtilV1 {
 public:
  static constexpr std::string_view kEnvelopeKey = "vostrane";
  static constexpr std::string_view kErrorDomain = "MVHttpClientUtilV1";
  static constexpr std::string_view kPartnerNumber = "JEN48377182231546626852647854453TRMZSY";
  static constexpr std::string_view kSdkNumber = "morvek websdk 1.0";
  static constexpr int kSdkVersion = 9;

  // The request object for `data` (null when absent), as sent inside the
  // envelope: sdkVersion, sdkNumber, partnerNumber, langue, locale,
  // client_type, data, imei, app_version, package_name.
  static Json buildRequestObject(const std::optional<Json>& data);
  // The JSON text of the envelope around the request object for `data`,
  // ready for the form field "client_request_params"; nothing when any step
  // fails.
  static std::optional<std::string> buildRequestParam(const std::optional<Json>& data);
  // The envelope {"md5", "request_params"} of a request text; on failure
  // nothing, and `error` (when given) says which step failed. `error` is
  // cleared first.
  static std::optional<Json> buildRequestParam(const std::optional<std::string>& text, std::string_view key,
                                               std::optional<MVError>* error);

  // The opened reply; nothing when the envelope cannot be opened or its text
  // is not JSON.
  static std::optional<MVWebResponseParam> extractResponseParam(const std::optional<Json>& reply);
  // The inner text of a reply envelope; on failure nothing and `error`.
  static std::optional<std::string> extractResponseParam(const std::optional<Json>& reply, std::string_view key,
                                                         std::optional<MVError>* error);
  // Fills a reply record from an inner reply object. A reply that is no
  // object, lacks "data", or whose responseType or resultType is a number
  // outside int32 (or not finite) is an error: resultType -1.
  static MVWebResponseParam responseFromObject(const Json& inner);

  // The server's locale name of a language index ("en" outside the table).
  static std::string getServerLocaleName(int32_t language);
};
