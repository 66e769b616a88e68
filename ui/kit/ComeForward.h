// SPDX-License-Identifier: GPL-3.0-or-later
// Another start of the application asking the running one for its window:
// whenever `requests` becomes readable and `answer(requests)` says a request
// was taken, the key window comes forward. Needs the QApplication.
#pragma once

#include <functional>

namespace ui {

void bringWindowForwardOnRequest(int requests, std::function<bool(int)> answer);

}  // namespace ui
