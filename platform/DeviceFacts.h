// SPDX-License-Identifier: GPL-3.0-or-later
// Facts about the device the application runs on: the logical screen size,
// the hardware platform name, the identity of the machine and the user's
// preferred languages. A process-wide instance answers them; tests and the UI
// layer replace it. The defaults read the Linux machine.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Size of the main screen in logical points.
struct ScreenSize {
  double width = 0;
  double height = 0;
};

class DeviceFacts {
 public:
  // The one fixed phone screen the shipped layout positions are made for.
  static constexpr double kDefaultScreenWidth = 375;
  static constexpr double kDefaultScreenHeight = 667;
  // A neutral platform name: neither a pad nor a small phone.
  static constexpr const char* kDefaultPlatformName = "Linux";

  virtual ~DeviceFacts() = default;
  // The bounds of the device profile (platform/DeviceProfile), the one source
  // of the screen size.
  virtual ScreenSize screenSize() const;
  // The hardware platform name, such as "iPhone 6" or "iPad 2 (WiFi)".
  // By default the model name of the device profile's machine identifier
  // (platform/UIDeviceHardware).
  virtual std::string platformString() const;

  // The identifier of this installation: a UUID text made once and kept in
  // the file "vendor-id" of the data folder. Absent only when the platform
  // cannot give one at the moment.
  virtual std::optional<std::string> vendorIdentifier() const;
  // The DMI product name, else the machine's hardware name (uname -m).
  virtual std::string model() const;
  virtual std::string systemName() const;     // "Linux"
  virtual std::string systemVersion() const;  // VERSION_ID of /etc/os-release, "" when unknown
  virtual std::string deviceName() const;     // the host name
  // Preferred languages, best first, as BCP 47 texts ("en-GB", "zh-Hans-CN"),
  // from LANGUAGE, LC_ALL, LC_MESSAGES and LANG; never empty ("en" at least).
  virtual std::vector<std::string> preferredLanguages() const;
  // Waits on the calling thread; the simulation replaces it so that polling
  // loops take no real time.
  virtual void sleepMs(int ms) const;
};

// Turns a POSIX locale name ("zh_TW.UTF-8", "en_GB@euro", "C") into a
// language text: "ll_CC.enc" becomes "ll-CC", zh_CN and zh_SG become
// "zh-Hans-CN"/"zh-Hans-SG", zh_TW "zh-Hant-TW"; C, POSIX or "" give "en".
std::string languageFromPosixLocale(const std::string& locale);

// Device facts whose answers are set by hand (the simulation). Thread-safe.
// Its vendor id starts as a fixed UUID; setVendorIdentifier(nullopt) is the
// "no vendor id" mode. sleepMs() only counts the waited milliseconds.
class SettableDeviceFacts final : public DeviceFacts {
 public:
  // The device profile's bounds until setScreenSize() pins a size.
  ScreenSize screenSize() const override;
  std::string platformString() const override;
  void setScreenSize(ScreenSize size);
  void setPlatformString(std::string name);

  std::optional<std::string> vendorIdentifier() const override;
  std::string model() const override;
  std::string systemName() const override;
  std::string systemVersion() const override;
  std::string deviceName() const override;
  std::vector<std::string> preferredLanguages() const override;
  void sleepMs(int ms) const override;

  void setVendorIdentifier(std::optional<std::string> id);
  void setModel(std::string model);
  void setSystemVersion(std::string version);
  void setDeviceName(std::string name);
  void setPreferredLanguages(std::vector<std::string> languages);
  // Total milliseconds that sleepMs() was asked to wait.
  long long sleptMs() const;

 private:
  mutable std::mutex mutex_;
  std::optional<ScreenSize> size_;
  std::string platform_ = kDefaultPlatformName;
  std::optional<std::string> vendorId_ = std::string("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  std::string model_ = "x86_64";
  std::string systemVersion_ = "12";
  std::string deviceName_ = "morvek-test";
  std::vector<std::string> languages_{"en"};
  mutable long long slept_ = 0;
};

// The process-wide device facts; nullptr restores the defaults.
std::shared_ptr<DeviceFacts> deviceFacts();
void setDeviceFacts(std::shared_ptr<DeviceFacts> facts);

}  // namespace platform
