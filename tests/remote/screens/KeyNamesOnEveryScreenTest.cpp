// SPDX-License-Identifier: GPL-3.0-or-later
// One walk over every screen that names a remote's keys, each opened as a
// user opens it and read from what it draws: the "…" sheet and the pad of
// the remote's tab, Edit IR's learning list and its key picker, the macro
// step's key picker and its key field, the socket task's key list and the
// signal the socket's and the hub's timer editors show once a key is chosen
// there, the accessory's
// key-map picture and its missing-key picker, the match screen's key under
// test, and the favourites' tiles. On remotes whose names are hard to read ("balance l"
// beside "balance r", a colour set R-/G-/Y-/B-TV3 with STOP-TV3 and
// PAUSE-TV3), in four languages, the same key reads the same on every
// screen that names it, no two keys of a screen read alike, a direction
// beside its twin reads as a direction, and a colour set and the keys of
// its source read as stored. The screens are listed in one table: a screen
// that names keys joins it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/screens/ShellScreens.h"
#include "emitters/KeyMapDrawing.h"
#include "emitters/PindleKeyMapUtil.h"
#include "emitters/screens/ShowSDRemoteMapViewController.h"
#include "fakes/ScriptedEmitter.h"
#include "hub/screens/AddTimerRemoteViewController.h"
#include "finding/MatchSession.h"
#include "finding/screens/FindingScreenFixture.h"
#include "finding/screens/MatchViewController.h"
#include "platform/Strings.h"
#include "remote/FavoriteKeys.h"
#include "remote/screens/AddFavoriateViewController.h"
#include "remote/screens/AddMacroKeySignalViewController.h"
#include "remote/screens/AddMacroKeyViewController.h"
#include "remote/screens/DIYRemoteViewController.h"
#include "remote/screens/DiyMainCell.h"
#include "remote/screens/FavoriatesCollectionviewController.h"
#include "remote/screens/RemoteTabFixture.h"
#include "remote/screens/SelfMadeScreenFixture.h"
#include "socket/screens/AddTimerTaskViewController.h"
#include "socket/screens/SelectRemoteViewController.h"
#include "store/MVDataManager.h"
#include "support/ShippedDatabases.h"
#include "ui/kit/Label.h"
#include "ui/kit/Storyboard.h"
#include "ui/widgets/HQActionSheetCustomPicker.h"
#include "ui/widgets/HQActionSheetStringPicker.h"

namespace key_names_everywhere_test {
namespace {

constexpr const char* kTvTemplate = "3ec3b70802724cfe9e07a6ded347f9b7";
// The key-map picture writes the television's power at this place "TV
// Power", whatever the key's name: not a reading of the key.
constexpr int32_t kKeyMapTvPowerPlace = 12;
// A kind of appliance matched page by page (no test keys of its own): lights.
constexpr int32_t kPagedMachineType = 8;

// The names one screen shows, by the id of the key each names.
using Shown = std::map<std::string, std::string>;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A remote of the walk: its named keys, with what the user must see.
enum class Reads { asStored, asADirection, readAnyWay };
struct HardKey {
  int32_t type;
  const char* stored;
  // Shown exactly as stored (a colour set and its source's keys), or never
  // as stored (a one-letter or shortened direction beside its twin).
  Reads reads;
};
struct HardRemote {
  const char* id;
  std::vector<HardKey> keys;
};

const std::vector<HardRemote>& hardRemotes() {
  static const std::vector<HardRemote> kRemotes{
      {"balance",
       {{-101, "balance l", Reads::asADirection},
        {-102, "balance r", Reads::asADirection},
        {-103, "Search Rw", Reads::asADirection},
        {-104, "Search forward", Reads::readAnyWay}}},
      {"tv3",
       {{-101, "R-TV3", Reads::asStored},
        {-102, "G-TV3", Reads::asStored},
        {-103, "Y-TV3", Reads::asStored},
        {-104, "B-TV3", Reads::asStored},
        {-105, "STOP-TV3", Reads::asStored},
        {-106, "PAUSE-TV3", Reads::asStored}}},
  };
  return kRemotes;
}

std::string favouriteName(const HardRemote& remote) { return std::string("My ") + remote.keys.front().stored; }

class KeyNamesOnEveryScreenTest : public remote_tab_test::RemoteTabFixture {
 public:
  void SetUp() override {
    for (const char* name : {"iquendar", "tv"}) ASSERT_TRUE(testing_support::copyShippedDatabase(name, documents()));
    MVDataManager::resetForTesting();
    registerShellScreens();
  }
  void TearDown() override {
    closeAll();
    MVDataManager::resetForTesting();
    platform::setLanguage("en", "");
  }
  void closeAll() {
    if (auto picker = ui::HQActionSheetCustomPicker::sharedPickerView()) picker->hide();
    closeScreens();
    stack_.reset();
    settle();
  }

