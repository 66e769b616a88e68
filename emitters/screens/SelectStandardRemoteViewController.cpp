// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/screens/SelectStandardRemoteViewController.h"

#include <algorithm>
#include <string>

#include "emitters/MVIrSender.h"
#include "emitters/MVLiteRemote.h"
#include "emitters/MorvekBlueStd.h"
#include "emitters/PindleKeyMapUtil.h"
#include "emitters/ScanDeviceNames.h"
#include "emitters/StandardRemoteList.h"
#include "emitters/StdRemoteImageNames.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/AccessoryScreens.h"
#include "emitters/screens/SDRemoteDetailCell.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/widgets/JSPopupView.h"

namespace {

using namespace emitters::screens;

// Gives 0 without a remote or a machine, so callers can pass on whatever they hold.
int32_t machineTypeOf(const std::shared_ptr<MVRemote>& remote) {
  auto machine = remote ? remote->machine() : nullptr;
  return machine ? machine->_machineType : 0;
}

}  // namespace

// The table's data source and delegate; it lives as long as the screen.
class SelectStandardRemoteViewController::Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit Source(SelectStandardRemoteViewController& owner) : owner_(owner) {}

  int numberOfSections(ui::TableView&) override { return static_cast<int>(owner_.sectionInfoArray_.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    const auto& sections = owner_.sectionInfoArray_;
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    // A section has a row just in the not-found state, for the cell that offers another try. In
    // the other states the header is all there is.
    return sections[static_cast<size_t>(section)]->state == SectionInfo::kNotFound ? 1 : 0;
  }
  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    return owner_.tryAgainCell(table, ip);
  }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int) override { return SDSectionHeaderView::kHeight; }
  ui::ViewPtr viewForHeader(ui::TableView& table, int section) override {
    auto& sections = owner_.sectionInfoArray_;
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return nullptr;
    // A new header is made at each request; fill stores it in the section and makes the screen its
    // delegate, so taps come back with the section's index.
    auto header = std::make_shared<SDSectionHeaderView>(ui::Rect(0, 0, table.bounds().width(), SDSectionHeaderView::kHeight));
    SDSectionHeaderView::fill(header, *sections[static_cast<size_t>(section)], section, owner_.self());
    return header;
  }

 private:
  SelectStandardRemoteViewController& owner_;
};

SelectStandardRemoteViewController::SelectStandardRemoteViewController() { source_ = std::make_shared<Source>(*this); }

SelectStandardRemoteViewController::~SelectStandardRemoteViewController() {
  // The observer is registered under this pointer, which must not stay with the center once the
  // screen is gone, even if viewWillDisappear never ran.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// A strong pointer to this screen for use as a delegate, or null when nothing owns the screen any
// more.
std::shared_ptr<SelectStandardRemoteViewController> SelectStandardRemoteViewController::self() {
  return std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weakSelf().lock());
}

void SelectStandardRemoteViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(platform::localized("Select PinDle"));
  // The sections must exist before the table asks for them. This can already call chooseLocation,
  // which waits its turn because loaded_ is still false.
  getConnectedStandardRemote();
  // initSubView
  buildSectionsTable(source_, source_);
  tableView_->registerCell(SDRemoteDetailCell3::kReuseIdentifier, [] { return std::make_shared<SDRemoteDetailCell3>(); });
  if (emitters::localBlueDeviceNames().empty()) tableView_->setTableHeaderView(emptyHeaderView());
  tableView_->reloadData();
  // Set last: from here on chooseLocation opens its prompt or the key map directly.
  loaded_ = true;
}

void SelectStandardRemoteViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing first keeps a single registration if the screen appears twice without disappearing.
  // Two would rebuild the sections twice per notification and could open the key map twice.
  center.removeObserver(this, kUpdateStandardRemoteConnected);
  center.addObserver(this, kUpdateStandardRemoteConnected, [weak](const platform::Notification&) {
    if (auto s = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weak.lock())) s->updateStandardRemote();
  });
}

void SelectStandardRemoteViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // While another screen covers this one, a notification must not rebuild the sections or push
  // anything.
  platform::NotificationCenter::defaultCenter().removeObserver(this, kUpdateStandardRemoteConnected);
}

