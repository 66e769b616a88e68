// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screens/MoreTableViewController.h"

#include <algorithm>

#include <array>

#include "account/MVUser.h"
#include "app/StartUp.h"
#include "app/screens/SettingsImageNames.h"
#include "emitters/EmitterInUse.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MVIrSender.h"
#include "platform/Bundle.h"
#include "platform/DeviceFacts.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ScriptFallback.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/Window.h"
#include "ui/widgets/SharedViewHelpers.h"

namespace {

// The first item of each section, and one past the last of the last one.
constexpr std::array<int, 5> kSectionStarts = {MoreTableViewController::kAccount, MoreTableViewController::kDevice,
                                               MoreTableViewController::kVersion, MoreTableViewController::kFaq,
                                               MoreTableViewController::kItemCount};

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// The Device row's words for the dongle kinds: "Smart" and "Super" are never
// translated; the kind the audio-route menu's third picture stores is the
// phone's own infrared, in the user's words.
std::string dongleKindName(int64_t kind) {
  // A kind that is none of these three gives an empty string, and the Device row then shows no
  // detail.
  if (kind == MoreTableViewController::kSuperWexo) return "Super";
  if (kind == MoreTableViewController::kSmartWexo) return "Smart";
  if (kind == MoreTableViewController::kMobileWexo) return platform::localized("Mobile infrared");
  return {};
}

}  // namespace

// The table's data source and delegate, and the older dialog's delegate; it
// lives as long as the screen.
class MoreTableViewController::Source : public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::AlertViewDelegate {
 public:
  // The screen owns this object through source_, so a plain reference is enough and makes no
  // cycle.
  explicit Source(MoreTableViewController& owner) : owner_(owner) {}

  // The last entry of the table only closes the last section, so five entries make four sections.
  int numberOfSections(ui::TableView&) override { return static_cast<int>(kSectionStarts.size()) - 1; }

  int numberOfRows(ui::TableView&, int section) override {
    if (section < 0 || section + 1 >= static_cast<int>(kSectionStarts.size())) return 0;
    // The number of rows is the distance to the next section's start: with starts 0, 6 and 9,
    // section 1 has three rows. The test above lets through only sections that have a next start
    // to read.
    return kSectionStarts[static_cast<size_t>(section) + 1] - kSectionStarts[static_cast<size_t>(section)];
  }

  std::string titleForHeader(ui::TableView&, int section) override {
    // Filled in viewDidLoad(); until then, and for a section outside the list, there is no title.
    const auto& titles = owner_.sectionTitles_;
    if (section < 0 || section >= static_cast<int>(titles.size())) return {};
    return platform::localized(titles[static_cast<size_t>(section)]);
  }

  ui::TableViewCellPtr cellForRow(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) return nullptr;
    const int item = itemAt(ip);
    const auto& titles = owner_.itemTitles_;
    // An item of -1, which itemAt() gives for a path outside the table, leaves both texts empty.
    // The titles are kept as string-table keys and translated when the cell is filled.
    cell->textLabel()->setText(item >= 0 && item < static_cast<int>(titles.size())
                                   ? platform::localized(titles[static_cast<size_t>(item)])
                                   : std::string());
    cell->detailTextLabel()->setText(owner_.detailForItem(item));
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    // The version row opens nothing, so it has no arrow.
    cell->setAccessoryType(item == kVersion ? ui::TableViewCell::Accessory::None
                                            : ui::TableViewCell::Accessory::DisclosureIndicator);
    if (item == kOrientation) {
      // A square picture as high as the row.
      const double side = table.rowHeight();
      auto picture = ui::make<ui::ImageView>(ui::Rect(0, 0, side, side));
      picture->setContentMode(ui::ContentMode::ScaleAspectFit);
      // Read from the same "Portrait" setting as the row's detail text, so the two agree.
      picture->setImage(ui::Image::named(defaults().boolForKey("Portrait") ? settings::images::kPortrait
                                                                           : settings::images::kUpsideDown));
      picture->setIdentifier("orientationPicture");
      cell->setAccessoryView(picture);
    } else {
      // A reused cell may still hold the orientation picture, which would then show up in a row
      // where it does not belong.
      cell->setAccessoryView(nullptr);
    }
    return cell;
  }

  void didSelectRow(ui::TableView& table, ui::IndexPath ip) override {
    table.deselectRow(ip, false);
    owner_.didSelectItem(itemAt(ip));
  }

  // The older "Device Selection" dialog.
  void alertView(ui::AlertView&, int buttonIndex) override { owner_.answerOlderDeviceSelection(buttonIndex); }

 private:
  MoreTableViewController& owner_;
};