  // Stores `remote` with power, volume and the digits besides its named
  // keys, each with a code, and a favourite the user named after its first
  // named key.
  void storeHardRemote(const HardRemote& remote) {
    std::vector<self_made_test::KeyRecipe> keys{{800}, {817}, {818}};
    for (const auto& digit : self_made_test::digitKeys()) keys.push_back(digit);
    for (const HardKey& key : remote.keys) keys.push_back({key.type, 1, key.stored});
    const auto stored = self_made_test::storeRemote(*store(), remote.id, 1, MVRemoteUtil::kAnonymousUserId, keys,
                                                    std::string(kTvTemplate), false);
    ASSERT_TRUE(stored);
    // Made by the user, as the application marks a remote the user made: the
    // socket's remote picker offers it.
    ASSERT_TRUE(store()->updateRemoteAttribute(stored->_id, std::string("ctr_source_type"), Json(2)));
    auto code = std::make_shared<MVInfrared>();
    code->_id = std::string(remote.id) + "-favourite-c0";
    code->_freq = 38000;
    code->_infraredValue = self_made_test::codeBlob(800, 1);
    auto favourite = remote::FavoriteKeys::makeFavoriteKey(favouriteName(remote), stored->_id, {code});
    favourite->_id = lower(std::string(remote.id) + "-favourite");
    ASSERT_TRUE(remote::FavoriteKeys::storeFavoriteKey(favourite));
  }
  std::shared_ptr<MVRemote> remoteOf(const std::string& id) { return store()->getRemote(id); }
  std::set<std::string> keyIdsOf(const std::string& id) {
    std::set<std::string> ids;
    if (auto remote = remoteOf(id))
      for (const auto& key : remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{}))
        if (key && key->_id) ids.insert(lower(*key->_id));
    return ids;
  }

  // A plain screen with `screen` pushed over it.
  void showPushed(const ui::ViewControllerPtr& screen) {
    stack_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    setRoot(stack_);
    stack_->push(screen, false);
    settle();
  }

  // ---- the screens, each read from what it draws

