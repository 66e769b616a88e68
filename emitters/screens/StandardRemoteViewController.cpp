// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/StandardRemoteViewController.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "emitters/EmitterInUse.h"
#include "emitters/MVIrSender.h"
#include "emitters/MVLiteRemote.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/PindleKeyMapUtil.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/StandardRemoteList.h"
#include "emitters/StdRemoteImageNames.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "platform/Analytics.h"
#include "platform/DeviceProfile.h"
#include "platform/MVStringUtil.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/widgets/SharedViewHelpers.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/TextField.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using namespace emitters::screens;
using RemotePtr = std::shared_ptr<MVRemote>;

// Lists the remembered Bluetooth accessories as sections and manages the remotes stored on the
// connected one: connecting, downloading, deleting, renaming the accessory and sounding its alarm.
// In a section's data, row 0 is a marker for the control row and the remotes follow from row 1.
// openSectionIndex_ decides which section shows rows, and downloads go to that section. Accessory
// calls finish later through callbacks that hold the section strongly and the screen weakly, so a
// result can still be recorded after the screen has gone. importData_ marks a running download,
// whose pending remote is the last row.
int32_t machineTypeOf(const RemotePtr& remote) {
  auto machine = remote ? remote->machine() : nullptr;
  return machine ? machine->_machineType : 0;
}

// Used to compare remote ids without regard to case. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The pointer form of any_cast returns null instead of throwing when the row holds something else,
// such as the string marker in row 0. A null result therefore means the row carries no remote.
RemotePtr remoteOfRow(const std::any& row) {
  const auto* remote = std::any_cast<RemotePtr>(&row);
  return remote ? *remote : nullptr;
}

}  // namespace

class StandardRemoteViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(StandardRemoteViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::TableView&) override { return static_cast<int>(owner_.sectionInfoArray_.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    const auto* info = at(section);
    // Only the open section lists rows. Two stored remotes give three rows, the control row
    // included, while an accessory that was not found shows just the try-again row.
    if (!info || section != owner_.openSectionIndex_) return 0;
    if (info->state == SectionInfo::kNotFound) return 1;
    return static_cast<int>(info->data.size());
  }
  double heightForRow(ui::TableView&, ui::IndexPath ip) override {
    const auto* info = at(ip.section);
    return info && info->state == SectionInfo::kNotFound && ip.row == 0 ? SDRemoteDetailCell3::kHeight : 44;
  }
  double heightForHeader(ui::TableView&, int) override { return SDSectionHeaderView::kHeight; }
  ui::ViewPtr viewForHeader(ui::TableView& table, int section) override {
    if (!at(section)) return nullptr;
    auto header =
        std::make_shared<SDSectionHeaderView>(ui::Rect(0, 0, table.bounds().width(), SDSectionHeaderView::kHeight));
    SDSectionHeaderView::fill(header, *owner_.sectionInfoArray_[static_cast<size_t>(section)], section, owner_.self());
    return header;
  }
  bool canEditRow(ui::TableView&, ui::IndexPath ip) override {
    const auto* info = at(ip.section);
    // Row 0 is the control row, or the try-again row of an accessory that was not found; neither
    // can be deleted.
    return info && info->state != SectionInfo::kNotFound && ip.row >= 1;
  }
  std::string titleForDeleteConfirmationButton(ui::TableView&, ui::IndexPath) override {
    return platform::localized("Delete");
  }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override {
    // The table row is not removed here. deleteRow asks the accessory first, and the row goes once
    // that has succeeded.
    if (style == ui::TableViewCellEditingStyle::Delete) owner_.deleteRow(ip);
  }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    const auto* info = at(ip.section);
    if (info && info->state == SectionInfo::kNotFound) return owner_.tryAgainCell(table, ip);
    if (ip.row == 0) {
      auto cell = std::dynamic_pointer_cast<SDRemoteDetailCell2>(table.dequeueReusableCell(SDRemoteDetailCell2::kReuseIdentifier));
      if (!cell) cell = std::make_shared<SDRemoteDetailCell2>();
      cell->setDelegate(owner_.self());
      auto image = cell->leftImageView();
      // A reused cell may still be animating from an earlier alarm, so it is reset to the still
      // image. While an alarm runs the image is left alone, or the reload would stop its
      // animation.
      if (!owner_.inAlarm_) {
        image->stopAnimating();
        image->setImage(ui::Image::named(emitters::images::kBtVoice0));
      }
      image->setUserInteractionEnabled(true);
      if (owner_.touch_) {
        // A reused cell may already carry the recognizer, and having it twice could toggle the
        // alarm on and off with one tap. The loop runs over a copy because each removal changes
        // the original list.
        for (const auto& r : std::vector(image->gestureRecognizers())) image->removeGestureRecognizer(r.get());
        image->addGestureRecognizer(owner_.touch_);
      }
      return cell;
    }
    auto cell = std::dynamic_pointer_cast<SDRemoteDetailCell1>(table.dequeueReusableCell(SDRemoteDetailCell1::kReuseIdentifier));
    if (!cell) cell = std::make_shared<SDRemoteDetailCell1>();
    // A row past the data, or one that holds no remote, gives an empty label instead of an invalid
    // read.
    RemotePtr remote = info && static_cast<size_t>(ip.row) < info->data.size() ? remoteOfRow(info->data[ip.row]) : nullptr;
    cell->letLable()->setText(remote ? remote->localeName() : std::string());
    // addRemoteAction appends the remote being downloaded at the end, so only the last row can
    // show the running import.
    const bool last = info && static_cast<size_t>(ip.row) + 1 == info->data.size();
    cell->importData(owner_.importData_ && last);
    return cell;
  }

 private:
  // The returned pointer is borrowed from sectionInfoArray_; do not keep it across a change of
  // that list. An index out of range gives null.
  const SectionInfo* at(int section) const {
    const auto& sections = owner_.sectionInfoArray_;
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return nullptr;
    return sections[static_cast<size_t>(section)].get();
  }
  StandardRemoteViewController& owner_;
};

