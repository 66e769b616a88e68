// SPDX-License-Identifier: GPL-3.0-or-later
// Hardware model names: the machine identifier of the device profile and the
// marketing name that belongs to it. The device facts' hardware platform name
// is this name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class UIDeviceHardware {
 public:
  // The machine identifier ("hw.machine"), such as "iPhone7,2".
  static std::string platform();
  // The model name of platform(): from the model table; for "i386" and
  // "x86_64" the device's own model text; otherwise the identifier itself.
  static std::string platformString();
  // The same for a given identifier and model text.
  static std::string platformStringFor(std::string_view machine, std::string_view model);
};

}  // namespace platform
