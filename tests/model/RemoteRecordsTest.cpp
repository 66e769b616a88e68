// SPDX-License-Identifier: GPL-3.0-or-later
// Remotes, keys, codes and key positions: JSON renames, lazy loading through
// the store, and the records' own operations.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

#include "model/KeyNames.h"
#include "model/MVRemote.h"
#include "model/MVRemoteUtil.h"
#include "model/RecordFakes.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"
#include "support/BuiltDataSet.h"
#include "support/KeyNameAlone.h"

namespace {

// ---------------------------------------------------------------- JSON

TEST_F(RecordTest, KeyExportsItsTypeAsKeyTypeValue) {
  auto key = MVIrKey::objectWithDictionary(Json::parse(R"({"id":"k1","key_type_value":809,"name":"Vol"})"));
  key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{});
  const Json json = key->toJsonObject();
  EXPECT_EQ(json.value("key_type_value", 0), 809);
  EXPECT_FALSE(json.contains("keyType"));
  EXPECT_EQ(key->objectForKey("key_type_value"), Json(809));
  EXPECT_EQ(key->objectForKey("keyType"), Json(809));
}

TEST_F(RecordTest, InfraredExportsItsCodeAsBase64InfraredValues) {
  struct Case {
    std::string what;
    std::optional<Bytes> code;
    std::string exported;
  };
  const std::vector<Case> cases = {
      {"a code", Bytes{0x01, 0x02, 0xFF}, "AQL/"},
      {"no code", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MVInfrared code;
    code._keyType = 800;
    code._infraredValue = c.code;
    const Json json = code.toJsonObject();
    EXPECT_EQ(json.at("infraredValues"), Json(c.exported));
    EXPECT_EQ(json.at("key_type_value"), Json(800));
    EXPECT_FALSE(json.contains("infraredValue"));
    EXPECT_FALSE(json.contains("keyType"));
    // Read back, the same code.
    auto back = MVInfrared::objectWithDictionary(json);
    if (c.code) {
      EXPECT_EQ(back->_infraredValue, c.code);
      EXPECT_EQ(back->objectForKey("infraredValues"), Json::binary(*c.code));
    }
    EXPECT_EQ(back->_keyType, 800);
  }
}

TEST_F(RecordTest, InfraredValuesOfAnotherKindLeaveTheCodeUnset) {
  const std::vector<Json> values = {Json(12), Json::array({1, 2}), Json::object(), Json(true)};
  for (const auto& v : values) {
    auto code = MVInfrared::objectWithDictionary(Json{{"infraredValues", v}});
    EXPECT_FALSE(code->_infraredValue.has_value()) << v.dump();
  }
  auto bytes = MVInfrared::objectWithDictionary(Json{{"infraredValues", Json::binary({9, 8})}});
  EXPECT_EQ(bytes->_infraredValue, (Bytes{9, 8}));
}

TEST_F(RecordTest, KeyPositionTravelsItsColumnAsClmn) {
  auto position = MVKeyPosition::objectWithDictionary(Json::parse(R"({"id":"p","clmn":3,"row":2})"));
  EXPECT_EQ(position->_column, 3);
  EXPECT_EQ(position->objectForKey("clmn"), Json(3));
  const Json json = position->toJsonObject();
  EXPECT_EQ(json.at("clmn"), Json(3));
  EXPECT_EQ(json.at("row"), Json(2));
  EXPECT_FALSE(json.contains("column"));
  // A stored row names the column "column".
  EXPECT_EQ(MVKeyPosition::objectWithDictionary(Json{{"column", 5}})->_column, 5);
}

TEST_F(RecordTest, KeyTypeTextIsIgnoredButKeyTypeValueTextIsRead) {
  struct Case {
    std::string what;
    Json dict;
    int32_t keyType;
  };
  const std::vector<Case> cases = {
      {"keyType number", Json{{"keyType", 804}}, 804},
      {"keyType digit text", Json{{"keyType", "804"}}, 0},
      {"key_type_value number", Json{{"key_type_value", 811}}, 811},
      {"key_type_value digit text", Json{{"key_type_value", "811"}}, 811},
      {"key_type_value null", Json{{"key_type_value", nullptr}}, 0},
      {"both, text keyType", Json{{"key_type_value", 5}, {"keyType", "9"}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MVIrKey::objectWithDictionary(c.dict)->_keyType, c.keyType);
    EXPECT_EQ(MVInfrared::objectWithDictionary(c.dict)->_keyType, c.keyType);
  }
}

TEST_F(RecordTest, KeyReadsItsCodesAndPositionsFromLists) {
  auto key = MVIrKey::objectWithDictionary(Json::parse(
      R"({"id":"k","infrareds":[{"id":"i1","key_type_value":800},{"id":"i2"}],"positions":[{"clmn":4}]})"));
  ASSERT_TRUE(key->infrareds());
  EXPECT_EQ(key->infrareds()->size(), 2u);
  EXPECT_EQ(key->infrareds()->front()->_keyType, 800);
  ASSERT_TRUE(key->position());
  EXPECT_EQ(key->position()->_column, 4);
  EXPECT_EQ(store.asked["infrareds"], 0);
}

TEST_F(RecordTest, RemoteExportsNoCategoryAndANewRemoteCarriesTheAppVersion) {
  MVRemote remote;
  EXPECT_EQ(remote._app_version, 316);
  EXPECT_EQ(remote.category(), 0);
  remote._id = "r";
  remote._category = 7;
  remote.setKeys(std::vector<std::shared_ptr<MVIrKey>>{});
  const Json json = remote.toJsonObject();
  EXPECT_FALSE(json.contains("category"));
  EXPECT_EQ(json.at("app_version"), Json(316));
  EXPECT_FALSE(remote.toDictionary().contains("category"));
}

TEST_F(RecordTest, RemoteBuildsItsChildrenFromADictionary) {
  auto remote = MVRemote::objectWithDictionary(Json::parse(R"({
    "id":"r1","name":"TV","author":{"id":"u1","email":"a@b"},
    "machine":{"id":"m1","machineType":"tv","serialnumber":"X1"},
    "keys":[{"id":"k1","key_type_value":800},{"id":"k2","key_type_value":804}]})"));
  ASSERT_TRUE(remote->author());
  EXPECT_EQ(remote->author()->_email, "a@b");
  EXPECT_EQ(remote->machine()->_machineType, 1);
  ASSERT_TRUE(remote->keys());
  EXPECT_EQ(remote->keys()->size(), 2u);
  EXPECT_EQ(store.asked["machine"] + store.asked["user"] + store.asked["keys"], 0);
}

// ---------------------------------------------------------------- lazy loading

TEST_F(RecordTest, MachineFallsBackToANewMachineOfTheTemplatesType) {
  auto stored = std::make_shared<MVMachine>();
  stored->_id = "m-stored";
  stored->_machineType = 9;
  store.machines["m-stored"] = stored;

  struct Case {
    std::string what;
    std::optional<std::string> machineId;
    std::optional<std::string> modelId;
    std::optional<std::string> id;
    int32_t type;
  };
  const std::vector<Case> cases = {
      {"stored row", "m-stored", MVRemoteUtil::kTvTemplateId, "m-stored", 9},
      {"no machine_id", std::nullopt, MVRemoteUtil::kTvTemplateId, std::nullopt, 1},
      {"missing row", "m-gone", "C5C0C5CBEB034A29834C43D70737F9B3", "m-gone", 2},
      {"empty template id", "m-gone", "", "m-gone", 0},
      {"no template id", std::nullopt, std::nullopt, std::nullopt, 0},
      {"unknown template id", "m-gone", "0123456789abcdef0123456789abcdef", "m-gone", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MVRemote remote;
    remote._machine_id = c.machineId;
    remote._model_id = c.modelId;
    auto machine = remote.machine();
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->_id, c.id);
    EXPECT_EQ(machine->_machineType, c.type);
    EXPECT_EQ(remote.machine(), machine) << "kept";
  }
}

TEST_F(RecordTest, InfraredsAskTheStoreAgainAfterAnEmptyAnswer) {
  auto key = makeKey(800, "k1");
  EXPECT_FALSE(key->infrareds());
  EXPECT_FALSE(key->infrareds());
  EXPECT_EQ(store.asked["infrareds"], 2);

  store.infrareds["k1"] = {makeCode(800), makeCode(800, 1)};
  ASSERT_TRUE(key->infrareds());
  EXPECT_EQ(key->infrareds()->size(), 2u);
  EXPECT_EQ(store.asked["infrareds"], 3) << "a non-empty answer is kept";

  auto noId = makeKey(800);
  EXPECT_FALSE(noId->infrareds());
  EXPECT_EQ(store.asked["infrareds"], 3) << "a key without id asks nothing";
}

TEST_F(RecordTest, PositionLoadsTheStoredPositionOnce) {
  auto position = std::make_shared<MVKeyPosition>();
  position->_column = 6;
  store.positions["k1"] = position;
  auto key = makeKey(800, "k1");
  EXPECT_EQ(key->position(), position);
  EXPECT_EQ(key->position(), position);
  EXPECT_EQ(store.asked["position"], 1);
  key->setPosition(nullptr);
  EXPECT_EQ(key->position(), position) << "cleared, then loaded again";
}

TEST_F(RecordTest, NeedEnableWithAndWithoutProtocol) {
  struct Case {
    std::string what;
    bool codes;
    int32_t protocol;
    bool enabled;
    bool emptied = false;  // every code removed from the key's list in memory
  };
  const std::vector<Case> cases = {
      {"codes", true, 0, true},
      {"codes and protocol", true, 300, true},
      {"protocol only", false, 300, true},
      {"nothing", false, 0, false},
      {"negative protocol", false, -1, false},
      {"stored codes all removed in memory", true, 0, false, true},
      {"all removed, with a protocol", true, 300, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.infrareds.clear();
    if (c.codes) store.infrareds["k"] = {makeCode(800)};
    auto key = makeKey(800, "k");
    if (c.emptied) key->setInfrareds(std::vector<std::shared_ptr<MVInfrared>>{});
    key->_protocol = c.protocol;
    EXPECT_EQ(key->needEnable(), c.enabled);
  }
}

TEST_F(RecordTest, LayoutAndCustomKeys) {
  struct Case {
    int32_t keyType;
    bool layout;
    bool custom;
  };
  const std::vector<Case> cases = {
      {-90, true, false}, {-5, false, true}, {2001, true, false}, {2003, true, false},
      {2004, false, false}, {800, false, false}, {-91, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyType);
    EXPECT_EQ(MVIrKey::isLayoutKey(c.keyType), c.layout);
    EXPECT_EQ(MVIrKey::isCustomKey(c.keyType), c.custom);
    EXPECT_EQ(makeKey(c.keyType)->isLayoutKey(), c.layout);
    EXPECT_EQ(makeKey(c.keyType)->isCustomKey(), c.custom);
  }
}

TEST_F(RecordTest, KeyLabelPrefersDisplayTextThenKeyNameThenName) {
  store.nameKeyType(800, "IRKeyType_Power");
  store.nameKeyType(-3, "IRKeyType_Custom");
  platform::setLocalizedString("IRKeyType_Power", "Power");
  struct Case {
    std::string what;
    int32_t keyType;
    std::optional<std::string> displayText;
    std::optional<std::string> name;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"user key with text", -3, " Lamp ", "n", "Lamp"},
      {"user key, blank text", -3, "  ", "n", "IRKeyType_Custom"},
      {"key name translated", 800, "ignored", "n", "Power"},
      {"no key info", 801, std::nullopt, " Input ", "Input"},
      {"nothing", 802, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto key = makeKey(c.keyType);
    key->_displayText = c.displayText;
    key->_name = c.name;
    EXPECT_EQ(testing_support::nameAlone(key), c.label);
  }
}

TEST_F(RecordTest, AKeyNamedByItsTypesNameShowsItInTheUsersLanguage) {
  // The code database names a remote's further key of a type by the type's
  // English name and its number ("Input 2"); pickers show it translated.
  // Other texts, the user's own names among them, show as written.
  struct Case {
    std::string language;
    std::string displayText;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"en", "Input 2", "Input 2"},     {"de", "Input 2", "Quelle 2"},      {"de", "Input", "Quelle"},
      {"de", "Volume up 3", "Lauter 3"}, {"de", "Key 802", "Taste 802"},     {"ja", "Input 2", "入力切換 2"},
      {"de", "Inputsel", "Inputsel"},   {"de", "Lamp 2", "Lamp 2"},         {"de", " Input  ", "Quelle"},
      {"de", "Input x2", "Input x2"},   {"en", "Inputsel", "Inputsel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.displayText);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    auto key = makeKey(-102);
    key->_displayText = c.displayText;
    EXPECT_EQ(testing_support::nameAlone(key), c.shown);
  }
  platform::setLanguage("en", "");
}

TEST_F(RecordTest, AKeyTheCodeDataNamesByAWordShowsTheWordInTheUsersLanguage) {
  // The remote collection's own names of keys without a type: the words the
  // tables have read in any case or spelling; a player's key written with
  // its appliance; a keypad sign as the sign; a word with the sign of its
  // direction; the two names a key switches between; codes and unknown
  // names as written. A key the user named (-91) shows what the user wrote.
  struct Case {
    std::string language;
    int32_t keyType;
    std::string displayText;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"en", -103, "hold", "Hold"},
      {"en", -103, "sizemode", "Size mode"},
      {"en", -103, "Dvd", "DVD"},
      {"de", -103, "Red", "Rot"},
      {"de", -103, "KEY_YELLOW", "Gelb"},
      {"de", -103, "Sub-Title", "Untertitel"},
      {"de", -103, "Subtitle 2", "Untertitel 2"},
      {"de", -103, "Tape Stop", "Kassette Stopp"},
      {"de", -103, "tv3", "TV 3"},
      {"de", -103, "sys info", "Systeminfo"},
      {"de", -103, "Epg", "Programmführer"},
      {"ja", -103, "Blue", "青"},
      {"ja", -103, "Text", "文字放送"},
      {"ja", -103, "Speed", "スピード"},  // a player's speed, not a fan's
      {"ja", -103, "Mode", "モード"},      // nor an air conditioner's mode
      {"ja", -103, "Cd Play", "CD 再生"},
      {"zh-Hans", -103, "Green", "绿色"},
      {"zh-Hans", -103, "Kpplus", "+"},
      {"ja", -103, "position", "位置"},
      {"de", -103, "scart", "SCART"},
      {"ru", -103, "Vcr Stop", "Видеомагнитофон: Стоп"},
      {"fr", -103, "Cd Stop", "Stop CD"},
      {"de", -103, "Tv Vcr", "TV/VCR"},  // switches between two, as the appliances print it
      {"de", -103, "Tuning+", "Abstimmung+"},  // a name and its direction's sign
      {"ru", -103, "date -", "Дата -"},
      {"de", -103, "Zoom-", "Zoom-"},
      {"ja", -103, "Zoom+", "ズーム+"},
      {"de", -103, "Program+", "Program+"},  // a channel step: the word is read alone only
      {"ja", -103, "Prog 3", "Prog 3"},
      {"ru", -103, "Prog.", "Программа"},
      {"ja", -103, "Search Fwd", "早送りサーチ"},
      {"de", -103, "Lights Toggle", "Licht"},
      {"th", -103, "Counter Reset", "รีเซ็ตตัวนับ"},
      {"de", -103, "Tv/radio", "TV/Radio"},  // the two a key switches between
      {"ja", -103, "Pause/stop", "一時停止/停止"},
      {"de", -103, "I/ii", "I/ii"},
      {"de", -103, "102nd", "102nd"},
      {"de", -103, "RC-5 X12", "RC-5 X12"},
      // Signs, arrows and a separator between digits are kept around the
      // read part; a sign a reading cannot keep shows the stored name.
      {"de", -103, "Tuner Preset +", "Tuner Voreinstellung +"},
      {"de", -103, "Cd >>|", "CD >>|"},
      {"de", -103, "Cd |<<", "CD |<<"},
      {"de", -103, "Cd||", "CD||"},
      {"de", -103, "Search <<", "Suche <<"},
      {"de", -103, "vcr1-2", "Videorekorder 1-2"},
      {"de", -103, "Tape1/2", "Kassette 1/2"},
      {"de", -103, "Input-2", "Quelle 2"},
      {"de", -103, "Picture mode\u2212", "Bildmodus\u2212"},
      {"de", -103, "<< Search", "<< Suche"},
      {"de", -103, "Cd Пуск", "Cd Пуск"},
      {"de", -103, "1-2", "1-2"},
      {"de", -91, "Red", "Red"},
      {"de", -90, "Blue", "Blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.displayText + " (" + std::to_string(c.keyType) + ")");
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    auto key = makeKey(c.keyType);
    key->_displayText = c.displayText;
    EXPECT_EQ(testing_support::nameAlone(key), c.shown);
  }
  platform::setLanguage("en", "");
}

TEST_F(RecordTest, TheCollectionsOtherSpellingsReadAsTheKeysTheyName) {
  // An input key with the source it chooses, a chapter key, a recorder's
  // off-time keys, a word and its direction (a jog dial's turns, a step,
  // an index or a page back and forward), a programme key, the leads and
  // short forms of the collection, a second key whose name ends in a sign
  // (numbered apart, not summed), and a sign drawing that is no pause. "{key}" stands for the table's word.
  struct Case {
    std::string language;
    std::string displayText;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"en", "Src Tv", "Input TV"},
      {"ru", "Src Tv", "{Input %@ (the source an input key chooses)|{TV}}"},
      {"de", "Src Dvd", "Quelle DVD"},
      {"fr", "INPUT_VCR", "Source {IRKeyName_VideoRecorder}"},
      {"ja", "Src Tunner", "{IRKeyName_Tuner}入力"},
      {"en", "Src Satcbl", "Input SAT/CBL"},
      {"en", "Src Select", "Src Select"},  // no source: as stored
      {"ru", "Tv Input", "{TV}: {IRKeyType_Input}"},
      {"de", "Chap+", "Kapitel+"},
      {"ru", "Chap-", "Глава-"},
      {"de", "ChapMenu", "Kapitelmenü"},
      {"ru", "Off +", "Время выкл. +"},
      {"de", "Off -", "Ausschaltzeit -"},
      {"de", "Off", "{IRKeyName_Off}"},
      {"de", "Esc", "{IRKeyType_Exit}"},
      {"de", "Sp-lp-ep", "SP/LP/EP"},
      {"th", "Sp/lp", "SP/LP"},  // a tape speed written with a slash
      {"ru", "Av Link", "AV Link"},
      {"de", "Music", "Musik"},
      {"ru", "Orange", "Оранжевая"},
      {"de", "Purple", "Lila"},
      {"ru", "Page Dn", "{IRKeyType_PageDown}"},
      {"ru", "Cd Ffwd", "CD вперёд"},
      {"de", "Rwnd", "{IRKeyType_Rewind}"},
      {"de", "FastRWND", "{IRKeyType_Rewind}"},
      {"de", "jog cw", "Jog-Rad rechts"},
      {"ru", "jog l", "Джог влево"},
      {"ja", "jog r", "ジョグ右"},
      {"pl", "Jog Left", "Pokrętło w lewo"},
      // Alone, no remote pairs a letter's direction: as stored (beside
      // their twins they read: ADirectionReadsOnlyWhereTheRemoteSaysSo...).
      {"ru", "step l", "step l"},
      {"de", "Step-fwd", "Schritt vor"},
      {"ru", "index next", "След. индекс"},
      {"de", "Index Prev", "Index zurück"},
      {"ru", "index pre", "Пред. индекс"},
      {"ru", "page next", "{IRKeyType_PageDown}"},
      {"de", "Page Prev", "{IRKeyType_PageUp}"},
      {"ru", "Prog", "Программа"},
      {"ja", "prog", "プログラム"},
      {"ru", "Jog Up", "Jog Up"},  // up is no direction a jog dial turns
      {"de", "jog cc", "Jog-Rad links"},  // the counter-clockwise turn beside "jog cw"
      // Any other key word with its direction, in the language's words.
      {"ru", "Skip Rev", "Пропустить реверс"},
      {"ru", "Skip Back", "Пропустить назад"},
      {"de", "balance l", "balance l"},
      {"ru", "Search Next", "{IRKeyName_Search} след."},
      {"ja", "slow_fwd", "{IRKeyName_Slow} 進む"},
      {"en", "Tuning Back", "{IRKeyName_Tuning} back"},
      {"en", "Tv Cc", "TV CC"},  // an appliance's captions: no direction
      // A direction before its word, as after it; not before a word it
      // would name a mode or a part of, nor before a key type's name.
      {"en", "Rev Skip", "{IRKeyName_Skip} reverse"},
      {"en", "Back Skip", "{IRKeyName_Skip} back"},
      {"ru", "r shuttle", "Шаттл вправо"},
      {"pl", "l shuttle", "Pierścień shuttle w lewo"},
      {"de", "Fwd Skip", "Überspringen vor"},
      {"en", "Rew Stop", "Rew Stop"},
      {"en", "rev mode", "rev mode"},
      {"en", "left-red", "left-red"},
      {"en", "Rev Play", "Rev Play"},
      {"en", "Back Up", "Back Up"},
      // Both halves of a pair read, and by one road: every spelling of a
      // direction after an appliance as the direction ("CD FF" beside "CD
      // Rev", "Cd Fwd" beside "Cd Back"); a search's winding by its words.
      {"ru", "Cd Rev", "CD реверс"},
      {"ru", "Cd Back", "CD назад"},
      // A rewind or a reverse as written, never a bare back (a Back key's
      // word).
      {"en", "Cd Rewind", "CD rewind"},
      {"de", "Tape Rew", "{%@ rewind (a key word and its direction)|{IRKeyName_Tape}}"},
      {"en", "VCR1 Reverse", "VCR 1 reverse"},
      {"ru", "Cdr Rewind", "CDR перемотка назад"},
      {"ru", "Cd Fwd", "CD вперёд"},
      {"de", "Deck Ffwd", "Kassettendeck vor"},
      {"en", "Cdr Right", "CDR right"},  // a CD recorder, no CD's right
      {"de", "Search Ff", "{IRKeyName_SearchForward}"},
      {"de", "search-rew", "{IRKeyName_SearchBack}"},
      {"ru", "Jog Rew", "Джог влево"},
      // An appliance or a source with its key, as a CD's; with a key word
      // and its direction; words written together apart where the case
      // changes, where that reads.
      {"de", "Usb Play", "USB Wiedergabe"},
      {"ru", "Dock Stop", "Док-станция: Стоп"},
      {"pl", "Bd Play", "BD: Odtwórz"},
      {"ru", "Bd Back Skip", "BD: Пропустить назад"},
      {"pl", "Cd Skip Fwd", "CD: Pomiń naprzód"},
      {"ru", "Index SkipBack", "Индекс: Пропустить назад"},
      {"pl", "Index SkipForward", "Indeks: Pomiń naprzód"},
      {"ru", "TAPE PrevChapter", "{IRKeyName_Tape}: Глава пред."},
      {"de", "SkipBack", "Überspringen zurück"},
      {"en", "nexTView", "nexTView"},
      {"en", "TuneDown", "TuneDown"},
      // A part with keys of its own, as an appliance ("Counter Display"
      // beside "Counter Reset"); a key with the part or the appliance it
      // works in brackets after it, as the same words the other way round
      // (a jog's forward and reverse) or as that part's key; a bracket
      // the table has no word for stays as stored.
      {"pl", "Counter Display", "{IRKeyName_Counter}: {IRKeyName_Display}"},
      {"ru", "Counter_Memory", "{IRKeyName_Counter}: {IRKeyName_Memory}"},
      {"pl", "Counter_Reset", "Zeruj licznik"},
      {"en", "CounterClockwise", "CounterClockwise"},
      {"pl", "Fwd(Jog)", "Pokrętło w prawo"},
      {"pl", "Rev(Jog)", "Pokrętło w lewo"},
      {"en", "Fwd(Jog)", "Jog right"},
      {"pl", "Pause/Still(Jog)", "Pokrętło: {IRKeyType_Pause}/Klatka"},
      {"ru", "CounterReset(VTR)", "{IRKeyName_VideoRecorder}: {IRKeyName_CounterReset}"},
      {"en", "scan(unused)", "scan(unused)"},
      // Every spelling of back and forward the collection pairs ("Search
      // Forward" beside "Search Backward", "fast back" beside "fast forw").
      {"ru", "Search Backward", "{IRKeyName_SearchBack}"},
      {"pl", "Step Backward", "{IRKeyName_StepBack}"},
      {"de", "Frame Backw", "{%@ back (a key word and its direction)|{IRKeyName_Frame}}"},
      {"de", "fast forw", "{IRKeyType_FastForward}"},
      {"ru", "Tape Fast Backward", "{IRKeyName_Tape}: {IRKeyType_Rewind}"},
      {"en", "X_KEY_9(Tuner)", "X_KEY_9(Tuner)"},
      {"en", "Play(Prog)", "Play(Prog)"},  // a programme read alone only
      // Two key words of a switch, each read; words the table has not
      // stay as stored.
      {"ru", "Ok/start", "OK/Старт"},
      {"en", "In/out", "In/out"},
      // An input keeps its number and its source in the language's words.
      {"en", "Input Av1", "Input AV 1"},
      {"ru", "Input Sel Cd", "{Input %@ (the source an input key chooses)|CD}"},
      {"de", "Input Dock", "{Input %@ (the source an input key chooses)|Dockingstation}"},
      {"pl", "Input Multi", "Źródło Multi"},  // no word of the table: as written
      {"ru", "input multi", "Источник multi"},
      {"de", "10channelsup", "+10"},
      {"en", "I-timer", "I-Timer"},
      {"ru", "Channel up 2", "{IRKeyType_ChannelUp} (2)"},
      {"de", "Channel down 3", "{IRKeyType_ChannelDown} (3)"},
      {"de", "Input 2", "{IRKeyType_Input} 2"},
      {"en", "|_|", "|_|"},
  };
  // "{key}" and "{pattern|value}" as the table words them.
  const std::function<std::string(const std::string&)> expand = [&expand](const std::string& text) {
    const size_t open = text.find('{');
    if (open == std::string::npos) return text;
    size_t close = open + 1;
    for (int depth = 1; close < text.size(); ++close) {
      depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
      if (depth == 0) break;
    }
    const std::string inner = text.substr(open + 1, close - open - 1);
    const size_t bar = inner.find('|');
    const std::string word =
        bar == std::string::npos
            ? platform::localized(inner)
            : platform::format(platform::localized(inner.substr(0, bar)), {expand(inner.substr(bar + 1))});
    return text.substr(0, open) + word + expand(text.substr(close + 1));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.displayText);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    auto key = makeKey(-103);
    key->_displayText = c.displayText;
    EXPECT_EQ(testing_support::nameAlone(key), expand(c.shown));
  }
  platform::setLanguage("en", "");
}

TEST(KeyNames, AnyStoredNameShowsReadOrAsStoredAndNeverJoinsItsDigits) {
  // Bad input: empty, only signs, very long, mixed scripts, digits with
  // every separator. No crash; the digits a name has stay as written.
  std::vector<std::string> names = {"", "   ", "+", "<<", "||", "-", "...", "___", std::string(200, 'x'),
                                    std::string(200, '+'), "Tv " + std::string(190, '9'), "Red\u00A0Blue",
                                    "Cd Пуск", "Пуск Cd", "\xff\xfe", "Red\xff", "\u0661\u0662",
                                    // a direction in any position
                                    "Rev", "L", "Rev Skip", "Skip Rev Next", "skip l r", "Skip  Rev", "Skip_Rev_2",
                                    "Skip Rev", "Skip Back", "Skip Пуск", "Пуск Rev", "2 Rev", "Skip-Rev-",
                                    "r l shuttle", "l shuttle r", "Rev 2", "Cd Rev Skip Fwd", "Index SkipBack2",
                                    "Usb Rev 3", "Input Multi 2", "Input Multi/2",
                                    // words written together, in every length
                                    "SkipBackSkipFwd", "IndexSkipBack", "xSkipBack"};
  for (int i = 0; i < 100; ++i) names.back() += "aB";
  for (const char sep : std::string(" _-./+|:,;<>*#~")) {
    names.push_back(std::string("Tv1") + sep + "2");
    names.push_back(std::string("vcr1") + sep + sep + "2");
    names.push_back(std::string("1") + sep + "2");
    names.push_back(std::string("Input") + sep + "2" + sep + "3");
  }
  const auto digitRuns = [](const std::string& text) {
    std::vector<std::string> runs(1);
    for (const char c : text) {
      if (c >= '0' && c <= '9') runs.back() += c;
      else if (!runs.back().empty()) runs.emplace_back();
    }
    if (runs.back().empty()) runs.pop_back();
    return runs;
  };
  for (const char* language : {"en", "de", "ja", "ru"}) {
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    std::vector<mvkeynames::KeyText> keys;
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(language) + ": '" + name + "'");
      const std::string shown = mvkeynames::shownName(name);
      EXPECT_EQ(digitRuns(shown), digitRuns(mvstring::trim(name)));
      keys.push_back({name, true});
    }
    // All of them on one remote: no two of different names alike.
    const std::vector<std::string> shown = mvkeynames::shownNamesApart(keys);
    ASSERT_EQ(shown.size(), names.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        if (mvstring::trim(names[i]) == mvstring::trim(names[j])) continue;
        EXPECT_NE(shown[i], shown[j]) << "'" << names[i] << "' and '" << names[j] << "'";
      }
    }
  }
  platform::setLanguage("en", "");
}

