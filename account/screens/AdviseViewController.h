// SPDX-License-Identifier: GPL-3.0-or-later
// Feedback ("feedback" of the storyboard "more", opened for a logged-in
// user): a category from a bottom-sheet picker, a title and a text, sent as
// a suggestion to the user server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/kit/Control.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextView.h"
#include "ui/kit/ViewController.h"

class AdviseViewController : public ui::ViewController {
 public:
  // No category chosen yet.
  static constexpr long kNoCategory = INT64_MAX;
  static constexpr double kToastSeconds = 2;
  static constexpr double kPopDelaySeconds = 2.2;

  AdviseViewController();
  ~AdviseViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- what the user does
  void changeCategory();
  void buttonSubmit();
  void tapAction();

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::TextField> categoryField() const { return categoryField_; }
  std::shared_ptr<ui::Button> categoryButton() const { return categoryButton_; }
  std::shared_ptr<ui::TextField> titleField() const { return titleField_; }
  std::shared_ptr<ui::TextView> detailView() const { return detailView_; }
  std::shared_ptr<ui::Button> submitButton() const { return submitButton_; }
  std::shared_ptr<ui::GestureRecognizer> tapRecognizer() const { return tap_; }
  long selectedCategory() const { return selected_; }
  // The detail view's text while nothing is typed (the looked-up, trimmed
  // "Enter your comment").
  const std::string& placeholder() const { return placeholder_; }

 private:
  class Delegates;
  void detailBegan();
  void detailEnded();
  void keyboardDidShow(const ui::Rect& keyboard);
  void postSuggestionFinished();
  void requestFailed();
  void toast(const std::string& key);
  ui::View* navigationView();

  std::shared_ptr<Delegates> delegates_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::TextField> categoryField_;
  std::shared_ptr<ui::Button> categoryButton_;
  std::shared_ptr<ui::TextField> titleField_;
  std::shared_ptr<ui::TextView> detailView_;
  std::shared_ptr<ui::Button> submitButton_;
  std::shared_ptr<ui::GestureRecognizer> tap_;
  std::string placeholder_;
  long selected_ = kNoCategory;
};