// ---------------------------------------------------------------- sections

void SelectStandardRemoteViewController::getConnectedStandardRemote() {
  // Rebuilds the list with new SectionInfo objects. Callbacks that still hold an old one notice
  // through indexOf that it is no longer listed.
  sectionInfoArray_.clear();
  connectIndex_ = kNoIndex;
  auto manager = MorvekBlueStd::getDevice();
  auto current = manager ? manager->getBlueDevice() : nullptr;
  for (const auto& name : emitters::localBlueDeviceNames()) {
    auto info = std::make_shared<SectionInfo>();
    if (current && name == current->name) {
      info->device = current;
      info->state = SectionInfo::kConnected;
      if (remote_ && remote_->_uei) {
        toast(isViewLoaded() ? view().get() : nullptr, platform::localized("uei code remote can't download to pindle"));
        break;
      }
      // Taken before the push, so it is the index the section is about to get: with two sections
      // already listed it is 2.
      connectIndex_ = static_cast<int64_t>(sectionInfoArray_.size());
      sectionInfoArray_.push_back(info);
      // With a remote waiting for download and its accessory connected, the choice of a location
      // follows without a tap.
      if (remote_) chooseLocation(info);
      continue;
    }
    info->device = std::make_shared<MVBlueDevice>();
    // Just the name is known here; the state keeps its default, not connected.
    info->device->name = name;
    sectionInfoArray_.push_back(info);
  }
}

// Runs on the notification while the screen shows. With a connected accessory and a remote
// waiting, the rebuild also opens the location choice or the key map again.
void SelectStandardRemoteViewController::updateStandardRemote() {
  getConnectedStandardRemote();
  if (tableView_) tableView_->reloadData();
}

// ---------------------------------------------------------------- location

void SelectStandardRemoteViewController::chooseLocation(const std::shared_ptr<SectionInfo>& info) {
  // While the screen loads it is not yet on the navigation stack: what
  // opens goes after the push.
  if (!loaded_) {
    std::weak_ptr<ui::ViewController> weak = weakSelf();
    // By the time the block runs, the sections may have been rebuilt, so it goes on only if this
    // one is still listed.
    platform::mainQueue().async([weak, info] {
      auto s = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weak.lock());
      if (s && s->indexOf(info) != kNoIndex) s->chooseLocation(info);
    });
    return;
  }
  if (!remote_ || !info->device) return;
  const int32_t type = machineTypeOf(remote_);
  // The machine type decides the preferred location. If the accessory already has a remote there,
  // the user is asked for another; otherwise the key map opens for it at once.
  const int32_t location = emitters::storeLocationForMachineType(type);
  if (emitters::StandardRemoteList::isLocationInUse(info->device->devId, location))
    showPrompt(location, type);
  else
    openKeyMap(location);
}

// Machine type 2 gets a sheet whose answer arrives in actionSheet, the other types a popup whose
// buttons lead to selectPositionAction. Both end in openKeyMap.
void SelectStandardRemoteViewController::showPrompt(int64_t location, int32_t machineType) {
  const std::string title = platform::format(platform::localized("This location is used by %@, please select another one"),
                                             {emitters::storeLocationName(location)});
  if (machineType == 2) {
    sheet_ = showLocationSheet(title, self());
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The screen keeps the popup, so the popup's handler holds the screen weakly to avoid a cycle.
  popupView_ = locationPopup(title, [weak](ui::Button& button) {
    auto s = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weak.lock());
    if (s) s->selectPositionAction(button);
  });
  popupView_->show();
}

void SelectStandardRemoteViewController::actionSheet(ui::ActionSheet& sheet, int buttonIndex) {
  // Tested first, so that cancelling can't be taken for a location.
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  // The button index isn't the location: the first button stands for location 0 and the second for
  // location 4.
  if (buttonIndex == 0) openKeyMap(0);
  if (buttonIndex == 1) openKeyMap(4);
}

