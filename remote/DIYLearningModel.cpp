// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/DIYLearningModel.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/SharedHelpers.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "model/KeyNames.h"
#include "store/MVDataManager.h"

namespace remote {

namespace {

// Keeps the state of a remote being taught: the received signal, the chosen key, the learned keys
// and the catalogue of keys still on offer. An enter method sets up the model and keys, receive()
// stores a signal, and makeRecord() turns it into a code. addKey() attaches that code to the
// chosen key, or returns a question whose reply comes in through answer(). Keys and codes are
// shared objects edited in place, so an edit begins with a snapshot that can put the earlier codes
// back.
constexpr int32_t kPowerKey = 800;
constexpr int32_t kHotKey = 811;
constexpr int32_t kCoolKey = 812;
constexpr int32_t kModeKey = 832;
constexpr int32_t kWindKey = 833;

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A catalogue value read as an int; nothing for anything that is not a
// whole decimal integer.
std::optional<int32_t> keyTypeValue(const Json& value) {
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    // Read as 64 bits and checked first, so 3000000000 gives nothing instead of a wrapped number.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    int32_t v = 0;
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // The whole text must be used up: "812" gives 812, while "812x", " 812" and a number too large
    // for 32 bits give nothing.
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

// Compares pointers, not key types: two key objects of the same type count as different keys.
bool contains(const DIYLearningModel::KeyList& list, const std::shared_ptr<MVIrKey>& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Sorts by key type, then by name within a type; keys equal in both keep their earlier order.
void sortCatalogue(DIYLearningModel::KeyList& list) {
  const mvkeynames::RemoteKeyNames names(list);
  std::stable_sort(list.begin(), list.end(), [&names](const auto& a, const auto& b) {
    if (a->_keyType != b->_keyType) return a->_keyType < b->_keyType;
    return names.nameOf(a) < names.nameOf(b);
  });
}

}  // namespace

// Keeps both the list of codes and a copy of each code's value. The list alone would not be
// enough, because answer() also changes the remark of a code that stays in the list.
EditSnapshot::EditSnapshot(const std::vector<std::shared_ptr<MVIrKey>>& keys) {
  for (const auto& key : keys) {
    if (!key) continue;
    Entry entry{key, key->infrareds(), {}};
    for (const auto& code : entry.codes.value_or(std::vector<std::shared_ptr<MVInfrared>>{}))
      if (code) entry.values.emplace_back(code, *code);
    entries_.push_back(std::move(entry));
  }
}

// Dropping the snapshot rolls the keys back, unless restore() has already run.
EditSnapshot::~EditSnapshot() { restore(); }

void EditSnapshot::restore() {
  if (done_) return;
  // Set first and never cleared, so the destructor does not undo changes made after an explicit
  // restore().
  done_ = true;
  for (auto& entry : entries_) {
    entry.key->setInfrareds(entry.codes);
    for (auto& [code, value] : entry.values) *code = value;
  }
}

DIYLearningModel::DIYLearningModel()
    : modes_{platform::textKey("Auto"), platform::textKey("Wind"), platform::textKey("Dry"), platform::textKey("Hot"),
             platform::textKey("Cool")},
      windAmounts_{platform::textKey("Auto"), platform::textKey("Level 1"), platform::textKey("Level 2"),
                   platform::textKey("Level 3")},
      temperatureType_{platform::textKey("Cool"), platform::textKey("Hot")} {
  // Sixteen rows, where the index is the temperature less 16: row 0 is "16", row 9 is "25" and row
  // 15 is "31".
  for (int t = 16; t <= 31; ++t) temperatures_.push_back(std::to_string(t));
}

// ------------------------------------------------------------------ entry

void DIYLearningModel::enterNewRemote(std::shared_ptr<MVRemoteModel> model) {
  isNewRemote_ = true;
  model_ = std::move(model);
  diyKeys_.clear();
  machineType_ = model_ ? model_->_machineType : 0;
  isAirWithScreen_ = machineType_ == 2 && model_ && MVRemoteUtil::isModelIdForAirWithScreen(model_->_id);
}

void DIYLearningModel::enterEdit() {
  // Set even when no current remote is found; in that case the other fields keep their earlier
  // values.
  isNewRemote_ = false;
  auto store = MVDataManager::sharedManager();
  auto remote = store ? std::dynamic_pointer_cast<MVRemote>(store->curRemote()) : nullptr;
  if (!remote) return;
  currentRemoteId_ = remote->_id;
  model_ = store->getRemoteModel(remote->_model_id);
  auto machine = remote->machine();
  machineType_ = machine ? machine->_machineType : 0;
  layoutKeys_ = KeyList{};
  // The layout keys are split off into their own list, so the table does not show them;
  // handOffKeys() joins them on again.
  diyKeys_ = MVRemoteUtil::filterKeys(remote->keys().value_or(KeyList{}), &*layoutKeys_);
  // The ids are noted before any edit, as the state checkKeyIrChanged() compares with later.
  keyIrInfo_ = buildKeyIrInfo(diyKeys_);
  editSnapshot_ = std::make_shared<EditSnapshot>(diyKeys_);
  isAirWithScreen_ = machineType_ == 2 && model_ && MVRemoteUtil::isModelIdForAirWithScreen(model_->_id);
}

// ------------------------------------------------------------------ the received signal

bool DIYLearningModel::hasSignal(const std::shared_ptr<MVIrData>& data) {
  return data && data->_data && !data->_data->empty();
}

void DIYLearningModel::receive(const std::shared_ptr<MVIrData>& data) {
  // A null signal is stored too: makeRecord() then returns nothing, while lastInfrared_ keeps the
  // values of the signal before.
  receivedData_ = data;
  if (!data) return;
  // The object and its id are made once and reused, so later signals overwrite its values under
  // the same id.
  if (!lastInfrared_) {
    lastInfrared_ = std::make_shared<MVInfrared>();
    lastInfrared_->_id = app::newCompactUuid();
  }
  lastInfrared_->_quality = data->_quality;
  lastInfrared_->_infraredValue = data->_data;
  lastInfrared_->_freq = data->_freq;
}

// Builds a new record with its own id at each call, so one received signal can go to several keys,
// and the key id and remark set on one record do not touch another. Returns null when there is no
// signal with bytes.
std::shared_ptr<MVInfrared> DIYLearningModel::makeRecord(int32_t keyType, int32_t functionType) const {
  if (!hasSignal(receivedData_)) return nullptr;
  auto r = std::make_shared<MVInfrared>();
  r->_id = app::newCompactUuid();
  r->_quality = receivedData_->_quality;
  r->_infraredValue = receivedData_->_data;
  r->_freq = receivedData_->_freq;
  r->_keyType = keyType;
  r->_functionType = functionType;
  return r;
}

// ------------------------------------------------------------------ the catalogue

std::string DIYLearningModel::remainQuery(const std::string& exclusion) const {
  // The UNION also drops types found in both tables. The exclusion is put in as text, since the
  // number of its entries varies; the model id is bound to the one placeholder.
  return "SELECT keyType FROM tb_keytype_ctrtype WHERE ctrType=" + std::to_string(machineType_) +
         " AND keyType NOT IN(" + exclusion + ") UNION SELECT keyType FROM tb_model_position WHERE model_id=? " +
         "AND keyType NOT IN(" + exclusion + ")";
}

std::string DIYLearningModel::otherQuery(const std::string& exclusion) const {
  // A type can belong to this machine type and to others as well, so it would match here again;
  // the exclusion passed in must already hold what remainQuery() returned.
  return "SELECT keyType FROM tb_keytype_ctrtype WHERE ctrType!=" + std::to_string(machineType_) +
         " AND keyType NOT IN(" + exclusion + ") UNION SELECT keyType FROM tb_model_position WHERE model_id!=? " +
         "AND keyType NOT IN(" + exclusion + ")";
}

void DIYLearningModel::loadMachineKeys() {
  remainKeys_.clear();
  customKeys_.clear();
  otherKeys_.clear();
  allKeyList_ = KeyList{};
  std::set<int32_t> ordinary, custom;
  // Starts with the two hidden types, so neither query offers them.
  std::string exclusion = std::to_string(kHiddenKeyTypeA) + "," + std::to_string(kHiddenKeyTypeB);
  for (const auto& key : diyKeys_) {
    // Learned custom keys are not excluded, because one custom type can serve for many keys.
    if (!key || key->isCustomKey()) continue;
    ordinary.insert(key->_keyType);
    exclusion += "," + std::to_string(key->_keyType);
  }
  auto store = MVDataManager::sharedManager();
  auto db = store ? store->db() : nullptr;
  // Without a database the lists stay empty; the learned keys are untouched.
  if (!db) return;
  const std::vector<Json> args = {Json((model_ && model_->_id) ? *model_->_id : std::string())};

  const auto take = [&](const std::vector<Json>& values, bool remain) {
    for (const auto& value : values) {
      const auto v = keyTypeValue(value);
      if (!v || MVIrKey::isLayoutKey(*v)) continue;
      const bool isCustom = MVIrKey::isCustomKey(*v);
      auto& set = isCustom ? custom : ordinary;
      // Covers repeats that the SQL cannot see, such as the same type stored once as a number and
      // once as text.
      if (set.count(*v)) continue;
      if (remain) exclusion += "," + std::to_string(*v);
      set.insert(*v);
      auto key = std::make_shared<MVIrKey>();
      key->_keyType = *v;
      (isCustom ? customKeys_ : remain ? remainKeys_ : otherKeys_).push_back(std::move(key));
    }
  };
  // The order of these two calls matters: the first adds each type it takes to the exclusion, and
  // the second query is built only after that. With 800 learned and 811 returned here, the second
  // query leaves out both.
  take(db->fetchArray(remainQuery(exclusion), args), true);
  take(db->fetchArray(otherQuery(exclusion), args), false);
  sortCatalogue(remainKeys_);
  sortCatalogue(customKeys_);
  sortCatalogue(otherKeys_);
}

// Joins the lists in a fixed order: this machine's keys, custom keys, other machines' keys,
// learned keys. The result is a copy, so later changes to those lists show only after another
// call.
void DIYLearningModel::updateDIYShowKeys() {
  KeyList all;
  all.insert(all.end(), remainKeys_.begin(), remainKeys_.end());
  all.insert(all.end(), customKeys_.begin(), customKeys_.end());
  all.insert(all.end(), otherKeys_.begin(), otherKeys_.end());
  all.insert(all.end(), diyKeys_.begin(), diyKeys_.end());
  allKeyList_ = std::move(all);
}

// ------------------------------------------------------------------ choosing and attaching

void DIYLearningModel::answerNamePrompt(int button, const std::string& text) {
  // The other buttons leave the name given earlier in place.
  if (button == 1) buttonName_ = mvstring::trim(text);
}

DIYLearningModel::Outcome DIYLearningModel::addKeyInfrared() {
  if (!configSelectedKey_) {
    // Without a chosen key the signal is not attached, but the flag is set as it is after an
    // attached one.
    learningNextKey_ = true;
    return Outcome::Nothing;
  }
  return addKey(makeRecord(configSelectedKey_->_keyType));
}

// Having an id is what tells a key of the remote from a catalogue key, which loadMachineKeys()
// makes with a type only. Call this before copying the id into a record.
void DIYLearningModel::giveId(const std::shared_ptr<MVIrKey>& key) {
  key->_id = MVDataManager::newStringID();
  key->_controller_id = currentRemoteId_;
}

DIYLearningModel::Outcome DIYLearningModel::addKey(const std::shared_ptr<MVInfrared>& record) {
  if (!record || !configSelectedKey_) return Outcome::Nothing;
  auto k = configSelectedKey_;
  const int32_t t = k->_keyType;
  Outcome outcome = Outcome::Attached;
  if (MVIrKey::isCustomKey(t)) {
    // The chosen custom key serves only as a template: each signal makes a new key, and the
    // catalogue entry stays free for the next one.
    auto n = std::make_shared<MVIrKey>();
    n->_id = MVDataManager::newStringID();
    n->_controller_id = currentRemoteId_;
    if (buttonName_) n->_displayText = mvstring::trim(*buttonName_);
    n->_keyType = t;
    record->_key_id = n->_id;
    n->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{record});
    addDiyKey(n);
  } else if (opensStatePicker(t)) {
    outcome = attachState(record);
  } else if (!k->_id) {
    giveId(k);
    record->_key_id = k->_id;
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{record});
    addDiyKey(k);
  } else {
    const auto codes = codesOf(k);
    // A key can be listed with no codes left, after removeCode() took the last; it then starts
    // again with the remark "A".
    if (codes.empty()) {
      record->_key_id = k->_id;
      record->_remarks = "A";
      k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{record});
    } else {
      // One code can be replaced or joined by a second; with two or more, replacing all is the
      // only offer. The record is dropped here, and answer() makes a new one from the signal still
      // held.
      outcome = codes.size() == 1 ? Outcome::AskReplaceOrAdd : Outcome::AskReplaceAll;
    }
  }
  learningNextKey_ = true;
  return outcome;
}

