// SPDX-License-Identifier: GPL-3.0-or-later
// The question for the model name of a remote just added: one text field
// offering "001" (return key Done) and an "OK" button.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/MVRemote.h"

namespace ui {
class ViewController;
}

namespace finding {

// Presents the alert from `from`; `entered` gets the field's text as the
// user left it when "OK" is pressed.
void presentModelNameAlert(ui::ViewController* from, std::function<void(const std::string& text)> entered);

// The last step of adding a found remote that is stored and linked: when its
// model name was generated the user is asked for one (stored on "OK"), then
// the stack of `from` returns to its root; without a question it returns at
// once.
void nameThenReturnToRoot(ui::ViewController* from, const std::shared_ptr<MVRemote>& remote);

}  // namespace finding
