// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder's faults met on the screens: every change a user makes on
// a read-only or a full data folder is made on its screen as a user makes it,
// and is refused with its message (the volume and the interval stay in
// effect and say that they are not kept). The message is still on screen
// when it has had time to be read, and what the screen shows after the
// change is what it shows after a restart on the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/MoreTableViewController.h"
#include "app/screens/SeniorSetTableViewController.h"
#include "app/screens/ShellScreens.h"
#include "account/MVUser.h"
#include "emitters/screens/AccessoryImageNames.h"
#include "emitters/screens/DeviceListViewController.h"
#include "emitters/screens/ScanPindleViewController.h"
#include "emitters/MVAudioIrDevice.h"
#include "emitters/MorvekBlueStd.h"
#include "fakes/AudioSignals.h"
#include "finding/MatchSession.h"
#include "finding/screens/MatchViewController.h"
#include "irengine/CodeCipher.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "model/MVInfrared.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "net/LocalIrDbQueries.h"
#include "net/MVWebService.h"
#include "net/MVWebServiceFallbacks.h"
#include "platform/Audio.h"
#include "platform/Ble.h"
#include "platform/DataFolderNotice.h"
#include "platform/Reachability.h"
#include "platform/SimAudio.h"
// Qt's "emit" keyword would eat the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/Strings.h"
#include "platform/UserDefaults.h"
#include "remote/FavoriteKeys.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/AddMacroKeySignalViewController.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/FinishedViewController.h"
#include "remote/screens/KeyButton.h"
#include "remote/screens/LayoutViewController.h"
#include "remote/screens/RemoteListCell.h"
#include "remote/screens/RemoteListViewController.h"
#include "remote/screens/RemoteShowViewController.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "remote/screens/SceneCollectionViewController.h"
#include "remote/screens/RemoteTabFixture.h"
#include "store/MVDataManager.h"
#include "store/WriteFailure.h"
#include "support/IrDbFixture.h"
#include "support/NoNetworkHttpClient.h"
#include "support/ShippedDatabases.h"
#include "support/FolderFaults.h"
#include "support/TempDir.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AlertView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/ProgressHUD.h"
#include "ui/kit/Storyboard.h"
#include "ui/kit/TextField.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/widgets/HQActionSheetStringPicker.h"
#include "ui/widgets/JSPopupView.h"

namespace faulty_folder_test {
namespace {

namespace fs = std::filesystem;
using Menu = RemoteShowViewController;
using Grid = FavoriatesCollectionviewController;
using Item = MoreTableViewController::Item;

constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
constexpr int32_t kPowerKey = 800;
// A message gone before this is gone before it could be read.
constexpr double kReadingSeconds = 1.5;

enum class Fault { readOnly, full };

class FaultyFolderChangesTest : public remote_tab_test::RemoteTabFixture {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(copyShippedDatabases());
    audio_ = std::make_shared<platform::SimAudio>();
    audio_->simSession()->setOutputPorts({"Headphones"});
    platform::setAudioPlatform(audio_);
    ble_ = std::make_shared<platform::SimBle>();
    platform::setBlePlatform(ble_);
    resetProcessState();
    registerShellScreens();
  }
  void TearDown() override {
    closeScreens();
    resetProcessState();
    loop().runUntilIdle();
    MVWebService::resetForTesting();
    platform::setHttpClient(nullptr);
    platform::setReachability(nullptr);
    platform::setBlePlatform(nullptr);
    platform::setAudioPlatform(nullptr);
  }

  // The shipped databases the folder starts from.
  void copyShippedDatabases() {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
  }

  static void resetProcessState() {
    MVDataManager::resetForTesting();
    MorvekBlueStd::resetForTesting();
    MVAudioIrDevice::resetForTesting();
    DataFolderNotice::resetForTesting();
  }

  // ---- the process
  void dropScreens() override {
    list_.reset();
    grid_.reset();
    menu_.reset();
    devices_.reset();
    scenes_.reset();
    match_.reset();
    scan_.reset();
  }
  // A restart asked for ends with the process.
  void closeScreens() {
    RemoteTabFixture::closeScreens();
    // An accessory's link ends with the process that made it.
    if (pindle_) ble_->central()->dropLink(pindle_->peripheral());
    loop().runUntilIdle();
  }
  // A new process on the same folder: the store and the settings as the
  // files hold them.
  void restart() {
    closeScreens();
    resetProcessState();
    platform::UserDefaults::resetForTesting(documents().string());
  }