TEST(KeyNames, KeysOfOneRemoteThatAReadingWouldShowAlikeShowTheirStoredNames) {
  // One remote's keys: the code data's names read, and labels shown as they
  // are (a key type's name). Where a reading would show two keys of
  // different names alike, those read show their stored names; one name
  // twice stays one name (the sheet numbers it).
  struct Case {
    std::string what;
    std::string language;
    std::vector<mvkeynames::KeyText> keys;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"two spellings of one word", "de", {{"Rec", true}, {"Record", true}, {"Red", true}},
       {"Rec", "Record", "Rot"}},
      {"a reading like a key type's label", "de", {{"Wiedergabe", false}, {"Play", true}},
       {"Wiedergabe", "Play"}},
      {"a stored name like another's reading", "de", {{"Rot", true}, {"Red", true}}, {"Rot", "Red"}},
      {"one name twice", "de", {{"Subtitle", true}, {"subtitle", true}}, {"Untertitel", "Untertitel"}},
      {"signs keep keys apart", "de", {{"Tuner Preset +", true}, {"Tuner Preset -", true}},
       {"Tuner Voreinstellung +", "Tuner Voreinstellung -"}},
      {"two keys the language words apart", "fr", {{"Stop", true}, {"Off", true}, {"Power", false}},
       {"Stop", "Arr\u00eat", "Power"}},
      {"nothing alike", "ja", {{"Blue", true}, {"hold", true}}, {"\u9752", "\u30DB\u30FC\u30EB\u30C9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    EXPECT_EQ(mvkeynames::shownNamesApart(c.keys), c.shown);
  }
  platform::setLanguage("en", "");
}

// A key name claims a direction only where its remote says so: a letter
// before or after a word turns it only where the remote stores the twin or
// the key always turns (a shuttle, a jog dial); the red key of a colour set
// is no right key. A pair the remote writes with a spelling of its own
// ("Rw" beside "FF", "bck" beside "fwd") reads as one pair. In every
// language.
TEST(KeyNames, ADirectionReadsOnlyWhereTheRemoteSaysSoAndAPairReadsAsOne) {
  // What a key shows: its stored name, or the table's words.
  struct Shown {
    const char* asStored = nullptr;
    const char* pattern = nullptr;  // with the word's key, or a key alone
    const char* word = nullptr;
  };
  const auto stored = [](const char* name) { return Shown{name}; };
  const auto read = [](const char* pattern, const char* word = nullptr) { return Shown{nullptr, pattern, word}; };
  const char* const kLeft = "%@ left (a key word and its direction)";
  const char* const kRight = "%@ right (a key word and its direction)";
  const char* const kBack = "%@ back (a key word and its direction)";
  const char* const kForward = "%@ forward (a key word and its direction)";
  struct Case {
    std::string what;
    std::vector<std::string> names;  // one remote's keys, as stored
    std::vector<Shown> shown;
  };
  const std::vector<Case> cases = {
      {"a colour set and its source's keys", {"R-VCR", "G-VCR", "Y-VCR", "B-VCR", "LEFT-VCR", "RIGHT-VCR", "Stop"},
       {stored("R-VCR"), stored("G-VCR"), stored("Y-VCR"), stored("B-VCR"), stored("LEFT-VCR"), stored("RIGHT-VCR"),
        read("IRKeyName_Stop")}},
      {"a colour set in the case stored, its fellows too",
       {"R-TV3", "G-TV3", "Y-TV3", "B-TV3", "STOP-TV3", "PAUSE-TV3"},
       {stored("R-TV3"), stored("G-TV3"), stored("Y-TV3"), stored("B-TV3"), stored("STOP-TV3"), stored("PAUSE-TV3")}},
      {"a colour set before a word and its number", {"R-SAT1", "G-SAT1", "Y-SAT1", "B-SAT1"},
       {stored("R-SAT1"), stored("G-SAT1"), stored("Y-SAT1"), stored("B-SAT1")}},
      {"a colour set beside the twin letter: no pair", {"R-Tune", "L-Tune", "G-Tune"},
       {stored("R-Tune"), stored("L-Tune"), stored("G-Tune")}},
      {"a letter beside its twin of the remote's own spelling", {"Balance l", "Balance rigt"},
       {read(kLeft, "IRKeyName_Balance"), read(kRight, "IRKeyName_Balance")}},
      {"a pair one half of which would read like another key", {"Cd Rev", "Cd Fwd", "CD Reverse"},
       {stored("Cd Rev"), stored("Cd Fwd"), stored("CD Reverse")}},
      {"a letter with no twin", {"R-Tune", "Again"}, {stored("R-Tune"), read("IRKeyName_Again")}},
      {"a letter after its word with no twin", {"Balance R", "Bass"}, {stored("Balance R"), read("IRKeyName_Bass")}},
      {"a letter and its twin", {"R-Tune", "L-Tune"}, {read(kRight, "IRKeyName_Tuning"), read(kLeft, "IRKeyName_Tuning")}},
      {"a letter and its twin in words", {"balance l", "Balance Right"},
       {read(kLeft, "IRKeyName_Balance"), read(kRight, "IRKeyName_Balance")}},
      {"a step's letter and its twin", {"step l", "step r"}, {read("IRKeyName_StepBack"), read("IRKeyName_StepForward")}},
      {"a key that always turns", {"r shuttle", "Jog L"}, {read(kRight, "IRKeyName_Shuttle"), read("IRKeyName_JogLeft")}},
      {"a search's own spelling of back", {"Search Rw", "Search FF"},
       {read("IRKeyName_SearchBack"), read("IRKeyName_SearchForward")}},
      {"a skip's own spelling of back", {"skip bck", "skip fwd"}, {read(kBack, "IRKeyName_Skip"), read(kForward, "IRKeyName_Skip")}},
  };
  const std::vector<std::string> languages = testing_support::offeredLanguages();
  ASSERT_EQ(languages.size(), 21u);
  for (const std::string& language : languages) {
    ASSERT_TRUE(platform::setLanguage(language, MORVEK_SOURCE_DIR "/resources/strings"));
    for (const Case& c : cases) {
      SCOPED_TRACE(language + ": " + c.what);
      std::vector<mvkeynames::KeyText> keys;
      for (const std::string& name : c.names) keys.push_back({name, true});
      const std::vector<std::string> shown = mvkeynames::shownNamesApart(keys);
      ASSERT_EQ(shown.size(), c.shown.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& want = c.shown[i];
        const std::string expected =
            want.asStored ? std::string(want.asStored)
            : want.word   ? platform::format(platform::localized(want.pattern), {platform::localized(want.word)})
                          : platform::localized(want.pattern);
        EXPECT_EQ(shown[i], expected) << c.names[i];
      }
      // Alone, no remote pairs a letter's direction.
      if (c.names[0] == "R-Tune") { EXPECT_EQ(mvkeynames::shownName("R-Tune"), "R-Tune"); }
    }
  }
  platform::setLanguage("en", "");
}

TEST(KeyNames, RepeatedNamesOfAListAreNumberedFromTheirSecondShowing) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> numbered;
  };
  const std::vector<Case> cases = {
      {{"Subtitle", "Hold", "Subtitle"}, {"Subtitle", "Hold", "Subtitle 2"}},
      {{"A", "A", "A"}, {"A", "A 2", "A 3"}},
      {{"A", "A 2", "A"}, {"A", "A 2", "A 3"}},  // a number another key has is skipped
      {{"", ""}, {"", ""}},
      {{"Input", "Power"}, {"Input", "Power"}},
      {{"1", "2", "1"}, {"1", "2", "1 (2)"}},  // a bare digit takes its number apart
  };
  ASSERT_TRUE(platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings"));
  for (const Case& c : cases) {
    std::vector<std::string> names = c.names;
    mvkeynames::numberRepeatedNames(names);
    EXPECT_EQ(names, c.numbered);
  }
  platform::setLanguage("en", "");
}

