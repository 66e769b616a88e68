// SPDX-License-Identifier: GPL-3.0-or-later
// The learning screen: teaches the keys of a self-made remote, either a new
// one on a chosen template or the store's current remote ("Edit IR"). The
// user starts a learn on the current emitter, waits in a pop-up while the
// learn repeats, sees the received signal with its quality and protocol and
// may test it, says in the key picker which key it belongs to, and finally
// hands the learned keys to the finishing screen ("finishDiy").
//
// The decisions live in remote::DIYLearningModel and the learn in
// remote::DIYLearnCycle; this screen draws them and asks the user.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyNames.h"
#include "model/MVRemoteModel.h"
#include "remote/DIYLearnCycle.h"
#include "remote/DIYLearningModel.h"
#include "remote/screens/DiyDetailCell.h"
#include "remote/screens/KeyTableView.h"
#include "remote/screens/RemoteIrKeySelectHelper.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Control.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/JSPopupView.h"

class DIYRemoteViewController : public ui::ViewController,
                                public remote::DIYLearnCycleView,
                                public KeyTableViewDelegate,
                                public ui::AlertViewDelegate,
                                public ui::HQActionSheetCustomPickerDelegate,
                                public DiyDetailCellDelegate {
 public:
  static constexpr double kMargin = 10;
  static constexpr double kPictureSide = 44;
  static constexpr double kHeaderHeight = 44;
  static constexpr double kRowHeight = 44;
  static constexpr double kButtonHeight = 30;
  static constexpr double kBottomBand = 50;  // below the table
  static constexpr double kToastSeconds = 2;
  static constexpr int64_t kIdleTimerMs = 120000;
  static constexpr double kWaitAnimationSeconds = 1.5;
  // The temperature wheel's columns.
  static constexpr double kTemperatureColumnWidth = 60;
  static constexpr double kKindColumnWidth = 260;

  DIYRemoteViewController();
  ~DIYRemoteViewController() override;

  // ---- set by the opener before the screen is pushed
  // YES: a new remote is made; NO: the store's current remote is edited.
  void setIsNewRemote(bool isNewRemote) { isNewRemote_ = isNewRemote; }
  bool isNewRemote() const { return isNewRemote_; }
  // The layout template of a new remote (may be none); in edit mode the
  // edited remote's, once the screen is loaded.
  void setModel(std::shared_ptr<MVRemoteModel> model) { template_ = std::move(model); }
  std::shared_ptr<MVRemoteModel> model() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  remote::DIYLearningModel& learning() { return *learning_; }
  remote::DIYLearnCycle& cycle() { return *cycle_; }
  int learnStatus() const { return cycle_ ? cycle_->learnStatus() : 0; }

  std::shared_ptr<ui::ImageView> machineImageView() const { return machineImageView_; }
  std::shared_ptr<ui::Label> modelNameLabel() const { return modelNameLabel_; }
  std::shared_ptr<ui::View> headerView() const { return headerView_; }
  const std::vector<std::shared_ptr<ui::Label>>& headerLabels() const { return headerLabels_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::Button> doneButton() const { return doneButton_; }
  std::shared_ptr<ui::Button> startDiyBtn() const { return startDiyBtn_; }
  // The waiting pop-up or the received-signal dialog, whichever came last.
  const ui::JSPopupViewPtr& popupView() const { return popupView_; }
  // The last no-emitter pop-up (not kept in popupView).
  ui::JSPopupViewPtr noEmitterPopup() const { return noEmitterPopup_.lock(); }
  // The dialog's test button and the no-emitter pop-up's shop link.
  std::shared_ptr<ui::Button> testButton() const { return testButton_.lock(); }
  std::shared_ptr<ui::Button> shopButton() const { return shopButton_.lock(); }
  // The key picker, made on first use.
  RemoteIrKeySelectHelper* keySelectHelper() const { return keySelectHelper_.get(); }

  // The body width of this screen's pop-ups: S − 2 × S × m / 320 (S the
  // screen width, m 60 on a pad, else 20).
  static double popupBodyWidth();
  // The accessory shop's address for an interface language.
  static std::string shopUrl(int32_t lang);

  // ---- actions
  void startDIYAction();
  void finishDIYAction();
  void openBuyUrl(ui::Button& button);
  void btnTestHandler();
  // "Config signal": the key picker with the catalogue.
  void showConfigSiginalDialog();

  // ---- the learning cycle
  void showWaitingPopup() override;
  void dismissPopupWithoutAnimation() override;
  void showNoEmitterPopup() override;
  void showReceivedSignal(const std::shared_ptr<MVIrData>& data) override;
  void showLearnTimedOut() override;

  // ---- the key picker, the prompts and the pickers
  void keyTableViewDidSelectKey(const std::shared_ptr<MVIrKey>& key, ui::IndexPath indexPath) override;
  void alertView(ui::AlertView& alert, int buttonIndex) override;
  int numberOfComponents(ui::PickerView&) override;
  int numberOfRows(ui::PickerView&, int component) override;
  double widthForComponent(ui::PickerView&, int component) override;
  std::string titleForRow(ui::PickerView&, int row, int component) override;
  void didSelectRow(ui::PickerView&, int row, int component) override;
  void actionSheetPickerDidSucceed(ui::HQActionSheetCustomPicker&, const ui::ViewPtr& origin) override;

  // ---- the table
  void diyDetailCellSiginalDidRemove(DiyDetailCell& cell) override;

 private:
  class Source;
  friend class Source;
  std::shared_ptr<DIYRemoteViewController> self();
  void initSubViews();
  void apply(remote::DIYLearningModel::Outcome outcome);
  void afterAttach();
  void pushFinished();
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath indexPath);

  bool isNewRemote_ = false;
  std::shared_ptr<MVRemoteModel> template_;
  std::shared_ptr<remote::DIYLearningModel> learning_;
  // The learning list's key names, read together as the remote's other
  // screens read them; read again when the list changes.
  mvkeynames::RemoteKeyNames keyNames_;
  std::shared_ptr<remote::DIYLearnCycle> cycle_;
  std::shared_ptr<Source> source_;

  std::shared_ptr<ui::ImageView> machineImageView_;
  std::shared_ptr<ui::Label> modelNameLabel_;
  std::shared_ptr<ui::View> headerView_;
  std::vector<std::shared_ptr<ui::Label>> headerLabels_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> doneButton_;
  std::shared_ptr<ui::Button> startDiyBtn_;

  ui::JSPopupViewPtr popupView_;
  std::weak_ptr<ui::JSPopupView> noEmitterPopup_;
  std::weak_ptr<ui::Button> testButton_;
  std::weak_ptr<ui::Button> shopButton_;
  std::unique_ptr<RemoteIrKeySelectHelper> keySelectHelper_;
  // The lists while a screen pushed on top is in front.
  struct Held {
    remote::DIYLearningModel::KeyList learned;
    std::optional<remote::DIYLearningModel::KeyList> layout;
  };
  std::optional<Held> held_;
};
