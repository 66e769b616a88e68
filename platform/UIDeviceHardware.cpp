// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UIDeviceHardware.h"

#include <utility>

#include "platform/DeviceProfile.h"

namespace platform {

namespace {

// Identifier to model name, compared exactly. The data manager derives the
// orientation value from these names, so they read exactly as here.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4 (GSM)"},
    {"iPhone3,3", "iPhone 4 (CDMA)"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5 (GSM)"},
    {"iPhone5,2", "iPhone 5 (CDMA)"},
    {"iPhone5,3", "iPhone 5C"},
    {"iPhone5,4", "iPhone 5C"},
    {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini (GSM)"},
    {"iPad2,7", "iPad Mini (CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (CDMA)"},
    {"iPad3,3", "iPad 3 (GSM)"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4 (GSM)"},
    {"iPad3,6", "iPad 4 (CDMA)"},
    {"iPad4,1", "iPad Air (WiFi)"},
    {"iPad4,2", "iPad Air (GSM)"},
    {"iPad4,3", "iPad Air (CDMA)"},
    {"iPad5,3", "iPad Air 2 (WiFi)"},
    {"iPad5,4", "iPad Air 2 (CDMA)"},
    {"iPad4,4", "iPad Mini Retina (WiFi)"},
    {"iPad4,5", "iPad Mini Retina (CDMA)"},
    {"iPad4,7", "iPad Mini 3 (WiFi)"},
    {"iPad4,8", "iPad Mini 3 (CDMA)"},
    {"iPad4,9", "iPad Mini 3 (CDMA)"},
};

}  // namespace

std::string UIDeviceHardware::platform() { return deviceProfile().machine; }

std::string UIDeviceHardware::platformString() {
  // Machine and model are taken from one held profile, so the pair passed on comes from a single
  // deviceProfile() call.
  const DeviceProfile profile = deviceProfile();
  return platformStringFor(profile.machine, profile.model);
}

// Three sources are tried in order: the table, the model text, then the identifier itself. So
// "iPhone7,2" gives "iPhone 6", "x86_64" gives whatever `model` holds, and "iPhone8,1", which has
// no row, comes back as "iPhone8,1".
std::string UIDeviceHardware::platformStringFor(std::string_view machine, std::string_view model) {
  for (const auto& [id, name] : kModels) {
    // The whole identifier must match, case included: "iPhone7" finds no row. No identifier occurs
    // twice in the table, so the order of the rows does not affect the result.
    if (id == machine) return std::string(name);
  }
  // These two name a processor architecture and not a device, so the caller's model text is
  // returned instead, even when it is empty.
  if (machine == "i386" || machine == "x86_64") return std::string(model);
  return std::string(machine);
}

}  // namespace platform
