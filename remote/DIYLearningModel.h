// SPDX-License-Identifier: GPL-3.0-or-later
// What the learning screen knows and decides, without its views: the
// remote being learned (a new one on a template, or the store's current
// remote), the learned keys and the layout keys set aside, the key
// catalogue the key picker offers, the records made from a received signal
// and the rules that attach them to the chosen key, the table of learned
// keys with its open section, the state keys of an air conditioner with a
// display, change detection and what the finishing screen is handed.
//
// Records are shared: the keys and codes held here are the ones the
// finishing screen saves.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emitters/MVIrData.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemoteModel.h"

namespace remote {

// The codes of the edited remote's keys as they were when editing began.
// Leaving the edit without saving puts them back (restore(), or at the
// latest when the last screen holding the snapshot goes), so that no later
// save of the remote stores a removal or replacement the user never
// confirmed. A successful save commits it: nothing is put back.
class EditSnapshot {
 public:
  explicit EditSnapshot(const std::vector<std::shared_ptr<MVIrKey>>& keys);
  ~EditSnapshot();
  EditSnapshot(const EditSnapshot&) = delete;
  EditSnapshot& operator=(const EditSnapshot&) = delete;

  void commit() { done_ = true; }
  // Puts the codes back (once); nothing after commit().
  void restore();
  bool done() const { return done_; }

 private:
  struct Entry {
    std::shared_ptr<MVIrKey> key;
    std::optional<std::vector<std::shared_ptr<MVInfrared>>> codes;
    std::vector<std::pair<std::shared_ptr<MVInfrared>, MVInfrared>> values;
  };
  std::vector<Entry> entries_;
  bool done_ = false;
};

class DIYLearningModel {
 public:
  using KeyList = std::vector<std::shared_ptr<MVIrKey>>;
  // Key id (lower case) -> the ids (lower case) of its codes.
  using KeyIrInfo = std::map<std::string, std::set<std::string>>;

  // The open section's value for "no section open".
  static constexpr int64_t kNoSection = std::numeric_limits<int64_t>::max();
  // Alert tags of the replace-or-add question (one code held, two or more)
  // and of the name prompt of a user-defined key.
  static constexpr int kTagReplaceOrAdd = 101;
  static constexpr int kTagReplaceAll = 102;
  static constexpr int kTagName = 103;
  // Key types the catalogue never offers (besides the layout keys).
  static constexpr int32_t kHiddenKeyTypeA = 815;
  static constexpr int32_t kHiddenKeyTypeB = 816;

  // What the screen does after a record was offered to the chosen key.
  enum class Outcome {
    Nothing,          // no record or no chosen key
    Attached,         // attached (or a new key made)
    Replaced,         // a state key's code of the same state replaced: the toast
    AskReplaceOrAdd,  // ask with tag 101 ("Replace" / "Add")
    AskReplaceAll,    // ask with tag 102 ("OK" / "Cancel")
  };

  DIYLearningModel();

  // ---- entry
  // New-remote mode on `model` (may be none).
  void enterNewRemote(std::shared_ptr<MVRemoteModel> model);
  // Edit mode on the store's current remote; when the current item is not a
  // remote, nothing is read and the model stays without keys or template.
  void enterEdit();

  bool isNewRemote() const { return isNewRemote_; }
  const std::shared_ptr<MVRemoteModel>& model() const { return model_; }
  int32_t machineType() const { return machineType_; }
  bool isAirWithScreen() const { return isAirWithScreen_; }
  const std::optional<std::string>& currentRemoteId() const { return currentRemoteId_; }
  KeyList& diyKeys() { return diyKeys_; }
  const KeyList& diyKeys() const { return diyKeys_; }
  const std::optional<KeyList>& layoutKeys() const { return layoutKeys_; }
  const std::optional<KeyIrInfo>& keyIrInfo() const { return keyIrInfo_; }
  // Edit mode: the codes as they were on entry (none for a new remote).
  const std::shared_ptr<EditSnapshot>& editSnapshot() const { return editSnapshot_; }

  // ---- the received signal
  const std::shared_ptr<MVIrData>& receivedData() const { return receivedData_; }
  void setReceivedData(std::shared_ptr<MVIrData> data) { receivedData_ = std::move(data); }
  // A signal counts only with bytes.
  static bool hasSignal(const std::shared_ptr<MVIrData>& data);
  // Keeps `data` as the received signal and copies it into the scratch code
  // of the test send (made once, with an id of its own).
  void receive(const std::shared_ptr<MVIrData>& data);
  const std::shared_ptr<MVInfrared>& lastInfrared() const { return lastInfrared_; }
  // A new code from the received signal: its own id, quality, blob, carrier,
  // the key type and function type given; null without a signal.
  std::shared_ptr<MVInfrared> makeRecord(int32_t keyType, int32_t functionType = 0) const;

  // ---- the catalogue
  // Builds remainKeys, customKeys and otherKeys from the store's database
  // (and a new empty allKeyList).
  void loadMachineKeys();
  // allKeyList: remainKeys, customKeys, otherKeys, then diyKeys.
  void updateDIYShowKeys();
  const KeyList& remainKeys() const { return remainKeys_; }
  const KeyList& customKeys() const { return customKeys_; }
  const KeyList& otherKeys() const { return otherKeys_; }
  // Absent until the catalogue was first built.
  const std::optional<KeyList>& allKeyList() const { return allKeyList_; }
  // The two queries of the catalogue for an exclusion text (decimal
  // integers joined by commas).
  std::string remainQuery(const std::string& exclusion) const;
  std::string otherQuery(const std::string& exclusion) const;