  // The folder takes no change while the returned guard lives: it is made
  // read-only (and the process restarted on it, as a start on a read-only
  // folder), or no file may grow.
  struct Held {
    std::optional<testing_support::ScopedPermissionsHold> hold;
    std::optional<testing_support::ScopedFileSizeLimit> limit;
  };
  void putFault(Fault fault, Held& held) {
    if (fault == Fault::full) {
      held.limit.emplace(1);
      return;
    }
    held.hold.emplace();  // refused also to root
    testing_support::setFolderReadOnly(documents(), true);
    restart();
  }
  void liftFault() { testing_support::setFolderReadOnly(documents(), false); }

  // ---- what is stored before the change
  // A TV remote of the user's own with a power key, in the current scene.
  static void givenRemote(const std::string& id, const std::string& name) {
    if (store()->getRemote(id)) return;
    auto remote = std::make_shared<MVRemote>();
    remote->_id = id;
    remote->_model_id = kTvTemplate;
    remote->_machine_id = "machine-" + id;
    remote->_author_id = std::string(MVRemoteUtil::kAnonymousUserId);
    auto machine = std::make_shared<MVMachine>();
    machine->_id = remote->_machine_id;
    machine->_machineType = 1;
    machine->_serialnumber = name;
    // A brand, as Edit IR's form asks for one.
    machine->_brand_number = "BR-" + id;
    auto brand = std::make_shared<MVBrand>();
    brand->_brand_number = machine->_brand_number;
    brand->_brand_en = brand->_brand_cn = brand->_brand_tw = "Brand " + name;
    machine->setBrand(brand);
    remote->setMachine(machine);
    // Power, usable without codes, and the digits with a code each (a
    // favourite channel is sent by them).
    const Bytes code =
        ir::engineCipher().blobEncrypt(fakes::runLengthBytes(fakes::necTimings(0x00FF30CF))).value_or(Bytes());
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (const int32_t type : {kPowerKey, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
      auto key = std::make_shared<MVIrKey>();
      key->_id = id + "-" + std::to_string(type);
      key->_controller_id = id;
      key->_keyType = type;
      key->_protocol = type == kPowerKey ? 1 : 0;
      if (type != kPowerKey) {
        auto infrared = std::make_shared<MVInfrared>();
        infrared->_id = *key->_id + "-code";
        infrared->_key_id = key->_id;
        infrared->_freq = 38000;
        infrared->_infraredValue = code;
        key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{infrared});
      }
      keys.push_back(key);
    }
    remote->setKeys(keys);
    ASSERT_TRUE(store()->saveCompletedRemote(remote));
    ASSERT_TRUE(store()->addRemoteToScene(store()->getRemote(id), store()->curScene()));
  }
  static void givenTwoRemotes() {
    givenRemote("tv-1", "One");
    givenRemote("tv-2", "Two");
  }

  // ---- the screens, opened as after each start
  void stackOf(const ui::ViewControllerPtr& root) {
    nav_ = ui::make<ui::NavigationController>(root);
    setRoot(nav_);
    settle();
  }
  void openTab(const std::string& id) {
    tab_ = ui::make<Menu>();
    stackOf(tab_);
    auto remote = store()->getRemote(id);
    store()->setCurRemote(remote);
    tab_->showRemote(remote);
    settle();
  }
  remote::KeyButton* powerKey() {
    remote::KeyButton* found = nullptr;
    ui::test::detail::walk(*tab_->layoutViewController()->view(), [&](ui::View& v) {
      if (auto* b = dynamic_cast<remote::KeyButton*>(&v); b && b->tag() == kPowerKey && !found) found = b;
    });
    return found;
  }
  std::string powerKeyPlace() {
    auto* key = powerKey();
    if (!key || !key->superview()) return "<no power key>";
    const auto frame = key->superview()->frame();
    return std::to_string(frame.x()) + "," + std::to_string(frame.y());
  }
  void dragPowerKey() {
    ASSERT_TRUE(powerKey());
    pan(*powerKey(), {{12, 8}, {20, 13}});
    settle();
  }
  void reLayoutAndSave() {
    ASSERT_TRUE(choose(Menu::kReLayout));
    dragPowerKey();
    ASSERT_TRUE(choose(Menu::kSave));
  }

