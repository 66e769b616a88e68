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

#include "emitters/screens/AccessorySectionsScreen.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class MVRemote;
class MVLiteRemote;
namespace ui {
class JSPopupView;
}

class SelectStandardRemoteViewController : public AccessorySectionsScreen,
                                           public ShowSDRemoteMapViewControllerDelegate,
                                           public ui::ActionSheetDelegate {
 public:
  static constexpr double kRowHeight = 80;

  SelectStandardRemoteViewController();
  ~SelectStandardRemoteViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The remote to download; set before the screen loads.
  void setRemote(std::shared_ptr<MVRemote> remote) { remote_ = std::move(remote); }
  std::shared_ptr<MVRemote> remote() const { return remote_; }

  int64_t connectIndex() const { return connectIndex_; }
  std::shared_ptr<ui::JSPopupView> popupView() const { return popupView_; }
  std::shared_ptr<MVLiteRemote> liteRemote() const { return liteRemote_; }

  // ---- actions
  void keyReflectionFinished(std::shared_ptr<MVLiteRemote> remote) override;
  void actionSheet(ui::ActionSheet& sheet, int buttonIndex) override;
  void selectPositionAction(ui::Button& button);
  void scanAction() override;
  void connectAction(const std::shared_ptr<SectionInfo>& info) override;
  // The connected accessory tapped while the remote is still to download
  // (its location question closed unanswered): the question again.
  void standardRemoteSelected(int64_t section) override;
  void addRemoteAction(std::shared_ptr<MVLiteRemote> remote);
  void getConnectedStandardRemote() override;
  void updateStandardRemote();

 private:
  class Source;
  // The location for the connected section: the prompt when it is in use,
  // else the key-map screen.
  void chooseLocation(const std::shared_ptr<SectionInfo>& info);
  void openKeyMap(int32_t location);
  void showPrompt(int64_t location, int32_t machineType);
  std::shared_ptr<SelectStandardRemoteViewController> self();

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVRemote> remote_;
  int64_t connectIndex_ = kNoIndex;
  std::shared_ptr<MVLiteRemote> liteRemote_;
  std::shared_ptr<ui::JSPopupView> popupView_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  bool loaded_ = false;
};
