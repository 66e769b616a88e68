// SPDX-License-Identifier: GPL-3.0-or-later
// The learning screen's model over the real store: entry in both modes, the
// key catalogue on a small fixture of the two tables, the records made from
// a received signal and the rules that attach them, the state keys of an air
// conditioner with a display, the table's open section and removals, change
// detection and the hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/MVInfrared.h"
#include "model/MVRemote.h"
#include "remote/DIYLearningModel.h"
#include "remote/RemoteRecordsFixture.h"
#include "support/KeyNameAlone.h"

namespace diy_learning_model_test {

using remote::DIYLearningModel;
using Outcome = DIYLearningModel::Outcome;

// isAirWithScreen() is expected to hold for this id together with machine type 2. The TV row of
// EntryInBothModes pairs the same id with type 1 and expects false, so the id alone does not
// decide it.
constexpr const char* kAirWithScreen = "c5c0c5cbeb034a29834c43d70737f9b3";
// Template T is a TV template of the shipped store, so that edit mode finds it.
constexpr const char* kTemplateT = "3ec3b70802724cfe9e07a6ded347f9b7";

// Keeps the order of the list, so comparing the result checks the order the model gives its keys
// as well as which keys are there.
std::vector<int32_t> types(const DIYLearningModel::KeyList& keys) {
  std::vector<int32_t> out;
  for (const auto& k : keys) out.push_back(k->_keyType);
  return out;
}

// Fills in just the id and the appliance type, the two values the tests vary when they enter a new
// remote.
std::shared_ptr<MVRemoteModel> templateOf(const std::string& id, int32_t machineType) {
  auto m = std::make_shared<MVRemoteModel>();
  m->_id = id;
  m->_machineType = machineType;
  return m;
}

// The tag becomes the first byte, so signal(9) carries 09 11 22 and differs from signal(1). A test
// can call signal() again with the same tag to get the bytes it expects a code to hold.
std::shared_ptr<MVIrData> signal(uint8_t tag, int quality = 0) {
  auto d = std::make_shared<MVIrData>();
  d->_data = Bytes{tag, 0x11, 0x22};
  d->_quality = quality;
  d->_freq = 38000;
  return d;
}

// Adds the small catalogue and two ways into the model, newRemote() and editing(), to the base
// fixture, which supplies store() and storeRemote().
class LearningModelTest : public remote_records_test::RemoteRecordsTest {
 protected:
  // The catalogue fixture: type 1 offers 800, 801, 804, 815, 2001 and -91;
  // type 2 offers 800, 811, -91 and -92; template T (type 1) places 800,
  // 816, 822, 2002 and -90; another template places 830.
  void useCatalogueFixture() {
    auto db = store()->db();
    // Both tables are emptied first, because the tests compare whole key lists and rows already in
    // the store would add types to them.
    ASSERT_TRUE(db->execute("DELETE FROM tb_keytype_ctrtype"));
    ASSERT_TRUE(db->execute("DELETE FROM tb_model_position"));
    for (int t : {800, 801, 804, 815, 2001, -91})
      ASSERT_TRUE(db->execute("INSERT INTO tb_keytype_ctrtype (keyType, ctrType) VALUES (" + std::to_string(t) + ", 1)"));
    for (int t : {800, 811, -91, -92})
      ASSERT_TRUE(db->execute("INSERT INTO tb_keytype_ctrtype (keyType, ctrType) VALUES (" + std::to_string(t) + ", 2)"));
    int n = 0;
    // The counter is captured by reference, so the rows get the ids p0 to p5 over the six calls.
    // An ASSERT inside the lambda leaves the lambda alone: a failed insert marks the test as
    // failed, but the remaining inserts still run.
    auto place = [&](const std::string& model, const std::string& keyType) {
      ASSERT_TRUE(db->execute("INSERT INTO tb_model_position (id, model_id, keyType) VALUES ('p" + std::to_string(n++) +
                              "', '" + model + "', " + keyType + ")"));
    };
    for (const char* t : {"800", "816", "822", "2002", "-90"}) place(kTemplateT, t);
    place("tpl-other", "830");
  }

  // Enters new-remote mode without touching the store's current remote. The defaults, template T
  // and type 1, match the rows of useCatalogueFixture().
  std::shared_ptr<DIYLearningModel> newRemote(const std::string& templateId = kTemplateT, int32_t machineType = 1) {
    auto m = std::make_shared<DIYLearningModel>();
    m->enterNewRemote(templateOf(templateId, machineType));
    return m;
  }

