// SPDX-License-Identifier: GPL-3.0-or-later
// An application installed on the set-top box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ImageDecoder.h"

class MVBoxApp {
 public:
  int64_t flag = 0;
  int64_t appid = 0;  // never filled by the box's protocol
  std::string package;
  std::string name;
  std::string activity;
  std::optional<platform::Picture> logo;  // absent when its bytes do not decode
};