MoreTableViewController::MoreTableViewController() { source_ = std::make_shared<Source>(*this); }

// viewDidLoad() registers the observer under this address. It has to be taken off before the
// address is freed, or the notification centre would keep an entry for an object that no longer
// exists.
MoreTableViewController::~MoreTableViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The reverse of itemAt(). It looks for the section whose range holds the item, and the row is the
// distance from that section's start: with starts 0, 6 and 9, item 7 is row 1 of section 1. An
// item in no section gives section -1 and row -1, which itemAt() turns back into -1.
ui::IndexPath MoreTableViewController::indexPathForItem(int item) {
  for (size_t section = 0; section + 1 < kSectionStarts.size(); ++section)
    if (item >= kSectionStarts[section] && item < kSectionStarts[section + 1])
      return ui::IndexPath::forRow(item - kSectionStarts[section], static_cast<int>(section));
  return ui::IndexPath::forRow(-1, -1);
}

int MoreTableViewController::itemAt(ui::IndexPath ip) {
  if (ip.section < 0 || ip.section + 1 >= static_cast<int>(kSectionStarts.size()) || ip.row < 0) return -1;
  const int item = kSectionStarts[static_cast<size_t>(ip.section)] + ip.row;
  // A row past the end of its section must not run on into the next one: with starts 0 and 6, row
  // 6 of section 0 would otherwise pass for item 6.
  return item < kSectionStarts[static_cast<size_t>(ip.section) + 1] ? item : -1;
}

void MoreTableViewController::loadView() {
  auto root = ui::screenView(ui::Color::fromRGB255(239, 239, 244));
  tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableView::Style::Grouped);
  tableView_->setIdentifier("moreTable");
  root->addSubview(tableView_);
  setView(root);
}

void MoreTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  // One title for each section, in the order of kSectionStarts.
  sectionTitles_ = {platform::textKey("My"), platform::textKey("Settings"), platform::textKey("About"),
                    platform::textKey("Help")};
  // The order must be that of the item constants, because cellForRow() uses the item as the index
  // into this list. A new item needs its title here, its place between the section starts, and a
  // case in didSelectItem() if it is to do something.
  itemTitles_ = {platform::textKey("Account"),
                 platform::textKey("Config sync"),
                 platform::textKey("Advices/Feedback"),
                 platform::textKey("Standard remote manager"),
                 platform::textKey("家人"),
                 platform::textKey("Rewards"),
                 platform::textKey("Device"),
                 platform::textKey("Advanced Settings"),
                 platform::textKey("Orientation"),
                 platform::textKey("Version"),
                 platform::textKey("App Language"),
                 platform::textKey("FAQ")};
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  navigationItem().setRightBarButtonItem(
      ui::BarButtonItem::withImage(ui::Image::named(settings::images::kScan), [weak](ui::BarButtonItem&) {
        if (auto self = std::dynamic_pointer_cast<MoreTableViewController>(weak.lock())) self->scanCodeAction();
      }));
  // The cell needs a style with a detail label, because cellForRow() fills one for every row.
  tableView_->registerCell(kCellIdentifier, [] {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Value1, kCellIdentifier);
  });
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  tableView_->reloadData();
  // Held while the screen lives: an emitter taken while the menu shows (the
  // audio-route menu over it, a choice on another screen) is named at once.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, MVIrSender::kEmitterInUseNotification, [weak](const platform::Notification&) {
        auto self = std::dynamic_pointer_cast<MoreTableViewController>(weak.lock());
        // Only the Device row depends on the emitter in use, so the other rows are left alone.
        if (self && self->tableView_) self->tableView_->reloadRows({indexPathForItem(kDevice)});
      });
}

void MoreTableViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  ui::revealNavigationBar(*this, animated);
  // Screens pushed from here can change what the rows show, such as the login or the nickname, so
  // the table is read afresh at each appearance.
  tableView_->reloadData();
}

void MoreTableViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (tableView_ && isViewLoaded()) tableView_->setFrame(view()->bounds());
}

// Nothing is kept between calls: each detail is read from the store or the settings at the moment
// it is asked for. Reloading a row is therefore enough to bring it up to date, which is what the
// methods below rely on.
std::string MoreTableViewController::detailForItem(int item) const {
  auto store = MVDataManager::sharedManager();
  switch (item) {
    case kAccount: {
      // A missing store counts as not logged in. Someone who is logged in but has no nickname gets
      // an empty detail.
      if (!store || !store->isLogin()) return platform::localized("Not login");
      auto user = store->getCurrentUser();
      return user ? user->_nickName.value_or(std::string()) : std::string();
    }
    case kDevice: {
      // The emitter in use: the accessory or the socket by its name, the
      // dongle by its stored kind.
      const auto inUse = emitters::emitterInUse();
      // Any other kind in use falls through to the dongle's stored kind.
      if (inUse.kind == emitters::EmitterInUse::Kind::accessory || inUse.kind == emitters::EmitterInUse::Kind::socket)
        return inUse.name;
      return dongleKindName(emitters::storedDongleKind());
    }
    case kOrientation:
      return defaults().boolForKey("Portrait") ? platform::localized("Portrait") : platform::localized("Upside Down");

    case kVersion: {
      const auto& bundle = platform::Bundle::main();
      // Versions "3.2" and "14" read "3.2 (14)".
      return platform::format("%@ (%@)", {bundle.shortVersion(), bundle.buildVersion()});
    }
    case kAppLanguage:
      // Without a store the language index passed on is -1.
      return startup::languageName(store ? store->uiCurLang : -1);
    default:
      return {};
  }
}

void MoreTableViewController::push(const ui::ViewControllerPtr& screen) {
  // Outside a navigation stack the screen is simply dropped.
  if (auto* navigation = navigationController()) navigation->push(screen, true);
}

void MoreTableViewController::didSelectItem(int item) {
  auto store = MVDataManager::sharedManager();
  // Account, config sync and feedback need a user; without one they open the login page instead of
  // their own. The other items do not look at this.
  const bool loggedIn = store && store->isLogin();
  switch (item) {
    case kAccount:
      push(ui::Storyboard::instantiate("more", loggedIn ? "userinfo" : "login_needed"));
      break;
    case kConfigSync:
      push(ui::Storyboard::instantiate("more", loggedIn ? "sync" : "login_needed"));
      break;
    case kFeedback:
      push(ui::Storyboard::instantiate("more", loggedIn ? "feedback" : "login_needed"));
      break;
    case kStandardRemote:
      push(ui::Storyboard::make("StandardRemoteViewController"));
      break;
    case kFamily:
      push(ui::Storyboard::make("FamilyManagerViewController"));
      break;
    case kRewards:
      // The gold-coin tasks, and through them the exchange of coins.
      push(ui::Storyboard::instantiate("more", "TaskIndexViewController"));
      break;
    case kDevice:
      showDeviceSelection();
      break;
    case kAdvancedSettings:
      push(ui::Storyboard::instantiate("more", "senior_config"));
      break;
    case kOrientation:
      toggleOrientation();
      break;
    case kAppLanguage:
      showLanguageSheet();
      break;
    case kFaq:
      push(ui::Storyboard::make("FaqViewController"));
      break;
    default:  // the version, and anything else, does nothing
      break;
  }
}

void MoreTableViewController::scanCodeAction() {
  auto store = MVDataManager::sharedManager();
  // Here it is the current user that counts, not isLogin() as in didSelectItem().
  push(store && store->curUser() ? ui::Storyboard::make("ScanCodeViewController")
                                 : ui::Storyboard::instantiate("more", "login_needed"));
}

// ---------------------------------------------------------------- the dongle kind

