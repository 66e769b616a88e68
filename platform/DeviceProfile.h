// SPDX-License-Identifier: GPL-3.0-or-later
// The device the screens are laid out for: the one logical screen, its scale
// and idiom, the machine identifier and model text, and the platform level
// the UI layer offers. Logic reads it too (screen resolution of the layout
// templates), so it is free of Qt. The device-facts screen size reads it.
#pragma once

#include <memory>
#include <string>

namespace platform {

enum class Idiom { Phone = 0, Pad = 1 };

struct DeviceProfile {
  double width = 375;   // main-screen bounds in points
  double height = 667;
  double scale = 2;
  Idiom idiom = Idiom::Phone;
  std::string machine = "x86_64";  // the "hw.machine" identifier
  std::string model = "x86_64";    // the device's own model text
  std::string platformLevel = "9.0";

  // "%d:%d" of the bounds in whole points, e.g. "375:667".
  std::string resolutionText() const;
  bool isPad() const { return idiom == Idiom::Pad; }
  // Compares the platform level numerically with `version` ("9.0" > "8.4",
  // "10.0" > "9.1"): negative, zero or positive.
  int compareLevel(const std::string& version) const;

  // The application's profile: the phone screen, with the machine identifier
  // of SystemInfo ("hw.machine") and the model text of DeviceFacts.
  static DeviceProfile application();
  // Test presets.
  static DeviceProfile phone();       // 375 x 667 at scale 2
  static DeviceProfile smallPhone();  // 320 x 568, "iPhone6,1"
  static DeviceProfile pad();         // 768 x 1024, "iPad4,1"
};

// Compares dotted version texts numerically, part by part; missing parts
// count as 0 and non-digits end a part. Negative, zero or positive.
int compareVersionTexts(const std::string& a, const std::string& b);

// The process-wide profile; starts as DeviceProfile::phone(). Thread-safe.
DeviceProfile deviceProfile();
void setDeviceProfile(const DeviceProfile& profile);

}  // namespace platform
