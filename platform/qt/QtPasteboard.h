// SPDX-License-Identifier: GPL-3.0-or-later
// The general pasteboard on the desktop: the system clipboard through Qt.
// Main thread only.
#pragma once

#include "platform/Pasteboard.h"

namespace platform {

class QtPasteboard final : public Pasteboard {
 public:
  void setString(const std::string& text) override;
  std::optional<std::string> string() const override;
};

}  // namespace platform
