// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures saved in the Documents folder are named by the local time they
// were saved at, to the millisecond: "yyyyMMddHHmmssSSS.jpg".
#pragma once

#include <string>

#include "platform/Types.h"

namespace ui {

// "yyyyMMddHHmmssSSS" of `date` in the device's local time zone.
std::string pictureTimeStamp(Date date);
// The Documents folder's path for a picture saved now (the process clock);
// when a picture kept there has that name, the first free one of the
// milliseconds after it.
std::string newDocumentPicturePath();

}  // namespace ui
