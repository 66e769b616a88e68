// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/LinuxWifiInfo.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"

namespace platform {

namespace {

// Finds the Wi-Fi name in a local file or, without that file, from NetworkManager over the system
// D-Bus. currentSSID() makes that choice afresh on each call and caches nothing. The bus path goes
// from the device list to a wireless device's active access point and on to its name, with
// property() fetching each value. A failed bus step gives nullopt or moves on to the next device.
constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr int kTimeoutMs = 500;
constexpr uint32_t kWifiDevice = 2;

// The bus wraps a property's value in a variant, which is unwrapped here. An unreachable object,
// an error reply and a timeout all come back as nullopt.
std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name) {
  QDBusInterface properties(kService, path, kProperties, QDBusConnection::systemBus());
  if (!properties.isValid()) return std::nullopt;
  properties.setTimeout(kTimeoutMs);
  QDBusReply<QDBusVariant> reply = properties.call("Get", interface, name);
  if (!reply.isValid()) return std::nullopt;
  return reply.value().variant();
}

}  // namespace

LinuxWifiInfo::LinuxWifiInfo(std::string folder, Reader networkManager)
    : folder_(folder.empty() ? Paths::documents() : std::move(folder)),
      networkManager_(networkManager ? std::move(networkManager) : Reader(&LinuxWifiInfo::networkManagerSSID)) {}

std::optional<std::string> LinuxWifiInfo::currentSSID() const {
  const auto file = std::filesystem::path(folder_) / kFileName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string ssid = text.str();
    // One name on the first line; the line end is not part of it.
    if (const auto end = ssid.find_first_of("\r\n"); end != std::string::npos) ssid.resize(end);
    // The file's existence alone decides: an empty file gives an empty string, not nullopt, and
    // NetworkManager is not asked.
    return ssid;
  }
  return networkManager_ ? networkManager_() : std::nullopt;
}

std::optional<std::string> LinuxWifiInfo::networkManagerSSID() {
  if (!QDBusConnection::systemBus().isConnected()) return std::nullopt;
  QDBusInterface manager(kService, "/org/freedesktop/NetworkManager", kService, QDBusConnection::systemBus());
  if (!manager.isValid()) return std::nullopt;
  manager.setTimeout(kTimeoutMs);
  QDBusReply<QList<QDBusObjectPath>> devices = manager.call("GetDevices");
  if (!devices.isValid()) return std::nullopt;
  for (const auto& device : devices.value()) {
    const auto type = property(device.path(), "org.freedesktop.NetworkManager.Device", "DeviceType");
    if (!type || type->toUInt() != kWifiDevice) continue;
    const auto active =
        property(device.path(), "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint");
    if (!active) continue;
    const QString point = active->value<QDBusObjectPath>().path();
    // D-Bus has no null object path, so "/" stands for no access point; another device may still
    // have one.
    if (point.isEmpty() || point == "/") continue;
    const auto ssid = property(point, "org.freedesktop.NetworkManager.AccessPoint", "Ssid");
    if (!ssid) continue;
    // An SSID is raw bytes, so it is copied by length and a zero byte does not cut it short.
    const QByteArray bytes = ssid->toByteArray();
    if (!bytes.isEmpty()) return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  return std::nullopt;
}

}  // namespace platform