void SelectStandardRemoteViewController::selectPositionAction(ui::Button& button) {
  // The location is coded in the tag, so a tag of kLocationButtonTag + 3 gives 3. Results outside
  // 1 to 4 close the popup and open nothing.
  const int location = button.tag() - kLocationButtonTag;
  if (popupView_) popupView_->dismiss();
  if (location >= 1 && location <= 4) openKeyMap(location);
}

// Makes a new compact remote, gives it the location and shows it for key mapping. The screen is
// the delegate, so the mapped remote comes back through keyReflectionFinished and is downloaded
// from there.
void SelectStandardRemoteViewController::openKeyMap(int32_t location) {
  if (!remote_) return;
  auto lite = PindleKeyMapUtil::makeLiteRemote(remote_);
  auto map = ui::make<ShowSDRemoteMapViewController>();
  map->setDelegate(self());
  map->setRemote(remote_);
  // Set before the map shows the remote. Where no compact remote could be made, the map is opened
  // with null.
  if (lite) lite->setStoreLoc(location);
  map->showLiteRemote(lite);
  if (auto* navigation = navigationController()) navigation->push(map, true);
}

// ---------------------------------------------------------------- download

void SelectStandardRemoteViewController::keyReflectionFinished(std::shared_ptr<MVLiteRemote> remote) {
  addRemoteAction(std::move(remote));
}

// Sends the mapped remote to the connected accessory and follows the section through downloading
// to downloaded, or back on failure. The remote must have passed the key map, and connectIndex_
// must still name a listed section.
void SelectStandardRemoteViewController::addRemoteAction(std::shared_ptr<MVLiteRemote> remote) {
  // The accessory went away while its keys were mapped: nothing is sent, and
  // the user is told so.
  if (connectIndex_ == kNoIndex || connectIndex_ < 0 || static_cast<size_t>(connectIndex_) >= sectionInfoArray_.size()) {
    toastAddFailed(view().get(), platform::textKey("PinDle not connected"));
    return;
  }
  // Kept so that the callback can write the final location into it.
  liteRemote_ = remote;
  auto info = sectionInfoArray_[static_cast<size_t>(connectIndex_)];
  // Capturing this directly is fine because the lambda is called just within this method and never
  // stored.
  auto failed = [this, info](bool redrawn, const std::string& reasonKey) {
    toastAddFailed(view().get(), reasonKey);
    info->state = SectionInfo::kNotConnected;
    if (redrawn) reloadSection(info);
  };
  // A remote that yields no compact remote, or one without a key the
  // accessory can hold, cannot be downloaded.
  const bool keyless = remote && remote->kind != MVLiteRemote::kKindAirProtocol && (!remote->keys || remote->keys->empty());
  // A remote of the air protocol kind passes without keys; any other kind needs at least one.
  if (!remote || keyless) {
    failed(true, platform::textKey("This remote couldn't download to PinDle"));
    return;
  }
  auto manager = MorvekBlueStd::getDevice();
  // Both ids are copied now, since remote_ may have changed or been cleared when the download
  // ends.
  const std::string remoteId = remote_ && remote_->_id ? *remote_->_id : std::string();
  const std::string devId = info->device ? info->device->devId : std::string();
  // The callback can report an error while addRemote is still running. These shared values tell
  // the two cases apart: with code 5 during the call, failedEarly becomes 5 and the method handles
  // it after the call; with code 5 later, returned is true and the callback handles it. The user
  // thus gets one message, not two.
  auto returned = std::make_shared<bool>(false);
  auto failedEarly = std::make_shared<int>(0);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  const bool started = manager && manager->addRemote(remote, [weak, info, returned, failedEarly, remoteId, devId](
                                                                  std::optional<std::string>, int location, int code) {
    if (code != 0 && !*returned) {
      *failedEarly = code;
      return;
    }
    auto s = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weak.lock());
    if (code != 0) {
      // The section is updated even if the screen is gone, as the callback shares ownership of it.
      info->state = SectionInfo::kNotConnected;
      if (s) {
        toastAddFailed(s->view().get(), downloadFailureKey(code));
        s->reloadSection(info);
      }
      return;
    }
    if (!emitters::StandardRemoteList::record(devId, remoteId, location)) {
      // Not shown as done: the next start would not list it.
      info->state = SectionInfo::kConnected;
      if (s) {
        toastNotKept(s->view().get(), platform::textKey("Add remote failed"));
        s->reloadSection(info);
      }
      return;
    }
    info->state = SectionInfo::kDownloaded;
    if (!s) return;
    // The location reported by the download replaces the one asked for.
    if (s->liteRemote_) s->liteRemote_->setStoreLoc(location);
    // The remote is done with. Clearing it keeps a later connection or header tap from offering
    // the same download again.
    s->remote_ = nullptr;
    s->reloadSection(info);
    if (auto* navigation = s->navigationController()) navigation->popToRoot(true);
  });
  *returned = true;
  // An early error comes first, whatever addRemote returned.
  if (*failedEarly != 0) {
    failed(false, downloadFailureKey(*failedEarly));
  } else if (started) {
    info->state = SectionInfo::kDownloading;
    reloadSection(info);
  } else {
    // With the accessory still connected the cause isn't known here, so the reason stays empty.
    failed(true, manager && manager->isConnected() ? std::string() : platform::textKey("PinDle not connected"));
  }
}