DIYLearningModel::Outcome DIYLearningModel::attachState(const std::shared_ptr<MVInfrared>& record) {
  auto k = configSelectedKey_;
  if (!k->_id) {
    giveId(k);
    record->_key_id = k->_id;
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{record});
    addDiyKey(k);
    return Outcome::Attached;
  }
  record->_key_id = k->_id;
  auto codes = codesOf(k);
  // A temperature key holds one code per kind and temperature; the other
  // state keys one per state.
  const bool byTemperature = k->_keyType == kHotKey || k->_keyType == kCoolKey;
  // Looks for a code of the same state to replace. A second cool code for "25" takes the place of
  // the first, while one for "26" matches none and is appended.
  for (auto& code : codes) {
    if (!code || code->_functionType != record->_functionType) continue;
    if (byTemperature && code->_remarks != record->_remarks) continue;
    code = record;
    // codesOf() returned a copy of the list, so the change reaches the key only through this call.
    k->setInfrareds(codes);
    return Outcome::Replaced;
  }
  codes.push_back(record);
  k->setInfrareds(codes);
  return Outcome::Attached;
}

// Returns true only when the key's codes were changed. Button 0 replaces all codes for either tag;
// button 1 adds a second code, and only for the replace-or-add question.
bool DIYLearningModel::answer(int tag, int button) {
  if (tag != kTagReplaceOrAdd && tag != kTagReplaceAll) return false;
  auto k = configSelectedKey_;
  if (!k) return false;
  auto r = makeRecord(k->_keyType);
  if (!r) return false;
  r->_key_id = k->_id;
  if (button == 0) {
    r->_remarks = "A";
    k->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{r});
    return true;
  }
  if (button == 1 && tag == kTagReplaceOrAdd) {
    auto codes = codesOf(k);
    // Changes the existing code in place, so that the pair reads "A" and "B" whatever remark the
    // first one had.
    if (!codes.empty() && codes.front()) codes.front()->_remarks = "A";
    r->_remarks = "B";
    codes.push_back(r);
    k->setInfrareds(codes);
    return true;
  }
  return false;
}

