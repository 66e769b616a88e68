// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/PickerFilledField.h"

#include "platform/Strings.h"

namespace remote_screens {

// Builds the parts of a form row and ends text entry in its field. The factories return views with
// an empty frame, so the caller has to size and place them, the clear cover above its field so
// that it gets the taps.
std::shared_ptr<ui::Label> makeFormLabel(const std::string& key) {
  auto label = ui::make<ui::Label>(ui::Rect{});
  label->setText(platform::localized(key));
  label->setFont(ui::Font::system(16));
  label->setTextColor(ui::Color::darkGrayColor());
  return label;
}

std::shared_ptr<ui::TextField> makePickerField(const char* identifier, const std::string& placeholder) {
  auto field = ui::make<ui::TextField>(ui::Rect{});
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  field->setBackgroundColor(ui::Color::whiteColor());
  if (!placeholder.empty()) field->setPlaceholder(placeholder);
  field->setIdentifier(identifier);
  return field;
}

std::shared_ptr<ui::Button> makePickerCover(const char* identifier) {
  auto button = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  button->setBackgroundColor(ui::Color::clearColor());
  button->setIdentifier(identifier);
  return button;
}

bool PickerFieldDelegate::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// The check leaves a field alone that has already given up first responder, so that ending an edit
// does not resign it twice.
void PickerFieldDelegate::textFieldDidEndEditing(ui::TextField& field) {
  if (field.isFirstResponder()) field.resignFirstResponder();
}

}  // namespace remote_screens
