// SPDX-License-Identifier: GPL-3.0-or-later
// The location picker: puts one remote into a storage location of a
// Bluetooth accessory. It lists the remembered accessories as sections, scans
// and connects, chooses the location from the remote's appliance type (asking
// when the location already holds a remote), opens the key-map screen, and
// downloads the compact remote the key map hands back; a download that
// succeeds is recorded and the screen returns to the root screen.
//
// Connection reports and download completions for sections that a rebuild or
// a scan has since dropped change no section.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "emitters/screens/SDSectionHeaderView.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVRemote;
class MVLiteRemote;
namespace ui {
class JSPopupView;
}

class SelectStandardRemoteViewController : public ui::ViewController,
                                           public SDSectionHeaderViewDelegate,
                                           public ShowSDRemoteMapViewControllerDelegate,
                                           public ui::ActionSheetDelegate {
 public:
  static constexpr int kLocationButtonTag = 200;  // + location 1 to 4
  static constexpr int kReconnectTag = 100;       // + section
  static constexpr double kRowHeight = 80;
  static constexpr int kScanSeconds = 15;
  static constexpr int kConnectSeconds = 30;

  SelectStandardRemoteViewController();
  ~SelectStandardRemoteViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The remote to download; set before the screen loads.
  void setRemote(std::shared_ptr<MVRemote> remote) { remote_ = std::move(remote); }
  std::shared_ptr<MVRemote> remote() const { return remote_; }

  const std::vector<std::shared_ptr<SectionInfo>>& sectionInfoArray() const { return sectionInfoArray_; }
  int64_t connectIndex() const { return connectIndex_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> backgroundView() const { return backgroundView_; }
  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::Button> placeholderButton() const { return placeholderButton_; }
  std::shared_ptr<ui::JSPopupView> popupView() const { return popupView_; }
  std::shared_ptr<MVLiteRemote> liteRemote() const { return liteRemote_; }

  // ---- actions
  void keyReflectionFinished(std::shared_ptr<MVLiteRemote> remote) override;
  void standardRemoteConnect(int64_t section) override;
  void actionSheet(ui::ActionSheet& sheet, int buttonIndex) override;
  void selectPositionAction(ui::Button& button);
  void scanAction();
  void backgroundTap();
  void connectAction(const std::shared_ptr<SectionInfo>& info);
  void scanAndConnectAction(int64_t section);
  void connectAgainAction(ui::Button& button);
  void addRemoteAction(std::shared_ptr<MVLiteRemote> remote);
  void getConnectedStandardRemote();
  void updateStandardRemote();

 private:
  class Source;
  // The location for the connected section: the prompt when it is in use,
  // else the key-map screen.
  void chooseLocation(const std::shared_ptr<SectionInfo>& info);
  void openKeyMap(int32_t location);
  void showPrompt(int64_t location, int32_t machineType);
  // The section's index while it is listed, else kNoIndex.
  int64_t indexOf(const std::shared_ptr<SectionInfo>& info) const;
  void redraw(const std::shared_ptr<SectionInfo>& info);
  void removePlaceholder();
  ui::ViewPtr tableHeaderView();
  std::shared_ptr<SelectStandardRemoteViewController> self();

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVRemote> remote_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<SectionInfo>> sectionInfoArray_;
  int64_t connectIndex_ = kNoIndex;
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<MVLiteRemote> liteRemote_;
  std::shared_ptr<ui::JSPopupView> popupView_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::Button> placeholderButton_;
  bool loaded_ = false;
};
