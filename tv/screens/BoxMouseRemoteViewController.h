// SPDX-License-Identifier: GPL-3.0-or-later
// The box's pointer remote ("mouse" of the storyboard "box"): a row of six
// keys and a touch pad that moves the box's cursor (four box units per
// point) and clicks on a tap. While no box is current, or while it does not
// answer (see BoxAnswering), the keys are drawn disabled and the pad dimmed.
#pragma once

#include <memory>

#include "tv/screens/BoxAnswering.h"
#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ViewController.h"

class BoxMouseRemoteViewController : public ui::ViewController {
 public:
  ~BoxMouseRemoteViewController() override;
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::shared_ptr<ui::View> toolView() const { return toolView_; }
  std::shared_ptr<ui::View> activityView() const { return activityView_; }

  void createToolbar();
  void panAction(ui::PanGestureRecognizer& recognizer);
  void tapAction(ui::TapGestureRecognizer& recognizer);
  void keyClickedAction(ui::Button& button);
  // The line and the cover shown while the box does not answer.
  const box_answering::SilentView& silentView() const { return silent_; }

 private:
  void showBoxPresence();

  std::shared_ptr<ui::View> toolView_;
  std::shared_ptr<ui::View> activityView_;
  box_answering::SilentView silent_;
};
