// SPDX-License-Identifier: GPL-3.0-or-later
// The one home of every constant whose value is ours to choose. Key material
// lives here and nowhere else: tools/ and the tests include this header.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/Strings.h"

namespace project {

// The 36-byte name from which the code key is derived (a version-5 UUID of it
// in the URL namespace). Every stored code, fixture and the built-in code data
// set are enciphered under that key: this text never changes.
inline constexpr std::string_view kCodeKeyName = "morvek/ir-code-key/2016-05-17.a7c39e";
static_assert(kCodeKeyName.size() == 36, "the code key name is 36 bytes");

// The code key derived from kCodeKeyName, computed once with an independent
// tool; the tests check the derivation against it.
inline constexpr std::string_view kCodeKeyHex = "419cf41e2ff15efaa67f5a5689903537";

inline constexpr std::string_view kApplicationName = "Morvek";
inline constexpr std::string_view kBundleIdentifier = "com.morvek.remote";
inline constexpr std::string_view kShortVersion = "1.0.0";
inline constexpr std::string_view kBuildVersion = "100";

// Default base addresses of the web services. No server of ours exists, so
// every default stays on this machine; the application may override them
// with the user default "ServiceEndpoints".
inline constexpr std::string_view kDefaultUserServiceBase = "http://127.0.0.1:8080/iquendar/services/";
inline constexpr std::string_view kDefaultRemoteServiceBase = "http://127.0.0.1:8080/iquendar/services/";
inline constexpr std::string_view kDefaultOfficialServiceBase = "http://127.0.0.1:8080/iquendarofficial/services/";
inline constexpr std::string_view kDefaultGuideServiceBase = "http://127.0.0.1:8080/epg/shmv/tv/";
inline constexpr std::string_view kDefaultForumBase = "http://127.0.0.1:8080/iquendar/";
inline constexpr std::string_view kDefaultVideoServiceBase = "http://127.0.0.1:8085/";
// The task and common service (gold-coin tasks, addresses, notices).
inline constexpr std::string_view kDefaultTaskServiceBase = "http://127.0.0.1:8080/mqir/mvtt/";
// The family service (family groups, and the account's id on it).
inline constexpr std::string_view kDefaultFamilyServiceBase = "http://127.0.0.1:8080/mqir/mvtt/";
// The socket cloud service (access to sockets, share codes, sensor history, firmware).
inline constexpr std::string_view kDefaultAirplugServiceBase = "http://127.0.0.1:8080/smarthome/shmv/airplug/";
// The set-top box's application store.
inline constexpr std::string_view kDefaultAppStoreBase = "http://127.0.0.1:8080/appstore/";
// The blood-pressure service (the members of a meter and their readings).
inline constexpr std::string_view kDefaultManometerServiceBase = "http://127.0.0.1:8080/smarthome/shmv/manometer/";
// The outside offer-wall service (plain HTTP, as the service expects). No
// such service exists for this project: the address and the application's
// id there are placeholders.
inline constexpr std::string_view kDefaultOfferWallBase = "http://127.0.0.1/";
inline constexpr std::string_view kOfferWallAppId = "5d3f8a2c9b1e4f6a8c7d0e2b4a6f8c1d";

// The application key and token of the messaging service (its deployment
// configuration): the loopback service takes logins made with these.
inline constexpr std::string_view kMessagingAppKey = "5e8a0c71d94b4f2a8c3e6b1d07f29a44";
inline constexpr std::string_view kMessagingAppToken = "b37d19e4a6c2405f8e1a9c7d2f60b583";

// Voice messages: a recording stopped before kVoiceRecordingMinimumMs of
// audio is too short (170008); one that reaches kVoiceRecordingLimitSeconds
// ends by itself (170006).
inline constexpr int64_t kVoiceRecordingMinimumMs = 1000;
inline constexpr int32_t kVoiceRecordingLimitSeconds = 60;

// The smart sockets' broker, CoAP port and local discovery. No broker of
// ours exists, so the broker stays on this machine like the web services;
// the user default named below overrides these (see socket/SocketEndpoints).
inline constexpr std::string_view kDefaultSocketBrokerHost = "127.0.0.1";
inline constexpr int32_t kDefaultSocketBrokerPort = 1883;
inline constexpr int32_t kSocketBrokerKeepAliveSeconds = 30;
inline constexpr int32_t kDefaultSocketCoapPort = 5683;
inline constexpr std::string_view kDefaultSocketDiscoveryHost = "255.255.255.255";
inline constexpr int32_t kDefaultSocketDiscoveryPort = 1025;
inline constexpr std::string_view kSocketEndpointsKey = "SocketEndpoints";
// The newest socket firmware the program knows until the socket cloud names
// a newer one, and where its image lies (on this machine, like the services).
inline constexpr int32_t kDefaultSocketFirmwareVersion = 30;
inline constexpr std::string_view kDefaultSocketFirmwareUrl = "http://127.0.0.1:8080/smarthome/firmware/socket-30.bin";

// The image bucket. Without an endpoint every transfer fails with
// "object storage not configured"; the public base ends in "/". Both can be
// set with the user defaults named below.
inline constexpr std::string_view kDefaultObjectStorageEndpoint = "";
inline constexpr std::string_view kDefaultObjectStoragePublicBase = "";
inline constexpr std::string_view kObjectStorageEndpointKey = "ObjectStorageEndpoint";
inline constexpr std::string_view kObjectStoragePublicBaseKey = "ObjectStoragePublicBase";

// Name of the data folder under the XDG data and cache folders.
inline constexpr std::string_view kDataFolderName = "morvek";

// User default (bool) that makes the default audio output count as a headset
// jack, for jacks the system does not name as headphones.
inline constexpr std::string_view kForceAudioDongleKey = "ForceAudioDongle";

// The scramble of the smart socket's infrared payloads (SocketIrScramble):
// every run of 7 payload bytes becomes a group of 8 with one random filler
// byte. The filler of group g sits at kSocketIrFillerPositions[g % 8]; the
// group's key byte starts from the running chain value (first
// kSocketIrScrambleStart) mixed with the filler and steps as
// k = k * kSocketIrScrambleMultiplier + kSocketIrScrambleIncrement (mod 256)
// before each byte; the chain moves on by kSocketIrChainRotation bits.
// Both sides of the socket link must agree on these values.
inline constexpr std::array<uint8_t, 8> kSocketIrFillerPositions = {5, 2, 7, 0, 3, 6, 1, 4};
inline constexpr uint8_t kSocketIrScrambleStart = 0x6B;
inline constexpr uint8_t kSocketIrScrambleMultiplier = 0x1D;  // odd: the step is a permutation
inline constexpr uint8_t kSocketIrScrambleIncrement = 0xA7;   // odd: full period of 256
inline constexpr int kSocketIrChainRotation = 3;

// ---------------------------------------------------------------- outside services
// Account values of the outside services the application registers at start-up
// (analytics, sharing, push, the rating prompt). On the desktop the services
// are stand-ins that only record what they are given.
inline constexpr std::string_view kAnalyticsAppKey = "9f1e7ab04c83d5f2e17b9ad0";
inline constexpr std::string_view kAnalyticsChannel = "App Store";
inline constexpr std::string_view kSecondAnalyticsAppId = "A3C95F10E82B4D76C0F1A8E253B9D047";
inline constexpr std::string_view kSecondAnalyticsChannel = "AppStore";
inline constexpr std::string_view kPushAppKey = kAnalyticsAppKey;
inline constexpr std::string_view kWeChatAppId = "wxc8e27a4b93f1605d";
inline constexpr std::string_view kWeChatAppSecret = "9e27c1b0d84a5f3e62b7a90c1de4f853";
inline constexpr std::string_view kQQAppId = "462873518";
inline constexpr std::string_view kQQAppKey = "4f1a9e07c32b6d85e0a7f4c19b2d6e38";

// The product in the application store, and the store's web address. There is
// no store on the desktop: the host is a placeholder of ours that resolves
// nowhere; the store link is this host followed by
// "/<country>/app/wexoremote/id<kStoreAppId>&mt=8".
inline constexpr std::string_view kStoreAppId = "583920174";
inline constexpr std::string_view kStoreHost = "https://store.invalid";
// Interface language index -> the store's country code; any other index is "us".
inline constexpr std::array<std::pair<int32_t, std::string_view>, 22> kStoreCountries = {{
    {0, "cn"},  {1, "tw"},  {2, "us"},  {3, "kr"},  {4, "jp"},  {5, "it"},  {6, "de"},  {7, "fr"},
    {8, "ru"},  {9, "tr"},  {10, "pt"}, {11, "es"}, {12, "pl"}, {13, "ro"}, {14, "id"}, {15, "in"},
    {16, "vi"}, {17, "th"}, {18, "my"}, {19, "nl"}, {20, "ua"}, {-1, "us"},
}};
inline constexpr std::string_view kDefaultStoreCountry = "us";

// The accessory's demonstration pages and shops, per product: ours, under
// the reserved ".invalid" domain like the store host. JD item pages have the
// form "https://<kJdItemHost>/<product id>.html". The socket has no
// AliExpress page of its own: its AliExpress link is its JD page.
inline constexpr std::string_view kJdItemHost = "item.jd.invalid";
inline constexpr std::string_view kAudioJdLink = "https://item.jd.invalid/3700001.html";
inline constexpr std::string_view kAudioTaobaoLink = "https://item.taobao.invalid/item.htm?id=5200001";
inline constexpr std::string_view kAudioAliExpressLink = "https://www.aliexpress.invalid/item/3256800001.html";
inline constexpr std::string_view kAudioAdPage = "https://ad.morvek.invalid/audio.html";
inline constexpr std::string_view kSocketJdLink = "https://item.jd.invalid/3700002.html";
inline constexpr std::string_view kSocketTaobaoLink = "https://item.taobao.invalid/item.htm?id=5200002";
inline constexpr std::string_view kSocketAliExpressLink = kSocketJdLink;
inline constexpr std::string_view kSocketAdPage = "https://ad.morvek.invalid/socket.html";
// The landing page a post to WeChat Moments links to (ours, resolving nowhere).
inline constexpr std::string_view kShareLandingPage = "https://share.morvek.invalid/idea/SDlyYJy";
// The name under which the demonstration pages send their commands.
inline constexpr std::string_view kAdBridgeHandlerName = "morvekAccessory";

// Where the learning screen sends a user without an emitter that can learn
// to buy the accessory: the item page of a Chinese online shop (interface
// languages 0 and 1) and the maker's page of an international marketplace
// (every other language). Placeholders of ours that resolve nowhere.
inline constexpr std::string_view kAccessoryShopUrlChina = "https://shop-cn.invalid/item/wexo";
inline constexpr std::string_view kAccessoryShopUrlInternational = "https://accessory.invalid/wexo";

// The map location picker's application key, registered with the map
// service and with its place search.
inline constexpr std::string_view kMapApiKey = "7d31c08b6fa24e95b0d67ac3125f9e48";
// The device map's one marker.
inline constexpr std::string_view kDeviceMapMarkerTitle = platform::textKey("Device");
inline constexpr std::string_view kDeviceMapMarkerSubtitle = platform::textKey("Last known position");

}  // namespace project