StandardRemoteViewController::StandardRemoteViewController() { source_ = std::make_shared<Source>(*this); }

StandardRemoteViewController::~StandardRemoteViewController() {
  // viewWillDisappear removes only two of the observers. The one for the emitter in use, added in
  // viewDidLoad, stays until this point.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<StandardRemoteViewController> StandardRemoteViewController::self() {
  return std::dynamic_pointer_cast<StandardRemoteViewController>(weakSelf().lock());
}

void StandardRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Standard remote manager"));
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // One recognizer serves the control rows, and cellForRow attaches it to the cell it prepares, so
  // it has to exist before the table loads its rows. The screen owns it, hence the weak capture.
  touch_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->voiceAction();
  });
  inAlarm_ = false;
  // initSubView
  buildSectionsTable(source_, source_);
  tableView_->registerCell(SDRemoteDetailCell1::kReuseIdentifier, [] { return std::make_shared<SDRemoteDetailCell1>(); });
  tableView_->registerCell(SDRemoteDetailCell2::kReuseIdentifier, [] { return std::make_shared<SDRemoteDetailCell2>(); });
  tableView_->registerCell(SDRemoteDetailCell3::kReuseIdentifier, [] { return std::make_shared<SDRemoteDetailCell3>(); });
  // Set before the sections are built, because getConnectedStandardRemote takes the empty header
  // away when there are remembered names.
  tableView_->setTableHeaderView(emptyHeaderView());
  getConnectedStandardRemote();
  tableView_->reloadData();
  // Held while the screen lives: a choice made over it, or on a screen
  // pushed over it, shows here at once.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, MVIrSender::kEmitterInUseNotification, [weak](const platform::Notification&) {
        if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->onCurrentDeviceDisconnected();
      });
}

void StandardRemoteViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps one observer per name even if the screen appears twice without a
  // disappearance in between; a second observer would run each handler twice.
  center.removeObserver(this, kUpdateStandardRemoteConnected);
  center.removeObserver(this, kCurrentDeviceDisconnected);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  center.addObserver(this, kUpdateStandardRemoteConnected, [weak](const platform::Notification&) {
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->updateStandardRemote();
  });
  center.addObserver(this, kCurrentDeviceDisconnected, [weak](const platform::Notification&) {
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->onCurrentDeviceDisconnected();
  });
}

void StandardRemoteViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // voiceAction is a toggle, so calling it while the alarm is on switches the alarm off as the
  // screen leaves.
  if (inAlarm_) voiceAction();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, kUpdateStandardRemoteConnected);
  center.removeObserver(this, kCurrentDeviceDisconnected);
  auto manager = MorvekBlueStd::getDevice();
  // Reached after this screen has removed its own disconnect observer, so the announcement is for
  // the others. It is made only when this accessory is the emitter in use and its link is down.
  if (accessoryIsCurrentEmitter() && manager && !manager->isConnected()) postCurrentDeviceDisconnected();
}