  void openList() {
    list_ = std::dynamic_pointer_cast<RemoteListViewController>(ui::Storyboard::instantiate("remote", "remote_list"));
    ASSERT_TRUE(list_);
    stackOf(list_);
  }
  // Each remote row's name, in order.
  std::string listRows() {
    std::string out;
    auto& table = *list_->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      table.scrollToRow(ui::IndexPath{0, row}, ui::TableView::ScrollPosition::None, false);
      settle();
      auto cell = std::dynamic_pointer_cast<RemoteListCell>(table.cellForRowAtIndexPath(ui::IndexPath{0, row}));
      if (cell) out += cell->subtitleLabel()->text() + ";";
    }
    return out;
  }
  void swipeAndTap(int row, const std::string& title) {
    auto& table = *list_->tableView();
    auto cell = table.cellForRowAtIndexPath(ui::IndexPath{0, row});
    ASSERT_TRUE(cell);
    swipe(*cell, 2);
    settle();
    for (const auto& button : table.rowActionButtons())
      if (button->currentTitle() == title) {
        tap(*button);
        settle();
        return;
      }
    ADD_FAILURE() << "row " << row << " offers no " << title;
  }

  // The favourites of the remote as its favourites key shows them, in edit
  // mode.
  void openFavouritesEditing(const std::string& id) {
    openFavourites(id);
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }
  void openFavourites(const std::string& id) {
    auto remote = store()->getRemote(id);
    ASSERT_TRUE(remote);
    auto favourites = std::make_shared<Grid::KeyList>();
    for (const auto& key : remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
      if (key && key->_keyType == remote::FavoriteKeys::kFavoriteKeyType) favourites->push_back(key);
    grid_ = std::dynamic_pointer_cast<Grid>(ui::Storyboard::instantiate("remote", "Favoriate"));
    ASSERT_TRUE(grid_);
    grid_->setMacroKeys(favourites);
    grid_->setRemote(remote);
    stackOf(grid_);
  }
  // The add screen, as the favourites' add tile opens it.
  void openFavouriteAdding(const std::string& id) {
    openFavourites(id);
    auto& grid = *grid_->collectionView();
    auto addTile = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(grid.numberOfItemsInSection(0) - 1, 0));
    ASSERT_TRUE(addTile);
    tap(*addTile);
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<AddFavoriateViewController>(nav_->topViewController()));
  }
  void addFavourite(const std::string& channel, const std::string& name) {
    auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(nav_->topViewController());
    ASSERT_TRUE(add);
    typeText(*add->channelNumTextfield(), channel);
    typeText(*add->customName(), name);
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }
  // The macro key's screen, as the add screen's button opens it.
  void openMacroAdding(const std::string& id) {
    openFavouriteAdding(id);
    auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(nav_->topViewController());
    ASSERT_TRUE(add);
    tap(*add->macroKeyButton());
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<AddMacroKeyViewController>(nav_->topViewController()));
  }
  // A macro of one step (the first remote's key of picker row 1), named.
  void addMacro(const std::string& name) {
    auto macro = std::dynamic_pointer_cast<AddMacroKeyViewController>(nav_->topViewController());
    ASSERT_TRUE(macro);
    tap(*macro->addKeyButton());
    settle();
    auto step = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(nav_->topViewController());
    ASSERT_TRUE(step);
    tap(*step->remoteButton());
    settle();
    auto picker = ui::HQActionSheetStringPicker::sharedPickerView();
    ASSERT_TRUE(picker);
    tap(*picker->doneButton());
    settle();
    tap(*step->keyButton());
    settle();
    auto* keys = step->keySelectHelper();
    ASSERT_TRUE(keys);
    auto row = keys->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(row);
    tap(*row);
    settle();
    ASSERT_FALSE(keys->popupView()->buttons().empty());
    tap(*keys->popupView()->buttons().front());
    settle();
    ASSERT_EQ(nav_->topViewController(), macro);
    typeText(*macro->macroNameTextfield(), name);
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    tap(*right.front());
    settle();
  }
  // A user signed in with a socket in the device list.
  static void givenSocket() {
    if (!store()->curUser()) {
      auto user = std::make_shared<MVUser>();
      user->_id = "u-1";
      user->_email = "u1@example.com";
      user->_token = "user-token-1";
      ASSERT_TRUE(store()->login(user));
    }
    if (!store()->getLocalWiFiSocketDeviceList().empty()) return;
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_token = "socket-token-1";
    socket->_name = "Desk socket";
    socket->_mac = "AA:BB:CC:DD:EE:01";
    ASSERT_TRUE(store()->addWifiSocketDevice(socket));
  }
  // The emitter list, laid over a screen as the remote list lays it.
  void openDeviceList() {
    auto host = ui::make<ui::ViewController>();
    stackOf(host);
    devices_ = std::dynamic_pointer_cast<DeviceListViewController>(ui::Storyboard::instantiate("remote", "device_list"));
    ASSERT_TRUE(devices_);
    host->addChildViewController(devices_);
    devices_->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(devices_->view());
    devices_->didMoveToParentViewController(host.get());
    settle();
  }
  std::string deviceRows() {
    std::string out;
    auto& table = *devices_->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(DeviceListViewController::kNameTag)) : nullptr;
      out += (name ? name->text() : std::string("<none>")) + ";";
    }
    return out;
  }

  // ---- an accessory, from the scan screen
  void openScan() {
    if (!pindle_) {
      platform::SimPindleOptions options;
      options.name = " Bedroom";
      options.identifier = "ID-BEDROOM";
      pindle_ = platform::SimPindle::create(ble_->central(), options);
    }
    scan_ = std::dynamic_pointer_cast<ScanPindleViewController>(ui::Storyboard::make("ScanPindleViewController"));
    ASSERT_TRUE(scan_);
    stackOf(ui::make<ui::ViewController>());
    nav_->push(scan_, false);
    settle();
  }
  // A scan, then Connect on the accessory found, until it is connected.
  void connectAccessory() {
    touchDown(*scan_->scanBtn());
    touchUp();
    loop().runUntilIdle();
    settle();
    ASSERT_FALSE(scan_->deviceList().empty());
    auto cell = scan_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    auto* connect = cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(ScanPindleViewController::kConnectTag)) : nullptr;
    ASSERT_TRUE(connect);
    ASSERT_TRUE(tap(*connect));
    // Until the link is up and the appliance-type grid opened over the scan.
    for (int i = 0; i < 30 && stack().back() != "deviceTypeList"; ++i) advance(0.1);
    settle();
  }
  // The emitter list as it lays itself over the screen in front: each row's
  // name and whether it is checked, then (after "|") the names alone.
  std::string emitterRows() {
    auto host = nav_ ? nav_->topViewController() : nullptr;
    if (!host) return "<no screen>";
    auto list = std::dynamic_pointer_cast<DeviceListViewController>(ui::Storyboard::instantiate("remote", "device_list"));
    if (!list) return "<no emitter list>";
    host->addChildViewController(list);
    list->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(list->view());
    list->didMoveToParentViewController(host.get());
    settle();
    std::string checks;
    std::string names;
    auto& table = *list->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
      auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(DeviceListViewController::kNameTag)) : nullptr;
      auto* check = cell ? dynamic_cast<ui::Button*>(cell->viewWithTag(DeviceListViewController::kCheckTag)) : nullptr;
      const std::string text = name ? name->text() : std::string("<none>");
      const bool checked = check && check->currentImage().sameAs(ui::Image::named(emitters::images::kCheckboxChecked));
      checks += text + (checked ? " (checked);" : ";");
      names += text + ";";
    }
    list->view()->removeFromSuperview();
    list->removeFromParentViewController();
    settle();
    return checks + "|" + names;
  }

  std::string favouriteTiles() {
    std::string out;
    auto& grid = *grid_->collectionView();
    for (int item = 0; item < grid.numberOfItemsInSection(0); ++item) {
      auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
      auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(Grid::kNameLabelTag)) : nullptr;
      out += (name ? name->text() : std::string("<none>")) + ";";
    }
    return out;
  }

  // ---- Edit IR, from the tab's menu
  std::shared_ptr<DIYRemoteViewController> openEditIr() {
    EXPECT_TRUE(choose(Menu::kEditIR));
    auto editor = std::dynamic_pointer_cast<DIYRemoteViewController>(nav_->topViewController());
    EXPECT_TRUE(editor);
    return editor;
  }
  // The learning screen's Done and its confirmation's OK: the form in front.
  std::shared_ptr<FinishedViewController> doneAndConfirm(DIYRemoteViewController& editor) {
    tap(*editor.doneButton());
    settle();
    auto confirm = self_made_test::frontJsPopup(*this);
    EXPECT_TRUE(confirm);
    if (!confirm) return nullptr;
    tap(*confirm->buttons().at(1));
    settle();
    auto form = std::dynamic_pointer_cast<FinishedViewController>(nav_->topViewController());
    EXPECT_TRUE(form);
    return form;
  }
  // The model each remote of the drawer's list is shown with.
  static std::string remoteModels(FaultyFolderChangesTest&) {
    std::string out;
    for (const auto& item : store()->remoteList()) {
      auto remote = std::dynamic_pointer_cast<MVRemote>(item);
      out += (remote && remote->machine() ? remote->machine()->_serialnumber.value_or("") : "?") + ";";
    }
    return out;
  }
  // The key types of the remote on the tab, as it holds them.
  static std::string tabKeys(FaultyFolderChangesTest&) {
    auto remote = std::dynamic_pointer_cast<MVRemote>(store()->curRemote());
    if (!remote) return "<none>";
    std::vector<int32_t> types;
    for (const auto& key : remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
      if (key) types.push_back(key->_keyType);
    std::sort(types.begin(), types.end());
    std::string out;
    for (const int32_t type : types) out += std::to_string(type) + ";";
    return out;
  }

  // ---- the scenes' grid, as the remote list opens it
  void openScenes() {
    scenes_ = std::dynamic_pointer_cast<SceneCollectionViewController>(ui::Storyboard::instantiate("remote", "Scene"));
    ASSERT_TRUE(scenes_);
    stackOf(ui::make<ui::ViewController>());
    nav_->push(scenes_, false);
    settle();
  }
  std::string sceneTiles() {
    std::string out;
    auto& grid = *scenes_->collectionView();
    for (int item = 0; item < grid.numberOfItemsInSection(0); ++item) {
      auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
      auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(SceneCollectionViewController::kNameTag)) : nullptr;
      out += (name ? name->text() : std::string("<none>")) + ";";
    }
    return out;
  }
  // A long press on the scene of `name`, then the sheet's Delete.
  void deleteScene(const std::string& name) {
    const auto& list = scenes_->sceneList();
    int item = -1;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->_name == name) item = static_cast<int>(i);
    ASSERT_GE(item, 0);
    auto& grid = *scenes_->collectionView();
    const auto frame = grid.frameForItem({0, item});
    longPress(grid, ui::Point(frame.x() + frame.width() / 2 - grid.contentOffset().x,
                              frame.y() + frame.height() / 2 - grid.contentOffset().y));
    auto sheet = frontActionSheet();
    ASSERT_TRUE(sheet);
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) != platform::localized("Delete")) continue;
      chooseSheet(i);
      settle();
      return;
    }
    FAIL() << "no Delete";
  }

  void openSettings() {
    menu_ = std::dynamic_pointer_cast<MoreTableViewController>(ui::Storyboard::instantiate("more", "more"));
    ASSERT_TRUE(menu_);
    stackOf(menu_);
  }
  ui::TableViewCellPtr settingsRow(int item) {
    const auto ip = MoreTableViewController::indexPathForItem(item);
    menu_->tableView()->scrollToRow(ip, ui::TableView::ScrollPosition::None, false);
    settle();
    return menu_->tableView()->cellForRowAtIndexPath(ip);
  }
  void tapSettingsRow(int item) {
    auto row = settingsRow(item);
    ASSERT_TRUE(row);
    tap(*row);
    settle();
  }
  // The language row, and whether a restart is asked for.
  std::string languageShown() {
    auto row = settingsRow(Item::kAppLanguage);
    return (row ? row->detailTextLabel()->text() : std::string("<no row>")) +
           (frontAlert() ? " / restart asked" : "");
  }
  SeniorSetTableViewController& advanced() {
    return *std::dynamic_pointer_cast<SeniorSetTableViewController>(nav_->topViewController());
  }
  void openAdvanced() {
    openSettings();
    tapSettingsRow(Item::kAdvancedSettings);
    ASSERT_TRUE(std::dynamic_pointer_cast<SeniorSetTableViewController>(nav_->topViewController()));
  }

  // ---- the match screen, answered offline by the built-in code database
  // The add-remote screen with the match screen over it, on Sony cameras
  // (tried key by key, one remote after another), its first key come in.
  void openMatch() {
    if (!codeTables_) {
      codeTables_ = std::make_unique<ir::ScopedIrDbTables>(irdbtest::fixtureTables());
      codes_ = std::make_unique<MVLocalIrDb>();
    }
    platform::setHttpClient(
        std::make_shared<testing_support::NoNetworkHttpClient>(testing_support::NoNetworkHttpClient::Mode::Refused));
    platform::setReachability(std::make_shared<platform::SimReachability>(false));
    MVWebService::resetForTesting();
    MVWebServiceFallbacks::install(MVWebService::sharedWebService(), std::make_shared<MVLocalIrDbQueries>(codes_.get()));
    store()->setMachineType(7);
    store()->brandName = "Sony";
    store()->brandNumbers = {irdbtest::brandNumber(irdbtest::kSony)};
    store()->brandMatchType = 1;
    stackOf(ui::Storyboard::instantiate("remote", "add_remote"));
    match_ = std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match"));
    ASSERT_TRUE(match_);
    nav_->push(match_, true);
    settle();
    ASSERT_TRUE(loop().runUntil([&] { return match_->session()->currentIrKey() != nullptr; }, 10000));
    settle();
  }
  bool onMatch() { return nav_ && nav_->topViewController() == match_; }
  // The first key works, the next comes in; "Download", "Yes" to "All keys
  // work?", and OK to the model name when it is asked.
  void addFromMatch() {
    ASSERT_TRUE(tap(*match_->btnTestButton()));
    advance(MatchViewController::kAnswerDelay);
    ASSERT_TRUE(tap(*match_->btnUsefull()));
    settle();
    ASSERT_TRUE(onMatch());
    auto right = nav_->navigationBar()->rightViews();
    ASSERT_FALSE(right.empty());
    ASSERT_TRUE(tap(*right.front()));
    settle();
    auto question = frontOverlay<ui::AlertController>();
    ASSERT_TRUE(question);
    ASSERT_EQ(question->message(), platform::localized("All keys work?"));
    ASSERT_TRUE(answerAlert(platform::localized("Yes")));
    settle();
    if (frontOverlay<ui::AlertController>()) {
      ASSERT_TRUE(answerAlert(platform::localized("OK")));
      settle();
    }
  }


  std::shared_ptr<platform::SimAudio> audio_;
  std::shared_ptr<platform::SimBle> ble_;
  std::shared_ptr<RemoteListViewController> list_;
  std::shared_ptr<Grid> grid_;
  std::shared_ptr<MoreTableViewController> menu_;
  std::shared_ptr<DeviceListViewController> devices_;
  std::shared_ptr<SceneCollectionViewController> scenes_;
  std::shared_ptr<MatchViewController> match_;
  std::shared_ptr<ScanPindleViewController> scan_;
  std::shared_ptr<platform::SimPindle> pindle_;
  std::unique_ptr<ir::ScopedIrDbTables> codeTables_;
  std::unique_ptr<MVLocalIrDb> codes_;
};