void MoreTableViewController::showDeviceSelection() {
  const std::string title = platform::localized("Device Selection");
  const std::string cancel = platform::localized("Cancel");
  const std::string smart = platform::localized("Smart Wexo");
  const std::string super = platform::localized("Super Wexo");
  // Below this level the older dialog is used. It answers by button index through
  // Source::alertView() to answerOlderDeviceSelection(), while the newer one calls
  // chooseDeviceType() with the kind. The two treat "Cancel" and the volume differently, so a
  // change to one is not a change to both.
  if (platform::deviceProfile().compareLevel(kAlertActionsLevel) < 0) {
    // The order of the two names fixes the button indexes: after "Cancel" at 0 come "Smart Wexo"
    // at 1 and "Super Wexo" at 2.
    ui::AlertView::create(title, "", source_, cancel, {smart, super})->show();
    return;
  }
  auto alert = ui::AlertController::create(title, "", ui::AlertController::PreferredStyle::Alert);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Makes one handler for each action, with its kind fixed inside. The dialog may outlast the
  // screen, so the screen is held weakly.
  auto choose = [weak](int kind) {
    return [weak, kind](ui::AlertAction&) {
      if (auto self = std::dynamic_pointer_cast<MoreTableViewController>(weak.lock())) self->chooseDeviceType(kind);
    };
  };
  // "Cancel" has no handler here, so the emitter, the kind and the volume stay as they are.
  alert->addAction(ui::AlertAction::create(cancel, ui::AlertAction::Style::Cancel));
  alert->addAction(ui::AlertAction::create(smart, ui::AlertAction::Style::Default, choose(kSmartWexo)));
  alert->addAction(ui::AlertAction::create(super, ui::AlertAction::Style::Default, choose(kSuperWexo)));
  alert->present(this, true);
}

// The setting is saved first. If the save is refused, the dongle still becomes the emitter, but
// its kind and volume are left alone, so it does not work with a kind that the settings do not
// hold.
void MoreTableViewController::chooseDeviceType(int kind) {
  const bool kept = keepSetting({{"DeviceType", kind}});
  auto store = MVDataManager::sharedManager();
  if (auto sender = store ? store->irSender() : nullptr) {
    // Has to come before device() is read, which would otherwise still be the emitter used until
    // now. If the device is not a dongle even then, only the stored setting has changed.
    sender->useAudioIrDevice();
    auto dongle = std::dynamic_pointer_cast<MVAudioIrDevice>(sender->device());
    if (dongle && kept) {
      dongle->setWexoType(kind);
      dongle->setDeviceVolume(kDeviceSelectionVolume);
    }
  }
  tableView_->reloadData();
}

void MoreTableViewController::answerOlderDeviceSelection(int buttonIndex) {
  // Any answer, "Cancel" too, makes the dongle the emitter; a kind leaves the
  // volume as it is. Buttons: 0 "Cancel", 1 "Smart Wexo", 2 "Super Wexo".
  auto store = MVDataManager::sharedManager();
  auto sender = store ? store->irSender() : nullptr;
  if (sender) sender->useAudioIrDevice();
  if (buttonIndex == 1 || buttonIndex == 2) {
    const int kind = buttonIndex == 1 ? kSmartWexo : kSuperWexo;
    // Without a sender this is null. The kind is then only saved, for there is no dongle to give
    // it to.
    auto dongle = std::dynamic_pointer_cast<MVAudioIrDevice>(sender ? sender->device() : nullptr);
    // keepSetting() stands first in the condition so that the kind is saved even when there is no
    // dongle. A refused save leaves the dongle's kind unchanged.
    if (keepSetting({{"DeviceType", kind}}) && dongle) dongle->setWexoType(kind);
  }
  tableView_->reloadData();
}

// ---------------------------------------------------------------- orientation

bool MoreTableViewController::keepSetting(const Json& values, bool sayRefusal) {
  auto store = MVDataManager::sharedManager();
  // Without a store the values go straight to the settings, and a failure is returned without a
  // toast, because the text for it comes from the store.
  if (!store) return defaults().setValues(values);
  if (store->storeSettingValues(values)) return true;
  // Callers that tell the user about a refusal themselves pass false for `sayRefusal`, so that it
  // is not reported twice.
  if (sayRefusal) ui::showToast(store->lastWriteFaultText(), ui::stackHost(*this), kToastSeconds);
  return false;
}