  std::shared_ptr<DIYLearningModel> editing(const std::shared_ptr<MVRemote>& remote) {
    // Has to come before enterEdit(), which takes no argument and works on whatever remote is
    // current in the store.
    store()->setCurRemote(remote);
    auto m = std::make_shared<DIYLearningModel>();
    m->enterEdit();
    return m;
  }

  // The catalogue key of `type` (remain, custom or other).
  static std::shared_ptr<MVIrKey> catalogueKey(DIYLearningModel& m, int32_t type) {
    // Returns the list's own pointer, not a copy, so a test can attach a signal to the key or
    // compare identities. Null tells the caller that none of the three lists offers the type,
    // which is how the tests see that a learned key has left the catalogue.
    for (const auto* list : {&m.remainKeys(), &m.customKeys(), &m.otherKeys()})
      for (const auto& k : *list)
        if (k->_keyType == type) return k;
    return nullptr;
  }
};

// ---------------------------------------------------------------- entry

TEST_F(LearningModelTest, EntryInBothModes) {
  struct Row {
    const char* name;
    int32_t machineType;
    std::string templateId;
    bool airWithScreen;
  };
  // The first two rows differ in the template id and the first and third in the machine type, so
  // each condition for a display is tested by itself.
  for (const auto& row : {Row{"air conditioner with a display", 2, kAirWithScreen, true},
                          Row{"air conditioner without", 2, "6f1d3b2a9c8e4f7d8a0b1c2d3e4f5a6b", false},
                          Row{"TV on the same template id", 1, kAirWithScreen, false}}) {
    SCOPED_TRACE(row.name);
    auto m = newRemote(row.templateId, row.machineType);
    EXPECT_TRUE(m->isNewRemote());
    EXPECT_EQ(m->machineType(), row.machineType);
    EXPECT_EQ(m->isAirWithScreen(), row.airWithScreen);
    EXPECT_TRUE(m->diyKeys().empty());
    EXPECT_FALSE(m->currentRemoteId());
    EXPECT_EQ(m->temperatures().front(), "16");
    EXPECT_EQ(m->temperatures().back(), "31");
    // 16 to 31 inclusive makes 16 rows, so row n stands for 16 + n degrees; the temperature test
    // relies on this when it picks row 9 for 25.
    EXPECT_EQ(m->temperatures().size(), 16U);
    EXPECT_EQ(m->temperatureType(), (std::vector<std::string>{"Cool", "Hot"}));
    EXPECT_EQ(m->temperaturesIndex(), 0);
    EXPECT_EQ(m->temperatureTypeIndex(), 0);
    EXPECT_EQ(m->openSectionIndex(), DIYLearningModel::kNoSection);
  }

  // Edit mode: ordinary keys by type, then user-defined ones; the layout's
  // group and macro keys set aside.
  auto remote = storeRemote("r1", "", {{-91, {1}, "Lamp"}, {5, {2}}, {2001, {}}, {800, {3}}, {-90, {}}, {2003, {}}},
                            1, std::string(kTemplateT));
  // The remote lists its keys as -91, 5, 2001, 800, -90, 2003. Entry has to split them: 5, 800 and
  // -91 become learned keys, while 2001, -90 and 2003 go to layoutKeys().
  auto m = editing(remote);
  EXPECT_FALSE(m->isNewRemote());
  EXPECT_EQ(m->currentRemoteId(), std::optional<std::string>("r1"));
  EXPECT_EQ(m->machineType(), 1);
  // -91 comes first in the remote but last here, since user-defined keys follow the ordinary ones
  // whatever their number; a plain numeric sort would put it first.
  EXPECT_EQ(types(m->diyKeys()), (std::vector<int32_t>{5, 800, -91}));
  ASSERT_TRUE(m->layoutKeys());
  EXPECT_EQ(types(*m->layoutKeys()), (std::vector<int32_t>{2001, -90, 2003})) << "in the remote's order";
  ASSERT_TRUE(m->keyIrInfo());
  // The map goes from a key's id to the set of its codes' ids. Stored ids are built from remote,
  // key type and code position, hence r1-k5 and r1-k5-c0.
  EXPECT_EQ(m->keyIrInfo()->at("r1-k5"), (std::set<std::string>{"r1-k5-c0"}));
  EXPECT_EQ(m->finishCount(), 3) << "the keys that send: the layout keys hold no code";

  // The current item is not a remote: nothing read, nothing to change.
  store()->setCurRemote(nullptr);
  // A second model is needed because the first one has already read r1. With no current remote,
  // enterEdit() must leave an empty model whose queries still answer without a remote behind them.
  auto empty = std::make_shared<DIYLearningModel>();
  empty->enterEdit();
  EXPECT_TRUE(empty->diyKeys().empty());
  EXPECT_FALSE(empty->model());
  EXPECT_FALSE(empty->checkKeyIrChanged());
  EXPECT_EQ(empty->finishCount(), 0);
}

// ---------------------------------------------------------------- catalogue

TEST_F(LearningModelTest, CatalogueFromTheTwoTables) {
  useCatalogueFixture();
  auto m = newRemote();
  m->loadMachineKeys();
  // For type 1 and template T the tables give 800, 801, 804, 815, 816, 822, 2001, 2002, -90 and
  // -91. The user-defined -91 moves to customKeys(), and 815, 816, 2001, 2002 and -90 are not
  // offered at all. 800 is in both tables but appears once.
  EXPECT_EQ(types(m->remainKeys()), (std::vector<int32_t>{800, 801, 804, 822}));
  // -92 is listed for type 2 alone and still appears for this type 1 remote: user-defined keys are
  // not narrowed to the appliance.
  EXPECT_EQ(types(m->customKeys()), (std::vector<int32_t>{-92, -91}));
  // 811 comes from the other appliance type and 830 from the other template. 800 also belongs to
  // type 2, but it is already among the remaining keys and is not repeated.
  EXPECT_EQ(types(m->otherKeys()), (std::vector<int32_t>{811, 830}));
  // A catalogue key is an offer, not a record; it receives its id when a signal is attached to it,
  // as AssigningASignal checks.
  for (const auto& k : m->remainKeys()) EXPECT_FALSE(k->_id);
  m->updateDIYShowKeys();
  // The picker joins the lists in the order remaining, user-defined, other. In edit mode the
  // learned keys follow these.
  EXPECT_EQ(types(*m->allKeyList()), (std::vector<int32_t>{800, 801, 804, 822, -92, -91, 811, 830}));

  // Edit mode with 801 learned: 801 is offered only as a learned key, last.
  auto remote = storeRemote("r1", "", {{801, {1}}}, 1, std::string(kTemplateT));
  auto edit = editing(remote);
  edit->loadMachineKeys();
  EXPECT_EQ(types(edit->remainKeys()), (std::vector<int32_t>{800, 804, 822}));
  EXPECT_EQ(types(edit->otherKeys()), (std::vector<int32_t>{811, 830}));
  edit->updateDIYShowKeys();
  EXPECT_EQ(types(*edit->allKeyList()), (std::vector<int32_t>{800, 804, 822, -92, -91, 811, 830, 801}));

  // Every type of the appliance and template learned: the picker starts
  // with the user-defined keys.
  auto all = storeRemote("r2", "", {{800, {1}}, {801, {2}}, {804, {3}}, {822, {4}}}, 1, std::string(kTemplateT));
  auto full = editing(all);
  full->loadMachineKeys();
  full->updateDIYShowKeys();
  EXPECT_TRUE(full->remainKeys().empty());
  // With 800, 801, 804 and 822 all learned, the first part of the picker is empty, so its first
  // entry is the first user-defined key.
  EXPECT_EQ(full->allKeyList()->front()->_keyType, -92);
}

TEST_F(LearningModelTest, CatalogueBadInput) {
  useCatalogueFixture();
  auto db = store()->db();
  // A text that is no integer is skipped; a text integer counts.
  ASSERT_TRUE(db->execute("INSERT INTO tb_model_position (id, model_id, keyType) VALUES ('x1', '" + std::string(kTemplateT) + "', 'abc')"));
  ASSERT_TRUE(db->execute("INSERT INTO tb_model_position (id, model_id, keyType) VALUES ('x2', '" + std::string(kTemplateT) + "', '12.5')"));
  auto m = newRemote();
  m->loadMachineKeys();
  EXPECT_EQ(types(m->remainKeys()), (std::vector<int32_t>{800, 801, 804, 822}));

  // The template id is bound, never pasted into the query.
  auto hostile = newRemote("x' OR '1'='1");
  // As part of the query text this id would make the condition true for all rows and pull 822 into
  // the remaining keys. Bound as a value it equals no model_id, so type 1 still gives 800, 801 and
  // 804, while 822 falls back to the other keys.
  hostile->loadMachineKeys();
  EXPECT_EQ(types(hostile->remainKeys()), (std::vector<int32_t>{800, 801, 804}));
  EXPECT_EQ(types(hostile->otherKeys()), (std::vector<int32_t>{811, 822, 830}));

  // Without a template the empty text is bound.
  auto none = std::make_shared<DIYLearningModel>();
  // With a null template neither an appliance type nor a template matches, so nothing remains to
  // be learned first and all six ordinary types move to the other keys.
  none->enterNewRemote(nullptr);
  none->loadMachineKeys();
  EXPECT_TRUE(none->remainKeys().empty());
  EXPECT_EQ(types(none->otherKeys()), (std::vector<int32_t>{800, 801, 804, 811, 822, 830}));
}

// ---------------------------------------------------------------- assigning

TEST_F(LearningModelTest, AssigningASignal) {
  useCatalogueFixture();
  // Keys with no code, one code and two codes, one for each way the model reacts to a further
  // signal: attach at once, ask whether to replace or add, ask whether to replace all.
  auto stored = storeRemote("r1", "", {{5, {}}, {6, {1}}, {7, {1, 2}}}, 1, std::string(kTemplateT));
  struct Row {
    const char* name;
    bool edit;
    int32_t type;            // the key chosen (from the learned keys in edit mode)
    Outcome outcome;
    int tag, button;         // the answer to the question (tag 0: none)
    std::vector<std::string> remarks;  // of the key's codes after
    bool newCode;            // the last code is the new signal's
  };
  const std::vector<Row> rows = {
      {"catalogue key", false, 801, Outcome::Attached, 0, 0, {""}, true},
      {"other appliance's key", false, 811, Outcome::Attached, 0, 0, {""}, true},
      {"stored key without codes", true, 5, Outcome::Attached, 0, 0, {"A"}, true},
      {"one code + Add", true, 6, Outcome::AskReplaceOrAdd, 101, 1, {"A", "B"}, true},
      {"one code + Replace", true, 6, Outcome::AskReplaceOrAdd, 101, 0, {"A"}, true},
      {"two codes + OK", true, 7, Outcome::AskReplaceAll, 102, 0, {"A"}, true},
      {"two codes + Cancel", true, 7, Outcome::AskReplaceAll, 102, 1, {"r1", "r2"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The remote is fetched again for each row because two rows use key 6 and both need it with
    // one code. If the code added by the first were still there, the second would be asked
    // AskReplaceAll instead.
    auto m = row.edit ? editing(store()->getRemote("r1")) : newRemote();
    m->loadMachineKeys();
    std::shared_ptr<MVIrKey> key;
    if (row.edit) {
      for (const auto& k : m->diyKeys())
        if (k->_keyType == row.type) key = k;
    } else {
      key = catalogueKey(*m, row.type);
    }
    ASSERT_TRUE(key);
    m->receive(signal(9));
    m->setConfigSelectedKey(key);
    EXPECT_FALSE(m->learningNextKey());
    EXPECT_EQ(m->addKeyInfrared(), row.outcome);
    // Set as soon as addKeyInfrared() returns, even where the outcome is a question that has not
    // been answered yet.
    EXPECT_TRUE(m->learningNextKey());
    if (row.tag) {
      // answer() reports whether the codes changed. For question 101, button 1 adds and button 0
      // replaces; for question 102, button 0 replaces all the codes and button 1 cancels, which
      // must return false.
      EXPECT_EQ(m->answer(row.tag, row.button), row.newCode);
    }
    const auto codes = DIYLearningModel::codesOf(key);
    std::vector<std::string> remarks;
    // A missing remark and an empty one both read as "" here. Cancel shows the stored remarks r1
    // and r2, whereas Add ends with A and B: the code already there is relabelled along with the
    // new one.
    for (const auto& c : codes) remarks.push_back(c->_remarks.value_or(""));
    EXPECT_EQ(remarks, row.remarks);
    ASSERT_TRUE(key->_id);
    // The search compares pointers, so it proves that the chosen object itself is in the learned
    // list and not a copy of it.
    EXPECT_EQ(std::find(m->diyKeys().begin(), m->diyKeys().end(), key) != m->diyKeys().end(), true);
    EXPECT_FALSE(catalogueKey(*m, row.type)) << "left the catalogue";
    const auto& last = codes.back();
    EXPECT_EQ(last->_infraredValue == signal(9)->_data, row.newCode);
    if (row.newCode) {
      EXPECT_EQ(last->_key_id, key->_id);
      EXPECT_EQ(last->_keyType, row.type);
      EXPECT_EQ(last->_freq, 38000);
      ASSERT_TRUE(last->_id);
      EXPECT_EQ(last->_id->size(), 32U);
    }
    // A new remote has no id yet, so its keys cannot name an owner; in edit mode the key carries
    // the id of the remote being edited.
    EXPECT_EQ(key->_controller_id, row.edit ? std::optional<std::string>("r1") : std::nullopt);
  }
}

TEST_F(LearningModelTest, UserDefinedKeysAndNames) {
  useCatalogueFixture();
  auto m = newRemote();
  m->loadMachineKeys();
  auto lamp = catalogueKey(*m, -91);
  ASSERT_TRUE(lamp);
  m->receive(signal(1));
  m->setConfigSelectedKey(lamp);
  // Button 1 confirms the prompt, and the blanks and line break around the name are trimmed before
  // it is kept.
  m->answerNamePrompt(1, "  Lamp \n");
  EXPECT_EQ(m->buttonName(), std::optional<std::string>("Lamp"));
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Attached);
  // Cancelled prompt: the last confirmed name stays.
  m->answerNamePrompt(0, "Fan");
  // The key is not chosen again: the choice survives addKeyInfrared(), so the next signal makes
  // another key from the same catalogue entry.
  m->receive(signal(2));
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Attached);
  // Confirming blanks differs from cancelling. The name becomes empty and replaces "Lamp", as the
  // third key shows below.
  m->answerNamePrompt(1, "   ");
  m->receive(signal(3));
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Attached);
  ASSERT_EQ(m->diyKeys().size(), 3U);
  EXPECT_EQ(m->diyKeys()[0]->_displayText, std::optional<std::string>("Lamp"));
  EXPECT_EQ(m->diyKeys()[1]->_displayText, std::optional<std::string>("Lamp"));
  EXPECT_EQ(m->diyKeys()[2]->_displayText, std::optional<std::string>(""));
  MVIrKey unnamed;
  unnamed._keyType = -91;
  EXPECT_EQ(testing_support::nameAlone(m->diyKeys()[2]), testing_support::nameAlone(unnamed)) << "a name of blanks shows the type's name";
  EXPECT_NE(m->diyKeys()[0]->_id, m->diyKeys()[1]->_id);
  for (const auto& k : m->diyKeys()) {
    EXPECT_EQ(k->_keyType, -91);
    EXPECT_EQ(DIYLearningModel::codesOf(k).size(), 1U);
  }
  // A user-defined type can be learned several times, so each signal gets a key of its own and the
  // catalogue entry stays, still without an id. An ordinary key such as 801 leaves the catalogue
  // instead.
  EXPECT_EQ(catalogueKey(*m, -91), lamp) << "the catalogue key stays";
  EXPECT_FALSE(lamp->_id);