// One change a user makes: what is stored before it, the screen it is made
// on (opened again after the restart), the change, and what the screen
// shows of it.
struct Change {
  const char* name;
  std::function<void(FaultyFolderChangesTest&)> given;
  std::function<void(FaultyFolderChangesTest&)> open;
  std::function<void(FaultyFolderChangesTest&)> make;
  std::function<std::string(FaultyFolderChangesTest&)> shown;
  // In effect at once though not kept (said so): the volume and the interval.
  bool inEffectUntilClosed = false;
  // Asks for a restart, which is gone after it: the language.
  bool asksRestart = false;
  // What else holds once the change is refused (the way to try it again).
  std::function<void(FaultyFolderChangesTest&)> refusedLeaves = nullptr;
  // What a restart ends though it is kept (an accessory's connection): only
  // what `shown` gives before a "|" is compared after one.
  bool restartEndsPart = false;
  // Serves this run though not kept (an accessory connected): shown until a
  // restart, which shows what was there before.
  bool servesThisRun = false;
  // The refusal is said in an alert naming what is not kept (an accessory):
  // the name it gives.
  std::function<std::string(FaultyFolderChangesTest&)> saidOfName = nullptr;
};

class FaultyFolderChangesTable : public FaultyFolderChangesTest {
 protected:
  using T = FaultyFolderChangesTest;
  static std::string remoteIds(T&) {
    std::string out;
    for (const auto& item : store()->remoteList()) out += item->getId().value_or("?") + ";";
    return out;
  }
  static std::vector<Change> changes() {
    return {
        {"Delete in the remote's menu", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openTab("tv-1"); },
         [](T& t) { ASSERT_TRUE(t.choose(Menu::kDelete)); }, remoteIds},
        {"Delete in the remote list", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openList(); },
         [](T& t) { t.swipeAndTap(1, platform::localized("Delete")); }, [](T& t) { return t.listRows(); }},
        {"Rename in the remote list", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openList(); },
         [](T& t) {
           t.swipeAndTap(1, platform::localized("Rename"));
           auto alert = t.frontOverlay<ui::AlertController>();
           ASSERT_TRUE(alert);
           ASSERT_FALSE(alert->textFields().empty());
           t.typeText(*alert->textFields()[0], "Kitchen");
           ASSERT_TRUE(t.answerAlert(platform::localized("OK")));
           t.settle();
         },
         [](T& t) { return t.listRows(); }},
        {"Save of a re-layout", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openTab("tv-1"); },
         [](T& t) { t.reLayoutAndSave(); }, [](T& t) { return t.powerKeyPlace(); }},
        {"Reset layout",
         [](T& t) {
           givenTwoRemotes();
           t.openTab("tv-1");
           t.reLayoutAndSave();
         },
         [](T& t) { t.openTab("tv-1"); }, [](T& t) { ASSERT_TRUE(t.choose(Menu::kResetLayout)); },
         [](T& t) { return t.powerKeyPlace(); }},
        {"Delete of a favourite in edit mode",
         [](T&) {
           givenTwoRemotes();
           auto remote = store()->getRemote("tv-1");
           if (store()->db()->getInt("SELECT count(*) FROM tb_key WHERE keyType=-90") > 0) return;
           ASSERT_TRUE(remote::FavoriteKeys::storeFavoriteKey(remote::FavoriteKeys::makeFavoriteKey("Evening", remote->_id, {})));
         },
         [](T& t) { t.openFavouritesEditing("tv-1"); },
         [](T& t) {
           auto cell = t.grid_->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
           ASSERT_TRUE(cell);
           t.tap(*cell);
           t.settle();
         },
         [](T& t) { return t.favouriteTiles(); }},
        {"Add of a favourite", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openFavouriteAdding("tv-1"); },
         [](T& t) { t.addFavourite("12", "News"); }, [](T& t) { return t.favouriteTiles(); }},
        {"Add of a macro key", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openMacroAdding("tv-1"); },
         [](T& t) { t.addMacro("Movie"); }, [](T& t) { return t.favouriteTiles(); }},
        {"Socket removed from the device list", [](T&) { givenSocket(); }, [](T& t) { t.openDeviceList(); },
         [](T& t) {
           ASSERT_TRUE(t.deleteRow(*t.devices_->tableView(), ui::IndexPath::forRow(1, 0)));
           t.settle();
         },
         [](T& t) { return t.deviceRows(); }},
        {"Rename of the model in Edit IR", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openListedTab("tv-1"); },
         [](T& t) {
           auto editor = t.openEditIr();
           ASSERT_TRUE(editor);
           auto form = t.doneAndConfirm(*editor);
           ASSERT_TRUE(form);
           form->remoteModelTextField()->setText("Kitchen");
           t.tap(*form->doneButton());
           t.settle();
         },
         remoteModels},
        {"Done after Back from Edit IR's form", [](T&) { givenTwoRemotes(); }, [](T& t) { t.openListedTab("tv-1"); },
         [](T& t) {
           auto editor = t.openEditIr();
           ASSERT_TRUE(editor);
           ASSERT_TRUE(t.doneAndConfirm(*editor));
           t.tap(*t.nav_->navigationBar()->backButton());
           t.settle();
           ASSERT_EQ(t.nav_->topViewController(), editor);
           ASSERT_GE(self_made_test::learnNewKey(t, *editor), 0);
           auto form = t.doneAndConfirm(*editor);
           ASSERT_TRUE(form);
           t.tap(*form->doneButton());
           t.settle();
         },
         tabKeys},
        {"Delete of a scene",
         [](T&) {
           for (const auto& scene : store()->getSceneList())
             if (scene->_name == "Den") return;
           ASSERT_TRUE(store()->addScene("Den", "Den", "scene_bedroom.png"));
         },
         [](T& t) { t.openScenes(); }, [](T& t) { t.deleteScene("Den"); }, [](T& t) { return t.sceneTiles(); }},
        {"Add from the match screen", [](T&) {}, [](T& t) { t.openMatch(); }, [](T& t) { t.addFromMatch(); },
         remoteIds, false, false,
         [](T& t) {
           // Nothing of the remote found is stored; the user stays with it
           // and may take it again.
           EXPECT_TRUE(t.onMatch());
           auto found = t.match_->session()->lastOKRemote();
           ASSERT_TRUE(found);
           EXPECT_FALSE(store()->getRemote(found->_id));
           EXPECT_TRUE(t.match_->downloadItem()->isEnabled());
         }},
        {"Choice of the language", [](T&) {}, [](T& t) { t.openSettings(); },
         [](T& t) {
           t.tapSettingsRow(Item::kAppLanguage);
           ASSERT_TRUE(t.chooseSheet(0));  // simplified Chinese
           t.settle();
         },
         [](T& t) { return t.languageShown(); }, /*inEffectUntilClosed=*/false, /*asksRestart=*/true},
        {"Vibration switched", [](T&) {}, [](T& t) { t.openAdvanced(); },
         [](T& t) {
           t.tap(*t.advanced().vibrateSwitch());
           t.settle();
         },
         [](T& t) { return std::string(t.advanced().vibrateSwitch()->isOn() ? "on" : "off"); }},
        {"Volume", [](T&) {}, [](T& t) { t.openAdvanced(); },
         [](T& t) {
           ASSERT_TRUE(t.slide(*t.advanced().volumeSlider(), 55.7));
           t.settle();
         },
         [](T& t) { return t.advanced().volumeLabel()->text(); }, true},
        {"Interval", [](T&) {}, [](T& t) { t.openAdvanced(); },
         [](T& t) {
           ASSERT_TRUE(t.slide(*t.advanced().intervalSlider(), 620.4));
           t.settle();
         },
         [](T& t) { return t.advanced().intervalLabel()->text(); }, true},
        {"An accessory connected on the scan screen", [](T&) {}, [](T& t) { t.openScan(); },
         [](T& t) { t.connectAccessory(); }, [](T& t) { return t.emitterRows(); }, false, false,
         [](T& t) {
           // The appliance-type grid opened over the scan screen stays, the
           // refusal above it; the accessory connected is the one in use.
           ASSERT_FALSE(t.stack().empty());
           EXPECT_EQ(t.stack().back(), "deviceTypeList");
           EXPECT_TRUE(store()->device() == std::static_pointer_cast<MVIrDevice>(MorvekBlueStd::getDevice()));
         },
         true, true,
         [](T& t) {
           EXPECT_FALSE(t.scan_->deviceList().empty());
           return t.scan_->deviceList().empty() ? std::string() : t.scan_->deviceList().front()->name;
         }},
    };
  }
};

