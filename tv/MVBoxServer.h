// SPDX-License-Identifier: GPL-3.0-or-later
// A set-top box found on the local network or chosen by the user.
#pragma once

#include <string>

class MVBoxServer {
 public:
  std::string name;     // as the box answered
  std::string version;  // of the box's service, trimmed of blanks and line breaks
  std::string address;  // the peer address of its answer: the box's identity
};
