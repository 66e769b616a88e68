// SPDX-License-Identifier: GPL-3.0-or-later
// Named system values, as the BSD system-control names call them
// ("hw.machine", "hw.model", "kern.ostype", "kern.osrelease", "kern.version",
// "kern.hostname"). The Linux adapter answers them from uname() and the DMI
// product name; a process-wide instance answers, tests replace it.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/Types.h"

namespace platform {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The raw bytes of the value, or absent for a name this platform does not
  // know or a value it cannot read.
  virtual std::optional<Bytes> valueForName(std::string_view name) const;
};

std::shared_ptr<SystemInfo> systemInfo();
// nullptr restores the Linux adapter.
void setSystemInfo(std::shared_ptr<SystemInfo> info);

}  // namespace platform