  Shown sheet(const std::string& id) {
    Shown out;
    openListedTab(id);
    forEachPopupKey(kSheetTag, [&](remote::KeyButton& key) {
      if (!key.keyid().empty()) out[lower(key.keyid())] = key.currentTitle();
    });
    closeAll();
    return out;
  }
  Shown pad(const std::string& id) {
    Shown out;
    openListedTab(id);
    for (auto* key : padKeys())
      if (!key->keyid().empty() && !key->currentTitle().empty()) out[lower(key->keyid())] = key->currentTitle();
    closeAll();
    return out;
  }
  // Edit IR's list, and its key picker as "Config signal" opens it.
  std::pair<Shown, Shown> learning(const std::string& id) {
    Shown list;
    Shown picker;
    openListedTab(id);
    EXPECT_TRUE(choose(Menu::kEditIR));
    auto editor = std::dynamic_pointer_cast<DIYRemoteViewController>(nav_->topViewController());
    EXPECT_TRUE(editor);
    if (!editor) return {};
    ui::TableView& table = *editor->tableView();
    const auto& keys = editor->learning().diyKeys();
    for (int section = 0; section < table.numberOfSections() && section < static_cast<int>(keys.size()); ++section) {
      table.scrollToRow(ui::IndexPath::forRow(0, section), ui::TableView::ScrollPosition::Middle, false);
      settle();
      auto cell = std::dynamic_pointer_cast<DiyMainCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, section)));
      const auto& key = keys[static_cast<size_t>(section)];
      if (cell && key && key->_id) list[lower(*key->_id)] = cell->introLabel()->text();
    }
    auto signal = std::make_shared<MVIrData>();
    signal->_data = Bytes{0x21, 0x43, 0x65, 0x87};
    signal->_freq = 38000;
    editor->showReceivedSignal(signal);
    settle();
    if (editor->popupView()) {
      tap(*editor->popupView()->buttons().at(0));  // "Config signal"
      settle();
    }
    if (auto* helper = editor->keySelectHelper()) {
      picker = pickerRows(*helper, keyIdsOf(id));
      helper->dismiss();
      settle();
    } else {
      ADD_FAILURE() << "no key picker";
    }
    closeAll();
    return {list, picker};
  }
  // The rows of a key picker that name keys of the remote (`ids`).
  Shown pickerRows(RemoteIrKeySelectHelper& helper, const std::set<std::string>& ids) {
    Shown out;
    const auto keys = helper.tableView()->keyList();
    for (size_t row = 0; row < keys.size(); ++row) {
      if (!keys[row] || !keys[row]->_id || !ids.count(lower(*keys[row]->_id))) continue;
      helper.tableView()->tableView()->scrollToRow(ui::IndexPath::forRow(static_cast<int>(row), 0),
                                                   ui::TableView::ScrollPosition::Middle, false);
      settle();
      auto cell = helper.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0));
      if (cell) out[lower(*keys[row]->_id)] = cell->textLabel()->text();
    }
    return out;
  }
  // The macro step: its key picker's rows, and its key field after each
  // key is picked.
  std::pair<Shown, Shown> macroStep(const std::string& id) {
    Shown picker;
    Shown field;
    auto grid = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(
        ui::Storyboard::instantiate("remote", "Favoriate"));
    EXPECT_TRUE(grid);
    if (!grid) return {};
    grid->setMacroKeys(std::make_shared<FavoriatesCollectionviewController::KeyList>());
    grid->setRemote(remoteOf(id));
    showPushed(grid);
    grid->didSelectItem(0);
    settle();
    auto add = std::dynamic_pointer_cast<AddFavoriateViewController>(stack_->topViewController());
    EXPECT_TRUE(add);
    if (!add) return {};
    tap(*add->macroKeyButton());
    settle();
    auto macro = std::dynamic_pointer_cast<AddMacroKeyViewController>(stack_->topViewController());
    EXPECT_TRUE(macro);
    if (!macro) return {};
    const std::set<std::string> ids = keyIdsOf(id);
    // Each step is chosen on a step screen of its own, which closes on the
    // choice: a first to read the picker's rows, then one for each key the
    // remote names (its typed keys read by their type's name alone).
    for (size_t row = 0;; ++row) {
      tap(*macro->addKeyButton());
      settle();
      auto step = std::dynamic_pointer_cast<AddMacroKeySignalViewController>(stack_->topViewController());
      EXPECT_TRUE(step);
      if (!step) break;
      const auto& remotes = step->remoteList();
      const auto at = std::find_if(remotes.begin(), remotes.end(), [&](const auto& r) { return r && r->_id == id; });
      EXPECT_NE(at, remotes.end());
      tap(*step->remoteButton());
      settle();
      auto remotePicker = ui::HQActionSheetStringPicker::sharedPickerView();
      EXPECT_TRUE(remotePicker && remotePicker->pickerView());
      if (!remotePicker || at == remotes.end()) break;
      if (at != remotes.begin()) spin(*remotePicker->pickerView(), 0, static_cast<int>(at - remotes.begin()));
      tap(*remotePicker->doneButton());
      settle();
      tap(*step->keyButton());
      settle();
      auto* helper = step->keySelectHelper();
      EXPECT_TRUE(helper);
      if (!helper) break;
      if (row == 0) picker = pickerRows(*helper, ids);
      const auto keys = helper->tableView()->keyList();
      while (row < keys.size() && !(keys[row] && keys[row]->_keyType < 0 && keys[row]->_id)) ++row;
      if (row >= keys.size()) {
        helper->dismiss();
        settle();
        break;
      }
      helper->tableView()->tableView()->scrollToRow(ui::IndexPath::forRow(static_cast<int>(row), 0),
                                                    ui::TableView::ScrollPosition::Middle, false);
      settle();
      if (auto cell = helper->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0))) {
        tap(*cell);
        settle();
      }
      tap(*helper->popupView()->buttons().at(0));  // "OK"
      settle();
      field[lower(*keys[row]->_id)] = step->keyTextField()->text();
    }
    closeAll();
    return {picker, field};
  }
  // The socket task's key list, as its remote picker pushes it.
  Shown socketKeys(const std::string& id) {
    Shown out;
    auto list = std::make_shared<SelectInfraredViewController>();
    list->setRemote(remoteOf(id));
    showPushed(list);
    const auto& keys = list->keyList();
    for (size_t row = 0; row < keys.size(); ++row) {
      if (!keys[row] || !keys[row]->_id) continue;
      list->tableView()->scrollToRow(ui::IndexPath::forRow(static_cast<int>(row), 0),
                                     ui::TableView::ScrollPosition::Middle, false);
      settle();
      if (auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0)))
        out[lower(*keys[row]->_id)] = cell->textLabel()->text();
    }
    closeAll();
    return out;
  }
  // The signal a timer editor (`editor`, on show) shows on `signal` once
  // each key of the remote is chosen in its remote and key pickers:
  // "<remote> <key>", the key's part read.
  Shown chosenSignals(const std::string& id, const ui::ViewControllerPtr& editor, ui::Button& signal) {
    Shown out;
    const auto remote = remoteOf(id);
    if (!remote) return out;
    const std::string prefix = remote->localeName() + " ";
    for (size_t row = 0;; ++row) {
      EXPECT_TRUE(tap(signal)) << "no signal to choose";
      settle();
      auto remotes = std::dynamic_pointer_cast<SelectRemoteViewController>(stack_->topViewController());
      EXPECT_TRUE(remotes) << "the remote picker is not open";
      if (!remotes) break;
      const auto& listed = remotes->remoteList();
      const auto at = std::find_if(listed.begin(), listed.end(), [&](const auto& r) { return r && r->_id == id; });
      EXPECT_NE(at, listed.end());
      if (at == listed.end()) break;
      const auto remoteRow = ui::IndexPath::forRow(static_cast<int>(at - listed.begin()), 0);
      remotes->tableView()->scrollToRow(remoteRow, ui::TableView::ScrollPosition::Middle, false);
      settle();
      if (auto cell = remotes->tableView()->cellForRowAtIndexPath(remoteRow)) tap(*cell);
      settle();
      auto keys = std::dynamic_pointer_cast<SelectInfraredViewController>(stack_->topViewController());
      EXPECT_TRUE(keys);
      if (!keys) break;
      const auto& list = keys->keyList();
      if (row >= list.size()) break;
      const auto keyRow = ui::IndexPath::forRow(static_cast<int>(row), 0);
      keys->tableView()->scrollToRow(keyRow, ui::TableView::ScrollPosition::Middle, false);
      settle();
      if (auto cell = keys->tableView()->cellForRowAtIndexPath(keyRow)) tap(*cell);
      settle();
      EXPECT_EQ(stack_->topViewController(), editor) << "the choice does not go back to the editor";
      const std::string shown = signal.currentTitle();
      EXPECT_EQ(shown.rfind(prefix, 0), 0u) << shown << " does not begin with the remote's name";
      if (list[row] && list[row]->_id && shown.rfind(prefix, 0) == 0)
        out[lower(*list[row]->_id)] = shown.substr(prefix.size());
    }
    return out;
  }
  // The socket's infrared timer editor.
  Shown socketTimerSignal(const std::string& id) {
    auto editor =
        std::dynamic_pointer_cast<AddTimerTaskViewController>(ui::Storyboard::instantiate("box", "addTimerTask"));
    EXPECT_TRUE(editor);
    if (!editor) return {};
    // A socket whose firmware runs infrared timers.
    auto socket = std::make_shared<MVWiFiSocketOutlet>();
    socket->_version = "MVS_PLUG_V35";
    editor->setSocket(socket);
    showPushed(editor);
    // Its fourth target: an infrared timer, with its signal to choose.
    auto& target = *editor->targetSegment();
    EXPECT_EQ(target.sectionTitles().size(), 4u);
    tapAt(target.convertPoint(target.segmentFrame(3).center(), nullptr));
    settle();
    Shown out = chosenSignals(id, editor, *editor->selectInfraredBtn());
    closeAll();
    return out;
  }
  // The hub's new infrared timer.
  Shown hubTimerSignal(const std::string& id) {
    auto editor = ui::make<AddTimerRemoteViewController>();
    showPushed(editor);
    Shown out = chosenSignals(id, editor, *editor->selectInfraredBtn());
    closeAll();
    return out;
  }
  // The match screen testing the remote as a candidate of a paged match
  // the loopback service answers with it: each key under test, one after
  // the other as each is said to work (the last left unanswered).
  Shown matchScreen(const std::string& id) {
    Shown out;
    const auto remote = remoteOf(id);
    EXPECT_TRUE(remote);
    if (!remote) return out;
    Json candidate = remote->toJsonObject();
    candidate["keys"] = Json::array();
    for (const auto& key : remote->keys().value_or(std::vector<std::shared_ptr<MVIrKey>>{})) {
      if (!key) continue;
      Json codes = Json::array();
      for (const auto& code : key->infrareds().value_or(std::vector<std::shared_ptr<MVInfrared>>{}))
        if (code) codes.push_back(code->toJsonObject());
      Json json = key->toJsonObject();
      json["infrareds"] = std::move(codes);
      candidate["keys"].push_back(std::move(json));
    }
    fakes::FakeWebServer server;
    auto http = std::make_shared<testing_support::AnsweredHttpClient>();
    auto net = std::make_shared<platform::SimReachability>(true);
    EXPECT_TRUE(finding_screen_test::startLoopbackWebService(server, http, net));
    server.setDefault(finding_screen_test::kOfficialRemote + "match_remote",
                      fakes::ScriptedReply::v1(finding_screen_test::reply(0, Json::array({candidate}))));
    const auto emitterBefore = store()->irSender()->device();
    auto emitter = std::make_shared<fakes::ScriptedEmitter>();
    emitter->setConnected(true);
    store()->irSender()->setDevice(emitter);
    // A light is matched page by page, every key of a candidate in turn.
    store()->setMachineType(kPagedMachineType);
    store()->brandName = "Brand";
    store()->brandNumbers = {"1"};
    store()->brandMatchType = 1;
    stack_ = ui::make<ui::NavigationController>(ui::Storyboard::instantiate("remote", "add_remote"));
    setRoot(stack_);
    auto match = std::dynamic_pointer_cast<MatchViewController>(ui::Storyboard::instantiate("remote", "Match"));
    EXPECT_TRUE(match);
    if (match) {
      stack_->push(match, true);
      settle();
      const auto onShow = [&] { return match->session()->currentIrKey(); };
      EXPECT_TRUE(loop().runUntil([&] { return onShow() != nullptr; }, finding_screen_test::kWaitMs));
      settle();
      std::set<std::string> tested;
      while (auto key = onShow()) {
        if (!key->_id || !tested.insert(lower(*key->_id)).second) break;
        out[lower(*key->_id)] = match->btnTitleLabel()->text();
        const auto keys = match->session()->curRemote()->keys();
        if (!keys || tested.size() >= keys->size()) break;
        tap(*match->btnTestButton());
        advance(MatchViewController::kAnswerDelay);
        tap(*match->btnUsefull());
        settle();
      }
      EXPECT_EQ(tested.size(), keyIdsOf(id).size()) << "not every key was tested";
    }
    closeAll();
    store()->irSender()->setDevice(emitterBefore);
    finding_screen_test::stopLoopbackWebService(server, http);
    return out;
  }
  // The accessory's key-map screen: the missing-key picker's rows, then
  // the picture's label of each missing key placed on a free key.
  std::pair<Shown, Shown> keyMap(const std::string& id) {
    Shown rows;
    Shown labels;
    const auto remote = remoteOf(id);
    auto screen = std::dynamic_pointer_cast<ShowSDRemoteMapViewController>(
        ui::Storyboard::make("ShowSDRemoteMapViewController"));
    EXPECT_TRUE(screen);
    if (!screen) return {};
    screen->setRemote(remote);
    auto lite = PindleKeyMapUtil::makeLiteRemote(remote);
    EXPECT_TRUE(lite) << "no compact remote";
    if (lite) lite->setStoreLoc(0);
    screen->showLiteRemote(std::move(lite));
    showPushed(screen);
    const auto freeKeys = [&] {
      std::vector<int32_t> places;
      for (const auto& cross : screen->makeDrawing().all<KeyMapDrawing::Cross>()) places.push_back(cross.location);
      return places;
    };
    const auto tapPlace = [&](int32_t location) {
      for (const auto& place : KeyMapDrawing::crossCenters()) {
        if (place.location != location) continue;
        ui::ScrollView& scroll = *screen->scrollView();
        const ui::Point at{place.crossCenter.x * screen->unit(), place.crossCenter.y * screen->unit()};
        scrollTo(scroll, scroll.clampOffset({0, at.y - scroll.bounds().height() / 2}));
        settle();
        tapAt(screen->imageView()->convertPoint(at, nullptr));
        settle();
      }
    };
    bool first = true;
    for (int32_t location : freeKeys()) {
      if (screen->missKeys().empty()) break;
      tapPlace(location);
      auto picker = ui::HQActionSheetCustomPicker::sharedPickerView();
      if (!picker || !ui::test::isShown(*picker)) continue;
      if (first) {
        const auto& missing = screen->missKeys();
        for (size_t row = 0; row < missing.size(); ++row) {
          spin(*picker->pickerView(), 0, static_cast<int>(row));
          auto view = picker->pickerView()->viewForRow(static_cast<int>(row), 0);
          std::string text;
          if (view)
            for (const auto& sub : view->subviews())
              if (auto* label = dynamic_cast<ui::Label*>(sub.get()); label && text.empty()) text = label->text();
          if (missing[row] && missing[row]->_id) rows[lower(*missing[row]->_id)] = text;
        }
        first = false;
      }
      if (picker->pickerView()->selectedRowInComponent(0) != 0) spin(*picker->pickerView(), 0, 0);
      tap(*picker->doneButton());
      settle();
    }
    if (const auto& placed = screen->customKeyLocMap()) {
      auto drawing = screen->makeDrawing();
      for (const auto& label : drawing.all<KeyMapDrawing::Label>())
        for (const auto& place : KeyMapDrawing::labelPlaces()) {
          if (!(place.textPoint == label.textPoint) || place.location == kKeyMapTvPowerPlace) continue;
          if (auto it = placed->find(place.location); it != placed->end() && it->second && it->second->_id)
            labels[lower(*it->second->_id)] = label.text;
        }
    }
    closeAll();
    return {rows, labels};
  }
  // The favourites' tiles as the pad's favourites key opens them.
  Shown favourites(const std::string& id) {
    Shown out;
    openListedTab(id);
    auto* opener = padKey(kFavouritesTag);
    EXPECT_TRUE(opener);
    if (!opener) return out;
    tap(*opener);
    settle();
    auto grid = std::dynamic_pointer_cast<FavoriatesCollectionviewController>(nav_->topViewController());
    EXPECT_TRUE(grid);
    if (grid && grid->macroKeys()) {
      const auto& keys = *grid->macroKeys();
      for (size_t item = 0; item < keys.size(); ++item) {
        auto cell = grid->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(item), 0));
        auto* name = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(FavoriatesCollectionviewController::kNameLabelTag))
                          : nullptr;
        if (name && keys[item] && keys[item]->_id) out[lower(*keys[item]->_id)] = name->text();
      }
    }
    closeAll();
    return out;
  }

  std::shared_ptr<ui::NavigationController> stack_;
};