// ---------------------------------------------------------------- code labels

TEST_F(RecordTest, FunctionDescriptionOfLearnedAirConditionerCodes) {
  platform::setLocalizedStrings({{"Cool", "Kühlen"}, {"Power Off", "Aus"}, {"Level 2", "Stufe 2"}});
  struct Case {
    int32_t keyType;
    int32_t functionType;
    std::optional<std::string> remarks;
    std::string label;
  };
  const std::vector<Case> cases = {
      {811, 4, "26", "Kühlen 26\u2103"},
      {812, 0, std::nullopt, "Auto \u2103"},
      {811, 9, "20", " 20\u2103"},
      {832, 4, "26", "Kühlen"},
      {832, 7, "A", "A"},
      {800, 1, std::nullopt, "Aus"},
      {800, 0, std::nullopt, "Power On"},
      {800, 2, "B", "B"},
      {833, 1, std::nullopt, "Stufe 2"},
      {833, 3, std::nullopt, ""},
      {809, 0, "A", "A"},
      {809, 0, "AB", ""},
      {809, 0, "\u5f00", "\u5f00"},
      {809, 0, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyType) + "/" + std::to_string(c.functionType));
    MVInfrared code;
    code._keyType = c.keyType;
    code._functionType = c.functionType;
    code._remarks = c.remarks;
    EXPECT_EQ(code.functionDescription(), c.label);
  }
}

