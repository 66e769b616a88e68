// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of a self-made remote ("diy" of the storyboard "remote"):
// the appliance type and the layout template, each chosen in the shared
// string picker. Next opens the learning screen for a new remote of the
// chosen template.
#pragma once

#include <memory>

#include "remote/DIYTypeChoice.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextField.h"
#include "ui/kit/ViewController.h"

class DIYViewController : public ui::ViewController {
 public:
  DIYViewController();
  ~DIYViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The choice of type and template (made in viewDidLoad).
  const remote::DIYTypeChoice& choice() const { return *choice_; }

  std::shared_ptr<ui::TextField> remoteTypeField() const { return typeField_; }
  std::shared_ptr<ui::TextField> remoteTemplateField() const { return templateField_; }
  std::shared_ptr<ui::Button> typeButton() const { return typeButton_; }
  std::shared_ptr<ui::Button> templateButton() const { return templateButton_; }
  std::shared_ptr<ui::Button> nextButton() const { return nextButton_; }

  // The type picker; its done runs chooseType.
  void selectdRemoteType();
  // The template picker; its done runs chooseTemplate.
  void selectRemoteTemplate();
  // A row of the type picker: the type's name and its first template shown.
  void chooseType(long row);
  void chooseTemplate(long row);
  // Pushes the learning screen for a new remote of the chosen template.
  void nextAction();
  void btnCancelAction();

 private:
  void showChoice();

  std::unique_ptr<remote::DIYTypeChoice> choice_;
  std::shared_ptr<ui::TextFieldDelegate> fieldDelegate_;
  std::shared_ptr<ui::Label> typeLabel_;
  std::shared_ptr<ui::Label> templateLabel_;
  std::shared_ptr<ui::TextField> typeField_;
  std::shared_ptr<ui::TextField> templateField_;
  std::shared_ptr<ui::Button> typeButton_;
  std::shared_ptr<ui::Button> templateButton_;
  std::shared_ptr<ui::Button> nextButton_;
};