void DIYLearningModel::addDiyKey(const std::shared_ptr<MVIrKey>& key) {
  if (!key) return;
  if (!contains(diyKeys_, key)) diyKeys_.push_back(key);
  // A custom type stays in the catalogue, while an ordinary key leaves it below, so it is not
  // listed both there and among the learned keys.
  if (key->isCustomKey()) return;
  if (auto it = std::find(remainKeys_.begin(), remainKeys_.end(), key); it != remainKeys_.end()) {
    remainKeys_.erase(it);
  } else if (auto other = std::find(otherKeys_.begin(), otherKeys_.end(), key); other != otherKeys_.end()) {
    otherKeys_.erase(other);
  }
}

// ------------------------------------------------------------------ state keys

bool DIYLearningModel::isStateKeyType(int32_t keyType) {
  return keyType == kPowerKey || keyType == kHotKey || keyType == kCoolKey || keyType == kModeKey ||
         keyType == kWindKey;
}

// The order of these rows is what stateFunctionType() takes as its index, so the two must change
// together. Temperature keys get no rows here, as they are picked from the temperature lists.
std::vector<std::string> DIYLearningModel::stateRows(int32_t keyType) const {
  switch (keyType) {
    case kPowerKey:
      return {platform::textKey("Power On"), platform::textKey("Power Off")};
    case kModeKey:
      return modes_;
    case kWindKey:
      return windAmounts_;
    default:
      return {};
  }
}

