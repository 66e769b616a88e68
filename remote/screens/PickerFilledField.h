// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the self-made remote forms whose value a picker fills: a
// caption, a rounded field that only shows the choice, and a clear button
// over the field that opens the picker.
#pragma once

#include <memory>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextField.h"

namespace remote_screens {

// A row caption: the string-table text of `key`, 16 points, dark grey.
std::shared_ptr<ui::Label> makeFormLabel(const std::string& key);

// A rounded white field; `placeholder` empty leaves it without one.
std::shared_ptr<ui::TextField> makePickerField(const char* identifier, const std::string& placeholder = {});

// A clear button laid over a field: the field only shows, the button chooses.
std::shared_ptr<ui::Button> makePickerCover(const char* identifier);

// The fields' delegate: they never start editing, the pickers fill them.
class PickerFieldDelegate : public ui::TextFieldDelegate {
 public:
  bool textFieldShouldBeginEditing(ui::TextField&) override { return false; }
  bool textFieldShouldReturn(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
};

}  // namespace remote_screens