std::shared_ptr<SectionInfo> StandardRemoteViewController::openSection() const {
  // A negative index and one past the list both give null, so callers need only test the pointer.
  if (openSectionIndex_ < 0 || static_cast<size_t>(openSectionIndex_) >= sectionInfoArray_.size()) return nullptr;
  return sectionInfoArray_[static_cast<size_t>(openSectionIndex_)];
}

void StandardRemoteViewController::rowsOf(SectionInfo& info, const std::string& devId) {
  // The rows are rebuilt from the stored list, so a pending download row disappears too. The
  // marker comes first, which puts the remote at position i of the list in row i + 1.
  info.data.clear();
  info.data.emplace_back(std::string(kAddRow));
  for (auto& remote : emitters::StandardRemoteList::remotesOf(devId)) info.data.emplace_back(remote);
}

// ---------------------------------------------------------------- sections

void StandardRemoteViewController::getConnectedStandardRemote() {
  // All SectionInfo objects are replaced. A connection callback that still holds an old one no
  // longer finds it with indexOf and leaves the new sections alone.
  sectionInfoArray_.clear();
  openSectionIndex_ = kNoIndex;
  const auto names = emitters::localBlueDeviceNames();
  if (!names.empty()) removeEmptyHeader();
  auto manager = MorvekBlueStd::getDevice();
  auto current = manager ? manager->getBlueDevice() : nullptr;
  for (const auto& name : names) {
    auto info = std::make_shared<SectionInfo>();
    // The remembered list holds names only, so the connected accessory is recognised by its name.
    if (current && name == current->name) {
      info->device = current;
      info->state = SectionInfo::kConnected;
      info->open = true;
      // Taken before the push_back below, so the current size is the index this section will get:
      // with one section already in the list it is 1.
      openSectionIndex_ = static_cast<int64_t>(sectionInfoArray_.size());
      rowsOf(*info, current->devId);
    } else {
      // A placeholder that knows nothing but its name; the other fields keep their defaults.
      info->device = std::make_shared<MVBlueDevice>();
      info->device->name = name;
    }
    sectionInfoArray_.push_back(info);
  }
}

void StandardRemoteViewController::updateStandardRemote() {
  getConnectedStandardRemote();
  if (tableView_) tableView_->reloadData();
}

void StandardRemoteViewController::onCurrentDeviceDisconnected() {
  auto manager = MorvekBlueStd::getDevice();
  auto open = openSection();
  // This also runs when the user picks another emitter, so an accessory that is still connected
  // keeps its section open.
  if ((manager && manager->isConnected()) || !open) return;
  open->state = SectionInfo::kNotConnected;
  open->open = false;
  // Cleared before the reload, because numberOfRows compares against this index; the section then
  // reloads with no rows.
  openSectionIndex_ = kNoIndex;
  reloadSection(open);
}

// ---------------------------------------------------------------- scanning and connecting

void StandardRemoteViewController::addScannedSection(const std::shared_ptr<SectionInfo>& info) {
  // The newest accessory comes first.
  sectionInfoArray_.insert(sectionInfoArray_.begin(), info);
  // The insertion at the front moves every section down by one, so an open section 1 becomes 2.
  // Without this step the rows would appear under the wrong accessory.
  if (openSectionIndex_ != kNoIndex) ++openSectionIndex_;
}

// The table decides by this index, not by SectionInfo::open, which rows to list. If it kept its
// value, a closed section would go on showing its rows.
void StandardRemoteViewController::sectionsClosed() { openSectionIndex_ = kNoIndex; }