// Every screen that names a remote's keys, by the name the walk gives it.
using Reading = std::function<std::vector<std::pair<std::string, Shown>>(KeyNamesOnEveryScreenTest&,
                                                                         const std::string&)>;
const std::vector<Reading>& screensNamingKeys() {
  using T = KeyNamesOnEveryScreenTest;
  static const std::vector<Reading> kScreens{
      [](T& t, const std::string& id) { return std::vector<std::pair<std::string, Shown>>{{"sheet", t.sheet(id)}}; },
      [](T& t, const std::string& id) { return std::vector<std::pair<std::string, Shown>>{{"pad", t.pad(id)}}; },
      [](T& t, const std::string& id) {
        auto [list, picker] = t.learning(id);
        return std::vector<std::pair<std::string, Shown>>{{"learning list", list}, {"learning key picker", picker}};
      },
      [](T& t, const std::string& id) {
        auto [picker, field] = t.macroStep(id);
        return std::vector<std::pair<std::string, Shown>>{{"macro step key picker", picker},
                                                          {"macro step key field", field}};
      },
      [](T& t, const std::string& id) {
        return std::vector<std::pair<std::string, Shown>>{{"socket task key list", t.socketKeys(id)}};
      },
      [](T& t, const std::string& id) {
        return std::vector<std::pair<std::string, Shown>>{{"socket timer signal", t.socketTimerSignal(id)}};
      },
      [](T& t, const std::string& id) {
        return std::vector<std::pair<std::string, Shown>>{{"hub timer signal", t.hubTimerSignal(id)}};
      },
      [](T& t, const std::string& id) {
        return std::vector<std::pair<std::string, Shown>>{{"match screen", t.matchScreen(id)}};
      },
      [](T& t, const std::string& id) {
        auto [rows, labels] = t.keyMap(id);
        return std::vector<std::pair<std::string, Shown>>{{"key-map missing-key picker", rows},
                                                          {"key-map picture", labels}};
      },
      [](T& t, const std::string& id) {
        return std::vector<std::pair<std::string, Shown>>{{"favourite tiles", t.favourites(id)}};
      },
  };
  return kScreens;
}

