// SPDX-License-Identifier: GPL-3.0-or-later
// The messaging facade. It is made the delegate of the messaging device at
// launch; it handles no event yet.
#pragma once

#include <memory>

#include "platform/MessagingDevice.h"

class MVYuntxIMHelper : public platform::MessagingDelegate {
 public:
  static std::shared_ptr<MVYuntxIMHelper> sharedInstance();
  static void resetForTesting();
};