  // The picker's "OK" without a key: no record, only the title.
  auto fresh = newRemote();
  fresh->receive(signal(1));
  EXPECT_EQ(fresh->addKeyInfrared(), Outcome::Nothing);
  EXPECT_TRUE(fresh->learningNextKey());
  EXPECT_TRUE(fresh->diyKeys().empty());
}

TEST_F(LearningModelTest, NoSignalNoRecord) {
  auto m = newRemote();
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = 801;
  m->setConfigSelectedKey(key);
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Nothing);
  // A signal that is present but holds no bytes must count as none: no key is recorded, and the
  // chosen key gets no id.
  auto empty = std::make_shared<MVIrData>();
  empty->_data = Bytes{};
  m->receive(empty);
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Nothing);
  EXPECT_TRUE(m->diyKeys().empty());
  EXPECT_FALSE(key->_id);
  // A late answer once the chosen key is gone changes nothing.
  m->receive(signal(1));
  // Clearing the choice leaves the signal in place, so the refused answer is due to the missing
  // key and not to a missing signal.
  m->clearChosenKeyAndList();
  EXPECT_FALSE(m->answer(101, 1));
}

TEST_F(LearningModelTest, LastInfraredKeepsItsIdAcrossSignals) {
  auto m = newRemote();
  m->receive(signal(1, 0));
  ASSERT_TRUE(m->lastInfrared());
  const auto id = m->lastInfrared()->_id;
  m->receive(signal(2, 2));
  // The id belongs to the screen's single last-signal record, which takes over the quality and
  // bytes of each new signal without being replaced.
  EXPECT_EQ(m->lastInfrared()->_id, id);
  EXPECT_EQ(m->lastInfrared()->_quality, 2);
  EXPECT_EQ(m->lastInfrared()->_infraredValue, signal(2)->_data);
}