void StandardRemoteViewController::connectAction(const std::shared_ptr<SectionInfo>& info) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || !info || !info->device) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const int code =
      manager->connect(info->device, kConnectSeconds, [weak, info](std::shared_ptr<MVBlueDevice> reported, int state) {
        // The section is captured strongly, so its state is updated even when the screen has gone;
        // whatever needs the screen tests s first.
        auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock());
        if (state == 2) {
          info->state = SectionInfo::kConnected;
          // The device in the report is preferred because a section built from a remembered name
          // starts with a placeholder. The placeholder is used only when the report carries none.
          auto device = reported ? reported : info->device;
          if (s) s->rowsOf(*info, device ? device->devId : std::string());
          takeConnectedAccessory(info->device ? info->device->name : std::string());
          postUpdateTitle();
          platform::analytics()->event(kConfiguredEvent, std::string());
        } else if (state == 0) {
          // Announced before the section is marked as not found, and only when this accessory is
          // the emitter in use; a failed attempt on another one is no news to other screens.
          if (accessoryIsCurrentEmitter()) postCurrentDeviceDisconnected();
          info->state = SectionInfo::kNotFound;
        }
        if (!s) return;
        const int64_t index = s->indexOf(info);
        // The sections may have been rebuilt while the connection was being made. The accessory is
        // still connected then, but this section is no longer listed.
        if (index == kNoIndex) return;
        // The open flags and openSectionIndex_ have to change together: the flag belongs to the
        // section, the index decides which rows the table shows. Both success and failure open the
        // section, the latter to show the try-again row.
        for (auto& other : s->sectionInfoArray_) other->open = false;
        info->open = true;
        s->openSectionIndex_ = index;
        if (s->tableView_) s->tableView_->reloadData();
      });
  // This covers only the start of the attempt; its outcome arrives in the callback above. Codes
  // other than these two pass without a message.
  if (code == MorvekBlueStd::kStarted) {
    connectionStarted(info);
  } else if (code == MorvekBlueStd::kNoPeripheral) {
    toast(view().get(), platform::localized("Connect error"));
  }
}

// ---------------------------------------------------------------- downloading

void StandardRemoteViewController::remoteDidAdd(ui::Button&) {
  // One download at a time: remote_ and importData_ can describe only one, and the pending remote
  // must stay the last row.
  if (importData_) {
    toast(view().get(), platform::localized("Downloading data, please wait"));
    return;
  }
  auto open = openSection();
  auto store = MVDataManager::sharedManager();
  if (!open || !store) return;
  // The ids of the remotes already in the open section, in lower case to match the comparison
  // below. The marker row yields no remote and is passed over.
  std::vector<std::string> held;
  for (const auto& row : open->data)
    if (auto r = remoteOfRow(row); r && r->_id) held.push_back(lower(*r->_id));
  std::vector<RemotePtr> candidates;
  for (auto& remote : store->getDownloadRemotes()) {
    if (!remote) continue;
    const std::string id = lower(remote->_id.value_or(""));
    if (std::find(held.begin(), held.end(), id) == held.end()) candidates.push_back(remote);
  }
  if (candidates.empty()) {
    toast(view().get(), platform::localized("No remote to download"));
    return;
  }
  // Names and candidates are filled in the same order, so the picked index leads straight to the
  // remote. The callback keeps its own copy of the candidates, and later changes in the store
  // cannot shift the index.
  std::vector<std::string> names;
  for (const auto& r : candidates) names.push_back(r->localeName());
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  ui::HQActionSheetStringPicker::showWithTitle(
      std::nullopt, names, 0, platform::localized("OK"), platform::localized("Cancel"),
      [weak, candidates](ui::HQActionSheetStringPicker&, long index, std::optional<std::string>) {
        auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock());
        if (!s || index < 0 || static_cast<size_t>(index) >= candidates.size()) return;
        s->downloadCandidate(candidates[static_cast<size_t>(index)]);
      },
      nullptr);
}