  // ---- choosing and attaching
  const std::shared_ptr<MVIrKey>& configSelectedKey() const { return configSelectedKey_; }
  void setConfigSelectedKey(std::shared_ptr<MVIrKey> key) { configSelectedKey_ = std::move(key); }
  const std::optional<std::string>& buttonName() const { return buttonName_; }
  // The name prompt's answer: button 1 keeps the trimmed text, 0 nothing.
  void answerNamePrompt(int button, const std::string& text);
  // The key picker's "OK": a record of the chosen key's type offered to it.
  Outcome addKeyInfrared();
  // Attaches `record` to the chosen key by the rules of its kind.
  Outcome addKey(const std::shared_ptr<MVInfrared>& record);
  // The answer to the replace-or-add question of `tag`; whether the codes changed.
  bool answer(int tag, int button);
  // Puts a key into the learned keys and takes it out of the catalogue.
  void addDiyKey(const std::shared_ptr<MVIrKey>& key);
  // Whether the start button reads "Learning next key" by now.
  bool learningNextKey() const { return learningNextKey_; }

  // ---- state keys of an air conditioner with a display
  static bool isStateKeyType(int32_t keyType);
  // Whether the chosen key type opens a state picker on this remote.
  bool opensStatePicker(int32_t keyType) const { return isAirWithScreen_ && isStateKeyType(keyType); }
  // The rows of the string picker of 800, 832 and 833 (none for others).
  std::vector<std::string> stateRows(int32_t keyType) const;
  // The function type stored for a row of that picker (-1 outside the table).
  static int32_t stateFunctionType(int32_t keyType, long row);
  // The string picker's done: the record of the row, attached to the chosen key.
  Outcome addStateRecord(long row);
  // The temperature wheel's done: one record by the remembered rows —
  // "Cool" key type 812 function type 4, "Hot" key type 811 function type 3 —
  // with the temperature as its remarks, attached to the chosen key.
  Outcome addTemperatureRecord();
  const std::vector<std::string>& modes() const { return modes_; }
  const std::vector<std::string>& windAmounts() const { return windAmounts_; }
  const std::vector<std::string>& temperatures() const { return temperatures_; }
  const std::vector<std::string>& temperatureType() const { return temperatureType_; }
  long temperaturesIndex() const { return temperaturesIndex_; }
  long temperatureTypeIndex() const { return temperatureTypeIndex_; }
  // A pick in the wheel (column 0 the temperature, 1 the kind); others ignored.
  void pickTemperatureRow(long row, long column);

  // ---- the table of learned keys
  int numberOfSections() const { return static_cast<int>(diyKeys_.size()); }
  int numberOfRows(int section) const;
  int64_t openSectionIndex() const { return openSectionIndex_; }
  // Row 0 selected: opens the section or closes it when open. False when
  // nothing changes (no learned key, another row).
  bool selectRow(int section, int row);
  // The code at row - 1 of the section removed; false for a stale row.
  bool removeCode(int section, int row);
  // The worst (highest) quality of a key's codes; none without codes.
  static std::optional<int32_t> worstQuality(const std::shared_ptr<MVIrKey>& key);
  // The codes a key holds (none when it has none).
  static std::vector<std::shared_ptr<MVInfrared>> codesOf(const std::shared_ptr<MVIrKey>& key);

  // ---- change detection and hand-off
  // Key ids to code ids, lower case; keys and codes without id left out;
  // nothing for an empty list.
  static std::optional<KeyIrInfo> buildKeyIrInfo(const KeyList& keys);
  bool checkKeyIrChanged() const;
  // A new list: diyKeys, then layoutKeys.
  KeyList handOffKeys() const;
  // The number of keys the confirmation counts: the listed keys that hold a
  // code, and the layout keys.
  int finishCount() const;
  // The same count over a handed-on list (the finishing screen's): its
  // layout keys and the keys that hold a code.
  static int finishedCount(const KeyList& keys);

  // ---- lifetime
  // The start of a learn and "Done": forget the chosen key and the picker list.
  void clearChosenKeyAndList();
  // The screen disappeared: every list emptied and the chosen key forgotten.
  void disappear();
  // Back in front after the finishing screen: the keys it was handed (the
  // learned ones, then the layout keys) are listed again as they were, and
  // the picker's catalogue is built anew on its next use.
  void reappear(KeyList learned, std::optional<KeyList> layout);

 private:
  void appendCodes(const std::shared_ptr<MVIrKey>& key, const std::shared_ptr<MVInfrared>& record);
  Outcome attachState(const std::shared_ptr<MVInfrared>& record);
  void giveId(const std::shared_ptr<MVIrKey>& key);

  bool isNewRemote_ = true;
  std::shared_ptr<MVRemoteModel> model_;
  int32_t machineType_ = 0;
  bool isAirWithScreen_ = false;
  std::optional<std::string> currentRemoteId_;
  KeyList diyKeys_;
  std::optional<KeyList> layoutKeys_;
  std::optional<KeyIrInfo> keyIrInfo_;
  std::shared_ptr<EditSnapshot> editSnapshot_;
  std::shared_ptr<MVIrData> receivedData_;
  std::shared_ptr<MVInfrared> lastInfrared_;
  std::shared_ptr<MVIrKey> configSelectedKey_;
  std::optional<std::string> buttonName_;
  KeyList remainKeys_, customKeys_, otherKeys_;
  std::optional<KeyList> allKeyList_;
  int64_t openSectionIndex_ = kNoSection;
  std::vector<std::string> modes_, windAmounts_, temperatures_, temperatureType_;
  long temperaturesIndex_ = 0;
  long temperatureTypeIndex_ = 0;
  bool learningNextKey_ = false;
};

}  // namespace remote
