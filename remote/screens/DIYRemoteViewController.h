// SPDX-License-Identifier: GPL-3.0-or-later
// The self-made remote screen: makes a new remote or edits the learned
// signals of the store's current remote. For now a stand-in that learns
// nothing: it records what it is told and offers "Finish without learning",
// which hands the finishing screen what learning would have handed it with
// nothing learned.
#pragma once

#include <memory>

#include "model/MVRemoteModel.h"
#include "ui/kit/Control.h"
#include "ui/widgets/SkeletonViewController.h"

class DIYRemoteViewController : public ui::SkeletonViewController {
 public:
  DIYRemoteViewController();

  void loadView() override;
  void viewDidLayoutSubviews() override;

  // YES: a new remote is made; NO: the store's current remote is edited.
  void setIsNewRemote(bool isNewRemote);
  bool isNewRemote() const { return isNewRemote_; }
  // The layout template of a new remote (may be none).
  void setModel(std::shared_ptr<MVRemoteModel> model);
  const std::shared_ptr<MVRemoteModel>& model() const { return model_; }

  std::shared_ptr<ui::Button> finishButton() const { return finishButton_; }
  // Pushes the finishing screen ("finishDiy") with nothing learned: no key
  // for a new remote, the current remote's keys unchanged when editing.
  void finishWithoutLearning();

 private:
  void showDetail();

  bool isNewRemote_ = false;
  std::shared_ptr<MVRemoteModel> model_;
  std::shared_ptr<ui::Button> finishButton_;
};
