// SPDX-License-Identifier: GPL-3.0-or-later
// The step that asks the user to plug the audio infrared accessory in
// ("AddAudioViewController"): a picture of the accessory in the phone, a
// line of instruction, and in the title the request with its help pop-up of
// demonstrations. The first emitter change announced while it listens
// replaces it with the add-remote screen, directly above the root screen.
// It listens from loading until it first leaves the screen (a demonstration
// page pushed over it included), and never again.
#pragma once

#include <memory>

#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ViewController.h"

class MVPopupDemoView;

class AddAudioViewController : public ui::ViewController {
 public:
  static constexpr const char* kUpdateTitleNotification = "updateTitleNotification";
  static constexpr double kPictureWidthRatio = 0.6;
  // The picture ends this far below the view's middle, the text begins this
  // far below the picture.
  static constexpr double kPictureBelowMiddle = 30;
  static constexpr double kTextGap = 30;

  AddAudioViewController();
  ~AddAudioViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

  std::shared_ptr<ui::ImageView> pictureView() const { return picture_; }
  std::shared_ptr<ui::Label> instructionLabel() const { return instruction_; }
  std::shared_ptr<ui::Label> requestLabel() const { return requestLabel_; }
  std::shared_ptr<ui::Button> helpButton() const { return helpButton_; }
  std::shared_ptr<MVPopupDemoView> demoView() const { return demoView_; }
  bool isListening() const { return listening_; }

  // The help pop-up with its two demonstrations.
  void audioHelpHandler();
  // Gives way to the add-remote screen (showAddRemoteAboveRoot).
  void downloadAction();
  // The stack becomes its first screen and a new add-remote screen, without
  // animation.
  static void showAddRemoteAboveRoot(ui::NavigationController& navigation);

 private:
  void stopListening();

  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> instruction_;
  std::shared_ptr<ui::Label> requestLabel_;
  std::shared_ptr<ui::Button> helpButton_;
  std::shared_ptr<MVPopupDemoView> demoView_;
  bool listening_ = false;
};