TEST_F(RecordTest, InfraredCopyIsIndependent) {
  auto code = makeCode(800, 1, 2);
  code->_id = "i";
  code->_remarks = "A";
  auto copy = code->copy();
  EXPECT_EQ(copy->toJsonObject(), code->toJsonObject());
  copy->_infraredValue->push_back(9);
  EXPECT_EQ(code->_infraredValue->size(), 3u);
}

// ---------------------------------------------------------------- ownership

TEST_F(RecordTest, BelongToCurrentUser) {
  const std::string anon = MVRemoteUtil::kAnonymousUserId;
  struct Case {
    std::string what;
    std::optional<std::string> userId;  // the logged-in user, none for no login
    std::optional<std::string> author;
    std::optional<std::string> mender;
    bool answer;
    std::string column;  // the column rewritten, "" for none
  };
  const std::vector<Case> cases = {
      {"own remote, other case", "abcdef", "ABCDEF", std::nullopt, true, ""},
      {"mender decides", "abcdef", "other", "abcdef", true, ""},
      {"anonymous author claimed", "abcdef", anon, std::nullopt, true, "author_id"},
      {"anonymous mender claimed", "abcdef", "x", anon, true, "mender_id"},
      {"empty mender, anonymous author", "abcdef", anon, "", true, "author_id"},
      {"anonymous without login", std::nullopt, anon, std::nullopt, true, ""},
      {"blank user id is no login", "  ", anon, std::nullopt, true, ""},
      {"another owner", "abcdef", "someone", std::nullopt, false, ""},
      {"no owner", "abcdef", std::nullopt, "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.updates.clear();
    store.user.reset();
    if (c.userId) {
      store.user = std::make_shared<MVUser>();
      store.user->_id = c.userId;
    }
    MVRemote remote;
    remote._id = "r1";
    remote._author_id = c.author;
    remote._mender_id = c.mender;
    EXPECT_EQ(remote.belongToCurrentUser(), c.answer);
    if (c.column.empty()) {
      EXPECT_TRUE(store.updates.empty());
      EXPECT_EQ(remote._author_id, c.author);
      EXPECT_EQ(remote._mender_id, c.mender);
    } else {
      ASSERT_EQ(store.updates.size(), 1u);
      EXPECT_EQ(store.updates[0], std::make_tuple(std::string("r1"), c.column, *c.userId));
      EXPECT_EQ(remote.objectForKey(c.column), Json(*c.userId));
    }
  }
}

// ---------------------------------------------------------------- shown name

TEST_F(RecordTest, RemoteShownNameNeverShowsNull) {
  platform::setLocalizedStrings({{"TV", "Fernseher"}, {"Brand_Sony", "SONY"}});
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_en = "Sony";
  store.brands["b1"] = brand;
  struct Case {
    std::string what;
    std::optional<std::string> brandNumber;
    std::optional<std::string> serial;
    std::optional<std::string> modelId;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"all parts", "b1", "KDL-40", MVRemoteUtil::kTvTemplateId, "SONY Fernseher KDL-40"},
      {"no brand", "b-missing", "KDL-40", MVRemoteUtil::kTvTemplateId, " Fernseher KDL-40"},
      {"no serial", "b1", std::nullopt, MVRemoteUtil::kTvTemplateId, "SONY Fernseher "},
      {"nothing known", std::nullopt, std::nullopt, std::nullopt, " Other "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto machine = std::make_shared<MVMachine>();
    machine->_machineType = MVRemoteUtil::getMachineTypeByModelId(c.modelId);
    machine->_brand_number = c.brandNumber;
    machine->_serialnumber = c.serial;
    MVRemote remote;
    remote._model_id = c.modelId;
    remote.setMachine(machine);
    EXPECT_EQ(remote.localeName(), c.shown);
    EXPECT_EQ(remote.localeName().find("(null)"), std::string::npos);
  }
}

TEST(RecordLookupTest, WithoutAProviderEveryLookupAnswersNothing) {
  MVRecordLookup::setProvider(nullptr);
  EXPECT_EQ(mvlookup::curLang(), -1);
  EXPECT_FALSE(mvlookup::curUser());
  EXPECT_FALSE(mvlookup::getMachineByMachineID("m"));
  EXPECT_TRUE(mvlookup::getKeysByCtrlID("r").empty());
  EXPECT_FALSE(mvlookup::updateRemote("r", "author_id", "u"));
  MVRemote remote;
  remote._id = "r";
  remote._machine_id = "m";
  ASSERT_TRUE(remote.keys());
  EXPECT_TRUE(remote.keys()->empty());
  EXPECT_TRUE(remote.machine());
}

}  // namespace
