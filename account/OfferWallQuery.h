// SPDX-License-Identifier: GPL-3.0-or-later
// The signed query that identifies the device and the user to the outside
// offer-wall service: thirteen values, their MD5 signature, and the address
// of the service's page.
#pragma once

#include <cstdint>
#include <string>

struct OfferWallValues {
  std::string app_id;
  std::string device_type;  // "iPhone" on the phone profile, "iPad" on a pad
  std::string os_version;
  std::string net = "wifi";
  std::string mac;  // 12 upper-case hexadecimal digits, "000000000000" when unreadable
  std::string device_name;
  std::string idfa;
  int lad = 1;
  std::string client_ip;  // dotted IPv4, "error" when the interface has none
  std::string uid;        // "<user_id>-<device id>"
  std::string openudid;
  int f = 2;
  int isSearch = 1;
};

class OfferWallQuery {
 public:
  static constexpr const char* kPath = "ios/app/api";
  // The desktop has no advertising identifier.
  static constexpr const char* kNoAdvertisingId = "00000000-0000-0000-0000-000000000000";
  static constexpr const char* kUnreadableMac = "000000000000";
  static constexpr const char* kNoAddress = "error";

  // The values of this machine for the user's reward-service number: the
  // device profile, the device facts, the primary network interface, the
  // task service's device id and the project's id at the service.
  static OfferWallValues collect(int64_t userId);

  // The keys in plain ascending order as key=value joined by "&", values raw.
  static std::string signedText(const OfferWallValues& values);
  // The MD5 of the signed text, 32 lower-case hexadecimal digits.
  static std::string signature(const OfferWallValues& values);
  // The query in the service's order with the signature as "key", every value
  // percent-encoded.
  static std::string query(const OfferWallValues& values);
  // `base` (the "offerwall" service base) + the path + "?" + the query.
  static std::string url(const std::string& base, const OfferWallValues& values);
};