TEST_F(FaultyFolderChangesTable, WhatTheScreenShowsAfterARefusedChangeIsWhatItShowsAfterARestart) {
  struct FaultCase {
    const char* name;
    Fault fault;
    StoreWriteFault said;
  };
  for (const FaultCase& f : {FaultCase{"read-only folder", Fault::readOnly, StoreWriteFault::readOnly},
                             FaultCase{"full disk", Fault::full, StoreWriteFault::full}}) {
    for (const Change& change : changes()) {
      SCOPED_TRACE(std::string(f.name) + ": " + change.name);
      restart();
      change.given(*this);
      restart();
      change.open(*this);
      const std::string before = change.shown(*this);

      std::string afterChange;
      {
        Held held;
        putFault(f.fault, held);
        if (f.fault == Fault::readOnly) change.open(*this);
        change.make(*this);
        afterChange = change.shown(*this);
        // Still there once it has had time to be read, on whatever screen
        // the change left in front.
        advance(kReadingSeconds);
        std::string expected = storeWriteFaultText(f.said);
        if (change.inEffectUntilClosed)
          expected += "\n" + platform::localized(SeniorSetTableViewController::kNotKeptText);
        if (change.saidOfName) {
          // By its name, until the alert is answered.
          auto alert = frontAlert();
          ASSERT_TRUE(alert);
          EXPECT_EQ(alert->message(), platform::format(platform::localized("AccessoryNotRemembered %1$@ %2$@"),
                                                       {change.saidOfName(*this), expected}));
          EXPECT_EQ(toastsShown(), std::vector<std::string>{});
        } else {
          EXPECT_EQ(toastsShown(), std::vector<std::string>{expected});
        }
        if (change.refusedLeaves) change.refusedLeaves(*this);
        closeScreens();
      }
      liftFault();

      restart();
      change.open(*this);
      const std::string afterRestart = change.shown(*this);
      if (change.inEffectUntilClosed || change.servesThisRun) {
        // In effect until the application closes, and said not to be kept.
        EXPECT_NE(afterChange, before);
        EXPECT_EQ(afterRestart, before);
      } else {
        EXPECT_EQ(afterChange, afterRestart);
        EXPECT_EQ(afterRestart, before);
      }
    }
  }
}

