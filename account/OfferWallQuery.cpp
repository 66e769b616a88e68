// SPDX-License-Identifier: GPL-3.0-or-later
#include "account/OfferWallQuery.h"

#include <map>
#include <utility>
#include <vector>

#include "net/MVDoVavSdk.h"
#include "net/MVNetUtil.h"
#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/NetworkInterfaces.h"
#include "platform/ProjectConstants.h"
#include "platform/UrlOpener.h"

namespace {

// Collects the facts of the device and the user, signs them and builds the address of the
// offer-wall page. The signature covers the raw values in key order, while the query carries them
// percent-encoded in another order, so the two texts are built separately from the same struct. A
// new value has to be added to both queryPairs and signedText, or the signature would not cover
// the whole query. The query computes the signature itself, so values may still be changed before
// it is built.
std::string hexUpper(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// The pairs in the service's order of the query.
std::vector<std::pair<std::string, std::string>> queryPairs(const OfferWallValues& v) {
  return {{"app_id", v.app_id},
          {"device_type", v.device_type},
          {"os_version", v.os_version},
          {"net", v.net},
          {"mac", v.mac},
          {"device_name", v.device_name},
          {"idfa", v.idfa},
          {"lad", std::to_string(v.lad)},
          {"client_ip", v.client_ip},
          {"uid", v.uid},
          {"openudid", v.openudid},
          {"key", OfferWallQuery::signature(v)},
          {"f", std::to_string(v.f)},
          {"isSearch", std::to_string(v.isSearch)}};
}

}  // namespace

OfferWallValues OfferWallQuery::collect(int64_t userId) {
  OfferWallValues v;
  v.app_id = std::string(project::kOfferWallAppId);
  v.device_type = platform::deviceProfile().isPad() ? "iPad" : "iPhone";
  auto facts = platform::deviceFacts();
  v.os_version = facts->systemVersion();
  v.device_name = facts->model();
  v.openudid = facts->vendorIdentifier().value_or(std::string());
  v.idfa = kNoAdvertisingId;
  v.lad = 1;
  auto interfaces = platform::networkInterfaces();
  const auto mac = interfaces->primaryHardwareAddress();
  // Six bytes give twelve digits, a byte of 10 becoming "0A"; no address, or one of another
  // length, gives the fallback.
  v.mac = mac && mac->size() == 6 ? hexUpper(*mac) : kUnreadableMac;
  v.client_ip = interfaces->primaryIPv4Address().value_or(kNoAddress);
  // User 42 with the device id "abc" gives "42-abc".
  v.uid = std::to_string(userId) + "-" + MVDoVavSdk::getDeviceId();
  return v;
}

std::string OfferWallQuery::signedText(const OfferWallValues& v) {
  // A map walks its keys in plain ascending order.
  const std::map<std::string, std::string> pairs = {
      {"app_id", v.app_id},       {"client_ip", v.client_ip}, {"device_name", v.device_name},
      {"device_type", v.device_type}, {"f", std::to_string(v.f)}, {"idfa", v.idfa},
      {"isSearch", std::to_string(v.isSearch)}, {"lad", std::to_string(v.lad)}, {"mac", v.mac},
      {"net", v.net},             {"openudid", v.openudid},   {"os_version", v.os_version},
      {"uid", v.uid}};
  std::string text;
  for (const auto& [key, value] : pairs) {
    // The text is empty only before the first pair, so no separator leads it. With the default
    // numbers, "f=2" stands right before idfa and "isSearch=1" right before "lad=1".
    if (!text.empty()) text.push_back('&');
    text += key + "=" + value;
  }
  return text;
}

std::string OfferWallQuery::signature(const OfferWallValues& values) {
  return MVNetUtil::md5hexString(signedText(values));
}

std::string OfferWallQuery::query(const OfferWallValues& values) {
  std::string text;
  for (const auto& [key, value] : queryPairs(values)) {
    if (!text.empty()) text.push_back('&');
    // Encoding keeps an "&" or "=" inside a value from being read as a separator.
    text += key + "=" + platform::percentEncoded(value);
  }
  return text;
}

std::string OfferWallQuery::url(const std::string& base, const OfferWallValues& values) {
  std::string address = base;
  // The bases "host/x" and "host/x/" both lead to "host/x/ios/app/api?"; an empty base gets no
  // leading slash.
  if (!address.empty() && address.back() != '/') address.push_back('/');
  return address + kPath + "?" + query(values);
}
