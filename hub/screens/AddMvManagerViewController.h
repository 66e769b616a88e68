// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a home hub: the hub shows its family group's invitation code as a
// QR code of digits. Four pages (introduction, scan, progress, error) lead
// through scanning the code, peeking at the group, joining it (messaging
// group, then family group), loading it with its members and keeping it as
// a hub whose orders go to the host member's messaging account. A hub
// already known is shown on the home screen instead. The user's family ids
// are set up first when missing (as the family tab does); a join waits for
// that set-up and never goes out with member id 0.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/Label.h"
#include "ui/kit/QrReaderView.h"
#include "ui/kit/ViewController.h"
#include "ui/widgets/QrScanPanel.h"

class MVFamilyGroupBriefInfo;

class AddMvManagerViewController : public ui::ViewController {
 public:
  AddMvManagerViewController();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void loadGroupInfo();
  void showAddManagerView();
  void showScanDeviceView();
  void showConfigManagerView();
  void showAddManagerErrorView(const std::string& title, const std::string& subtitle);
  void scanCodeAction();
  void peekGroupAction(const std::optional<std::string>& code);
  void reTryAction();

  std::shared_ptr<ui::View> addManagerView() const { return addManagerView_; }
  std::shared_ptr<ui::View> scanDeviceView() const { return scanDeviceView_; }
  std::shared_ptr<ui::View> configManagerView() const { return configManagerView_; }
  std::shared_ptr<ui::View> addManagerErrorView() const { return addManagerErrorView_; }
  std::shared_ptr<ui::QrReaderView> reader() const { return scan_.reader(); }
  std::shared_ptr<ZbarOverlayView> overlay() const { return scan_.overlay(); }
  std::shared_ptr<ui::Button> introButton() const { return introButton_; }
  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::Button> retryButton() const { return retryButton_; }
  std::shared_ptr<ui::Label> errorTitleLabel() const { return errorTitle_; }
  std::shared_ptr<ui::Label> errorSubtitleLabel() const { return errorSubtitle_; }
  // Whether the user's ids are being set up.
  bool settingUpIds() const { return settingUp_; }

 private:
  void setUpIds();
  void idsReady();
  void initCamera();
  void didReadSymbols(const std::vector<ui::QrSymbol>& symbols);
  void join(const std::shared_ptr<MVFamilyGroupBriefInfo>& brief);
  void removePage(std::shared_ptr<ui::View>& page);
  void showPage(const std::shared_ptr<ui::View>& page);
  void layoutPages();

  QrScanPanel scan_;
  std::shared_ptr<ui::View> addManagerView_;
  std::shared_ptr<ui::View> scanDeviceView_;
  std::shared_ptr<ui::View> configManagerView_;
  std::shared_ptr<ui::View> addManagerErrorView_;
  std::shared_ptr<ui::View> introSquare_;
  std::shared_ptr<ui::Button> introButton_;
  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::View> ring_;
  std::shared_ptr<ui::Label> progressLabel_;
  std::shared_ptr<ui::View> errorPicture_;
  std::shared_ptr<ui::Label> errorTitle_;
  std::shared_ptr<ui::Label> errorSubtitle_;
  std::shared_ptr<ui::Button> retryButton_;
  bool settingUp_ = false;
  // A join that waits for the id set-up.
  std::function<void()> afterSetUp_;
};
