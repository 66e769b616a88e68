// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/screens/DIYViewController.h"

#include <algorithm>
#include <tuple>

#include "platform/Strings.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/PickerFilledField.h"
#include "ui/kit/NavigationController.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace {

// Shows a form with a type row, a template row and a Next button, and keeps the current selection
// in one choice object. That object supplies the rows of both pickers, takes the row the user
// confirms, and gives showChoice the names to put in the fields. The controls are built in
// loadView, while the choice and the button actions are set up in viewDidLoad, so no picker or
// choose method may run before the screen has loaded. Next passes the chosen template on to the
// learning screen.
constexpr double kMargin = 16;
constexpr double kRowHeight = 44;
constexpr double kLabelWidth = 90;

}  // namespace

DIYViewController::DIYViewController() : fieldDelegate_(std::make_shared<remote_screens::PickerFieldDelegate>()) {}

DIYViewController::~DIYViewController() = default;

void DIYViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(236, 240, 241));
  typeLabel_ = remote_screens::makeFormLabel(platform::textKey("Type"));
  templateLabel_ = remote_screens::makeFormLabel(platform::textKey("Template"));
  typeField_ = remote_screens::makePickerField("remoteTypeField");
  templateField_ = remote_screens::makePickerField("remoteTemplateField");
  typeButton_ = remote_screens::makePickerCover("selectTypeButton");
  templateButton_ = remote_screens::makePickerCover("selectTemplateButton");
  nextButton_ = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
  nextButton_->setTitle(platform::localized("Next"));
  nextButton_->setTitleColor(ui::Color::whiteColor());
  nextButton_->setBackgroundColor(ui::Color::fromRGB255(52, 152, 219));
  nextButton_->setCornerRadius(6);
  nextButton_->setIdentifier("nextButton");
  // Each cover button is added after the text fields because layout gives it the same frame as its
  // field: lying on top, it takes the tap and opens the picker.
  for (const auto& v : std::vector<ui::ViewPtr>{typeLabel_, templateLabel_, typeField_, templateField_, typeButton_,
                                                templateButton_, nextButton_})
    root->addSubview(v);
  setView(root);
}

void DIYViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The buttons belong to this screen and keep their handlers, so a strong pointer in a handler
  // would hold the screen alive in a cycle. Each handler locks the weak pointer when it runs and
  // does nothing if the screen is gone.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto lock = [weak] { return std::dynamic_pointer_cast<DIYViewController>(weak.lock()); };
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel, [lock](ui::BarButtonItem&) {
        if (auto self = lock()) self->btnCancelAction();
      }));
  // The language's word for a self-made remote: the navigation controller's
  // title, and this screen's bar title.
  const std::string title = platform::localized("DIY");
  if (auto* navigation = navigationController()) {
    navigation->setTitle(title);
    navigation->setNavigationBarHidden(false, false);
  }
  setTitle(title);
  // Must come before showChoice below, which reads the choice without a null check, as do the
  // picker methods and nextAction.
  choice_ = std::make_unique<remote::DIYTypeChoice>();
  typeField_->setDelegate(fieldDelegate_);
  templateField_->setDelegate(fieldDelegate_);
  typeButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->selectdRemoteType();
  });
  templateButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->selectRemoteTemplate();
  });
  nextButton_->addTarget(ui::control_event::TouchUpInside, [lock](ui::Control&) {
    if (auto self = lock()) self->nextAction();
  });
  showChoice();
}

void DIYViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const double width = view()->bounds().width();
  const double fieldX = kMargin + kLabelWidth;
  // At a width of 320 the field starts at 16 + 90 = 106 and is 320 - 106 - 16 = 198 wide. Below
  // 122 the result would be negative, so it is held at 0.
  const double fieldWidth = std::max(0.0, width - fieldX - kMargin);
  double y = 24;
  for (const auto& row : {std::make_tuple(typeLabel_, typeField_, typeButton_),
                          std::make_tuple(templateLabel_, templateField_, templateButton_)}) {
    std::get<0>(row)->setFrame(ui::Rect(kMargin, y, kLabelWidth, kRowHeight));
    std::get<1>(row)->setFrame(ui::Rect(fieldX, y, fieldWidth, kRowHeight));
    std::get<2>(row)->setFrame(ui::Rect(fieldX, y, fieldWidth, kRowHeight));
    // The rows start at 24 and 24 + 44 + 12 = 80; y ends at 136, which puts the Next button at
    // 156.
    y += kRowHeight + 12;
  }
  nextButton_->setFrame(ui::Rect(kMargin, y + 20, std::max(0.0, width - 2 * kMargin), kRowHeight));
}

void DIYViewController::showChoice() {
  typeField_->setText(choice_->typeName());
  templateField_->setText(choice_->templateName());
}

// The picker may still be open when this screen goes away, so its handler holds the screen weakly.
void DIYViewController::selectdRemoteType() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, choice_->typeNames(), 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        if (auto self = std::dynamic_pointer_cast<DIYViewController>(weak.lock())) self->chooseType(index);
      },
      {});
}

void DIYViewController::selectRemoteTemplate() {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, choice_->templateNames(), 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        if (auto self = std::dynamic_pointer_cast<DIYViewController>(weak.lock())) self->chooseTemplate(index);
      },
      {});
}

// A row the choice refuses leaves the fields as they are. An accepted one refreshes both fields,
// since a new type also changes the template.
void DIYViewController::chooseType(long row) {
  if (!choice_->chooseType(row)) return;
  showChoice();
}

void DIYViewController::chooseTemplate(long row) {
  if (!choice_->chooseTemplate(row)) return;
  showChoice();
}

// The mode and the template are set before the push because the learning screen expects them from
// its opener by then. With no navigation controller the new screen is simply released on return.
void DIYViewController::nextAction() {
  auto learning = ui::make<DIYRemoteViewController>();
  learning->setIsNewRemote(true);
  learning->setModel(choice_->chosenTemplate());
  if (auto* navigation = navigationController()) navigation->push(learning, true);
}

void DIYViewController::btnCancelAction() {
  if (auto* navigation = navigationController()) navigation->pop(true);
}
