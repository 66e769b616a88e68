// SPDX-License-Identifier: GPL-3.0-or-later
// The accessory manager ("Standard remote manager"): one section per
// Bluetooth accessory; scanning, connecting, the remotes the connected
// accessory holds in its four storage locations, downloading another remote
// into a location, deleting one, renaming the accessory, its Pindle switch
// and its find-me alarm. Every Bluetooth operation goes through the shared
// accessory manager.
//
// Reports and completions for sections that a scan or a rebuild has since
// dropped change no section; the deferred location pop-up is not shown once
// the screen is gone, while the alarm's switch-off still reaches the
// accessory.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "emitters/screens/SDRemoteDetailCell.h"
#include "emitters/screens/AccessorySectionsScreen.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/GestureRecognizer.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVRemote;
class MVLiteRemote;
namespace ui {
class JSPopupView;
}

class StandardRemoteViewController : public AccessorySectionsScreen,
                                     public SDRemoteDetailCell2Delegate,
                                     public ui::ActionSheetDelegate,
                                     public ui::AlertViewDelegate {
 public:
  static constexpr const char* kAddRow = "add";
  static constexpr int64_t kPopupDelayMs = 600;
  static constexpr int64_t kAlarmMs = 5000;
  static constexpr const char* kConfiguredEvent = "Pindle配置OK";

  StandardRemoteViewController();
  ~StandardRemoteViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int64_t openSectionIndex() const { return openSectionIndex_; }
  bool importData() const { return importData_; }
  bool inAlarm() const { return inAlarm_; }
  std::shared_ptr<MVRemote> remote() const { return remote_; }
  std::shared_ptr<ui::JSPopupView> popupView() const { return popupView_; }

  // ---- actions
  void getConnectedStandardRemote() override;
  void updateStandardRemote();
  void onCurrentDeviceDisconnected();
  void connectAction(const std::shared_ptr<SectionInfo>& info) override;
  void remoteDidAdd(ui::Button& button) override;
  void standardDidEdit(ui::Button& button) override;
  void standardSwitch(bool on) override;
  void actionSheet(ui::ActionSheet& sheet, int buttonIndex) override;
  void alertView(ui::AlertView& alert, int buttonIndex) override;
  void alertPopupView(const std::string& title);
  void selectPosition(ui::Button& button);
  void addRemoteAction(std::shared_ptr<MVLiteRemote> lite);
  void voiceAction();

 private:
  class Source;
  friend class Source;
  std::shared_ptr<SectionInfo> openSection() const;
  void rowsOf(SectionInfo& info, const std::string& devId);
  void addScannedSection(const std::shared_ptr<SectionInfo>& info) override;
  void sectionsClosed() override;
  // The candidate at `index` of the string picker chosen.
  void downloadCandidate(const std::shared_ptr<MVRemote>& remote);
  void sendRemote(int32_t location);
  void deleteRow(ui::IndexPath ip);
  std::shared_ptr<ui::ImageView> alarmImage() const;
  std::shared_ptr<StandardRemoteViewController> self();

  std::shared_ptr<Source> source_;
  int64_t openSectionIndex_ = kNoIndex;
  bool importData_ = false;
  std::shared_ptr<MVRemote> remote_;
  bool inAlarm_ = false;
  std::shared_ptr<ui::JSPopupView> popupView_;
  std::shared_ptr<ui::TapGestureRecognizer> touch_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::shared_ptr<ui::AlertView> alert_;
};