// Turns a picker row into the function type stored with the code. For the wind key the numbers are
// shifted: row 0, "Auto", gives 4 and row 1, "Level 1", gives 0. An unknown key type or a row
// outside the table gives -1, which addStateRecord() refuses.
int32_t DIYLearningModel::stateFunctionType(int32_t keyType, long row) {
  static const std::vector<int32_t> power = {0, 1};
  static const std::vector<int32_t> mode = {0, 1, 2, 3, 4};
  static const std::vector<int32_t> wind = {4, 0, 1, 2};
  const std::vector<int32_t>* table = keyType == kPowerKey  ? &power
                                      : keyType == kModeKey ? &mode
                                      : keyType == kWindKey ? &wind
                                                            : nullptr;
  if (!table || row < 0 || row >= static_cast<long>(table->size())) return -1;
  return (*table)[static_cast<size_t>(row)];
}

DIYLearningModel::Outcome DIYLearningModel::addStateRecord(long row) {
  if (!configSelectedKey_) return Outcome::Nothing;
  const int32_t t = configSelectedKey_->_keyType;
  const int32_t function = stateFunctionType(t, row);
  if (function < 0) return Outcome::Nothing;
  return addKey(makeRecord(t, function));
}

DIYLearningModel::Outcome DIYLearningModel::addTemperatureRecord() {
  if (!configSelectedKey_) return Outcome::Nothing;
  const bool hot = temperatureTypeIndex_ == 1;
  // The function types 3 and 4 are the same numbers that the mode key uses for "Hot" and "Cool".
  auto r = makeRecord(hot ? kHotKey : kCoolKey, hot ? 3 : 4);
  if (!r) return Outcome::Nothing;
  // The remark holds the temperature as text, which attachState() compares to tell the codes of
  // one key apart.
  if (temperaturesIndex_ >= 0 && temperaturesIndex_ < static_cast<long>(temperatures_.size()))
    r->_remarks = temperatures_[static_cast<size_t>(temperaturesIndex_)];
  return addKey(r);
}

