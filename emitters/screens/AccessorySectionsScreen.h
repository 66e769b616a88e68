// SPDX-License-Identifier: GPL-3.0-or-later
// The common ground of the screens that list the remembered Bluetooth
// accessories as sections (the accessory manager and the location picker):
// the white root, the sections table over the "Start scanning" button, the
// empty-list header, scanning with its cover, and connecting a section
// directly or after a scan for its name. The screens add their rows, what a
// connection leads to and where a scanned accessory is listed.
//
// The cover lies over the screen until a scan finds its first accessory;
// from then on the sections can be used (connecting one ends the scan) and
// the scan button says that the scan goes on.
//
// Reports and completions for sections that a scan has since dropped change
// no section.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emitters/screens/SDSectionHeaderView.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/Control.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace ui {
class JSPopupView;
}

class AccessorySectionsScreen : public ui::ViewController, public SDSectionHeaderViewDelegate {
 public:
  static constexpr int kTryAgainTag = 100;  // + section
  static constexpr int kLocationButtonTag = 200;  // + location 1 to 4
  static constexpr int kScanSeconds = 15;
  static constexpr int kConnectSeconds = 30;

  void loadView() override;
  void viewDidLayoutSubviews() override;

  const std::vector<std::shared_ptr<SectionInfo>>& sectionInfoArray() const { return sectionInfoArray_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> backgroundView() const { return backgroundView_; }
  std::shared_ptr<ui::Button> scanButton() const { return scanButton_; }
  std::shared_ptr<ui::Button> emptyImageButton() const { return emptyImageButton_; }

  // ---- actions
  // Forgets the sections, closes the accessory and scans for 15 s under the
  // cover; each accessory found is listed. A scan that lists none, or is
  // refused, shows the remembered accessories again (showRemembered).
  virtual void scanAction();
  void backgroundTap();
  // The section's header button: connects a section whose accessory was seen
  // in this run, else scans for it first.
  void standardRemoteConnect(int64_t section) override;
  void scanAndConnectAction(int64_t section);
  virtual void connectAction(const std::shared_ptr<SectionInfo>& info) = 0;
  // The sections as on entry: one per remembered accessory, the connected
  // one as connected.
  virtual void getConnectedStandardRemote() = 0;
  // The screen as on entry: the remembered accessories' sections (or the
  // empty-list header when none is remembered), shown. A scan that ends with
  // no accessory listed, or that cannot start, comes back to it.
  void showRemembered();
  // "Try again" on a section not found: a fresh scan.
  void connectAgainAction(ui::Button& button);

 protected:
  // Builds the sections table ("pindleSections") with `source` as its data
  // source and delegate, and the scan button ("startScan") below it.
  void buildSectionsTable(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                          const std::shared_ptr<ui::TableViewDelegate>& delegate);
  // The header shown while no accessory is known ("noPindleHeader"): its
  // picture starts a scan.
  ui::ViewPtr emptyHeaderView();
  void removeEmptyHeader();
  int64_t indexOf(const std::shared_ptr<SectionInfo>& info) const;
  void reloadSection(const std::shared_ptr<SectionInfo>& info);
  // A connection to `info` started: every section is shown not connected
  // and closed, `info` connecting.
  void connectionStarted(const std::shared_ptr<SectionInfo>& info);

  // Where a scanned accessory goes in the list (the end unless a screen
  // says otherwise).
  virtual void addScannedSection(const std::shared_ptr<SectionInfo>& info);
  // Every section was closed or dropped.
  virtual void sectionsClosed() {}
  // The scan button while a scan runs without its cover: disabled, "Scanning".
  void showScanning(bool scanning);

  // The row of a section whose accessory was not found: "Try again" (tag
  // kTryAgainTag + section) scans afresh.
  ui::TableViewCellPtr tryAgainCell(ui::TableView& table, ui::IndexPath ip);
  // Where a remote goes when its location is taken: the sheet of the
  // default and the X location (buttons 0 and 1) over this screen, or the
  // pop-up ("locationButtons", to be shown) of the four location pictures,
  // each button tagged kLocationButtonTag + location and handed to `picked`
  // on touch-down.
  std::shared_ptr<ui::ActionSheet> showLocationSheet(const std::string& title,
                                                     std::shared_ptr<ui::ActionSheetDelegate> delegate);
  std::shared_ptr<ui::JSPopupView> locationPopup(const std::string& title, std::function<void(ui::Button&)> picked);

  std::vector<std::shared_ptr<SectionInfo>> sectionInfoArray_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> scanButton_;
  std::shared_ptr<ui::Button> emptyImageButton_;
  std::shared_ptr<ui::View> backgroundView_;
};