// ---------------------------------------------------------------- state keys

TEST_F(LearningModelTest, StateKeysOfAnAirConditionerWithADisplay) {
  auto m = newRemote(kAirWithScreen, 2);
  ASSERT_TRUE(m->isAirWithScreen());
  struct Row {
    int32_t type;
    long row;
    int32_t function;
  };
  // For 800 and 832 the picker row is the function type itself. For 833 the first row, "Auto", is
  // stored as 4 and the levels move down by one, so row 3, "Level 3", becomes 2.
  for (const auto& r : {Row{800, 0, 0}, Row{800, 1, 1}, Row{832, 0, 0}, Row{832, 4, 4}, Row{833, 0, 4},
                        Row{833, 1, 0}, Row{833, 3, 2}}) {
    SCOPED_TRACE(std::to_string(r.type) + " row " + std::to_string(r.row));
    // A fresh key for each row keeps the outcome at Attached; two rows on one key would mix their
    // codes and break the count of one.
    auto key = std::make_shared<MVIrKey>();
    key->_keyType = r.type;
    m->setConfigSelectedKey(key);
    m->receive(signal(static_cast<uint8_t>(r.row)));
    EXPECT_EQ(m->addStateRecord(r.row), Outcome::Attached);
    const auto codes = DIYLearningModel::codesOf(key);
    ASSERT_EQ(codes.size(), 1U);
    EXPECT_EQ(codes[0]->_functionType, r.function);
    EXPECT_FALSE(codes[0]->_remarks);
  }
  EXPECT_EQ(m->stateRows(800), (std::vector<std::string>{"Power On", "Power Off"}));
  EXPECT_EQ(m->stateRows(833), (std::vector<std::string>{"Auto", "Level 1", "Level 2", "Level 3"}));

  // "Power On" twice: one code, replaced.
  auto power = std::make_shared<MVIrKey>();
  power->_keyType = 800;
  m->setConfigSelectedKey(power);
  m->receive(signal(1));
  EXPECT_EQ(m->addStateRecord(0), Outcome::Attached);
  m->receive(signal(2));
  // State codes are matched by function type, so learning the same state again replaces its code
  // without asking the question an ordinary key would raise.
  EXPECT_EQ(m->addStateRecord(0), Outcome::Replaced);
  ASSERT_EQ(DIYLearningModel::codesOf(power).size(), 1U);
  EXPECT_EQ(DIYLearningModel::codesOf(power)[0]->_infraredValue, signal(2)->_data);
  // The key picker's "OK" makes a function-type-0 record.
  m->receive(signal(3));
  // Function type 0 is "Power On" for key 800, so this signal replaces the same code again and the
  // key still holds one.
  EXPECT_EQ(m->addKeyInfrared(), Outcome::Replaced);
  EXPECT_EQ(DIYLearningModel::codesOf(power)[0]->_infraredValue, signal(3)->_data);
}

