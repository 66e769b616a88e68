// SPDX-License-Identifier: GPL-3.0-or-later
// Paging of the video catalogue's lists: the tag lists and episode lists ask
// page after page until the service's announced page count is passed; the
// video search computes its page count from the announced total.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace catalogue {

// A number of a reply ("pages", "total"): a JSON number, or text holding
// only a decimal number; anything else is 0.
int64_t replyNumber(const Json& reply, const char* key);
// The smallest whole number not below total / pageSize (0 for no total or a
// page size below 1).
int64_t searchPageCount(int64_t total, int64_t pageSize);
// Whether the page `nextIndex` (counting from 1) may still be asked for.
inline bool hasPage(int64_t announcedPages, int64_t nextIndex) { return announcedPages >= nextIndex; }

}  // namespace catalogue