void StandardRemoteViewController::downloadCandidate(const RemotePtr& remote) {
  // A remote with _uei set is refused before anything is stored in remote_.
  if (remote->_uei) {
    toast(view().get(), platform::localized("This remote couldn't download to PinDle"));
    return;
  }
  const int32_t type = machineTypeOf(remote);
  // Type 2 is refused only when both checks fail. A non-zero result from isProtocolAirRemote or a
  // true one from isNoScreenAirRemote lets it through.
  if (type == 2 && MVRemoteUtil::isProtocolAirRemote(remote) == 0 && !MVRemoteUtil::isNoScreenAirRemote(remote)) {
    toast(view().get(),
          platform::localized("Download learned air conditioning remote by other users is currently not supported"));
    return;
  }
  // Kept in the member because the location question is answered later: the sheet and the popup
  // both end in sendRemote, which reads it from here.
  remote_ = remote;
  auto open = openSection();
  const int32_t location = emitters::storeLocationForMachineType(type);
  const std::string devId = open && open->device ? open->device->devId : std::string();
  // When the default location for the type is free, no question is asked. The location is passed
  // as 0, and the completion in addRemoteAction records the location that addRemote reports back.
  if (!emitters::StandardRemoteList::isLocationInUse(devId, location)) {
    sendRemote(0);
    return;
  }
  const std::string message = platform::format(
      platform::localized("This location is used by %@, please select another one"), {emitters::storeLocationName(location)});
  // Type 2 chooses on an action sheet between two answers, which actionSheet turns into locations
  // 0 and 4. Other types get the popup with locations 1 to 4.
  if (type == 2) {
    sheet_ = showLocationSheet(message, self());
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The popup comes up only after a delay, by which time the screen may have gone, so the screen
  // is held weakly and looked up again.
  platform::mainQueue().after(kPopupDelayMs, [weak, message] {
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->alertPopupView(message);
  });
}

void StandardRemoteViewController::actionSheet(ui::ActionSheet& sheet, int buttonIndex) {
  auto manager = MorvekBlueStd::getDevice();
  // The link may have dropped while the sheet was open, so it is checked again. The check comes
  // before the one for Cancel, so cancelling without a connection shows the message too.
  if (!manager || !manager->isConnected()) {
    toast(view().get(), platform::localized("PinDle not connected"));
    return;
  }
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  // The first button sends with location 0, the second with location 4; any other index sends
  // nothing.
  if (buttonIndex == 0) sendRemote(0);
  if (buttonIndex == 1) sendRemote(4);
}

void StandardRemoteViewController::alertPopupView(const std::string& title) {
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  popupView_ = locationPopup(title, [weak](ui::Button& button) {
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->selectPosition(button);
  });
  popupView_->show();
}

void StandardRemoteViewController::selectPosition(ui::Button& button) {
  // Each button's tag is the base plus its location, so base + 3 means location 3.
  const int location = button.tag() - kLocationButtonTag;
  // Dismissed before the connection check, so the popup closes even when the download cannot go
  // ahead.
  if (popupView_) popupView_->dismiss();
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || !manager->isConnected()) {
    toast(view().get(), platform::localized("PinDle not connected"));
    return;
  }
  // Tags that do not map to locations 1 to 4 just close the popup.
  if (location >= 1 && location <= 4) sendRemote(location);
}

void StandardRemoteViewController::sendRemote(int32_t location) {
  if (!remote_) return;
  auto lite = PindleKeyMapUtil::makeLiteRemote(remote_);
  // A null compact remote is passed on all the same: addRemoteAction reports it as a failed
  // download.
  if (lite) lite->setStoreLoc(location);
  addRemoteAction(lite);
}

void StandardRemoteViewController::addRemoteAction(std::shared_ptr<MVLiteRemote> lite) {
  auto info = openSection();
  if (!info) return;
  // Handles the failures known before this method returns, which is why capturing this directly is
  // enough; the completion below must go through the weak pointer. The reload flag is false for a
  // failure reported early, since no pending row has been added by then.
  auto failed = [this, info](bool reload, int code) {
    toastAddFailed(view().get(), downloadFailureKey(code));
    importData_ = false;
    if (reload) reloadSection(info);
  };
  auto manager = MorvekBlueStd::getDevice();
  // A remote that yields no compact remote cannot be downloaded.
  if (!lite || !manager) {
    failed(true, 0);
    return;
  }
  // Copied because remote_ may be cleared or replaced before the completion runs. The copy is also
  // how the completion recognises its own pending row.
  auto remote = remote_;
  const std::string devId = info->device ? info->device->devId : std::string();
  const std::string remoteId = remote && remote->_id ? *remote->_id : std::string();
  // addRemote may report a failure before it returns, when no pending row exists yet. These two
  // flags let the callback leave such a code for the lines after the call. They are shared because
  // the callback can outlive this method.
  auto returned = std::make_shared<bool>(false);
  auto failedEarly = std::make_shared<int>(0);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const bool started = manager->addRemote(lite, [weak, info, remote, devId, remoteId, returned, failedEarly](
                                                    std::optional<std::string>, int location, int code) {
    // A code of 5 arriving during the call, for example, is only stored here; the code after
    // addRemote then shows the message once.
    if (code != 0 && !*returned) {
      *failedEarly = code;
      return;
    }
    auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock());
    // The list is written only after a successful download, and with the location the accessory
    // reported. kept is false both for a failed download and for one the list could not store.
    const bool kept = code == 0 && emitters::StandardRemoteList::record(devId, remoteId, location);
    if (kept) {
      if (!s) return;
      // Rebuilding the rows from the list replaces the pending row with the recorded one, so it
      // does not have to be removed separately.
      s->rowsOf(*info, devId);
      s->importData_ = false;
      s->remote_ = nullptr;
      s->reloadSection(info);
      return;
    }
    // The pending row goes.
    auto& rows = info->data;
    // The rows may have been rebuilt in the meantime. The last one is removed only if it is still
    // this remote; otherwise a stored remote would vanish from view.
    if (!rows.empty() && remoteOfRow(rows.back()) == remote) rows.pop_back();
    if (!s) return;
    // Not shown as done when the list could not keep it: the next start
    // would not list it.
    if (code == 0) toastNotKept(s->view().get(), platform::textKey("Add remote failed"));
    else toastAddFailed(s->view().get(), downloadFailureKey(code));
    s->importData_ = false;
    s->reloadSection(info);
  });
  *returned = true;
  // An early failure is tested first, so that its code reaches the message whatever addRemote
  // returned.
  if (*failedEarly != 0) {
    failed(false, *failedEarly);
  } else if (started) {
    // The remote goes to the end of the rows and importData_ is set before the reload, because
    // cellForRow shows the import on the last row only while that flag is on.
    info->data.emplace_back(remote);
    importData_ = true;
    reloadSection(info);
  } else {
    // Not started and no code reported: the general failure with code 0.
    failed(true, 0);
  }
}