TEST_F(LearningModelTest, TemperatureCodesByKindAndTemperature) {
  auto m = newRemote(kAirWithScreen, 2);
  auto hot = std::make_shared<MVIrKey>();
  hot->_keyType = 811;
  m->setConfigSelectedKey(hot);
  struct Pick {
    long temperature, kind;
    Outcome outcome;
  };
  // 25 Cool, 26 Cool, 25 Hot, then 25 Cool again.
  const std::vector<Pick> picks = {{9, 0, Outcome::Attached}, {10, 0, Outcome::Attached},
                                   {9, 1, Outcome::Attached}, {9, 0, Outcome::Replaced}};
  uint8_t tag = 0;
  for (const auto& p : picks) {
    // The second argument is the wheel's column: 0 for the temperature, 1 for the kind. The model
    // remembers both until the record is made.
    m->pickTemperatureRow(p.temperature, 0);
    m->pickTemperatureRow(p.kind, 1);
    m->receive(signal(++tag));
    EXPECT_EQ(m->addTemperatureRecord(), p.outcome);
  }
  const auto codes = DIYLearningModel::codesOf(hot);
  ASSERT_EQ(codes.size(), 3U);
  std::vector<std::string> shown;
  std::vector<int32_t> keyTypes;
  for (const auto& c : codes) {
    shown.push_back(c->functionDescription());
    keyTypes.push_back(c->_keyType);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Cool 25\u2103", "Cool 26\u2103", "Hot 25\u2103"}));
  // Cool codes are stored with type 812 although the key chosen is 811, so the type of a code can
  // differ from that of the key holding it.
  EXPECT_EQ(keyTypes, (std::vector<int32_t>{812, 812, 811}));
  // The fourth signal takes the place of the first code in the list instead of moving to the end,
  // so the order shown stays as it was.
  EXPECT_EQ(codes[0]->_infraredValue, signal(4)->_data) << "the first 25 Cool replaced";
  EXPECT_EQ(codes[2]->_functionType, 3);

  // Rows outside the wheel are ignored; the remembered rows stay.
  m->pickTemperatureRow(4, 0);
  m->pickTemperatureRow(1, 1);
  // Row 99 lies beyond the 16 temperatures and column 2 does not exist. Neither call may disturb
  // row 4 and kind 1, which were picked just before.
  m->pickTemperatureRow(99, 0);
  m->pickTemperatureRow(0, 2);
  EXPECT_EQ(m->temperaturesIndex(), 4);
  EXPECT_EQ(m->temperatureTypeIndex(), 1);

  // On the template without a display the five keys are ordinary.
  auto plain = newRemote("6f1d3b2a9c8e4f7d8a0b1c2d3e4f5a6b", 2);
  auto key = std::make_shared<MVIrKey>();
  key->_keyType = 800;
  plain->setConfigSelectedKey(key);
  plain->receive(signal(1));
  EXPECT_FALSE(plain->opensStatePicker(800));
  EXPECT_EQ(plain->addKeyInfrared(), Outcome::Attached);
  plain->receive(signal(2));
  EXPECT_EQ(plain->addKeyInfrared(), Outcome::AskReplaceOrAdd);
}

// ---------------------------------------------------------------- table

TEST_F(LearningModelTest, OpenSectionAndRemovals) {
  auto remote = storeRemote("r1", "", {{5, {1}}, {6, {1, 2}}}, 1);
  auto m = editing(remote);
  // One section per learned key. Row 0 stands for the key and its codes follow from row 1, visible
  // while the section is open.
  EXPECT_EQ(m->numberOfSections(), 2);
  EXPECT_EQ(m->numberOfRows(1), 1);
  EXPECT_FALSE(m->selectRow(1, 1));
  EXPECT_TRUE(m->selectRow(1, 0));
  // The key's own row plus its two codes. Opening section 0 next closes this one, which brings it
  // back to a single row.
  EXPECT_EQ(m->numberOfRows(1), 3);
  EXPECT_TRUE(m->selectRow(0, 0));
  EXPECT_EQ(m->openSectionIndex(), 0);
  EXPECT_EQ(m->numberOfRows(1), 1);
  EXPECT_TRUE(m->selectRow(0, 0));
  EXPECT_EQ(m->openSectionIndex(), DIYLearningModel::kNoSection);

  EXPECT_EQ(DIYLearningModel::worstQuality(m->diyKeys()[1]), 1);
  // Row 3 lies past the two codes, row 0 is the key itself and section 5 does not exist; all three
  // must be refused without removing a code.
  EXPECT_FALSE(m->removeCode(1, 3)) << "stale row";
  EXPECT_FALSE(m->removeCode(1, 0));
  EXPECT_FALSE(m->removeCode(5, 1));
  EXPECT_TRUE(m->removeCode(1, 1));
  ASSERT_EQ(DIYLearningModel::codesOf(m->diyKeys()[1]).size(), 1U);
  EXPECT_EQ(DIYLearningModel::codesOf(m->diyKeys()[1])[0]->_id, std::optional<std::string>("r1-k6-c1"));
  // The rows have moved up: row 1 was code c0 in the first removal and is c1 now, the key's last
  // code.
  EXPECT_TRUE(m->removeCode(1, 1));
  EXPECT_EQ(m->numberOfSections(), 2) << "the key stays";
  EXPECT_FALSE(DIYLearningModel::worstQuality(m->diyKeys()[1])) << "no code, no quality";
  // The key without a code is handed on but not counted.
  EXPECT_EQ(m->finishCount(), 1);
  EXPECT_EQ(m->handOffKeys().size(), 2U);

  auto empty = newRemote();
  EXPECT_FALSE(empty->selectRow(0, 0));
}

// ---------------------------------------------------------------- change detection and hand-off

TEST_F(LearningModelTest, ChangeDetection) {
  // The change runs on a model that has already entered edit mode, so checkKeyIrChanged() compares
  // the result with the ids recorded on entry.
  struct Row {
    const char* name;
    std::vector<remote_records_test::KeyRecipe> keys;
    std::function<void(DIYLearningModel&)> change;
    bool changed;
  };
  const std::vector<Row> rows = {
      {"no change", {{5, {1}}, {6, {1, 2}}}, [](DIYLearningModel&) {}, false},
      {"a code removed", {{5, {1}}, {6, {1, 2}}}, [](DIYLearningModel& m) { m.removeCode(1, 2); }, true},
      {"a code replaced", {{5, {1}}},
       [](DIYLearningModel& m) {
         m.setConfigSelectedKey(m.diyKeys()[0]);
         m.receive(signal(1));
         m.addKeyInfrared();
         // Button 0 of question 101 replaces the stored code. The new one gets an id of its own in
         // place of r1-k5-c0, and that makes the replacement visible as a change.
         m.answer(101, 0);
       },
       true},
      {"a key added", {{5, {1}}},
       [](DIYLearningModel& m) {
         auto k = std::make_shared<MVIrKey>();
         k->_keyType = 9;
         m.setConfigSelectedKey(k);
         m.receive(signal(1));
         m.addKeyInfrared();
       },
       true},
      {"keys without codes", {{5, {}}, {6, {}}}, [](DIYLearningModel&) {}, false},
      {"ids differing only in case", {{5, {1}}},
       [](DIYLearningModel& m) {
         // A reference to the model's own key, whose ids are altered in place. Ids are compared
         // without regard to case, so this must not count as a change.
         auto& k = m.diyKeys()[0];
         k->_id = "R1-K5";
         DIYLearningModel::codesOf(k)[0]->_id = "R1-K5-C0";
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto m = editing(storeRemote("r1", "", row.keys, 1));
    row.change(*m);
    EXPECT_EQ(m->checkKeyIrChanged(), row.changed);
  }
  auto fresh = newRemote();
  EXPECT_FALSE(fresh->checkKeyIrChanged());
  auto k = std::make_shared<MVIrKey>();
  k->_keyType = 801;
  fresh->setConfigSelectedKey(k);
  fresh->receive(signal(1));
  fresh->addKeyInfrared();
  // No ids were stored for a new remote, so its first learned key is already a change, while the
  // empty model above reports none.
  EXPECT_TRUE(fresh->checkKeyIrChanged());
  EXPECT_EQ(fresh->handOffKeys(), fresh->diyKeys());
  // An empty key list gives no map at all, not an empty one.
  EXPECT_FALSE(DIYLearningModel::buildKeyIrInfo({}));
}

TEST_F(LearningModelTest, HandOffAndDisappearing) {
  auto m = editing(storeRemote("r1", "", {{5, {1}}, {6, {1}}, {-91, {1}, "Lamp"}, {2001, {}}, {-90, {}}}, 1));
  const auto handed = m->handOffKeys();
  // Learned keys come first and the layout keys after them in the remote's order, so saving the
  // list does not lose the group and macro keys that the screen hides.
  EXPECT_EQ(types(handed), (std::vector<int32_t>{5, 6, -91, 2001, -90}));
  EXPECT_EQ(m->finishCount(), 3) << "handed on, but the layout keys without a code send nothing";
  // The catalogue and the picker list are loaded, and a key is chosen, so that the checks after
  // disappear() test the clearing and not lists that were left unfilled.
  m->loadMachineKeys();
  m->updateDIYShowKeys();
  m->setConfigSelectedKey(m->diyKeys()[0]);
  m->disappear();
  EXPECT_TRUE(m->diyKeys().empty());
  // The layout list is still set but empty, and the same goes for the picker list, so both can be
  // dereferenced after the screen has gone.
  EXPECT_TRUE(m->layoutKeys()->empty());
  EXPECT_TRUE(m->remainKeys().empty());
  EXPECT_TRUE(m->otherKeys().empty());
  EXPECT_TRUE(m->customKeys().empty());
  EXPECT_TRUE(m->allKeyList()->empty());
  EXPECT_FALSE(m->configSelectedKey());
  EXPECT_EQ(handed.size(), 5U) << "the handed list is its own";
}

}  // namespace diy_learning_model_test