void DIYLearningModel::pickTemperatureRow(long row, long column) {
  // Column 0 is the temperature and column 1 the kind; a row out of range leaves the earlier
  // choice standing.
  if (column == 0 && row >= 0 && row < static_cast<long>(temperatures_.size())) temperaturesIndex_ = row;
  if (column == 1 && row >= 0 && row < static_cast<long>(temperatureType_.size())) temperatureTypeIndex_ = row;
}

// ------------------------------------------------------------------ the table

std::vector<std::shared_ptr<MVInfrared>> DIYLearningModel::codesOf(const std::shared_ptr<MVIrKey>& key) {
  // Gives a copy of the list, empty for a null key or one without codes. The codes in it are still
  // the shared ones, but adding or removing entries needs setInfrareds() afterwards.
  if (!key) return {};
  return key->infrareds().value_or(std::vector<std::shared_ptr<MVInfrared>>{});
}

// A larger number counts as worse: codes with 1 and 3 give 3. A key without codes gives nothing,
// which differs from a quality of 0.
std::optional<int32_t> DIYLearningModel::worstQuality(const std::shared_ptr<MVIrKey>& key) {
  std::optional<int32_t> worst;
  for (const auto& code : codesOf(key)) {
    if (!code) continue;
    worst = worst ? std::max(*worst, code->_quality) : code->_quality;
  }
  return worst;
}

