// SPDX-License-Identifier: GPL-3.0-or-later
// What a scanned text stands for: a family group's code, a socket's share
// code or nothing the application knows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/QrPayload.h"
#include "net/MVNetUtil.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"

namespace qr_payload_test {
namespace {

using Kind = app::QrPayload::Kind;

// Encodes the JSON of a case at run time, so that the table below shows readable text.
std::string b64(const std::string& text) { return MVNetUtil::base64EncodeString(text); }

TEST(QrPayloadTest, TextsAreClassified) {
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    // Members left out stay nullopt. For a Socket case that is itself an expectation: "unknown
    // members only" demands that all four fields be absent.
    std::optional<std::string> deviceToken = {}, code = {}, remoteId = {}, wifiName = {};
  };
  const std::vector<Case> cases = {
      {"digits", "12345", Kind::Group},
      {"the empty text", "", Kind::Group},
      {"a product barcode", "4006381333931", Kind::Group},
      {"share code",
       b64(R"({"device_token": "t", "code": "c", "remote_id": "r", "wifi_name": "w"})"),
       Kind::Socket,
       "t",
       "c",
       "r",
       "w"},
      {"share code without remote", b64(R"({"device_token": "t", "code": "c"})"), Kind::Socket, "t", "c",
       std::nullopt, std::nullopt},
      {"share code with unknown members only", b64(R"({"other": 1})"), Kind::Socket},
      {"Base64 of an array", b64("[]"), Kind::Unrecognized},
      {"Base64 of an empty object", b64("{}"), Kind::Unrecognized},
      {"Base64 of a JSON text", b64(R"("hello")"), Kind::Unrecognized},
      {"Base64 of plain text", b64("hello"), Kind::Unrecognized},
      {"Base64 of broken JSON", b64("{bad"), Kind::Unrecognized},
      {"not Base64", "not base64!", Kind::Unrecognized},
      {"digits and letters", "12a45", Kind::Unrecognized},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload = app::QrPayload::classify(c.text);
    EXPECT_EQ(payload.kind, c.kind);
    if (c.kind == Kind::Group) {
      EXPECT_EQ(payload.groupCode, c.text);
    }
    // Checked in both directions: a Group or Unrecognized payload that carries a share code fails
    // too.
    EXPECT_EQ(payload.shareCode != nullptr, c.kind == Kind::Socket);
    // The line above does not stop the test, so a missing share code is tested again before it is
    // dereferenced.
    if (c.kind == Kind::Socket && payload.shareCode) {
      EXPECT_EQ(payload.shareCode->_device_token, c.deviceToken);
      EXPECT_EQ(payload.shareCode->_code, c.code);
      EXPECT_EQ(payload.shareCode->_remote_id, c.remoteId);
      EXPECT_EQ(payload.shareCode->_wifi_name, c.wifiName);
    }
  }
}

// Four known members of wrong types still make a Socket. A null "code" has to read as absent; what
// the number, the array and the object turn into is not compared.
TEST(QrPayloadTest, MembersOfTheWrongTypeAreConvertedAndNeverThrow) {
  const std::string text =
      b64(R"({"device_token": 42, "code": null, "remote_id": ["x"], "wifi_name": {"a": 1}})");
  // Declared outside the macro, whose statement has a scope of its own, so that the result can be
  // examined afterwards.
  app::QrPayload payload;
  ASSERT_NO_THROW(payload = app::QrPayload::classify(text));
  EXPECT_EQ(payload.kind, Kind::Socket);
  ASSERT_TRUE(payload.shareCode);
  EXPECT_FALSE(payload.shareCode->_code.has_value());
}

}  // namespace
}  // namespace qr_payload_test