// ---------------------------------------------------------------- deleting

void StandardRemoteViewController::deleteRow(ui::IndexPath ip) {
  // Row 0 is the control row, and the table may have changed since the swipe, so both indexes are
  // checked before use.
  if (ip.section < 0 || static_cast<size_t>(ip.section) >= sectionInfoArray_.size() || ip.row < 1) return;
  auto info = sectionInfoArray_[static_cast<size_t>(ip.section)];
  if (static_cast<size_t>(ip.row) >= info->data.size()) return;
  auto remote = remoteOfRow(info->data[static_cast<size_t>(ip.row)]);
  if (!remote || !info->device) return;
  // The stored entry knows the location the accessory needs for the deletion. A remote without an
  // entry, such as one still being downloaded for the first time, cannot be deleted.
  auto entry = emitters::StandardRemoteList::entryForRemote(info->device->devId, remote->_id.value_or(""));
  auto manager = MorvekBlueStd::getDevice();
  if (!entry || !manager) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const size_t row = static_cast<size_t>(ip.row);
  // Deletion goes in three steps: the accessory, then the stored list, then the row. A failure at
  // any step leaves the later ones untouched, so the screen keeps showing what the list holds.
  manager->deleteRemote(machineTypeOf(remote), static_cast<int>(entry->location()),
                        [weak, info, remote, row, entry = *entry](bool ok) {
                          auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock());
                          if (!ok) {
                            if (s) toast(s->view().get(), platform::localized("Remove remote failed"));
                            return;
                          }
                          if (!emitters::StandardRemoteList::remove(entry)) {
                            // The row stays, as the next start lists it.
                            if (s) toastNotKept(s->view().get(), platform::textKey("Remove remote failed"));
                            return;
                          }
                          auto& rows = info->data;
                          // Rows may have shifted while the accessory was working, so the index
                          // counts only if the same remote is still there. If not, nothing is
                          // erased.
                          if (row < rows.size() && remoteOfRow(rows[row]) == remote)
                            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
                          if (s) s->reloadSection(info);
                        });
}

// ---------------------------------------------------------------- renaming

void StandardRemoteViewController::standardDidEdit(ui::Button&) {
  auto manager = MorvekBlueStd::getDevice();
  // OK comes first in the list of buttons, so it has index 0, the one alertView acts on.
  alert_ = ui::AlertView::create(platform::localized("Edit Name"), "", self(), "",
                                 {platform::localized("OK"), platform::localized("Cancel")});
  alert_->setAlertViewStyle(ui::AlertView::Style::PlainTextInput);
  if (auto field = alert_->textFieldAtIndex(0)) {
    field->setText(manager ? manager->getName() : std::string());
    field->setReturnKeyType(ui::TextField::ReturnKey::Done);
  }
  alert_->show();
}