TEST_F(KeyNamesOnEveryScreenTest, AKeyReadsTheSameOnEveryScreenThatNamesIt) {
  for (const HardRemote& remote : hardRemotes()) ASSERT_NO_FATAL_FAILURE(storeHardRemote(remote));
  // Read back as the next start reads them.
  MVDataManager::resetForTesting();
  for (const char* language : {"en", "de", "ru", "th"}) {
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    for (const HardRemote& remote : hardRemotes()) {
      SCOPED_TRACE(std::string(language) + ", " + remote.id);
      // What each screen shows of each key: key id, then screen.
      std::map<std::string, std::map<std::string, std::string>> seen;
      std::set<std::string> named;
      for (const Reading& read : screensNamingKeys()) {
        for (const auto& [screen, shown] : read(*this, remote.id)) {
          SCOPED_TRACE(screen);
          named.insert(screen);
          std::map<std::string, std::string> byText;
          for (const auto& [key, text] : shown) {
            seen[key][screen] = text;
            EXPECT_FALSE(text.empty()) << key << " unnamed";
            const auto [other, fresh] = byText.emplace(text, key);
            EXPECT_TRUE(fresh) << key << " and " << other->second << " both read \"" << text << "\"";
          }
        }
      }
      // Every key reads one way wherever it is named.
      for (const auto& [key, screens] : seen) {
        SCOPED_TRACE(key);
        std::set<std::string> texts;
        std::string all;
        for (const auto& [screen, text] : screens) {
          texts.insert(text);
          all += screen + ": \"" + text + "\"\n";
        }
        EXPECT_EQ(texts.size(), 1u) << all;
      }
      // Each named key is on the sheet and on the screens that list every
      // key, and reads as the user must see it.
      for (const HardKey& key : remote.keys) {
        const std::string id = lower(std::string(remote.id) + "-k" + std::to_string(key.type));
        SCOPED_TRACE(key.stored);
        ASSERT_TRUE(seen.count(id));
        EXPECT_TRUE(seen.at(id).count("sheet") || seen.at(id).count("pad")) << "on neither the pad nor the sheet";
        for (const char* screen : {"learning list", "learning key picker", "macro step key picker",
                                   "macro step key field", "socket task key list", "socket timer signal",
                                   "hub timer signal", "key-map missing-key picker", "match screen"})
          EXPECT_TRUE(seen.at(id).count(screen)) << "not named on the " << screen;
        const std::string shown = seen.at(id).begin()->second;
        if (key.reads == Reads::asStored) { EXPECT_EQ(shown, key.stored) << "not as stored"; }
        if (key.reads == Reads::asADirection) {
          EXPECT_NE(lower(shown), lower(key.stored)) << "beside its twin the direction is not read";
        }
      }
      // A favourite shows the name it was given, as given.
      const std::string favourite = lower(std::string(remote.id) + "-favourite");
      ASSERT_TRUE(seen.count(favourite) && seen.at(favourite).count("favourite tiles")) << "no favourite tile";
      EXPECT_EQ(seen.at(favourite).at("favourite tiles"), favouriteName(remote));
    }
  }
}

}  // namespace
}  // namespace key_names_everywhere_test
