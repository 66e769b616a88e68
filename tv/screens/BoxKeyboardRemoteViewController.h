// SPDX-License-Identifier: GPL-3.0-or-later
// The box's key remote ("keyboard" of the storyboard "box"): direction pad,
// OK, volume, home, menu, power, back and mute, laid out on a grid of the
// screen width / 48. Each key sends its box key code to the current box;
// while there is none, or while it does not answer, the keys are drawn
// disabled (see BoxAnswering).
#pragma once

#include <memory>
#include <string>

#include "tv/screens/BoxAnswering.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/ViewController.h"

class BoxKeyboardRemoteViewController : public ui::ViewController {
 public:
  ~BoxKeyboardRemoteViewController() override;
  void loadView() override;
  void viewDidLoad() override;

  double pace() const { return pace_; }
  double factor() const { return factor_; }
  std::shared_ptr<ui::Button> btnTest() const { return btnTest_; }

  // (x·pace, y·pace, w·pace·factor, h·pace·factor).
  ui::Rect getLayoutFrame(double x, double y, double width, double height) const;
  std::shared_ptr<ui::Button> createButtonWithTag(int tag, ui::Rect frame, const std::string& image);
  std::shared_ptr<ui::ImageView> createImageViewWithFrame(ui::Rect frame, const std::string& image);
  void btnKeyDownHandler(ui::Button& button);
  // The line and the cover shown while the box does not answer.
  const box_answering::SilentView& silentView() const { return silent_; }

 private:
  // Enables the keys while a box is current and answers.
  void showBoxPresence();

  double pace_ = 0;
  double factor_ = 2;
  std::shared_ptr<ui::Button> btnTest_;
  box_answering::SilentView silent_;
};
