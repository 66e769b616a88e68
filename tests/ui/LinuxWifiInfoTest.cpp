// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Wi-Fi name: the "wifi-ssid" file of the data folder wins
// (first line, line end dropped), else the NetworkManager reader, else none.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/qt/LinuxWifiInfo.h"
#include "support/TempDir.h"

namespace {

TEST(LinuxWifiInfo, TheFileWinsOverNetworkManager) {
  testing_support::TempDir dir;
  int asked = 0;
  platform::LinuxWifiInfo info(dir.path().string(), [&]() -> std::optional<std::string> {
    ++asked;
    return std::string("from-nm");
  });
  EXPECT_EQ(info.currentSSID(), "from-nm");
  EXPECT_EQ(asked, 1);

  struct Row {
    const char* written;
    const char* read;
  };
  const Row rows[] = {{"MorVek_Socket_1A2B\n", "MorVek_Socket_1A2B"},
                      {"home net\r\nsecond line", "home net"},
                      {"", ""},
                      {"Café 5G", "Café 5G"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    std::ofstream(dir.path() / platform::LinuxWifiInfo::kFileName, std::ios::binary) << row.written;
    EXPECT_EQ(info.currentSSID(), std::string(row.read));
  }
  EXPECT_EQ(asked, 1);

  platform::LinuxWifiInfo without(dir.path().string() + "/missing", [] { return std::optional<std::string>(); });
  EXPECT_EQ(without.currentSSID(), std::nullopt);
}

}  // namespace
