// SPDX-License-Identifier: GPL-3.0-or-later
// The question for the model name of a remote just added: one text field
// offering "001" (return key Done) and an "OK" button.
#pragma once

#include <functional>
#include <string>

namespace ui {
class ViewController;
}

namespace finding {

// Presents the alert from `from`; `entered` gets the field's text as the
// user left it when "OK" is pressed.
void presentModelNameAlert(ui::ViewController* from, std::function<void(const std::string& text)> entered);

}  // namespace finding