int DIYLearningModel::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  if (section != openSectionIndex_) return 1;
  // The heading row plus one row for each code, so an open key with two codes has three rows.
  return 1 + static_cast<int>(codesOf(diyKeys_[static_cast<size_t>(section)]).size());
}

bool DIYLearningModel::selectRow(int section, int row) {
  if (diyKeys_.empty() || row != 0 || section < 0 || section >= numberOfSections()) return false;
  // Selecting the open heading closes it; selecting another moves the single open index, which
  // closes the former one.
  openSectionIndex_ = openSectionIndex_ == section ? kNoSection : section;
  return true;
}

bool DIYLearningModel::removeCode(int section, int row) {
  if (section < 0 || section >= numberOfSections() || row <= 0) return false;
  auto key = diyKeys_[static_cast<size_t>(section)];
  auto codes = codesOf(key);
  if (codes.empty() || static_cast<size_t>(row - 1) >= codes.size()) return false;
  // Row 0 is the heading, so row 1 stands for the code at index 0. The key stays in the list even
  // when its last code goes.
  codes.erase(codes.begin() + (row - 1));
  key->setInfrareds(std::move(codes));
  return true;
}

// ------------------------------------------------------------------ change detection and hand-off

std::optional<DIYLearningModel::KeyIrInfo> DIYLearningModel::buildKeyIrInfo(const KeyList& keys) {
  if (keys.empty()) return std::nullopt;
  KeyIrInfo info;
  for (const auto& key : keys) {
    if (!key || !key->_id) continue;
    // Creates the entry even for a key without codes, so an emptied key still differs from a
    // missing one. Ids are compared in lower case and as sets, so neither letter case nor order
    // counts as a change.
    auto& ids = info[lower(*key->_id)];
    for (const auto& code : codesOf(key))
      if (code && code->_id) ids.insert(lower(*code->_id));
  }
  return info;
}

bool DIYLearningModel::checkKeyIrChanged() const {
  // A new remote has no earlier state to compare with, so having a learned key is the change.
  if (isNewRemote_) return !diyKeys_.empty();
  // A replaced code shows up here because makeRecord() gives each record a new id. A missing map
  // counts as an empty one.
  return buildKeyIrInfo(diyKeys_).value_or(KeyIrInfo{}) != keyIrInfo_.value_or(KeyIrInfo{});
}

DIYLearningModel::KeyList DIYLearningModel::handOffKeys() const {
  KeyList keys = diyKeys_;
  // Works on a copy, so the layout keys do not enter the table's own list.
  if (layoutKeys_) keys.insert(keys.end(), layoutKeys_->begin(), layoutKeys_->end());
  return keys;
}

int DIYLearningModel::finishCount() const { return finishedCount(handOffKeys()); }

int DIYLearningModel::finishedCount(const KeyList& keys) {
  // Only a key that will send something counts: a listed key (a layout key
  // too) whose codes were all deleted is handed on but not counted.
  return static_cast<int>(
      std::count_if(keys.begin(), keys.end(), [](const auto& key) { return key && key->needEnable(); }));
}

// ------------------------------------------------------------------ lifetime

void DIYLearningModel::clearChosenKeyAndList() {
  configSelectedKey_.reset();
  // Empties a list that exists but leaves an absent one absent.
  if (allKeyList_) allKeyList_->clear();
}

void DIYLearningModel::reappear(KeyList learned, std::optional<KeyList> layout) {
  diyKeys_ = std::move(learned);
  layoutKeys_ = std::move(layout);
  // Absent, not empty, until loadMachineKeys() or updateDIYShowKeys() sets it again.
  allKeyList_.reset();
}

void DIYLearningModel::disappear() {
  if (layoutKeys_) layoutKeys_->clear();
  // Only this model's pointers are dropped. The edit snapshot is left alone and has its own
  // pointers to the keys, so it can still restore them.
  diyKeys_.clear();
  remainKeys_.clear();
  customKeys_.clear();
  otherKeys_.clear();
  if (allKeyList_) allKeyList_->clear();
  configSelectedKey_.reset();
}

}  // namespace remote
