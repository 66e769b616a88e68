// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MVRemoteUtil.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "account/MVUser.h"
#include "model/BrandKindName.h"
#include "model/KeyNames.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVMachine.h"
#include "model/MVRemote.h"
#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

namespace {

// Answers questions about remotes from fixed tables of machine types, templates and rooms, and
// from a remote's own machine, keys and codes. The tables are built on first use and not changed
// afterwards, so pointers into them stay valid. A template id goes through templateInfo, which
// yields its type, name and position template. Functions that take a remote use its loading
// getters, so a mere question may read the store and fill what the remote holds. The checks that
// walk keys or codes turn an exception into the negative answer.
bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// Length in UTF-16 code units, the unit ids are measured in.
size_t utf16Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    // Continuation bytes add nothing, so each character is counted at its lead byte. A lead byte
    // from 0xF0 starts a four-byte character, which needs a surrogate pair in UTF-16: "é" counts
    // 1, an emoji such as U+1F600 counts 2.
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

// Read in both directions, by androidMachineTypeName and valueForAndroidMachineTypeName, so types
// and names must each stay unique. These are exchange names and are not translated; the shown
// names come from localeMachineTypeName.
const std::vector<std::pair<int32_t, const char*>>& machineTypeNames() {
  static const std::vector<std::pair<int32_t, const char*>> names = {
      {1, "tv"},     {2, "air_conditioner"}, {3, "fan"},       {4, "projector"}, {5, "STB"},      {6, "DVx_VCx_CD_AV"},
      {7, "camera"}, {8, "ir_switch"},       {9, "amplifier"}, {10, "IPTV"},     {11, "OttBox"}, {-1, "other"},
  };
  return names;
}

// Key types a remote of a machine type is expected to have.
const std::vector<int32_t>* expectedKeys(int32_t machineType) {
  static const std::vector<int32_t> tv = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   800, 801,
                                          804, 807, 808, 809, 810, 817, 818, 819, 820, 821, 822, 823};
  static const std::vector<int32_t> air = {800, 811, 812, 832};
  static const std::vector<int32_t> projector = {800, 804, 813, 814, 817, 818, 819, 820, 821, 822, 823};
  static const std::vector<int32_t> box = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   800,
                                           804, 806, 807, 808, 809, 810, 817, 818, 819, 820, 821};
  static const std::vector<int32_t> dvd = {800, 804, 817, 818, 819, 820, 821, 824, 825, 826, 828, 829};
  static const std::vector<int32_t> amplifier = {800, 804, 809, 810, 817, 818, 819, 820, 821};
  // Types 5, 10 and 11 share one list. Null means that nothing is expected of the type, which
  // checkRemoteVisibility takes as visible, so adding a list for a type makes its check stricter.
  switch (machineType) {
    case 1:
      return &tv;
    case 2:
      return &air;
    case 4:
      return &projector;
    case 5:
    case 10:
    case 11:
      return &box;
    case 6:
      return &dvd;
    case 9:
      return &amplifier;
    default:
      return nullptr;
  }
}

// Maps hyphenated English names and both Chinese scripts to one string-table key per room.
// Matching is exact, so "dining-room" in lower case is not found.
const std::map<std::string, std::string, std::less<>>& roomKeys() {
  static const std::map<std::string, std::string, std::less<>> rooms = {
      {"Dining-room", "Dining room"},
      {"Office-room", "Office room"},
      {"Study-room", "Study room"},
      {"Sports-room", "Sports room"},
      {"Children-room", "Children room"},
      {"浴室", "Bathroom"},
      {"卧室", "Bedroom"},
      {"臥室", "Bedroom"},
      {"餐厅", "Dining room"},
      {"餐廳", "Dining room"},
      {"书房", "Study room"},
      {"書房", "Study room"},
      {"健身房", "Sports room"},
      {"儿童房", "Children room"},
      {"兒童房", "Children room"},
      {"厨房", "Kitchen"},
      {"廚房", "Kitchen"},
      {"客厅", "Living room"},
      {"客廳", "Living room"},
      {"办公室", "Office room"},
      {"辦公室", "Office room"},
  };
  return rooms;
}

