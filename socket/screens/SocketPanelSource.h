// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of the smart-socket panel share: the table's source and
// the delegate of the headers, cards, heartbeat listeners, alerts and
// sheets, and finding the panel again from a weak pointer. Only the panel's
// own files include it.
#pragma once

#include <memory>

#include "socket/MVWiFiSocketOutletHeartBeatDataListener.h"
#include "socket/screens/SocketHeaderView.h"
#include "socket/screens/SocketTableViewCell.h"
#include "socket/screens/SocketViewController.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/TableView.h"

namespace socket_screens {

// The panel, while it is there.
inline std::shared_ptr<SocketViewController> lockPanel(const std::weak_ptr<ui::ViewController>& weak) {
  return std::dynamic_pointer_cast<SocketViewController>(weak.lock());
}

}  // namespace socket_screens

// The table's data source and delegate, and the delegate of the headers,
// cards, heartbeat listeners, alerts and sheets; it lives as long as the panel.
class SocketViewController::Source : public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public SocketHeaderViewDelegate,
                                     public SocketTableViewCellDelegate,
                                     public MVWiFiSocketOutletHeartBeatDataListenerDelegate,
                                     public ui::AlertViewDelegate,
                                     public ui::ActionSheetDelegate {
 public:
  explicit Source(SocketViewController& owner) : owner_(owner) {}

  // ---- table
  int numberOfSections(ui::TableView&) override { return static_cast<int>(owner_.socketList_.size()); }
  int numberOfRows(ui::TableView&, int section) override;
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return SocketTableViewCell::kHeight; }
  double heightForHeader(ui::TableView&, int) override { return SocketHeaderView::kHeight; }
  double heightForFooter(ui::TableView&, int) override { return 1; }
  ui::ViewPtr viewForHeader(ui::TableView&, int section) override;

  // ---- header
  void editNameDidClick(int64_t section) override { owner_.editNameDidClick(section); }
  void toggleOpenSection(int64_t section) override { owner_.toggleOpenSection(section); }
  void connectSocket(int64_t section) override { owner_.connectSocket(section); }
  void operateSocketPower(bool on, int64_t section) override { owner_.operateSocketPower(on, section); }

  // ---- card
  void authorizeDidClicked() override { owner_.authorizeDidClicked(); }
  void setTimeDidClicked() override { owner_.setTimeDidClicked(); }
  void constantTaskAction() override { owner_.constantTaskAction(); }
  void sleepChartDidClicked() override { owner_.sleepChartDidClicked(); }
  void remoteDidClicked() override { owner_.remoteDidClicked(); }
  void usbImageDidClicked() override { owner_.usbImageDidClicked(); }
  void repeatImageDidClicked() override { owner_.repeatImageDidClicked(); }

  // ---- heartbeats
  void onReceiveWiFiSocketOutletHeatBeatData(const std::shared_ptr<MVWiFiSocketOutlet>& device,
                                             const MVWiFiSocketOutletHeartBeatList& data) override {
    owner_.onHeartbeat(device, data);
  }

  // ---- the rename alert
  void alertView(ui::AlertView& alert, int buttonIndex) override;

  // ---- the sheets: only the destructive button acts
  void actionSheet(ui::ActionSheet& sheet, int buttonIndex) override;

 private:
  SocketViewController& owner_;
};
