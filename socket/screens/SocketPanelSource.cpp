// SPDX-License-Identifier: GPL-3.0-or-later
#include "socket/screens/SocketPanelSource.h"

#include "platform/Strings.h"
#include "socket/MVWiFiSocketOutletResponseUtil.h"
#include "socket/screens/SocketAirChoice.h"
#include "ui/kit/Label.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"

using namespace socketpanel;

// Fills the panel's table from the owner's state, one section per socket, and turns the answers of
// alerts and sheets into calls on the owner. A header stands for its socket, and the card is the
// section's single row, there only while openSection_ names that section. Headers and cards get
// the source itself as delegate, so their taps come back through it to the owner.
int SocketViewController::Source::numberOfRows(ui::TableView&, int section) {
  return section == owner_.openSection_ && isValidSection(owner_.openSection_, owner_.socketList_.size()) ? 1 : 0;
}

ui::TableViewCellPtr SocketViewController::Source::cellForRow(ui::TableView& table, ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<SocketTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  // The cast gives null for no reusable cell as well as for one of another type; both get a new
  // card.
  if (!cell) cell = ui::make<SocketTableViewCell>();
  if (auto socket = owner_.socketAt(ip.section)) {
    cell->canAuthorize(socket->_group == 1);
    cell->setSocketTemp(socket->_deviceTemp);
    cell->setUsbSwitch(socket->_usb);
    cell->setRepeatSwitch(socket->_repeat);
  }
  cell->setDelgate(owner_.source_);
  return cell;
}

ui::ViewPtr SocketViewController::Source::viewForHeader(ui::TableView&, int section) {
  auto socket = owner_.socketAt(section);
  if (!socket) return nullptr;
  auto header = ui::make<SocketHeaderView>(ui::Rect(0, 0, owner_.tableView_->bounds().width(), SocketHeaderView::kHeight));
  header->plugNameLabel()->setText(socket->_name.value_or(MVWiFiSocketOutletResponseUtil::kProductName));
  header->setAddress(socket->_ip.value_or(std::string()));
  header->setSection(section);
  header->setDelegate(owner_.source_);
  // Renaming is offered only on the open section and only in a settled on or off state, so
  // kSwitching hides the button too.
  header->editNameBtn()->setHidden(
      !((socket->_connectState == kPowerOn || socket->_connectState == kPowerOff) && section == owner_.openSection_));
  header->connectAction(socket->_connectState);
  owner_.headers_[section] = header;
  return header;
}

void SocketViewController::Source::alertView(ui::AlertView& alert, int buttonIndex) {
  if (alert.tag() != kRenameAlertTag) return;
  // Only button 1 confirms; any other ends the edit by clearing editSection_. A confirmed alert
  // without a field passes on an empty name.
  if (buttonIndex != 1) {
    owner_.editSection_ = kNoSection;
    return;
  }
  auto field = alert.textFieldAtIndex(0);
  owner_.renameConfirmed(field ? field->text() : std::string());
}

void SocketViewController::Source::actionSheet(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex != sheet.destructiveButtonIndex()) return;
  if (sheet.tag() == kRemoteSheetTag) {
    owner_.push(ui::Storyboard::instantiate("remote", "deviceTypeList"));
    return;
  }
  // Any tag other than kRemoteSheetTag lands here.
  socket_screens::openAirBrandList(owner_);
}