// The air-conditioner remote's model id when the remote qualifies for the
// air-conditioner kinds (machine type 2, a template id and keys).
std::optional<std::string> airRemoteModelId(const std::shared_ptr<MVRemote>& remote) {
  // A returned id also promises that remote->keys() is set and not empty, because the remote keeps
  // the keys it loaded here. isMultiAirRemote and isProtocolAirRemote dereference the keys on the
  // strength of this.
  if (!remote || !remote->_model_id) return std::nullopt;
  const auto machine = remote->machine();
  if (!machine || machine->_machineType != 2) return std::nullopt;
  const auto keys = remote->keys();
  if (!keys || keys->empty()) return std::nullopt;
  return remote->_model_id;
}

}  // namespace

// ---------------------------------------------------------------- templates

const std::vector<MVRemoteUtil::TemplateInfo>& MVRemoteUtil::templates() {
  // Ids must be written in lower case, since templateInfo lowers only the id it is asked for. A
  // template named in the last column lists itself there, so one lookup is enough to find the
  // positions. Several templates may share a type: type 7 has both "Camera" and "SLR".
  static const std::vector<TemplateInfo> rows = {
      {"3ec3b70802724cfe9e07a6ded347f9b7", 1, "TV", "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"c952ac6440734334b3c9338cf45119f9", 1, "TV", "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"9901fc18324811e3bdee4c7b821c05c5", 1, "TV", "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"c5c0c5cbeb034a29834c43d70737f9b3", 2, "Air Cond", "c5c0c5cbeb034a29834c43d70737f9b3"},
      {"63e617272d94416e9493cd7c930d3907", 2, "Air Cond", "63e617272d94416e9493cd7c930d3907"},
      {"fdc659e6324911e3bdee4c7b821c05c5", 2, "Air Cond", "63e617272d94416e9493cd7c930d3907"},
      {"0d3bb7d71a684f7f85eaff3d9a0773b1", 3, "Fan", "0d3bb7d71a684f7f85eaff3d9a0773b1"},
      {"defc1267324c11e3bdee4c7b821c05c5", 3, "Fan", "0d3bb7d71a684f7f85eaff3d9a0773b1"},
      {"a2dcf9052b5b4be3ac0bc045d2c774e7", 4, "Projector", "a2dcf9052b5b4be3ac0bc045d2c774e7"},
      {"e2c189d1324c11e3bdee4c7b821c05c5", 4, "Projector", "a2dcf9052b5b4be3ac0bc045d2c774e7"},
      {"5189c5925d534f8f860d1ff2291d02e7", 5, "STB", "5189c5925d534f8f860d1ff2291d02e7"},
      {"4523793fd4d641868eabf204209e752a", 5, "STB", "5189c5925d534f8f860d1ff2291d02e7"},
      {"e77edc4e324c11e3bdee4c7b821c05c5", 5, "STB", "5189c5925d534f8f860d1ff2291d02e7"},
      {"9e3e24c32dfa40689fc8b93b8306423e", 6, "DVD", "9e3e24c32dfa40689fc8b93b8306423e"},
      {"eafa0890324c11e3bdee4c7b821c05c5", 6, "DVD", "9e3e24c32dfa40689fc8b93b8306423e"},
      {"0c44f1b8f45b11e2a2180992c2162883", 7, "Camera", "0c44f1b8f45b11e2a2180992c2162883"},
      {"f014077a324c11e3bdee4c7b821c05c5", 7, "Camera", "0c44f1b8f45b11e2a2180992c2162883"},
      {"59d9b14a5e9b4f1498e4457ec33dcd9b", 7, "SLR", "59d9b14a5e9b4f1498e4457ec33dcd9b"},
      {"597e45b15bb211e28a908f954081c454", 8, "IR Switch", "597e45b15bb211e28a908f954081c454"},
      {"f3c53d4e324c11e3bdee4c7b821c05c5", 8, "IR Switch", "597e45b15bb211e28a908f954081c454"},
      {"ca7ef622f45611e2a2180992c2162883", 9, "Amplifier", "ca7ef622f45611e2a2180992c2162883"},
      {"f6cf963f324c11e3bdee4c7b821c05c5", 9, "Amplifier", "ca7ef622f45611e2a2180992c2162883"},
      {"fxcf963f324c11e3bdee4c7b821c05c5", 10, "IPTV", "5189c5925d534f8f860d1ff2291d02e7"},
      {"fec3b70802724cfe9e07a6ded347f9b7", 11, "Box", "fec3b70802724cfe9e07a6ded347f9b7"},
      {"43d5e2065bb211e28a908f954081c454", -1, "Other", "43d5e2065bb211e28a908f954081c454"},
  };
  return rows;
}

const MVRemoteUtil::TemplateInfo* MVRemoteUtil::templateInfo(const std::optional<std::string>& modelId) {
  if (!nonEmpty(modelId)) return nullptr;
  const std::string lower = asciiLowercase(*modelId);
  for (const TemplateInfo& row : templates()) {
    if (lower == row.id) return &row;
  }
  return nullptr;
}

// ---------------------------------------------------------------- users

bool MVRemoteUtil::isMorvekOfficialUserId(const std::optional<std::string>& userId) {
  return userId && equalsIgnoringCase(*userId, kOfficialUserId);
}

// Builds a new object on each call, without the store. The nickname is translated at the time of
// the call, while the official user's nickname is a fixed text.
std::shared_ptr<MVUser> MVRemoteUtil::anonymousUser() {
  auto user = std::make_shared<MVUser>();
  user->_id = kAnonymousUserId;
  user->_nickName = platform::localized("Anonymous");
  return user;
}

std::shared_ptr<MVUser> MVRemoteUtil::MorvekOfficialUser() {
  auto user = std::make_shared<MVUser>();
  user->_id = kOfficialUserId;
  user->_nickName = kOfficialUserNickName;
  user->_emailVerified = true;
  user->_type = 1;
  return user;
}

// ---------------------------------------------------------------- ids and names

bool MVRemoteUtil::isOfficialRemoteId(const std::optional<std::string>& remoteId) {
  if (!remoteId) return false;
  const size_t n = utf16Length(*remoteId);
  return n >= 1 && n <= 19;
}

bool MVRemoteUtil::isGeneratedModelName(const std::optional<std::string>& modelName) {
  // rfind with position 0 tests only the beginning: "mv12" is generated, "MV12" and "a-mv" are
  // not. A missing name counts as generated.
  return !modelName || modelName->empty() || modelName->rfind("mv", 0) == 0;
}

// ---------------------------------------------------------------- machine types

std::string MVRemoteUtil::androidMachineTypeName(int32_t machineType) {
  for (const auto& [type, name] : machineTypeNames()) {
    if (type == machineType) return name;
  }
  // The way back is lossy for types outside the table: 12 becomes "other", which reads back as -1.
  return "other";
}

int32_t MVRemoteUtil::valueForAndroidMachineTypeName(const std::optional<std::string>& name) {
  if (!nonEmpty(name)) return -1;
  for (const auto& [type, text] : machineTypeNames()) {
    if (*name == text) return type;
  }
  return -1;
}

std::string MVRemoteUtil::localeMachineTypeName(int32_t machineType, const std::optional<std::string>& modelId,
                                                const std::optional<std::string>& typeName) {
  const std::string lowerModel = modelId ? asciiLowercase(*modelId) : std::string();
  // A name given by the caller wins only for the "other" kind, recognised by type or by template.
  // For a television template of type 1 the argument is ignored.
  if (nonEmpty(typeName) && (machineType == -1 || lowerModel == kOtherTemplateId)) return *typeName;
  const char* key = nullptr;
  switch (machineType) {
    case 1:
      key = platform::textKey("TV");
      break;
    case 2:
      key = platform::textKey("Air Cond");
      break;
    case 3:
      key = platform::textKey("Fan");
      break;
    case 4:
      key = platform::textKey("Projector");
      break;
    case 5:
      key = platform::textKey("STB");
      break;
    case 6:
      key = platform::textKey("DVD");
      break;
    case 7:
      // The SLR template has the same machine type as the cameras, so only its id tells the two
      // apart.
      key = lowerModel == kSlrTemplateId ? platform::textKey("SLR") : platform::textKey("Camera");
      break;
    case 8:
      key = platform::textKey("IR Switch");
      break;
    case 9:
      key = platform::textKey("Amplifier");
      break;
    case 10:
      key = platform::textKey("IPTV");
      break;
    case 11:
      key = platform::textKey("Box");
      break;
    case -1:
      key = platform::textKey("Other");
      break;
    default:
      // Reached by types without a case, such as the 0 that getMachineTypeByModelId gives for an
      // unknown template. The template's row then supplies the name: type 0 with a fan template
      // still reads "Fan". Without a row the name is "Other".
      if (const TemplateInfo* row = templateInfo(modelId)) key = row->typeName;
      break;
  }
  return platform::localized(key ? key : "Other");
}

namespace mvnames {

std::string brandKindName(const std::shared_ptr<MVBrand>& brand, const std::string& kindName) {
  // Recognised by the English name, which does not depend on the language. The pattern already
  // holds the word for "other", so the brand's own name is not passed in.
  if (brand && brand->_brand_en == std::optional<std::string>("Other"))
    return platform::format(platform::localized("Other %1$@"), {kindName});
  const std::string brandName = brand ? brand->localeName().value_or(std::string()) : std::string();
  // Brand, kind.
  return platform::format(platform::localized("%1$@ %2$@"), {brandName, kindName});
}

}  // namespace mvnames

// The result 0 means unknown and differs from -1, the type of the "Other" template.
// MVRemote::machine passes it on to the machine it makes.
int32_t MVRemoteUtil::getMachineTypeByModelId(const std::optional<std::string>& modelId) {
  const TemplateInfo* row = templateInfo(modelId);
  return row ? row->machineType : 0;
}

std::string MVRemoteUtil::getRemoteModelPositionUsedModelId(const std::optional<std::string>& modelId) {
  if (!nonEmpty(modelId)) return kTvTemplateId;
  const TemplateInfo* row = templateInfo(modelId);
  // An IPTV template, for example, yields the STB template. An unknown id comes back as given,
  // with its case unchanged.
  return row ? std::string(row->positionsFrom) : *modelId;
}

// Several tags for one type are joined by commas without spaces. Type 1 has no case of its own and
// shares "tv" with unknown types; 12 and 13 have tags here although no template uses them.
std::string MVRemoteUtil::getMachineTag(int32_t machineType) {
  switch (machineType) {
    case -1:
      return "other";
    case 0:
      return "all";
    case 2:
      return "air";
    case 3:
      return "fan";
    case 4:
      return "pjt,prj";
    case 5:
    case 10:
      return "stb,iptv,ipt";
    case 6:
      return "dvd,cd,vcd,vcr,dvr,vcs,mp3,avr,dv";
    case 7:
      return "cam,slr,dc,dv";
    case 8:
      return "light,switch";
    case 9:
      return "amp,hdmi";
    case 11:
      return "box";
    case 12:
      return "rsq";
    case 13:
      return "jhq";
    default:
      return "tv";
  }
}

// ---------------------------------------------------------------- visibility

int32_t MVRemoteUtil::checkRemoteVisibility(const std::shared_ptr<MVRemote>& remote) {
  try {
    if (!remote) return 0;
    const auto keys = remote->keys();
    if (!keys || keys->empty()) return 0;
    const auto machine = remote->machine();
    if (!machine || !nonEmpty(machine->_id) || !nonEmpty(machine->_brand_number) ||
        !nonEmpty(machine->_serialnumber)) {
      return 0;
    }
    // Differing ids mean that someone other than the author edited the remote. With either id
    // missing there is nothing to compare and the check goes on.
    if (remote->_mender_id && remote->_author_id && !equalsIgnoringCase(*remote->_mender_id, *remote->_author_id)) {
      return 0;
    }

    std::vector<std::shared_ptr<MVInfrared>> codes;
    for (const auto& key : *keys) {
      if (!key) continue;
      const auto infrareds = key->infrareds();
      if (!infrareds) continue;
      for (const auto& code : *infrareds) {
        if (!code) continue;
        // Placeholder codes, as made by buildEmptyInfared and buildAirRemoteDefaultInfrared, must
        // not weigh in the quality share or pass for real functions in the counts below.
        if (code->_functionType == MVInfrared::kEmptyCodeFunctionType ||
            code->_functionType == MVInfrared::kProtocolAirCodeFunctionType || code->_keyType == -90) {
          continue;
        }
        codes.push_back(code);
      }
    }
    size_t poor = 0;
    for (const auto& code : codes) {
      if (code->_quality == -1 || code->_quality == 2) ++poor;
    }
    // Strictly more than 80 percent must be poor: 4 of 5 still passes, 5 of 6 does not. With no
    // codes left poor is 0, so the remote passes this step.
    if (poor >= 1 && static_cast<double>(poor) > 0.8 * static_cast<double>(codes.size())) return 0;

    const int32_t type = machine->_machineType;
    const std::vector<int32_t>* expected = expectedKeys(type);
    if (expected == nullptr) return 1;
    size_t present = 0;
    for (const auto& key : *keys) {
      // Looks at the type of the key, whether or not it has codes. Each matching key counts, so
      // two keys of one type count twice.
      if (key && std::find(expected->begin(), expected->end(), key->_keyType) != expected->end()) ++present;
    }
    // The television list has 24 types, so 14.4 is the limit and 15 matching keys are needed. The
    // air-conditioner list has 4, which makes it 3.
    if (static_cast<double>(present) < 0.6 * static_cast<double>(expected->size())) return 0;

    // The template with a screen is done after the key count; other air-conditioner remotes must
    // also show enough separate codes.
    if (type == 2 && !isModelIdForAirWithScreen(remote->_model_id)) {
      size_t power = 0, up = 0, down = 0, mode = 0;
      bool heatOrCool = false;
      // Counts codes by the code's own key type, so one key with seven codes adds seven.
      for (const auto& code : codes) {
        switch (code->_keyType) {
          case 800:
            ++power;
            break;
          case 811:
            ++up;
            break;
          case 812:
            ++down;
            break;
          case 832:
            ++mode;
            if (code->_functionType == 3 || code->_functionType == 4) heatOrCool = true;
            break;
          default:
            break;
        }
      }
      // All four functions need a code, one mode code must have function type 3 or 4, and one
      // temperature direction needs at least 7 codes. Seven up and one down pass; six of each do
      // not.
      const bool ok = power > 0 && up > 0 && down > 0 && mode > 0 && heatOrCool && (up >= 7 || down >= 7);
      return ok ? 1 : 0;
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

// ---------------------------------------------------------------- placeholders

std::shared_ptr<MVInfrared> MVRemoteUtil::buildEmptyInfared() {
  auto code = std::make_shared<MVInfrared>();
  // The function type is what marks the code as empty, and checkRemoteVisibility skips it by that
  // mark. Keep the two in step.
  code->_functionType = MVInfrared::kEmptyCodeFunctionType;
  code->_remarks = "";
  code->_infraredValue = Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  code->_note = "w空信号的备注w";
  return code;
}

std::shared_ptr<MVInfrared> MVRemoteUtil::buildAirRemoteDefaultInfrared(const std::optional<std::string>& keyId,
                                                                        int32_t keyType) {
  auto code = std::make_shared<MVInfrared>();
  // Unlike the empty code, this one is tied to a key, by id and by key type.
  code->_key_id = keyId;
  code->_keyType = keyType;
  code->_functionType = MVInfrared::kProtocolAirCodeFunctionType;
  code->_remarks = "";
  code->_infraredValue = Bytes{0x05, 0x00, 0x06, 0x08, 0x00, 0x02, 0x07, 0x07, 0, 0, 0, 0, 0, 0, 0, 0};
  code->_note = "协议空调虚假信号";
  return code;
}

// ---------------------------------------------------------------- air-conditioner kinds

bool MVRemoteUtil::isMultiAirRemote(const std::shared_ptr<MVRemote>& remote) {
  try {
    const auto modelId = airRemoteModelId(remote);
    if (!modelId) return false;
    // The template with a screen is enough by itself once the remote has keys. Any other template
    // needs at least one key with a protocol above 0.
    if (isModelIdForAirWithScreen(modelId)) return true;
    const auto keys = remote->keys();
    for (const auto& key : *keys) {
      if (key && key->_protocol > 0) return true;
    }
  } catch (...) {
  }
  return false;
}

int32_t MVRemoteUtil::isProtocolAirRemote(const std::shared_ptr<MVRemote>& remote) {
  try {
    if (!airRemoteModelId(remote)) return 0;
    const auto keys = remote->keys();
    for (const auto& key : *keys) {
      // The order of the keys matters: protocols 0, 5 and 7 give 5. Unlike isMultiAirRemote, the
      // screen template alone does not count here.
      if (key && key->_protocol > 0) return key->_protocol;
    }
  } catch (...) {
  }
  return 0;
}

bool MVRemoteUtil::isNoScreenAirRemote(const std::shared_ptr<MVRemote>& remote) {
  if (!remote || !remote->_model_id) return false;
  const auto machine = remote->machine();
  // Needs no keys, unlike the two checks above. Only this id matches, not the template that
  // borrows its positions.
  return machine && machine->_machineType == 2 && equalsIgnoringCase(*remote->_model_id, kAirNoScreenTemplateId);
}

// Goes by the template id alone and loads nothing; the machine type is not looked at.
bool MVRemoteUtil::isAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote) {
  return remote && isModelIdForAirWithScreen(remote->_model_id);
}

bool MVRemoteUtil::isModelIdForAirWithScreen(const std::optional<std::string>& modelId) {
  return modelId && equalsIgnoringCase(*modelId, kAirWithScreenTemplateId);
}

// ---------------------------------------------------------------- names

void MVRemoteUtil::generateRemoteName(const std::shared_ptr<MVRemote>& remote) {
  if (!remote) return;
  // The name is built in the current language and stored as plain text, so a later change of
  // language does not alter it until this runs again. Only the record in memory changes; saving is
  // left to the caller.
  const std::string name = remote->localeName();
  remote->_name = name;
  remote->_displayText = name;
  remote->_pinyin = mvstring::toPinyin(name);
}

std::string MVRemoteUtil::getSceneNameLocaleKey(const std::optional<std::string>& name) {
  if (!name) return std::string();
  std::string trimmed = mvstring::trim(*name);
  const auto& rooms = roomKeys();
  auto it = rooms.find(trimmed);
  // Returns a string-table key, not a translation: "厨房" gives "Kitchen". A name the user made up
  // comes back trimmed, and a missing name gives an empty string.
  if (it != rooms.end()) return it->second;
  return trimmed;
}

// ---------------------------------------------------------------- key order

std::vector<std::shared_ptr<MVIrKey>> MVRemoteUtil::filterKeys(const std::vector<std::shared_ptr<MVIrKey>>& keys,
                                                               std::vector<std::shared_ptr<MVIrKey>>* layoutKeys) {
  using Entry = std::pair<std::shared_ptr<MVIrKey>, std::string>;  // the key and its shown name
  std::vector<Entry> ordinary;
  std::vector<Entry> custom;
  // Sorted by the names the keys show, read together.
  const mvkeynames::RemoteKeyNames names(keys);
  for (const auto& key : keys) {
    if (!key) continue;
    // Tested first, so a layout key does not reach the lists that are returned. The caller's list
    // is appended to, not cleared, and receives the keys in their incoming order.
    if (key->isLayoutKey()) {
      if (layoutKeys != nullptr) layoutKeys->push_back(key);
    } else if (key->isCustomKey()) {
      custom.emplace_back(key, names.nameOf(key));
    } else {
      ordinary.emplace_back(key, names.nameOf(key));
    }
  }
  // Names are compared byte by byte, not by the rules of a language. Keys (801, "B"), (800, "Z"),
  // (801, "A") come out as 800 "Z", 801 "A", 801 "B".
  const auto byTypeThenName = [](const Entry& a, const Entry& b) {
    if (a.first->_keyType != b.first->_keyType) return a.first->_keyType < b.first->_keyType;
    return a.second < b.second;
  };
  // The sort must be stable to keep keys of equal type and name in their incoming order.
  std::stable_sort(ordinary.begin(), ordinary.end(), byTypeThenName);
  std::stable_sort(custom.begin(), custom.end(), byTypeThenName);
  std::vector<std::shared_ptr<MVIrKey>> out;
  out.reserve(ordinary.size() + custom.size());
  for (auto& e : ordinary) out.push_back(std::move(e.first));
  for (auto& e : custom) out.push_back(std::move(e.first));
  return out;
}

// ---------------------------------------------------------------- text helpers

bool MVRemoteUtil::equalsIgnoringCase(std::string_view a, std::string_view b) {
  const auto fold = [](std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .foldCase(U_FOLD_CASE_DEFAULT)
        .toUTF8String(out);
    return out;
  };
  // Pure ASCII, the usual case for ids, is compared without ICU. One byte outside ASCII in either
  // text sends both through full folding.
  bool ascii = true;
  for (char c : a) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  for (char c : b) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return a.size() == b.size() && asciiLowercase(a) == asciiLowercase(b);
  // Lengths are not compared here because folding can change them: "Straße" and "STRASSE" are
  // equal. Folding does not normalize, so a composed and a decomposed "é" stay different.
  return fold(a) == fold(b);
}

std::string MVRemoteUtil::asciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Does not depend on the locale, and bytes of multi-byte UTF-8 characters lie outside this
    // range, so they pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
