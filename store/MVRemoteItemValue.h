// SPDX-License-Identifier: GPL-3.0-or-later
// An item of the remote list as notifications carry it in their user info.
#pragma once

#include <any>
#include <memory>

#include "hub/MVManager.h"
#include "model/MVBaseRemote.h"
#include "model/MVRemote.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "tv/MVOttRemote.h"

// A remote, a set-top box, a smart socket or a hub, held as the item or as
// its own kind; anything else is no item.
inline std::shared_ptr<MVBaseRemote> remoteItemFromAny(const std::any& value) {
  if (const auto* p = std::any_cast<std::shared_ptr<MVBaseRemote>>(&value)) return *p;
  if (const auto* p = std::any_cast<std::shared_ptr<MVRemote>>(&value)) return *p;
  if (const auto* p = std::any_cast<std::shared_ptr<MVOttRemote>>(&value)) return *p;
  if (const auto* p = std::any_cast<std::shared_ptr<MVWiFiSocketOutlet>>(&value)) return *p;
  if (const auto* p = std::any_cast<std::shared_ptr<MVManager>>(&value)) return *p;
  return nullptr;
}
