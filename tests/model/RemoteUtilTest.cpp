// SPDX-License-Identifier: GPL-3.0-or-later
// The remote utilities: templates, type names, users, visibility,
// placeholders, room names and the display order of keys.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/MVRemoteUtil.h"
#include "model/RecordFakes.h"

namespace {

using Text = std::optional<std::string>;

// ---------------------------------------------------------------- templates

TEST_F(RecordTest, TemplateTable) {
  // Loads the texts that shown names are looked up in. "TV", "Camera" and "Other" get no entry
  // here, yet the table expects them back unchanged, so a lookup without an entry must answer with
  // its own key.
  platform::setLocalizedStrings({{"SLR", "Reflex"}, {"IPTV", "Net TV"}, {"Air Cond", "AC"}});
  struct Case {
    std::string what;
    Text id;
    // Unknown, empty and absent ids give 0, while -1 belongs to a known template, the "other" one.
    // Callers can therefore tell "no template" from "template of another kind".
    int32_t type;
    // The id of the template whose key positions are used. An alias such as the camera id leads to
    // another template's id, an unknown id comes back as given with its case kept, and an empty or
    // absent id falls back to the TV template.
    std::string positionsFrom;
    std::string typeName;  // shown type name with no typed name
  };
  // The SLR and camera rows share type 7 but show "Reflex" and "Camera", so the name has to come
  // from the template and not from the type alone. The ids in capitals show that the lookup
  // ignores case. The two "x" rows hold a letter that is not a hexadecimal digit, so an id must be
  // handled as text and never parsed as a number.
  const std::vector<Case> cases = {
      {"TV", "3ec3b70802724cfe9e07a6ded347f9b7", 1, "3ec3b70802724cfe9e07a6ded347f9b7", "TV"},
      {"alias in capitals", "FDC659E6324911E3BDEE4C7B821C05C5", 2, "63e617272d94416e9493cd7c930d3907", "AC"},
      {"the x id", "fxcf963f324c11e3bdee4c7b821c05c5", 10, "5189c5925d534f8f860d1ff2291d02e7", "Net TV"},
      {"the x id in capitals", "FXCF963F324C11E3BDEE4C7B821C05C5", 10, "5189c5925d534f8f860d1ff2291d02e7",
       "Net TV"},
      {"SLR", "59d9b14a5e9b4f1498e4457ec33dcd9b", 7, "59d9b14a5e9b4f1498e4457ec33dcd9b", "Reflex"},
      {"camera", "f014077a324c11e3bdee4c7b821c05c5", 7, "0c44f1b8f45b11e2a2180992c2162883", "Camera"},
      {"other", "43d5e2065bb211e28a908f954081c454", -1, "43d5e2065bb211e28a908f954081c454", "Other"},
      {"unknown", "0123456789ABCDEF0123456789abcdef", 0, "0123456789ABCDEF0123456789abcdef", "Other"},
      {"empty", "", 0, "3ec3b70802724cfe9e07a6ded347f9b7", "Other"},
      {"absent", std::nullopt, 0, "3ec3b70802724cfe9e07a6ded347f9b7", "Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MVRemoteUtil::getMachineTypeByModelId(c.id), c.type);
    EXPECT_EQ(MVRemoteUtil::getRemoteModelPositionUsedModelId(c.id), c.positionsFrom);
    // Takes the type from the table and not from the call two lines up, so a wrong type lookup
    // fails on its own line and does not also spoil the name check.
    EXPECT_EQ(MVRemoteUtil::localeMachineTypeName(c.type, c.id, std::nullopt), c.typeName);
  }
  // Pins the size of the template table; adding or removing a template means changing this number
  // too.
  EXPECT_EQ(MVRemoteUtil::templates().size(), 25u);
}

TEST_F(RecordTest, ShownMachineTypeName) {
  platform::setLocalizedStrings({{"Other", "Sonstiges"}, {"Fan", "Ventilator"}});
  struct Case {
    std::string what;
    int32_t type;
    Text modelId;
    Text typeName;
    std::string shown;
  };
  // A typed name counts in two situations: the type is -1, or the model id is that of the "other"
  // template. The second row has type 3 and still shows "Heater" because of its id, in capitals
  // here; the third has the same type without an id and shows the translated "Fan". An empty typed
  // name counts as none, so the type's own name is shown.
  const std::vector<Case> cases = {
      {"typed name for -1", -1, std::nullopt, "Heater", "Heater"},
      {"typed name for the other template", 3, "43D5E2065BB211E28A908F954081C454", "Heater", "Heater"},
      {"typed name ignored otherwise", 3, std::nullopt, "Heater", "Ventilator"},
      {"empty typed name", -1, std::nullopt, "", "Sonstiges"},
      {"type 12, no template", 12, std::nullopt, std::nullopt, "Sonstiges"},
      {"type 0 takes the template's name", 0, "defc1267324c11e3bdee4c7b821c05c5", std::nullopt, "Ventilator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MVRemoteUtil::localeMachineTypeName(c.type, c.modelId, c.typeName), c.shown);
  }
}

TEST(RemoteUtilTest, MachineTypeNamesBothWays) {
  // These spellings are compared exactly, mixed case included: "tv" is lower case but "STB" and
  // "IPTV" are capitals. Changing the case of one breaks the way back from name to type.
  const std::vector<std::pair<int32_t, std::string>> names = {
      {1, "tv"},     {2, "air_conditioner"}, {3, "fan"},       {4, "projector"}, {5, "STB"},      {6, "DVx_VCx_CD_AV"},
      {7, "camera"}, {8, "ir_switch"},       {9, "amplifier"}, {10, "IPTV"},     {11, "OttBox"}, {-1, "other"},
  };
  for (const auto& [type, name] : names) {
    EXPECT_EQ(MVRemoteUtil::androidMachineTypeName(type), name);
    EXPECT_EQ(MVRemoteUtil::valueForAndroidMachineTypeName(name), type);
  }
  // Types without a name of their own also give "other", so the two functions are not full
  // inverses: 12 becomes "other", and "other" reads back as -1.
  for (int32_t outside : {0, 12, 13, 99}) EXPECT_EQ(MVRemoteUtil::androidMachineTypeName(outside), "other");
  // "TV" and "stb" differ from known names by case alone and are still unknown. Whatever is not
  // matched, absent and empty included, gives -1 and not 0.
  for (const Text& unknown : std::vector<Text>{std::nullopt, "", "TV", "stb", "washer"}) {
    EXPECT_EQ(MVRemoteUtil::valueForAndroidMachineTypeName(unknown), -1) << unknown.value_or("(absent)");
  }
}

TEST(RemoteUtilTest, MachineTags) {
  // Several types share a tag: 5 and 10 give the same list, 1 and 14 both give "tv". A tag
  // therefore cannot be turned back into one type. Types 12 and 13 have tags of their own here
  // although their Android name is just "other". The lists are compared as whole strings, so order
  // and the missing spaces matter.
  const std::vector<std::pair<int32_t, std::string>> tags = {
      {-1, "other"}, {0, "all"}, {1, "tv"}, {2, "air"}, {5, "stb,iptv,ipt"}, {10, "stb,iptv,ipt"},
      {6, "dvd,cd,vcd,vcr,dvr,vcs,mp3,avr,dv"}, {9, "amp,hdmi"}, {12, "rsq"}, {13, "jhq"}, {14, "tv"},
  };
  for (const auto& [type, tag] : tags) EXPECT_EQ(MVRemoteUtil::getMachineTag(type), tag) << type;
}

// ---------------------------------------------------------------- ids, names, users

TEST(RemoteUtilTest, OfficialRemoteIdsAndGeneratedModelNames) {
  EXPECT_FALSE(MVRemoteUtil::isOfficialRemoteId(std::string()));
  EXPECT_FALSE(MVRemoteUtil::isOfficialRemoteId(std::nullopt));
  // Length decides here: 1 and 19 characters pass, 0 and 20 do not, which puts the upper limit
  // between 19 and 20.
  EXPECT_TRUE(MVRemoteUtil::isOfficialRemoteId(std::string(1, 'a')));
  EXPECT_TRUE(MVRemoteUtil::isOfficialRemoteId(std::string(19, 'a')));
  EXPECT_FALSE(MVRemoteUtil::isOfficialRemoteId(std::string(20, 'a')));

  // A missing or empty model name counts as generated, so callers need no separate check for one
  // before asking.
  EXPECT_TRUE(MVRemoteUtil::isGeneratedModelName(std::nullopt));
  EXPECT_TRUE(MVRemoteUtil::isGeneratedModelName(""));
  EXPECT_TRUE(MVRemoteUtil::isGeneratedModelName("mv20150101"));
  EXPECT_FALSE(MVRemoteUtil::isGeneratedModelName("M1234"));
  EXPECT_FALSE(MVRemoteUtil::isGeneratedModelName("MV1234"));
}

TEST_F(RecordTest, TheTwoUsers) {
  platform::setLocalizedString("Anonymous", "Gast");
  auto anonymous = MVRemoteUtil::anonymousUser();
  // One character shorter than the official user's id of 32. The exact length matters, since ids
  // are compared as text.
  EXPECT_EQ(anonymous->_id, std::string(31, '0'));
  EXPECT_EQ(anonymous->_nickName, "Gast");
  auto official = MVRemoteUtil::MorvekOfficialUser();
  EXPECT_EQ(official->_id, std::string(32, '1'));
  EXPECT_EQ(official->_nickName, "Morvek");
  EXPECT_TRUE(official->_emailVerified);
  EXPECT_EQ(official->_type, 1);
  EXPECT_TRUE(MVRemoteUtil::isMorvekOfficialUserId(std::string(32, '1')));
  // The right digit at the wrong length is refused, so the check covers the whole id and not just
  // its beginning.
  EXPECT_FALSE(MVRemoteUtil::isMorvekOfficialUserId(std::string(31, '1')));
  EXPECT_FALSE(MVRemoteUtil::isMorvekOfficialUserId(std::nullopt));
}

TEST(RemoteUtilTest, RoomKeys) {
  // The name is trimmed first, line breaks included, then looked up. Simplified and traditional
  // spellings of a room lead to the same English key. A name outside the table, such as "
  // Garage\n", comes back trimmed as its own key, and a blank or absent one gives an empty key.
  const std::vector<std::pair<Text, std::string>> cases = {
      {" 卧室 ", "Bedroom"}, {"臥室", "Bedroom"},        {"Dining-room", "Dining room"}, {"兒童房", "Children room"},
      {"办公室", "Office room"}, {" Garage\n", "Garage"}, {"  ", ""},                      {std::nullopt, ""},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(MVRemoteUtil::getSceneNameLocaleKey(name), key);
}

// ---------------------------------------------------------------- placeholders

TEST(RemoteUtilTest, PlaceholderCodesByteForByte) {
  auto empty = MVRemoteUtil::buildEmptyInfared();
  // This function type is what marks a code as a placeholder. The visibility cases further down
  // set the same number on ordinary codes to have them left out of the count.
  EXPECT_EQ(empty->_functionType, 987654321);
  EXPECT_EQ(empty->_remarks, "");
  EXPECT_EQ(empty->_infraredValue, (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}));
  EXPECT_EQ(empty->_note, "w空信号的备注w");

  // The key id and key type come from the caller; the function type, bytes and note are fixed.
  auto air = MVRemoteUtil::buildAirRemoteDefaultInfrared("k9", 811);
  EXPECT_EQ(air->_key_id, "k9");
  EXPECT_EQ(air->_keyType, 811);
  EXPECT_EQ(air->_functionType, 50680277);
  EXPECT_EQ(air->_remarks, "");
  // Sixteen bytes in all, eight set and eight zero. The trailing zeros belong to the value, so a
  // shorter array would not compare equal.
  EXPECT_EQ(air->_infraredValue, (Bytes{0x05, 0x00, 0x06, 0x08, 0x00, 0x02, 0x07, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(air->_note, "协议空调虚假信号");
}

// ---------------------------------------------------------------- visibility

// A remote with a complete machine and one key per entry of `keys`, each
// key holding the codes given for it.
struct RemoteShape {
  // The defaults describe a TV remote that lacks nothing but keys: a serial number, an author and
  // no mender. A case then changes just the field it is about, and a different answer can be put
  // down to that field.
  int32_t machineType = 1;
  std::string modelId = MVRemoteUtil::kTvTemplateId;
  // Each entry pairs a key type with its codes. The codes are shared pointers, so copying a shape
  // copies the lists but not the codes; changing a code through one copy shows in the other.
  std::vector<std::pair<int32_t, std::vector<std::shared_ptr<MVInfrared>>>> keys;
  Text author = "u1";
  Text mender = std::nullopt;
  Text serial = "S1";
};

// Turns a shape into real records. The brand number "b" is fixed here, and tests that need a brand
// name must store their brand under that same key.
std::shared_ptr<MVRemote> buildRemote(const RemoteShape& shape) {
  auto remote = std::make_shared<MVRemote>();
  remote->_id = "r";
  remote->_model_id = shape.modelId;
  remote->_author_id = shape.author;
  remote->_mender_id = shape.mender;
  auto machine = std::make_shared<MVMachine>();
  machine->_id = "m";
  machine->_brand_number = "b";
  machine->_serialnumber = shape.serial;
  machine->_machineType = shape.machineType;
  remote->setMachine(machine);
  std::vector<std::shared_ptr<MVIrKey>> keys;
  int n = 0;
  for (const auto& [type, codes] : shape.keys) {
    auto key = makeKey(type, "k" + std::to_string(n++));
    // A key with an empty code list stays as makeKey made it, because the setter is not called at
    // all.
    if (!codes.empty()) key->setInfrareds(codes);
    keys.push_back(key);
  }
  remote->setKeys(keys);
  return remote;
}

// TV keys: the first `expected` of the 24 expected key types, each with one code.
RemoteShape tvWith(size_t expected) {
  // Holds 24 entries. tvWith indexes it without a bounds check, so its argument must not be larger
  // than 24.
  const std::vector<int32_t> all = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   800, 801,
                                    804, 807, 808, 809, 810, 817, 818, 819, 820, 821, 822, 823};
  RemoteShape shape;
  for (size_t i = 0; i < expected; ++i) shape.keys.push_back({all[i], {makeCode(all[i])}});
  // This key makes tvWith(14) a remote with 15 keys, the same number as the expected keys in the
  // passing case. It is hidden all the same, which shows that the total number of keys is not what
  // counts.
  shape.keys.push_back({1010, {makeCode(1010)}});  // not expected, not counted
  return shape;
}

// Ten codes on ten expected TV keys, `poor` of them of poor quality.
RemoteShape tvWithPoorCodes(int poor) {
  RemoteShape shape = tvWith(24);
  // Both -1 and 2 stand for poor quality, and they alternate so that each is exercised. With
  // `poor` at 8, keys 0 to 7 get -1, 2, -1, 2 and so on, and keys 8 and 9 get 1.
  for (int i = 0; i < 10; ++i) shape.keys[static_cast<size_t>(i)].second[0]->_quality = i < poor ? (i % 2 ? 2 : -1) : 1;
  // Empties the other 15 keys but keeps them in the list. All 24 expected types are still present,
  // so the key check passes and the quality of the ten remaining codes decides. It also shows that
  // an expected key counts even when it has no code.
  for (size_t i = 10; i < shape.keys.size(); ++i) shape.keys[i].second.clear();
  return shape;
}

// A no-screen air conditioner with one power code, a cool mode code and
// `up` / `down` temperature codes.
RemoteShape noScreenAir(int up, int down) {
  RemoteShape shape;
  shape.machineType = 2;
  shape.modelId = MVRemoteUtil::kAirNoScreenTemplateId;
  shape.keys.push_back({800, {makeCode(800, 0)}});
  // The code made with 4 is the cool one; the one made with 1 is neither heat nor cool. The case
  // without a mode code keeps just the latter.
  shape.keys.push_back({832, {makeCode(832, 1), makeCode(832, 4)}});
  std::vector<std::shared_ptr<MVInfrared>> upCodes, downCodes;
  for (int i = 0; i < up; ++i) upCodes.push_back(makeCode(811, 4));
  for (int i = 0; i < down; ++i) downCodes.push_back(makeCode(812, 4));
  // Both temperature keys are added even for a count of 0, so the shape always has four keys and
  // 832 stays at index 1, where a case below replaces its codes.
  shape.keys.push_back({811, upCodes});
  shape.keys.push_back({812, downCodes});
  return shape;
}

TEST_F(RecordTest, VisibilityCheck) {
  struct Case {
    std::string what;
    RemoteShape shape;
    int32_t visible;
  };
  // The rows come in pairs on either side of a limit: 15 and 14 expected TV keys, 8 and 9 poor
  // codes of ten, 13 and 12 temperature codes. Moving a limit by one step turns exactly one row of
  // a pair.
  std::vector<Case> cases = {
      {"TV with 15 of 24 expected keys", tvWith(15), 1},
      {"TV with 14 of 24 expected keys", tvWith(14), 0},
      {"8 poor codes of 10", tvWithPoorCodes(8), 1},
      {"9 poor codes of 10", tvWithPoorCodes(9), 0},
      {"10 poor codes of 10", tvWithPoorCodes(10), 0},
      {"no-screen air conditioner, six and seven", noScreenAir(6, 7), 1},
      {"no-screen air conditioner, six and six", noScreenAir(6, 6), 0},
  };
  {
    // Fourteen temperature codes are more than the 13 that suffice above, so the missing mode code
    // is the one thing that can hide this remote.
    RemoteShape s = noScreenAir(7, 7);
    s.keys[1].second = {makeCode(832, 1)};  // no heat or cool mode code
    cases.push_back({"air conditioner without heat or cool code", s, 0});
  }
  {
    // With no temperature codes at all this shape would fail as a no-screen remote. Changing
    // nothing but the template makes it visible.
    RemoteShape s = noScreenAir(0, 0);
    s.modelId = MVRemoteUtil::kAirWithScreenTemplateId;
    cases.push_back({"air conditioner with screen skips the code count", s, 1});
  }
  {
    RemoteShape s = tvWith(24);
    s.serial = "";
    cases.push_back({"machine without serial number", s, 0});
  }
  {
    // Each push_back copies the shape, so setting the mender again afterwards leaves the case
    // already stored as it was.
    RemoteShape s = tvWith(24);
    s.mender = "U1";
    cases.push_back({"author and mender equal ignoring case", s, 1});
    s.mender = "u2";
    cases.push_back({"author and mender differ", s, 0});
  }
  {
    // A fan has no list of expected keys, so a single key is enough. With the keys cleared the
    // same remote is hidden: at least one is needed whatever the type.
    RemoteShape s;
    s.machineType = 3;
    s.keys.push_back({836, {makeCode(836)}});
    cases.push_back({"fan: no expected keys", s, 1});
    s.keys.clear();
    cases.push_back({"no keys", s, 0});
  }
  {
    // Starts from ten poor codes, which alone would hide the remote. Giving them the placeholder
    // function type takes them out of the count, as the -90 key's codes are, and the codes added
    // to the first three keys are what is left to judge.
    RemoteShape s = tvWithPoorCodes(10);
    s.keys.push_back({-90, {makeCode(-90, 0, 2), makeCode(-90, 0, 2)}});
    for (int i = 0; i < 10; ++i) s.keys[static_cast<size_t>(i)].second[0]->_functionType = 987654321;
    s.keys[0].second.push_back(makeCode(0, 0, 2));
    s.keys[1].second.push_back(makeCode(1, 0, 1));
    s.keys[2].second.push_back(makeCode(2, 0, 1));
    cases.push_back({"placeholders and macro codes are not counted", s, 1});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MVRemoteUtil::checkRemoteVisibility(buildRemote(c.shape)), c.visible);
  }
  // No remote is answered like a hidden one, with 0.
  EXPECT_EQ(MVRemoteUtil::checkRemoteVisibility(nullptr), 0);
}

// ---------------------------------------------------------------- air-conditioner kinds

TEST_F(RecordTest, AirConditionerKinds) {
  struct Case {
    std::string what;
    int32_t machineType;
    std::string modelId;
    int32_t protocol;
    bool keys;
    bool multi;
    int32_t protocolAnswer;
    bool noScreen;
    bool hasScreen;
  };
  const std::string with = MVRemoteUtil::kAirWithScreenTemplateId;
  // Written in capitals on purpose: the kind checks have to recognise a template id in either
  // case.
  const std::string without = "63E617272D94416E9493CD7C930D3907";
  // A remote is "multi" when it is an air conditioner with keys and has either the screen template
  // or a protocol key. The answer for the protocol is the key's number itself, 312, and 0 for
  // none. The last two rows show that the screen check looks at the template alone: it stays true
  // without keys and even for machine type 1, where the other answers are false or 0.
  const std::vector<Case> cases = {
      {"with screen", 2, with, 0, true, true, 0, false, true},
      {"without screen", 2, without, 0, true, false, 0, true, false},
      {"without screen, protocol key", 2, without, 312, true, true, 312, true, false},
      {"no keys", 2, with, 0, false, false, 0, false, true},
      {"not an air conditioner", 1, with, 312, true, false, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RemoteShape shape;
    shape.machineType = c.machineType;
    shape.modelId = c.modelId;
    if (c.keys) shape.keys = {{800, {}}, {811, {}}};
    auto remote = buildRemote(shape);
    // Set after building, since a shape has no field for the protocol. Index 1 is the 811 key and
    // relies on the list keeping its order. Without keys the list is empty, hence the condition.
    if (c.keys) (*remote->keys())[1]->_protocol = c.protocol;
    EXPECT_EQ(MVRemoteUtil::isMultiAirRemote(remote), c.multi);
    EXPECT_EQ(MVRemoteUtil::isProtocolAirRemote(remote), c.protocolAnswer);
    EXPECT_EQ(MVRemoteUtil::isNoScreenAirRemote(remote), c.noScreen);
    EXPECT_EQ(MVRemoteUtil::isAirRemoteHasScreen(remote), c.hasScreen);
  }
  EXPECT_FALSE(MVRemoteUtil::isMultiAirRemote(nullptr));
  EXPECT_EQ(MVRemoteUtil::isProtocolAirRemote(nullptr), 0);
  EXPECT_FALSE(MVRemoteUtil::isModelIdForAirWithScreen(std::nullopt));
}

TEST_F(RecordTest, GeneratedRemoteName) {
  auto brand = std::make_shared<MVBrand>();
  brand->_brand_cn = "海尔";
  // Stored under "b", the brand number buildRemote gives each machine; under another key the name
  // would have no brand to find.
  store.brands["b"] = brand;
  store.lang = 0;
  platform::setLocalizedString("Air Cond", "空调");
  RemoteShape shape;
  shape.machineType = 2;
  shape.modelId = MVRemoteUtil::kAirWithScreenTemplateId;
  auto remote = buildRemote(shape);
  // Works on the remote in place and fills three fields: the name, the same text for display, and
  // the romanised form, in which each Chinese character becomes a syllable and "S1" stays as it
  // is.
  MVRemoteUtil::generateRemoteName(remote);
  EXPECT_EQ(remote->_name, "海尔 空调 S1");
  EXPECT_EQ(remote->_displayText, remote->_name);
  EXPECT_EQ(remote->_pinyin, "hai er kong diao S1");
}

// A remote's name is one pattern of each language's table: brand and kind in
// the language's order, and the pseudo-brand "Other" as the language says an
// appliance of an unnamed maker. English and Chinese read as they always have.
TEST_F(RecordTest, RemoteNamesFollowTheLanguagesPattern) {
  struct Case {
    const char* language;
    // Separate from the language code: the code picks the string table with the pattern, the index
    // picks which of the brand's names is used. Both have to name the same language, or a row
    // would mix two.
    int32_t index;  // the settings' language index
    const char* otherAir;
    const char* samsungTv;
  };
  // The order of brand and kind belongs to the pattern: English gives "Samsung TV", French "TV
  // Samsung". For the brand "Other" a row may use a different pattern, as German does with "Klima
  // (Sonstige)" and not "Sonstige Klima".
  const Case cases[] = {
      {"en", 2, "Other Air Cond S1", "Samsung TV S1"},
      {"zh-Hans", 0, "其他 空调 S1", "三星 电视 S1"},
      {"zh-Hant", 1, "其他 冷氣 S1", "三星 電視 S1"},
      {"de", 6, "Klima (Sonstige) S1", "Samsung TV S1"},
      {"fr", 7, "Clim (autre marque) S1", "TV Samsung S1"},
      {"ru", 8, "Кондиционер (другая марка) S1", "ТВ Samsung S1"},
      {"pl", 12, "Klimatyzacja (inna marka) S1", "TV Samsung S1"},
      {"uk", 20, "Кондиціонер (інша марка) S1", "ТВ Samsung S1"},
      {"ja", 4, "エアコン（その他） S1", "Samsung テレビ S1"},
      {"ko", 3, "기타 에어컨 S1", "Samsung TV S1"},
      {"hi", 15, "एसी (अन्य) S1", "Samsung TV S1"},
      {"th", 17, "แอร์ (อื่นๆ) S1", "ทีวี Samsung S1"},
      {"vi", 16, "Điều hòa (khác) S1", "TV Samsung S1"},
  };
  auto brand = [](const char* english, const char* chinese, const char* traditional) {
    auto b = std::make_shared<MVBrand>();
    b->_brand_en = english;
    b->_brand_cn = chinese;
    b->_brand_tw = traditional;
    return b;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Reads the real string tables from the source tree, so a changed translation of these names
    // or patterns has to be matched in the rows above. A table that does not load ends the test
    // here, as the comparisons would mean nothing.
    ASSERT_TRUE(platform::setLanguage(c.language, MORVEK_SOURCE_DIR "/resources/strings"));
    store.lang = c.index;
    RemoteShape air;
    air.machineType = 2;
    air.modelId = MVRemoteUtil::kAirWithScreenTemplateId;
    store.brands["b"] = brand("Other", "其他", "其他");
    auto other = buildRemote(air);
    MVRemoteUtil::generateRemoteName(other);
    EXPECT_EQ(other->_name, c.otherAir);
    store.brands["b"] = brand("Samsung", "三星", "三星");
    auto tv = buildRemote(RemoteShape{});
    // The first remote gets its name from generateRemoteName, this one has no stored name and is
    // asked for its shown name directly. Both ways have to follow the same pattern.
    EXPECT_EQ(tv->localeName(), c.samsungTv);
  }
  // The language is shared by the whole process; without this the last row's Vietnamese would stay
  // set for the tests that run next.
  platform::setLanguage("en", "");
}

// ---------------------------------------------------------------- key order

TEST_F(RecordTest, FilterKeysOrdersByTypeThenNameAndSetsLayoutKeysApart) {
  const std::vector<std::shared_ptr<MVIrKey>> keys = {
      makeKey(809, "a", "Vol+"), makeKey(-3, "b", "Lamp"), makeKey(800, "c", "Power B"),
      makeKey(2001, "d", "Favourites"), makeKey(800, "e", "Power A")};
  std::vector<std::shared_ptr<MVIrKey>> layout;
  const auto ordered = MVRemoteUtil::filterKeys(keys, &layout);
  std::vector<std::string> ids;
  for (const auto& k : ordered) ids.push_back(*k->_id);
  // Type 800 comes before 809, and within 800 "Power A" goes before "Power B" although it was
  // added later. The negative type -3 is placed after the others, so this is not plain numeric
  // order.
  EXPECT_EQ(ids, (std::vector<std::string>{"e", "c", "a", "b"}));
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0]->_keyType, 2001);

  EXPECT_EQ(MVRemoteUtil::filterKeys(keys).size(), 4u) << "layout keys dropped without a list";
}

TEST_F(RecordTest, FilterKeysKeepsTheInputOrderOfEqualKeys) {
  std::vector<std::shared_ptr<MVIrKey>> keys;
  // Even ids get type 800 and odd ids -5, all with one name, so nothing but the input order
  // separates keys of a type. Forty keys go beyond the short ranges in which a common std::sort
  // happens to keep equal elements in order, so an unstable sort is likely to show.
  for (int i = 0; i < 40; ++i) keys.push_back(makeKey(i % 2 ? -5 : 800, std::to_string(i), "Same"));
  const auto ordered = MVRemoteUtil::filterKeys(keys);
  ASSERT_EQ(ordered.size(), 40u);
  for (size_t i = 0; i < 20; ++i) {
    // For i = 3 this expects id "6" at position 3 and id "7" at position 23: the evens in their
    // order, then the odds in theirs.
    EXPECT_EQ(*ordered[i]->_id, std::to_string(2 * i));
    EXPECT_EQ(*ordered[20 + i]->_id, std::to_string(2 * i + 1));
  }
}

}  // namespace
