// SPDX-License-Identifier: GPL-3.0-or-later
// The intro pages of the first launch: full-screen pictures side by side
// with the accessory's animations, an acknowledgement of the hardware
// limits that must be tapped to go on (the third page cannot be left
// forwards by swiping), and a last view from which the user enters the home
// screen or opens an accessory's demonstration page. Five pages in Chinese,
// four in other languages. It also starts the once-a-day notice load.
//
// The pictures are assets. While a picture is only the catalogue's drawn
// placeholder, the transparent buttons that lie over it are outlined and
// titled so they can be found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/PageControl.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/ViewController.h"

class LeadViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr double kAudioAnimationSeconds = 1.5;
  static constexpr double kSocketAnimationSeconds = 2;
  static constexpr double kArrowAnimationSeconds = 1;

  LeadViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  void knowHandler();
  void showLastImageView();
  void handleSwipes(int direction);
  // Makes the home screen ("remote_home" of "remote") the only screen of the
  // navigation stack, animated.
  void enterHandler();
  void socketDemoHandler();
  void audioDemoHandler();

  int64_t imageCount() const { return imageCount_; }
  bool isChinese() const { return chinese_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& pages() const { return pages_; }
  std::shared_ptr<ui::ImageView> audioAnimation() const { return audioAnimation_; }
  std::shared_ptr<ui::ImageView> socketAnimation() const { return socketAnimation_; }
  std::shared_ptr<ui::Button> knowButton() const { return knowButton_; }
  std::shared_ptr<ui::ImageView> lastImageView() const { return lastImageView_; }
  std::shared_ptr<ui::View> enterBar() const { return enterBar_; }
  std::shared_ptr<ui::ImageView> enterImage() const { return enterImage_; }
  std::shared_ptr<ui::ImageView> arrowAnimation() const { return arrowAnimation_; }
  std::shared_ptr<ui::Button> socketDemoButton() const { return socketDemoButton_; }
  std::shared_ptr<ui::Button> audioDemoButton() const { return audioDemoButton_; }

  // The picture names of this language.
  std::string pagePicture(int n) const;  // n counted from 1
  std::string lastPicture() const;
  std::string enterPicture() const;
  // The caption's string-table key of page n (counted from 1) and of the last
  // view; drawn pictures carry no words, their captions come from the table.
  const char* pageCaption(int n) const;
  const char* lastCaption() const;

 private:
  void setUp();
  // A transparent button acting on touch-down; outlined and titled while
  // `picture` is a drawn placeholder.
  std::shared_ptr<ui::Button> overlayButton(ui::Rect frame, const std::string& picture, const std::string& title,
                                            void (LeadViewController::*action)());
  void openDemo(int32_t type, const char* label, const char* eventId);

  int64_t imageCount_ = 4;
  bool chinese_ = false;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::shared_ptr<ui::ImageView>> pages_;
  std::shared_ptr<ui::ImageView> audioAnimation_;
  std::shared_ptr<ui::ImageView> socketAnimation_;
  std::shared_ptr<ui::Button> knowButton_;
  std::shared_ptr<ui::ImageView> lastImageView_;
  std::shared_ptr<ui::SwipeGestureRecognizer> leftSwipeGestureRecognizer_;
  std::shared_ptr<ui::View> enterBar_;
  std::shared_ptr<ui::ImageView> enterImage_;
  std::shared_ptr<ui::ImageView> arrowAnimation_;
  std::shared_ptr<ui::Button> socketDemoButton_;
  std::shared_ptr<ui::Button> audioDemoButton_;
};