void MoreTableViewController::toggleOrientation() {
  // The new value is the opposite of the stored one, not of how the screen is turned at the
  // moment.
  const bool portrait = !defaults().boolForKey("Portrait");
  const bool kept = keepSetting({{"Portrait", portrait}});
  // Reloaded in either case: the row reads the setting again and so shows what is really stored,
  // also after a refusal.
  tableView_->reloadData();
  // keepSetting() has already shown why. Going on would turn the status bar to an orientation that
  // the settings do not hold.
  if (!kept) return;
  // Filled with the kind of device the application runs on.
  ui::showToast(platform::format(platform::localized("Now you can rotate your %@!"), {platform::localized("computer")}),
                ui::stackHost(*this), kToastSeconds);
  ui::Application::sharedApplication().setStatusBarOrientation(
      portrait ? ui::InterfaceOrientation::Portrait : ui::InterfaceOrientation::PortraitUpsideDown);
}

// ---------------------------------------------------------------- language

void MoreTableViewController::showLanguageSheet() {
  std::vector<std::string> names;
  // The index of the button pressed is handed to chooseLanguage() as the language's index, so the
  // names must stay in the order of this list.
  for (const auto& language : startup::interfaceLanguages()) names.emplace_back(language.name);
  std::weak_ptr<ui::ViewController> weak = weakSelf();
  // Each name is in its own script; the ones the fixed families lack are
  // drawn by the system's fallback fonts, loaded without the font engine's
  // notes.
  ui::showLoadingFallbackFonts([&]() -> std::shared_ptr<ui::View> {
    auto sheet = ui::ActionSheet::create(platform::localized("App Language"), nullptr, "", "", names);
    // The lambda around this captures local variables by reference and can only run while this
    // method does. The button handler is called later, so it has its own copy of the weak pointer.
    sheet->setOnButton([weak](ui::ActionSheet&, int index) {
      if (auto self = std::dynamic_pointer_cast<MoreTableViewController>(weak.lock())) self->chooseLanguage(index);
    });
    sheet->showInView(view().get());
    return sheet;
  });
}

void MoreTableViewController::chooseLanguage(int index) {
  auto& store = defaults();
  // Choosing the language already stored writes nothing and asks for no restart. The test for
  // presence comes first so that a missing value is not taken for language 0.
  if (store.objectForKey("Language") && store.integerForKey("Language") == index) return;
  // Not kept: the language stays, and no restart is asked for. Settings
  // that cannot be read say below whether it is held or not kept.
  const bool unread = store.isUnread();
  const bool kept =
      keepSetting({{"AppleLanguages", Json::array({startup::languageCode(index)})}, {"Language", index}}, !unread);
  // Of the possible outcomes only this one stops: refused although the settings can be read. A
  // refusal with unreadable settings goes on, so that the language is still set in the data
  // manager and the dialog below says it was not kept.
  if (!kept && !unread) {
    tableView_->reloadData();
    return;
  }
  if (auto manager = MVDataManager::sharedManager()) {
    // Two different numbers: uiCurLang is the index in the list of interface languages, while
    // setCurLang() takes the data language worked out from it, the number other screens compare
    // with 0 and 1 for Chinese.
    manager->uiCurLang = index;
    manager->setCurLang(startup::dataLanguage(index));
  }
  tableView_->reloadData();

  // Settings that cannot be read give the next start the system's language:
  // no restart has the one chosen until they can be read, and none at all
  // when even the held changes could not be written.
  constexpr const char* kRestart = platform::textKey("For the settings to take effect, please restart WexoRemote");
  // Asked again and not taken from `unread`, since the answer may have changed with the write in
  // between.
  if (store.isUnread()) {
    const std::string said = platform::localized(kept ? platform::textKey("Language_HeldUntilSettingsRead")
                                                      : platform::textKey("Language_NotKept"));
    ui::AlertView::create(platform::localized("Prompt"), said, nullptr, platform::localized("OK"), {})->show();
    return;
  }
  // Said in the table's language and, when that is not English, in English too.
  const std::string english = platform::englishText(kRestart);
  const std::string translated = platform::localized(kRestart);
  // rfind() from position 0 can only match at the start, so this is a prefix test: "en" and
  // "en-GB" both count as English.
  const bool inEnglish = platform::currentLanguage().rfind("en", 0) == 0;
  const std::string message = inEnglish ? translated : platform::format("%@\n\n%@", {translated, english});
  ui::AlertView::create(platform::localized("Prompt"), message, nullptr, platform::localized("OK"), {})->show();
}