void StandardRemoteViewController::alertView(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex != 0) return;
  auto field = alert.textFieldAtIndex(0);
  // Trimmed before validation, so spaces around the name neither count towards its length nor get
  // stored.
  const std::string name = mvstring::trim(field ? field->text() : std::string());
  switch (MorvekBlueStd::validateName(name)) {
    case 1:
      toast(view().get(), platform::localized("Please input a name"));
      return;
    case 2:
      toast(view().get(),
            platform::localized("The device name is too long, up to four Chinese characters or 13 English letters"));
      return;
    default:
      break;
  }
  auto manager = MorvekBlueStd::getDevice();
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // started is false when there is no manager or the rename could not begin, and the message after
  // the call covers both. Once it has begun, the outcome comes through the callback.
  const bool started = manager && manager->rename(name, [weak, name](bool ok) {
    auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock());
    if (!s) return;
    if (!ok) {
      toast(s->view().get(), platform::localized("Rename failed"));
      return;
    }
    for (auto& info : s->sectionInfoArray_) {
      if (info->state != SectionInfo::kConnected || !info->device) continue;
      // The remembered list and the scan name in one write.
      const bool kept = emitters::renameLocalBlueDeviceName(info->device->name, name, info->device->identifier);
      if (auto store = MVDataManager::sharedManager(); !kept && store && s->isViewLoaded()) {
        // The accessory took the name; the emitter list and the next scan
        // keep the stored one, and the stack says why.
        toast(ui::stackHost(*s), store->lastWriteFaultText());
      }
      // Changed only after the stored name, because the call above needs the old name to find the
      // entry.
      info->device->name = name;
      // The visible header is updated in place; a section that has no header view yet takes the
      // name from its device when one is built.
      if (info->headerView) info->headerView->label()->setText(name);
    }
    // Where it is the emitter in use, every screen that names it shows the new name.
    emitters::accessoryRenamed();
    s->scanAction();
  });
  if (!started) toast(view().get(), platform::localized("Rename failed"));
}

// ---------------------------------------------------------------- Pindle and alarm

void StandardRemoteViewController::standardSwitch(bool on) {
  if (auto manager = MorvekBlueStd::getDevice()) manager->pindle(on);
}

std::shared_ptr<ui::ImageView> StandardRemoteViewController::alarmImage() const {
  // Null when there is no table, no open section, or row 0 is not a control cell, as with the
  // try-again row. voiceAction then still switches the alarm, just without the animation.
  if (!tableView_ || openSectionIndex_ == kNoIndex) return nullptr;
  auto cell = tableView_->cellForRowAtIndexPath(ui::IndexPath::forRow(0, static_cast<int>(openSectionIndex_)));
  auto* control = dynamic_cast<SDRemoteDetailCell2*>(cell.get());
  return control ? control->leftImageView() : nullptr;
}

void StandardRemoteViewController::voiceAction() {
  // Every call flips the state: the first starts the alarm and the second stops it.
  // viewWillDisappear relies on this.
  inAlarm_ = !inAlarm_;
  auto manager = MorvekBlueStd::getDevice();
  if (manager) manager->alarm(inAlarm_);
  auto image = alarmImage();
  if (!inAlarm_) {
    if (image) {
      image->stopAnimating();
      image->setImage(ui::Image::named(emitters::images::kBtVoice0));
    }
    return;
  }
  if (image) {
    image->setAnimationImages({ui::Image::named(emitters::images::kBtVoice0), ui::Image::named(emitters::images::kBtVoice1),
                               ui::Image::named(emitters::images::kBtVoice2)});
    // Three images share 2 seconds, about 0.67 seconds each. The repeat count of 0 means the
    // animation runs until it is stopped.
    image->setAnimationDuration(2.0);
    image->setAnimationRepeatCount(0);
    image->startAnimating();
  }
  // The switch-off reaches the accessory even when the screen has gone.
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The cell may be dropped before the timer fires, so its image is held weakly and skipped if it
  // has gone.
  std::weak_ptr<ui::ImageView> weakImage = image;
  // Ends the alarm by itself after kAlarmMs. The image, the accessory and the screen are handled
  // separately, so the loss of one does not keep the others from being reset.
  platform::mainQueue().after(kAlarmMs, [weak, weakImage] {
    if (auto i = weakImage.lock()) {
      i->stopAnimating();
      i->setImage(ui::Image::named(emitters::images::kBtVoice0));
    }
    if (auto m = MorvekBlueStd::getDevice()) m->alarm(false);
    if (auto s = std::dynamic_pointer_cast<StandardRemoteViewController>(weak.lock())) s->inAlarm_ = false;
  });
}