// The same changes on a folder that takes them: each is stored, and the
// screen after a restart shows it (the table's changes are real changes).
TEST_F(FaultyFolderChangesTable, OnAFolderThatTakesThemEachChangeIsKept) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    // A fresh folder per change: each starts from the shipped databases.
    restart();
    for (const auto& entry : fs::directory_iterator(documents())) fs::remove_all(entry.path());
    ASSERT_NO_FATAL_FAILURE(copyShippedDatabases());
    restart();
    change.given(*this);
    restart();
    change.open(*this);
    const std::string before = change.shown(*this);
    change.make(*this);
    const std::string afterChange = change.shown(*this);
    EXPECT_NE(afterChange, before);
    if (change.asksRestart) {
      // The restart asked for is gone after it: the row is compared.
      EXPECT_NE(afterChange.find(" / restart asked"), std::string::npos) << afterChange;
      restart();
      change.open(*this);
      EXPECT_EQ(change.shown(*this) + " / restart asked", afterChange);
      continue;
    }
    restart();
    change.open(*this);
    if (change.restartEndsPart) {
      const std::string after = change.shown(*this);
      EXPECT_EQ(after.substr(after.find('|')), afterChange.substr(afterChange.find('|')));
      continue;
    }
    EXPECT_EQ(change.shown(*this), afterChange);
  }
}

}  // namespace
}  // namespace faulty_folder_test