// ---------------------------------------------------------------- scanning and connecting

void SelectStandardRemoteViewController::scanAction() {
  // Cleared before the scan, so that addRemoteAction refuses to send until a connection or a
  // rebuild sets it again.
  connectIndex_ = kNoIndex;
  AccessorySectionsScreen::scanAction();
}

void SelectStandardRemoteViewController::standardRemoteSelected(int64_t section) {
  if (section < 0 || static_cast<size_t>(section) >= sectionInfoArray_.size() || !remote_) return;
  auto info = sectionInfoArray_[static_cast<size_t>(section)];
  // While the section is downloading or has finished, a tap is ignored, so no second download
  // starts from it.
  if (info->state != SectionInfo::kConnected || section != connectIndex_) return;
  chooseLocation(info);
}

void SelectStandardRemoteViewController::connectAction(const std::shared_ptr<SectionInfo>& info) {
  auto manager = MorvekBlueStd::getDevice();
  if (!manager || !info || !info->device) return;
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // The callback owns the section and can set its state even if the screen has closed or rebuilt
  // its list in the meantime.
  const int code = manager->connect(info->device, kConnectSeconds, [weak, info](std::shared_ptr<MVBlueDevice>, int state) {
    auto s = std::dynamic_pointer_cast<SelectStandardRemoteViewController>(weak.lock());
    if (state == 0) {
      if (accessoryIsCurrentEmitter()) postCurrentDeviceDisconnected();
      // This state gives the section its one row, the offer to try again.
      info->state = SectionInfo::kNotFound;
    } else if (state == 2) {
      info->state = SectionInfo::kConnected;
      if (s) {
        // Looked up when the report arrives, since the section may have moved or been dropped
        // after the connection started.
        const int64_t index = s->indexOf(info);
        if (index != kNoIndex) s->connectIndex_ = index;
      }
      // Done without the screen too: the connected accessory becomes the emitter and the title
      // follows.
      takeConnectedAccessory(info->device->name);
      postUpdateTitle();
    }
    if (!s) return;
    s->reloadSection(info);
    // Going on needs a connection, a remote waiting and a section that is still listed.
    if (state != 2 || !s->remote_ || s->indexOf(info) == kNoIndex) return;
    const int32_t type = machineTypeOf(s->remote_);
    // These types go through chooseLocation, which checks whether their location is taken. Any
    // other, such as 0 for a remote without a machine, opens the key map for location 4 straight
    // away.
    if (type == 1 || type == 2 || type == 5 || type == 10 || type == 11)
      s->chooseLocation(info);
    else
      s->openKeyMap(4);
  });
  if (code == MorvekBlueStd::kStarted) {
    connectionStarted(info);
  } else if (code == MorvekBlueStd::kNoPeripheral) {
    // Said just for a missing peripheral; other refusals leave the section as it was, without a
    // message.
    toast(view().get(), platform::localized("Connect error"));
  }
}

