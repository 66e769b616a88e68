// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of a self-made remote ("finishDiy" of the storyboard
// "remote"): the brand (chosen in the brand list or typed), the model name,
// the author, the appliance type, a comment and the number of keys learned.
// Done stores the remote in the current scene when anything changed and
// returns to the root screen; a save the store fails is reported and the
// form stays, so Done can be tried again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/JSFormValidation.h"
#include "finding/BrandIndex.h"
#include "model/MVBrand.h"
#include "model/MVIrKey.h"
#include "model/MVRemoteModel.h"
#include "platform/NotificationCenter.h"
#include "remote/DIYLearningModel.h"
#include "remote/DIYRemoteSaver.h"
#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/ScrollView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/TextView.h"
#include "ui/kit/ViewController.h"

class FinishedViewController : public ui::ViewController, public BrandListTableViewControllerDelegate {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;

  FinishedViewController();
  ~FinishedViewController() override;

  // ---- set by the opener before the screen is pushed
  void setDiyKeys(KeyList keys) { diyKeys_ = std::move(keys); }
  // The edited remote's codes as they were: committed by a successful save,
  // put back when the screens go without one.
  void setEditSnapshot(std::shared_ptr<remote::EditSnapshot> snapshot) { editSnapshot_ = std::move(snapshot); }
  const KeyList& diyKeys() const { return diyKeys_; }
  void setRemoteKeyChanged(bool changed) { remoteKeyChanged_ = changed; }
  bool remoteKeyChanged() const { return remoteKeyChanged_; }
  void setMachineType(int32_t type) { machineType_ = type; }
  int32_t machineType() const { return machineType_; }
  void setIsNewRemote(bool isNew) { isNewRemote_ = isNew; }
  bool isNewRemote() const { return isNewRemote_; }
  void setModel(std::shared_ptr<MVRemoteModel> model) { model_ = std::move(model); }
  const std::shared_ptr<MVRemoteModel>& model() const { return model_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The chosen or typed brand (a brand without number counts as none).
  const std::shared_ptr<MVBrand>& brand() const { return brand_; }
  const std::string& brandPlaceholder() const { return brandPlaceholder_; }

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::TextField> brandNameTextField() const { return brandField_; }
  std::shared_ptr<ui::TextField> remoteModelTextField() const { return modelField_; }
  std::shared_ptr<ui::TextField> diyAuthorTextField() const { return authorField_; }
  std::shared_ptr<ui::TextField> machineTypeField() const { return typeField_; }
  std::shared_ptr<ui::TextView> commentTextView() const { return commentView_; }
  std::shared_ptr<ui::Label> groupLabel() const { return groupLabel_; }
  std::shared_ptr<ui::Button> selectBrandButton() const { return selectBrandButton_; }
  std::shared_ptr<ui::Button> doneButton() const { return doneButton_; }

  // Pushes the brand list (a new remote only).
  void selectBrand();
  void onBrandSelected(const std::shared_ptr<MVBrand>& brand) override;
  // The brand field's text taken as a brand (end of its editing).
  void brandTyped();
  // Resigns the first responder of the form.
  void tapHandler();
  // The author, brand, model field or comment view that is first responder.
  ui::View* getFirstResponseView() const;
  void btnFinishedHandler();

 private:
  class FieldDelegate;
  friend class FieldDelegate;
  void keyboardWillShow(const platform::Notification& n);
  void keyboardWillChangeFrame(const platform::Notification& n);
  void keyboardWillHide();
  void avoidKeyboard(double keyboardHeight, const ui::View* responder);

  KeyList diyKeys_;
  bool remoteKeyChanged_ = false;
  int32_t machineType_ = 0;
  bool isNewRemote_ = true;
  std::shared_ptr<MVRemoteModel> model_;
  std::shared_ptr<MVBrand> brand_;
  std::string brandPlaceholder_;
  // Whether an existing remote is edited (the current item is a remote).
  bool editing_ = false;
  remote::DIYRemoteSaver saver_;
  std::shared_ptr<remote::EditSnapshot> editSnapshot_;
  app::JSFormValidation validation_;

  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<ui::Label>> captions_;
  std::shared_ptr<ui::TextField> brandField_;
  std::shared_ptr<ui::Button> selectBrandButton_;
  std::shared_ptr<ui::TextField> modelField_;
  std::shared_ptr<ui::TextField> authorField_;
  std::shared_ptr<ui::TextField> typeField_;
  std::shared_ptr<ui::TextView> commentView_;
  std::shared_ptr<ui::Label> groupLabel_;
  std::shared_ptr<ui::Button> doneButton_;
};
