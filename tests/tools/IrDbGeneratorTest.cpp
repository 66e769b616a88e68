// SPDX-License-Identifier: GPL-3.0-or-later
// The code data set generator on small remote folders made per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "irengine/IrDbTables.h"
#include "irengine/RemoteIdParts.h"
#include "platform/Strings.h"
#include "support/TempDir.h"
#include "tools/irdbgen/IrDbCheck.h"
#include "tools/irdbgen/IrDbGen.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// ---------------------------------------------------------------- signals

std::vector<int32_t> withGap(std::vector<int32_t> t, int32_t total) {
  int64_t sum = 0;
  for (int32_t d : t) sum += std::abs(d);
  t.push_back(-static_cast<int32_t>(std::max<int64_t>(total - sum, 5000)));
  return t;
}

std::vector<int32_t> necSignal(int leadMark, uint8_t device, uint8_t sub, uint8_t function) {
  std::vector<int32_t> t = {leadMark, -4500};
  for (uint8_t byte : {device, sub, function, static_cast<uint8_t>(~function)})
    for (int i = 0; i < 8; ++i) {
      t.push_back(560);
      t.push_back((byte >> i) & 1 ? -1690 : -560);
    }
  t.push_back(560);
  return withGap(t, 108000);
}

std::vector<int32_t> rc5Signal(int toggle, int address, int command) {
  std::vector<int> bits = {1, 1, toggle};
  for (int i = 4; i >= 0; --i) bits.push_back((address >> i) & 1);
  for (int i = 5; i >= 0; --i) bits.push_back((command >> i) & 1);
  std::vector<int32_t> t;
  for (int b : bits)
    for (int32_t half : b ? std::vector<int32_t>{-889, 889} : std::vector<int32_t>{889, -889}) {
      if (!t.empty() && (t.back() > 0) == (half > 0)) t.back() += half;
      else t.push_back(half);
    }
  if (t.front() < 0) t.erase(t.begin());
  if (t.back() < 0) t.pop_back();
  return withGap(t, 113778);
}

std::vector<int32_t> sony12Signal(int device, int function) {
  std::vector<int32_t> t = {2400, -600};
  for (int i = 0; i < 7; ++i) t.insert(t.end(), {(function >> i) & 1 ? 1200 : 600, -600});
  for (int i = 0; i < 5; ++i) t.insert(t.end(), {(device >> i) & 1 ? 1200 : 600, -600});
  t.pop_back();
  return withGap(t, 45000);
}

// A signal of no known protocol: 24 bits of 500/500 and 500/1500 after a
// 3000/3000 lead.
std::vector<int32_t> oddSignal(uint32_t value) {
  std::vector<int32_t> t = {3000, -3000};
  for (int i = 0; i < 24; ++i) t.insert(t.end(), {500, (value >> i) & 1 ? -1500 : -500});
  t.push_back(500);
  return withGap(t, 60000);
}

// Pronto Hex of a once sequence (and a repeat sequence).
std::string pronto(int carrier, const std::vector<int32_t>& once, const std::vector<int32_t>& repeat = {}) {
  const int divisor = static_cast<int>(std::lround(1e6 / (carrier * 0.241246)));
  const double period = divisor * 0.241246;
  char buf[16];
  std::string out = "0000";
  auto word = [&](long v) {
    std::snprintf(buf, sizeof buf, " %04x", static_cast<unsigned>(v & 0xFFFF));
    out += buf;
  };
  word(divisor);
  word(static_cast<long>(once.size() / 2));
  word(static_cast<long>(repeat.size() / 2));
  for (const auto* seq : {&once, &repeat})
    for (int32_t d : *seq) word(std::max(1L, std::lround(std::abs(d) / period)));
  return out;
}

// ---------------------------------------------------------------- fixture files

struct Code {
  std::string name;
  std::string protocol;
  std::string ccf;
  std::string misc = "no repeat";
};

std::string codeXml(const Code& c, int number) {
  char no[32];
  std::snprintf(no, sizeof no, "0x%016X", number);
  return "    <code name=\"" + c.name + "\" codeno=\"" + no + "\">\n      <decoding protocol=\"" + c.protocol +
         "\" device=\"0\" subdevice=\"-1\" obc=\"0\" misc=\"" + c.misc + "\" error=\"\"/>\n      <ccf>" + c.ccf +
         "</ccf>\n    </code>\n";
}

std::string remoteXml(const std::string& name, const std::vector<Code>& codes) {
  std::string out = "  <remote name=\"" + name + "\">\n";
  for (size_t i = 0; i < codes.size(); ++i) out += codeXml(codes[i], static_cast<int>(i));
  return out + "  </remote>\n";
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void writeRemotes(const fs::path& path, const std::vector<std::string>& remotes) {
  std::string text = "<lircremotes creation-date=\"x\">\n";
  for (const std::string& r : remotes) text += r;
  writeFile(path, text + "</lircremotes>\n");
}

irdbgen::SourceCode src(const Code& c) { return {c.name, c.protocol, c.misc, c.ccf}; }

Code nec(const std::string& name, uint8_t function) {
  return {name, "NEC1", pronto(38000, necSignal(9000, 4, 0xFB, function))};
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Generates from `source` into the test's folder and loads the result.
class GeneratorTest : public ::testing::Test {
 protected:
  fs::path source() const { return dir_ / "remotes"; }
  fs::path out() const { return dir_ / "out"; }

  std::optional<irdbgen::Summary> run(int threads = 2) {
    irdbgen::Options o;
    o.source = source();
    o.output = out() / "irdb.bin";
    o.reportDir = out();
    o.threads = threads;
    o.airMakers = airMakers_;
    std::string error;
    auto summary = irdbgen::generate(o, &error);
    EXPECT_TRUE(summary.has_value()) << error;
    if (summary) {
      const std::string bytes = readAll(o.output);
      auto loaded =
          ir::loadIrDb(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_TRUE(loaded.ok()) << ir::irDbLoadCodeName(loaded.code);
      tables_ = std::move(loaded.tables);
    }
    return summary;
  }

  // The key set of the only remote of a machine type.
  const ir::IrDbKeySet& onlyKeySet(int machineType) {
    const ir::IrDbCollection* c = tables_.collection(7, machineType);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(c->keySets.size(), 1u);
    return c->keySets.at(0);
  }

  const ir::IrDbTemplateCode& code(uint32_t number) const { return tables_.templateCodes.at(number); }

  // Copies files of the shipped collection into the test's source folder.
  void copyFromCollection(const std::vector<std::string>& files) {
    const fs::path collection = fs::path(MORVEK_SOURCE_DIR) / "data" / "lirc-remotes";
    for (const std::string& file : files) {
      fs::create_directories((source() / file).parent_path());
      fs::copy_file(collection / file, source() / file, fs::copy_options::overwrite_existing);
    }
  }

  // A key stored under a key type: its source name and its code (code A of a
  // toggle key).
  struct StoredKey {
    std::string sourceName;
    uint32_t code = 0;
  };
  // The keys the first remote of a source file stores under key types, found
  // through the manifest as the application finds a remote by its id.
  std::map<int, StoredKey> storedKeys(const std::string& file) {
    std::map<int, StoredKey> stored;
    std::istringstream manifest(readAll(out() / "manifest.tsv"));
    std::string line;
    while (std::getline(manifest, line)) {
      std::vector<std::string> cells;
      for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (cells.size() < 4 || cells[1] != file) continue;
      const auto parts = ir::parseRemoteId(cells[0], tables_.brands);
      EXPECT_TRUE(parts) << cells[0];
      if (!parts) return stored;
      const ir::IrDbCollection* c = tables_.collection(7, static_cast<int>(parts->machineType));
      EXPECT_NE(c, nullptr);
      if (c == nullptr) return stored;
      for (size_t g = 0; g < c->groups.size(); ++g) {
        const ir::IrDbGroup& group = c->groups[g];
        if (group.brandIndex != parts->brandIndex || group.countOrSubId != parts->position) continue;
        const ir::IrDbKeySet& set = c->keySets.at(g);
        auto nameOf = [&cells](size_t entry) {
          const std::string& cell = cells.at(4 + entry);
          return cell.substr(cell.find(' ') + 1);
        };
        for (size_t k = 0; k < set.plain.size(); ++k) stored[set.plain[k].keyType] = {nameOf(k), set.plain[k].code};
        const size_t toggles = set.plain.size() + set.named.size();
        for (size_t k = 0; k < set.toggle.size(); ++k)
          stored[set.toggle[k].keyType] = {nameOf(toggles + k), set.toggle[k].codeA};
        return stored;
      }
      ADD_FAILURE() << "no key set for " << cells[0];
      return stored;
    }
    ADD_FAILURE() << file << " is not in the manifest";
    return stored;
  }

  // The check of what run() made.
  irdbgen::CheckOptions checkOptions() const {
    irdbgen::CheckOptions options;
    options.resource = out() / "irdb.bin";
    options.reportDir = out();
    return options;
  }

  TempDir dir_;
  ir::IrDbTables tables_;
  fs::path airMakers_;
};

}  // namespace

// ---------------------------------------------------------------- reading

TEST(IrDbGenReading, ScansNamesThatAreNotWellFormedXml) {
  const std::string text =
      "<remote name=\"R & D\">\n"
      "<code name=\"MENU<\" codeno=\"0x1\"><decoding protocol=\"NEC1\" misc=\"\"/><ccf>0000 006d</ccf></code>\n"
      "<code name=\"A&B \"quoted\"\" codeno=\"0x2\"><ccf>0000</ccf></code>\n"
      "<code name=\"TAB\tBELL\x07\" codeno=\"0x3\"><ccf>0000</ccf></code>\n"
      "<code name=\"AMP&amp;\" codeno=\"0x4\"><ccf>0000</ccf></code>\n";
  const auto remotes = irdbgen::scanRemotes(text);
  ASSERT_EQ(remotes.size(), 1u);
  EXPECT_EQ(remotes[0].name, "R & D");
  ASSERT_EQ(remotes[0].codes.size(), 4u);
  EXPECT_EQ(remotes[0].codes[0].name, "MENU<");
  EXPECT_EQ(remotes[0].codes[0].protocol, "NEC1");
  EXPECT_EQ(remotes[0].codes[0].ccf, "0000 006d");
  EXPECT_EQ(remotes[0].codes[1].name, "A&B \"quoted\"");
  EXPECT_EQ(remotes[0].codes[2].name, "TABBELL");
  EXPECT_EQ(remotes[0].codes[3].name, "AMP&");
}

TEST(IrDbGenReading, DecodesUtf8AsIsAndOtherBytesAsLatin1) {
  EXPECT_EQ(irdbgen::decodeFileText("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(irdbgen::decodeFileText("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(irdbgen::decodeFileText("\xC3"), "\xC3\x83");  // a cut sequence is not UTF-8
}

TEST(IrDbGenReading, ParsesProntoHex) {
  irdbgen::ProntoError error;
  // 38 kHz, one pair once, two pairs repeated.
  const auto once = irdbgen::parsePronto("0000 006D 0001 0002 0010 0020 0030 0040 0050 0060", &error);
  ASSERT_TRUE(once);
  EXPECT_EQ(once->carrier, 38000);  // 1e6 / (109 * 0.241246) rounded to 100 Hz
  EXPECT_EQ(once->timings, (std::vector<int32_t>{421}));  // the final space is dropped
  const auto repeat = irdbgen::parsePronto("0000 006d 0000 0002 0010 0020 0030 0040", &error);
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->timings, (std::vector<int32_t>{421, -841, 1262}));

  struct Bad {
    const char* ccf;
    irdbgen::ProntoError error;
  };
  for (const Bad& bad : std::vector<Bad>{{"0100 006d 0001 0000 0010 0020", irdbgen::ProntoError::Format},
                                         {"0000 006d 0002 0000 0010 0020", irdbgen::ProntoError::Malformed},
                                         {"0000 006d 0001 0000 0010 00x0", irdbgen::ProntoError::Malformed},
                                         {"0000 0000 0001 0000 0010 0020", irdbgen::ProntoError::Malformed},
                                         {"", irdbgen::ProntoError::Malformed}}) {
    EXPECT_FALSE(irdbgen::parsePronto(bad.ccf, &error)) << bad.ccf;
    EXPECT_EQ(error, bad.error) << bad.ccf;
  }
}

// ---------------------------------------------------------------- typing and keys

namespace {

struct TypingCase {
  const char* folder;
  const char* stem;
  const char* remote;
  std::vector<std::string> keys;
  int type;
};

// At least one case for every rule of the typing table.
const std::vector<TypingCase>& typingCases() {
  using namespace irdbgen;
  static const std::vector<TypingCase> cases = {
      // names, makers and telling keys
      {"acme", "RC-100", "ACME_TV", {"POWER"}, kTv},
      {"acme", "lcd-remote", "X", {}, kTv},
      {"acme", "sat-100", "X", {}, kSetTopBox},
      {"acme", "RC-100", "RC-100", {"CHANNELUP", "EPG"}, kSetTopBox},  // STB 2 over TV 1
      {"acme", "RC-100", "RC-100", {"CHANNELUP", "TEXT"}, kTv},        // TV 2 over STB 1
      {"acme", "RC-100", "RC-100", {"CHANNELUP"}, kTv},                // a tie goes to the TV
      {"acme", "RC-100", "RC-100", {"EJECT", "PLAY"}, kDvd},
      {"acme", "RC-100", "RC-100", {"TITLE", "ANGLE"}, kDvd},
      {"acme", "RC-100", "RC-100", {"TUNER", "CD"}, kAmplifier},
      {"acme", "RC-100", "RC-100", {"ZOOM", "KEYSTONE"}, kProjector},
      {"acme", "RC-100", "RC-100", {"CAMERA"}, kCamera},
      {"acme", "DSC-1", "X", {}, kCamera},
      {"acme", "pj-1", "X", {}, kProjector},
      {"acme", "fan", "X", {}, kFan},
      {"acme", "amp-1", "X", {}, kAmplifier},
      {"acme", "media", "X", {}, kOttBox},
      {"canon", "WL-DC100", "WL-DC100", {"SHUTTER"}, kCamera},
      {"lutron", "grafik", "grafik", {"ON"}, kIrSwitch},
      {"mceusb", "mceusb", "mceusb", {"POWER"}, kOttBox},
      {"humax", "RM-1", "RM-1", {"POWER"}, kSetTopBox},
      {"amino", "RM-1", "RM-1", {"POWER"}, kIptv},
      {"acme", "amino-iptv", "X", {}, kIptv},
      {"acme", "RC-100", "DVD VCR", {"CHANNELUP"}, kDvd},  // 3 + 3 for DVD beat TV 1
      // a player's transport keys, else a volume key
      {"acme", "RC-100", "RC-100", {"PLAY", "STOP"}, kDvd},
      {"acme", "RC-100", "RC-100", {"VOLUMEUP"}, kAmplifier},
      // keys of one appliance under their own names
      {"acme", "RC-1", "RC-1", {"TV_POWER", "TV_MUTE", "VCR_PLAY"}, kTv},
      {"acme", "RC-1", "RC-1", {"VCR-ON-OFF", "VCR-1", "TV-MUTE"}, kDvd},
      {"acme", "RC-1", "RC-1", {"SAT_MENU", "SAT_UP"}, kSetTopBox},
      {"acme", "RC-1", "RC-1", {"V/H", "1"}, kSetTopBox},
      {"acme", "RC-1", "RC-1", {"CD_PLAY", "TAPE_STOP", "AMP_POWER"}, kAmplifier},
      {"acme", "RC-1", "RC-1", {"SURROUND", "CENTER+", "REAR+"}, kAmplifier},
      {"acme", "RC-1", "RC-1", {"TVVIDEO", "PIP", "1"}, kTv},
      {"acme", "RC-1", "RC-1", {"BRIGHTNESS+", "CONTRAST+", "AV"}, kTv},
      {"acme", "RC-1", "RC-1", {"BRIGHTUP", "CONTRASTUP"}, kNoType},  // a monitor: no TV input or channel key
      {"acme", "RC-1", "RC-1", {"CH_UP", "CH_DOWN", "VOLUME+"}, kTv},
      {"acme", "RC-1", "RC-1", {"CH+", "CH-", "SAT_MENU"}, kSetTopBox},
      {"acme", "RC-1", "RC-1", {"SUBTITLE", "LANGUAGE", "MENU"}, kDvd},
      {"acme", "RC-1", "RC-1", {"PLAY/PAUSE", "STOP", "VOL+"}, kDvd},
      {"acme", "RC-1", "RC-1", {"KEYSTONE_UP", "BLANK", "MENU"}, kProjector},
      {"acme", "RC-1", "RC-1", {"FOCUS_+", "FOCUS_-", "ZOOM_+"}, kProjector},
      {"acme", "RC-1", "RC-1", {"IRISOPEN", "FOCUSNEAR", "MENU"}, kCamera},
      {"acme", "RC-1", "RC-1", {"T", "W", "STARTSTOP"}, kCamera},
      {"acme", "RC-1", "RC-1", {"TELE", "WIDE", "RECORD"}, kCamera},
      {"acme", "RC-1", "RC-1", {"FLASH", "STROBE", "FADE", "RED"}, kIrSwitch},
      {"acme", "hdswitch", "X", {"1", "2"}, kIrSwitch},
      {"acme", "RC-1", "RC-1", {"FAN_HIGH", "FAN_LOW", "LIGHTS_TOGGLE"}, kFan},
      {"acme", "RC-1", "RC-1", {"TEMP_UP", "FAN_SPEED", "POWER"}, kAirConditioner},
      {"acme", "RC-1", "RC-1", {"COOL", "HEAT", "FAN"}, kAirConditioner},
      {"acme", "Sub_500", "X", {"POWER"}, kAmplifier},
      // keys of several appliances, none with a majority
      {"acme", "RC-1", "RC-1", {"TV_POWER", "TV_MUTE", "VCR_PLAY", "VCR_STOP", "CD_PLAY", "CD_STOP"}, kNoType},
      {"acme", "Window_AC", "X", {"POWER", "MODE"}, kAirConditioner},
      // nothing tells an appliance
      {"acme", "RC-1", "RC-1", {"1", "2", "3", "UP", "DOWN"}, kNoType},
      {"acme", "RC-1", "RC-1", {"PLAY", "MENU"}, kNoType},  // one transport key is not a player
      {"acme", "keyboard", "keyboard", {"A", "B", "C", "SPACE", "ESC"}, kNoType},
      {"acme", "mouse", "mouse", {"LEFTBUTTON", "RIGHTBUTTON"}, kNoType},
  };
  return cases;
}

}  // namespace

TEST(IrDbGenRules, TypesRemotesByNamesFolderAndKeys) {
  for (const TypingCase& c : typingCases()) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.stem + " " + c.remote);
    EXPECT_EQ(irdbgen::machineTypeOf(c.folder, c.stem, c.remote, c.keys), c.type);
  }
}

TEST(IrDbGenRules, EveryTypingRuleIsExercised) {
  const auto& rules = irdbgen::typingRules();
  for (size_t r = 0; r < rules.size(); ++r) {
    SCOPED_TRACE("rule " + std::to_string(r));
    bool scored = false;
    for (const TypingCase& c : typingCases()) {
      const std::vector<std::string> words = irdbgen::typingNameWords(c.stem, c.remote);
      const std::set<std::string, std::less<>> keys(c.keys.begin(), c.keys.end());
      if (irdbgen::typingScore(rules[r], c.folder, words, keys) > 0 &&
          irdbgen::machineTypeOf(c.folder, c.stem, c.remote, c.keys) == rules[r].type)
        scored = true;
    }
    EXPECT_TRUE(scored) << "no case where the rule scores for the type it names";
  }
}

TEST(IrDbGenRules, MapsKeyNames) {
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> type;
  };
  const std::vector<Case> cases = {
      {"KEY_POWER", std::make_pair(800, 0)}, {"key_standby", std::make_pair(800, 1)},
      {"KEY_7", std::make_pair(7, 0)},       {"KEY_NUMERIC_7", std::make_pair(7, 1)},
      {"KEY_OK", std::make_pair(817, 0)},    {"KEY_ENTER", std::make_pair(817, 2)},
      {"CH+", std::make_pair(807, 1)},       {"KEY_HOMEPAGE", std::make_pair(1010, 1)},
      {"KEY_SUBTITLE", std::nullopt},        {"KEY_KEY_1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(irdbgen::keyTypeOf(irdbgen::normaliseKeyName(c.name)), c.type) << c.name;

  EXPECT_EQ(irdbgen::namedKeyText("KEY_SUBTITLE"), "Subtitle");
  EXPECT_EQ(irdbgen::namedKeyText("PIP_SWAP"), "Pip Swap");
  EXPECT_EQ(irdbgen::namedKeyText("key_Zoom_in"), "Zoom in");
  // The leads some remotes give every key say nothing of it; a name drawn in
  // signs alone keeps its strokes.
  EXPECT_EQ(irdbgen::namedKeyText("X_KEY_MUSIC"), "Music");
  EXPECT_EQ(irdbgen::namedKeyText("BTN_STOP"), "Stop");
  EXPECT_EQ(irdbgen::namedKeyText("SRC_TV"), "Src Tv");
  EXPECT_EQ(irdbgen::namedKeyText("|_|"), "|_|");
  EXPECT_EQ(irdbgen::namedKeyText("BTN_"), "Btn ");
  EXPECT_EQ(irdbgen::brandEnglishName("hampton_bay"), "Hampton Bay");
  EXPECT_EQ(irdbgen::md5Hex("other"), "795f3202b17cb6bc3d4b771d8c6c9eaf");
}

TEST(IrDbGenRules, KeyNameTableReadsTheSpellingsRemotesUse) {
  using irdbgen::kAmplifier;
  using irdbgen::kCamera;
  using irdbgen::kDvd;
  using irdbgen::kFan;
  using irdbgen::kNoType;
  using irdbgen::kProjector;
  using irdbgen::kSetTopBox;
  using irdbgen::kTv;
  struct Case {
    const char* name;
    int machineType;
    int keyType;  // 0 with `maps` false: no key type
    bool maps = true;
  };
  const std::vector<Case> cases = {
      // Separators and prefixes of the name itself.
      {"KEY_POWER", kTv, 800},
      {"BTN_POWER", kTv, 800},
      {"power", kTv, 800},
      {"ON/OFF", kTv, 800},
      {"ON_OFF", kTv, 800},
      {"ON-OFF", kTv, 800},
      {"STANDBY/ON", kTv, 800},
      {"STANDBY_ON", kTv, 800},
      {"PWR", kTv, 800},
      // The remote's own appliance before the name.
      {"TV_POWER", kTv, 800},
      {"TV-POWER", kTv, 800},
      {"TVPOWER", kTv, 800},
      {"TV.POWER", kTv, 800},
      {"TV POWER", kTv, 800},
      {"VCR_POWER", kDvd, 800},
      {"SYSTEM_POWER", kAmplifier, 800},
      {"TV_VOL+", kTv, 809},
      {"VTR2_ON/STANDBY", kDvd, 800},
      {"MUTE-TV3", kTv, 804},
      {"CH--DVD", kDvd, 808},
      {"VOL+-TV3", kTv, 809},
      {"VOLUME+(TV)", kTv, 809},
      {"MENU/TV", kTv, 822},
      {"BUTTON_OK", kTv, 817},
      // Volume, channel, mute, the pad and the menu.
      {"VOL_UP", kTv, 809},
      {"VOLUME_UP", kTv, 809},
      {"VOL+", kTv, 809},
      {"VOLUME_+", kTv, 809},
      {"VOLUP", kTv, 809},
      {"VOL-", kTv, 810},
      {"VOL_DN", kTv, 810},
      {"VOLUME_DOWN", kTv, 810},
      {"CH_UP", kTv, 807},
      {"CH-UP", kTv, 807},
      {"CHANNEL+", kTv, 807},
      {"PROG+", kTv, 807},
      {"PR+", kTv, 807},
      {"P_UP", kTv, 807},
      {"CH_DOWN", kTv, 808},
      {"CHDN", kTv, 808},
      {"PROG-", kTv, 808},
      {"PR-", kTv, 808},
      {"MUTING", kTv, 804},
      {"MUTE", kTv, 804},
      {"CURSOR_UP", kTv, 818},
      {"ARROW_DOWN", kTv, 819},
      {"MENU-LEFT", kTv, 820},
      {"RIGHT_ARROW", kTv, 821},
      {"MAIN_MENU", kTv, 822},
      {"ENTER/OK", kTv, 817},
      // The centre of the arrows, and a chapter written with any direction.
      {"NAV_ENTER", kAmplifier, 817},
      {"CURSOR_OK", kTv, 817},
      {"chapter_forward", kDvd, 829},
      {"chapt_next", kDvd, 829},
      {"chapter_back", kDvd, 828},
      {"CHAPTER_MINUS", kDvd, 828},
      {"PrevChapter", kDvd, 828},
      // An input written with a source and its number chooses that input.
      {"INPUT_AV1", kAmplifier, 0, false},
      {"PRE-CH", kTv, 803},
      {"-/--", kTv, 805},
      // A toggle digit after a word.
      {"OK0", kTv, 817},
      {"VOL_UP1", kTv, 809},
      // Another appliance's prefix still reads (it ranks last, below).
      {"TV_POWER", kAmplifier, 800},
      // The fan's, the camera's and the projector's keys, and spellings of
      // other kinds' keys.
      {"MODE", kFan, 836},
      {"FAN_MODE", kFan, 836},
      {"SWING", kFan, 837},
      {"OSCILLATE", kFan, 837},
      {"FAN_SPEED", kFan, 838},
      {"SPEED", kFan, 838},
      {"START/STOP", kCamera, 852},
      {"startstop", kCamera, 852},
      {"SHUTTER", kCamera, 852},
      {"self_timer", kCamera, 853},
      {"KEY_T", kCamera, 813},
      {"KEY_W", kCamera, 814},
      {"ZOOM+", kProjector, 813},
      {"ZOOM_-", kProjector, 814},
      {"<", kSetTopBox, 820},
      {">", kSetTopBox, 821},
      {"^", kTv, 818},
      {"'MENU'", kProjector, 822},
      {"VOLUME'+'", kProjector, 809},
      {"X_KEY_RETURN", kSetTopBox, 806},
      {"masterUp", kAmplifier, 809},
      {"masterDn", kAmplifier, 810},
      {"SEVEN", kSetTopBox, 7},
      {"TV/VIDEO", kTv, 801},
      {"AV", kTv, 801},
      {"STILL", kDvd, 827},
      {">>|", kDvd, 829},
      {"NUM_5", kTv, 5},
      {"GO_BACK", kSetTopBox, 806},
      {"QUIT", kTv, 823},
      {"OPEN/CLOSE", kDvd, 839},
      {"SKIP_FWD", kDvd, 829},
      // A name that means one key on one kind and another elsewhere.
      {"MODE", kTv, 0, false},
      {"SPEED", kDvd, 0, false},
      {"TIMER", kDvd, 0, false},
      {"START/STOP", kDvd, 0, false},
      {"KEY_T", kTv, 0, false},
      {"west", kSetTopBox, 0, false},
      {">", kDvd, 0, false},
      {"AV", kAmplifier, 0, false},
      {"STILL", kTv, 0, false},
      // Names that are no such key.
      {"TV1", kTv, 0, false},
      {"KEY_10CHANNELSUP", kTv, 0, false},
      {"AV_SELECT", kAmplifier, 0, false},
      {"TV_1", kTv, 0, false},
      {"POWER_ON", kTv, 0, false},
      {"CD_POWER", kAmplifier, 0, false},
      {"TOP_MENU", kDvd, 0, false},
      {"CH1", kTv, 0, false},
      {"KEY_KEY_1", kNoType, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on type " + std::to_string(c.machineType));
    const auto type = irdbgen::keyTypeOf(irdbgen::normaliseKeyName(c.name), c.machineType);
    EXPECT_EQ(type.has_value(), c.maps);
    if (type && c.maps) {
      EXPECT_EQ(type->first, c.keyType);
    }
  }

  // Ranks: the plain name, then the own appliance's prefix, then a toggle
  // digit, then another appliance's prefix; within a row, its order.
  auto rank = [](const char* name, int machineType) {
    return irdbgen::keyTypeOf(irdbgen::normaliseKeyName(name), machineType).value_or(std::make_pair(0, -1)).second;
  };
  EXPECT_LT(rank("POWER", kTv), rank("TV_POWER", kTv));
  EXPECT_LT(rank("TV_POWER", kTv), rank("POWER1", kTv));
  EXPECT_LT(rank("POWER1", kTv), rank("VCR_POWER", kTv));
  EXPECT_LT(rank("TV_POWER", kTv), rank("TV_POWER", kAmplifier));
  EXPECT_LT(rank("POWER", kTv), rank("STANDBY", kTv));
  EXPECT_LT(rank("VOL+", kTv), rank("VOL_UP", kTv));
  EXPECT_EQ(rank("VOL_UP", kTv), rank("VOLUP", kTv));
  // A remote's own arrow names win over "<" and ">".
  EXPECT_LT(rank("LEFT", kTv), rank("<", kTv));
  EXPECT_LT(rank("RIGHT", kTv), rank(">", kTv));
}

TEST(IrDbGenRules, OtherSpellingsOfATemplatesKeyAreReadAndNamesOfTwoMeaningsAreNot) {
  using irdbgen::kAmplifier;
  using irdbgen::kDvd;
  using irdbgen::kTv;
  struct Case {
    const char* name;
    int machineType;
    std::optional<int> keyType;  // none: stays unmapped
  };
  const std::vector<Case> cases = {
      // The collection's spellings of keys the templates place.
      {"KEY_0AV", kTv, 0},
      {"0/AV", kDvd, 0},
      {"||", kDvd, 827},
      {"||", kTv, 827},
      {"AvanceRap", kDvd, 824},
      {"RetourArr", kDvd, 825},
      {"avance_rapide", kDvd, 824},
      {"spulen_vorw_schnell", kDvd, 824},
      {"spulen_rueckw_schnell", kDvd, 825},
      {"Wiedergabe", kDvd, 826},
      {"Stumm", kTv, 804},
      {"tonaus", kTv, 804},
      {"lauter", kAmplifier, 809},
      {"leiser", kAmplifier, 810},
      {"lautst+", kTv, 809},
      {"Kanal-", kTv, 808},
      // Names that could mean two keys, or no key a template places.
      {"II", kDvd, std::nullopt},           // a pause, or the second sound of "I/II"
      {"||>", kDvd, std::nullopt},          // play and pause in one
      {"||/|>", kDvd, std::nullopt},
      {"|_|", kDvd, std::nullopt},          // a square: a stop key's picture, not a pause
      {"TxtTV||", kTv, std::nullopt},
      {"10AV", kTv, std::nullopt},
      {"avanti", kDvd, std::nullopt},       // forward: a track, a step, the menu?
      {"indietro", kDvd, std::nullopt},
      {"zurueck", kTv, std::nullopt},       // back or rewind
      {"Hoch", kTv, std::nullopt},          // an arrow or the next channel
      {"Runter", kTv, std::nullopt},
      {"Arret", kDvd, std::nullopt},        // stop: no template key
      {"|||---", kTv, std::nullopt},
      {"video_bildsuchlauf_zurueck", kDvd, std::nullopt},
      // Other spellings of the collection; a chapter key steps as next and
      // previous do where a player has no keys of those names.
      {"KEY_ESC", kDvd, 823},
      {"PAGE_DN", kTv, 831},
      {"Rwnd", kDvd, 825},
      {"FastRWND", kDvd, 825},
      {"Chap+", kDvd, 829},
      {"Chap-", kDvd, 828},
      {"CHAPTER_NEXT", kDvd, 829},
      // An input key with the source it chooses, or another appliance's
      // input key, is not the remote's own input key.
      {"SRC_TV", kAmplifier, std::nullopt},
      {"INPUT_DVD", kTv, std::nullopt},
      {"TV_INPUT", kAmplifier, std::nullopt},
      {"TV_INPUT", kTv, 801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on type " + std::to_string(c.machineType));
    const auto type = irdbgen::keyTypeOf(irdbgen::normaliseKeyName(c.name), c.machineType);
    EXPECT_EQ(type ? std::optional<int>(type->first) : std::nullopt, c.keyType);
  }
}

TEST(IrDbGenRules, SignsAndAFansBareFanAreReadByTheRemotesOtherKeys) {
  using irdbgen::KeyReadingWay;
  using irdbgen::kAmplifier;
  using irdbgen::kDvd;
  using irdbgen::kFan;
  using irdbgen::kSetTopBox;
  using irdbgen::kTv;
  struct Read {
    const char* name;
    int keyType;  // 0: unmapped
    KeyReadingWay way;
  };
  struct Case {
    const char* what;
    int machineType;
    std::vector<std::string> keys;
    std::vector<Read> reads;  // of some of the keys
  };
  const std::vector<Case> cases = {
      {"a '>' beside rewind and forward plays",
       kTv, {"KEY_REWIND", ">", "KEY_FORWARD"}, {{">", 826, KeyReadingWay::SignAsPlay}}},
      {"a '>' beside stop plays", kTv, {"KEY_STOP", ">"}, {{">", 826, KeyReadingWay::SignAsPlay}}},
      {"a '>' beside a stop sign plays", kSetTopBox, {"[]", ">"}, {{">", 826, KeyReadingWay::SignAsPlay}}},
      {"a '>' beside wind signs plays on any kind",
       kAmplifier, {"<<", ">", ">>"}, {{">", 826, KeyReadingWay::SignAsPlay}}},
      {"a player's '>' beside rewind plays", kDvd, {"REW", ">", "FF"}, {{">", 826, KeyReadingWay::SignAsPlay}}},
      {"beside the transport keys, '<', '^' and 'v' say nothing",
       kTv, {"KEY_REWIND", "<", ">", "^", "KEY_V", "KEY_FORWARD"},
       {{"<", 0, KeyReadingWay::Unclear}, {"^", 0, KeyReadingWay::Unclear}, {"KEY_V", 0, KeyReadingWay::Unclear},
        {">", 826, KeyReadingWay::SignAsPlay}}},
      {"no transport keys: arrows", kTv, {"<", ">", "^", "KEY_V", "KEY_OK"},
       {{"<", 820, KeyReadingWay::SignAsArrow}, {">", 821, KeyReadingWay::SignAsArrow},
        {"^", 818, KeyReadingWay::SignAsArrow}, {"KEY_V", 819, KeyReadingWay::SignAsArrow},
        {"KEY_OK", 817, KeyReadingWay::Table}}},
      {"a play key of its own name beside the signs: arrows",
       kSetTopBox, {"KEY_PLAY", "KEY_REWIND", "<", ">", "KEY_STOP"},
       {{"<", 820, KeyReadingWay::SignAsArrow}, {">", 821, KeyReadingWay::SignAsArrow},
        {"KEY_PLAY", 826, KeyReadingWay::Table}}},
      {"a 'v' without a '^' is a letter", kTv, {"<", ">", "KEY_V"}, {{"KEY_V", 0, KeyReadingWay::None}}},
      {"a player's signs are no arrows", kDvd, {"KEY_PLAY", "<", ">"},
       {{"<", 0, KeyReadingWay::None}, {">", 0, KeyReadingWay::None}}},
      {"a fan's bare FAN beside a power key says nothing",
       kFan, {"KEY_POWER", "FAN", "SPEED"},
       {{"FAN", 0, KeyReadingWay::Unclear}, {"SPEED", 838, KeyReadingWay::KindRow}}},
      {"a fan's bare FAN is its on/off where it has no power key",
       kFan, {"FAN", "SWING"}, {{"FAN", 800, KeyReadingWay::FanAsPower}, {"SWING", 837, KeyReadingWay::KindRow}}},
      {"FAN elsewhere is no key", kTv, {"FAN"}, {{"FAN", 0, KeyReadingWay::None}}},
      {"a row of the kind alone", kTv, {"AV", "KEY_POWER"},
       {{"AV", 801, KeyReadingWay::KindRow}, {"KEY_POWER", 800, KeyReadingWay::Table}}},
      // A half of a pad pair no row reads beside its twin read as the
      // pad's: the pair's other key.
      {"a reverse beside its forward key", kDvd, {"vcr1-forward", "vcr1-reverse", "vcr1-play"},
       {{"vcr1-forward", 824, KeyReadingWay::Table}, {"vcr1-reverse", 825, KeyReadingWay::Table}}},
      {"a menu's back beside a forward key is no rewind", kDvd, {"FORWARD", "BACK"},
       {{"FORWARD", 824, KeyReadingWay::Table}, {"BACK", 806, KeyReadingWay::Table}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> normalised;
    for (const std::string& k : c.keys) normalised.push_back(irdbgen::normaliseKeyName(k));
    const std::vector<irdbgen::KeyNameReading> readings = irdbgen::readRemoteKeyNames(normalised, c.machineType);
    ASSERT_EQ(readings.size(), c.keys.size());
    for (const Read& r : c.reads) {
      SCOPED_TRACE(r.name);
      const size_t at = static_cast<size_t>(std::find(c.keys.begin(), c.keys.end(), r.name) - c.keys.begin());
      ASSERT_LT(at, c.keys.size());
      EXPECT_EQ(readings[at].type.has_value(), r.keyType != 0);
      if (readings[at].type) {
        EXPECT_EQ(readings[at].type->first, r.keyType);
      }
      EXPECT_EQ(readings[at].way, r.way);
    }
  }
}

TEST(IrDbGenRules, AWordEveryUnreadKeyCarriesIsTheRemotesOwn) {
  using irdbgen::KeyReadingWay;
  using irdbgen::kAmplifier;
  using irdbgen::kTv;
  struct Case {
    const char* what;
    int machineType;
    std::vector<std::string> keys;
    std::vector<int> types;  // per key; 0: unmapped
    std::vector<KeyReadingWay> ways;
  };
  const KeyReadingWay own = KeyReadingWay::OwnWord;
  const KeyReadingWay none = KeyReadingWay::None;
  const std::vector<Case> cases = {
      {"a CD player's remote: its power, volume and digits", kAmplifier, {"CD_POWER", "CD_VOL_UP", "CD_1"},
       {800, 809, 1}, {own, own, own}},
      {"without a separator", kAmplifier, {"cdpower", "cdstop", "cd>>"}, {800, 0, 0}, {own, none, none}},
      {"beside names that read alone", kAmplifier, {"POWER", "CD_PLAY", "CD_PAUSE"}, {800, 826, 827},
       {KeyReadingWay::Table, own, own}},
      {"two parts of a system: neither is the remote's own", kAmplifier, {"CD_PLAY", "TAPE_PLAY", "CD_STOP"},
       {0, 0, 0}, {none, none, none}},
      {"a lead on every key", kTv, {"BNpower", "BN1", "BNvol+", "BNok"}, {800, 1, 809, 817}, {own, own, own, own}},
      {"one key carries it: no word of the remote", kAmplifier, {"CD_PLAY", "MENU"}, {0, 822},
       {none, KeyReadingWay::Table}},
      {"a word of no part", kAmplifier, {"unknown1", "unknown2"}, {0, 0}, {none, none}},
      {"a player's last is no last channel", kAmplifier, {"cd_last", "cd_next"}, {0, 829}, {none, own}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> normalised;
    for (const std::string& k : c.keys) normalised.push_back(irdbgen::normaliseKeyName(k));
    const std::vector<irdbgen::KeyNameReading> readings = irdbgen::readRemoteKeyNames(normalised, c.machineType);
    ASSERT_EQ(readings.size(), c.keys.size());
    for (size_t k = 0; k < c.keys.size(); ++k) {
      SCOPED_TRACE(c.keys[k]);
      EXPECT_EQ(readings[k].type ? readings[k].type->first : 0, c.types[k]);
      EXPECT_EQ(readings[k].way, c.ways[k]);
    }
  }
  // Read after its word, a name ranks after the same name alone.
  const auto readings = irdbgen::readRemoteKeyNames({"CD_POWER", "POWER", "CD_STOP"}, kAmplifier);
  ASSERT_TRUE(readings[0].type && readings[1].type);
  EXPECT_LT(readings[1].type->second, readings[0].type->second);
}

// ---------------------------------------------------------------- codes

TEST(IrDbGenCodes, KnownProtocolsBecomeTemplateCodes) {
  int carrier = 0;
  irdbgen::CodeSkip skip;
  const auto necCode = irdbgen::convertCode(src(nec("KEY_POWER", 0x12)), &carrier, &skip);
  ASSERT_TRUE(necCode);
  EXPECT_EQ(carrier, 38000);
  EXPECT_EQ(necCode->a.templateId, 2);
  // 32 bits as sent (least significant first), eight to a byte, first bit high.
  EXPECT_EQ(necCode->a.data, std::string("\x20\xDF\x48\xB7", 4));
  EXPECT_FALSE(necCode->b);

  const auto sony = irdbgen::convertCode(src({"KEY_POWER", "Sony12", pronto(40000, sony12Signal(1, 21))}), &carrier, &skip);
  ASSERT_TRUE(sony);
  EXPECT_EQ(sony->a.templateId, 160);
  EXPECT_EQ(sony->a.data, std::string("\xA9\x00", 2));  // 1010100 10000 and a 0 pad

  // RC5: code A has the toggle symbol 0 whatever the source sent; B has it 1.
  for (int toggle : {0, 1}) {
    const auto rc5 = irdbgen::convertCode(src({"KEY_1", "RC5", pronto(36000, rc5Signal(toggle, 5, 1))}), &carrier, &skip);
    ASSERT_TRUE(rc5);
    EXPECT_EQ(rc5->a.templateId, 6);
    ASSERT_TRUE(rc5->b);
    EXPECT_EQ(rc5->b->templateId, 6);
    // Symbols after the lead: S2 T A4..A0 C5..C0 -> "1T00101000001".
    EXPECT_EQ(rc5->a.data, std::string("\x8A\x08", 2)) << toggle;  // 10001010 00001(000)
    EXPECT_EQ(rc5->b->data, std::string("\xCA\x08", 2)) << toggle;
  }
}

TEST(IrDbGenCodes, OtherCodesAreStoredRaw) {
  int carrier = 0;
  irdbgen::CodeSkip skip;
  const std::vector<int32_t> signal = oddSignal(0xA5A5A5);
  const auto raw = irdbgen::convertCode(src({"KEY_POWER", "Gap-500-1500-24?", pronto(38000, signal)}), &carrier, &skip);
  ASSERT_TRUE(raw);
  EXPECT_TRUE(raw->raw);
  EXPECT_EQ(raw->a.templateId, irdbgen::kRawTemplate);
  const auto parsed = irdbgen::parsePronto(pronto(38000, signal));
  EXPECT_EQ(raw->a.data, irdbgen::runLengthBytes(parsed->timings));

  // A known protocol whose timings do not fit its template is raw too.
  const auto wrong = irdbgen::convertCode(src({"KEY_POWER", "NEC1", pronto(38000, signal)}), &carrier, &skip);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->a.templateId, irdbgen::kRawTemplate);

  // "+ 6 copies": seven copies in the once sequence, one kept.
  std::vector<int32_t> seven;
  for (int i = 0; i < 7; ++i) seven.insert(seven.end(), signal.begin(), signal.end());
  const auto copies =
      irdbgen::convertCode(src({"KEY_POWER", "Gap-500-1500-24?", pronto(38000, seven), "+ 6 copies"}), &carrier, &skip);
  ASSERT_TRUE(copies);
  EXPECT_EQ(copies->a.data, raw->a.data);

  // Run-length bytes: 16 us units, marks with bit 7, 127 units a byte.
  EXPECT_EQ(irdbgen::runLengthBytes({560, -560, 4000}), std::string("\xA3\x23\xFF\xFB", 4));
  EXPECT_EQ(irdbgen::runLengthBytes({500, 300, -100}), std::string("\xB2\x06", 2));  // neighbours merged
}

TEST(IrDbGenCodes, BadCodesAreSkippedWithTheirReason) {
  struct Case {
    std::string ccf;
    irdbgen::CodeSkip skip;
  };
  std::vector<int32_t> longSignal;
  for (int i = 0; i < 200; ++i) longSignal.insert(longSignal.end(), {500, -700});
  const std::vector<Case> cases = {
      {"0000 006d 0001", irdbgen::CodeSkip::Malformed},
      {"0100 006d 0001 0000 0010 0020", irdbgen::CodeSkip::Format},
      {pronto(38000, longSignal), irdbgen::CodeSkip::Oversized},
  };
  for (const Case& c : cases) {
    irdbgen::CodeSkip skip = irdbgen::CodeSkip::None;
    int carrier = 0;
    EXPECT_FALSE(irdbgen::convertCode(src({"KEY_POWER", "Unknown", c.ccf}), &carrier, &skip)) << c.ccf;
    EXPECT_EQ(skip, c.skip) << c.ccf;
  }
}

// ---------------------------------------------------------------- generation

TEST_F(GeneratorTest, BuildsKeySetsFromKeyNames) {
  const Code power = nec("KEY_POWER", 1);
  writeRemotes(source() / "acme" / "RC-1 TV.xml",
               {remoteXml("ACME_TV", {nec("KEY_ENTER", 2), power, nec("KEY_OK", 3), nec("KEY_SUBTITLE", 4),
                                      power,                       // same name and code: dropped
                                      nec("KEY_POWER", 5),         // same name, other code: "Power 2"
                                      nec("MENU<", 6), nec("KEY_MUTE", 1), nec("KEY_CHANNELUP", 7)})});
  const auto summary = run();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->skips.at("code: same name and code twice"), 1);

  const ir::IrDbKeySet& set = onlyKeySet(1);
  std::vector<int> plainTypes;
  for (const auto& k : set.plain) plainTypes.push_back(k.keyType);
  EXPECT_EQ(plainTypes, (std::vector<int>{800, 817, 804, 807}));
  ASSERT_EQ(set.named.size(), 4u);
  std::vector<std::pair<int, std::string>> named;
  for (const auto& k : set.named) named.emplace_back(k.keyType, tables_.texts.at(k.text).en);
  EXPECT_EQ(named, (std::vector<std::pair<int, std::string>>{
                       {-101, "OK 2"}, {-102, "Subtitle"}, {-103, "Power 2"}, {-104, "Menu<"}}));
  EXPECT_TRUE(set.toggle.empty());
  // Equal signals share a record and so a mark; marks are record numbers.
  EXPECT_EQ(set.plain[0].code, set.plain[2].code);
  EXPECT_NE(set.plain[0].code, set.named[2].code);
  for (size_t n = 0; n < tables_.templateCodes.size(); ++n) EXPECT_EQ(tables_.templateCodes[n].mark, n + 1);
  EXPECT_EQ(code(set.plain[0].code).templateId, 2);
}

TEST_F(GeneratorTest, AFurtherKeyOfATypeIsNamedByTheTypeAndItsNumber) {
  // The first key of a type takes it; a further one shows the type's name
  // (the word the string tables translate) and its number, never its raw
  // source name; a key of no type keeps its own name.
  struct Case {
    std::string what;
    std::vector<std::string> keys;   // in source order, each with its own code
    std::vector<std::string> named;  // the named keys' texts in order
  };
  const std::vector<Case> cases = {
      {"a second input key", {"KEY_POWER", "INPUT", "INPUTSEL"}, {"Input 2"}},
      {"three of a type", {"SOURCE", "INPUT", "INPUTSEL", "KEY_MUTE"}, {"Input 2", "Input 3"}},
      {"two types twice", {"INPUTSEL", "INPUT", "VOL+", "VOL_UP"}, {"Input 2", "Volume up 2"}},
      {"a digit twice keeps its name", {"KEY_1", "1", "KEY_SUBTITLE"}, {"1", "Subtitle"}},
      {"no type: its own name", {"KEY_POWER", "PIP_SWAP"}, {"Pip Swap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(source());
    std::vector<Code> codes;
    for (size_t k = 0; k < c.keys.size(); ++k) codes.push_back(nec(c.keys[k], static_cast<int>(k + 1)));
    writeRemotes(source() / "acme" / "RC-1 TV.xml", {remoteXml("ACME_TV", codes)});
    ASSERT_TRUE(run());
    std::vector<std::string> named;
    for (const auto& k : onlyKeySet(1).named) named.push_back(tables_.texts.at(k.text).en);
    EXPECT_EQ(named, c.named);
  }
}

TEST(IrDbGenRules, EveryTypeNameAFurtherKeyTakesIsTheEnglishTablesName) {
  // The application finds the type again by that English text to show it in
  // the user's language, so each must be a key type's name in the table.
  ASSERT_TRUE(platform::setLanguage("en", MORVEK_SOURCE_DIR "/resources/strings"));
  int named = 0;
  for (int type = 800; type <= 1011; ++type) {
    const std::string text = irdbgen::typedKeyText(type, 2);
    if (text.empty()) continue;
    ++named;
    SCOPED_TRACE(text);
    ASSERT_GT(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), " 2");
    EXPECT_TRUE(platform::keyWithEnglishText("IRKeyType_", text.substr(0, text.size() - 2)).has_value());
  }
  EXPECT_GT(named, 30);
  EXPECT_EQ(irdbgen::typedKeyText(1, 2), "") << "digits keep their own names";
  platform::setLanguage("en", "");
}

TEST_F(GeneratorTest, AnotherAppliancesKeyIsNeverTheRemotesOwnAndSaysWhoseItIs) {
  // An amplifier with its own power key and the TV's; a VCR whose only
  // power and mute keys are the TV's; volume under two names.
  writeRemotes(source() / "acme" / "AMP.xml",
               {remoteXml("AMP", {nec("TV_POWER", 1), nec("POWER", 2), nec("VOL_UP", 3), nec("VOL+", 4)})});
  writeRemotes(source() / "acme" / "VCR.xml",
               {remoteXml("VCR", {nec("TV_POWER", 11), nec("TV_MUTE", 13), nec("PLAY", 14), nec("STOP", 15)})});
  ASSERT_TRUE(run());
  struct Expected {
    int machineType;
    std::vector<std::pair<int, uint8_t>> plain;  // key type, the NEC function of its code
    std::vector<std::string> named;
  };
  const std::vector<Expected> remotes = {
      // The TV's power key is the key type of the TV's power, beside the
      // remote's own power key or without one; the TV's other keys keep the
      // names that say whose they are, even where the remote has no key of
      // their type (pressing a recorder's "mute" would silence the TV); a
      // second spelling of the remote's own volume key reads as the type's
      // name and its number.
      {irdbgen::kAmplifier, {{1800, 1}, {800, 2}, {809, 4}}, {"Volume up 2"}},
      {irdbgen::kDvd, {{1800, 11}, {826, 14}}, {"Tv Mute", "Stop"}},
  };
  for (const Expected& e : remotes) {
    SCOPED_TRACE("type " + std::to_string(e.machineType));
    const ir::IrDbKeySet& set = onlyKeySet(e.machineType);
    std::vector<std::pair<int, uint8_t>> plain;
    for (const auto& k : set.plain) {
      // NEC data: device, its complement, function, its complement (bits reversed).
      uint8_t function = 0;
      const auto byte = static_cast<uint8_t>(code(k.code).data.at(2));
      for (int b = 0; b < 8; ++b)
        if ((byte >> b) & 1) function = static_cast<uint8_t>(function | (0x80 >> b));
      plain.emplace_back(k.keyType, function);
    }
    EXPECT_EQ(plain, e.plain);
    std::vector<std::string> named;
    for (const auto& k : set.named) named.push_back(tables_.texts.at(k.text).en);
    EXPECT_EQ(named, e.named);
  }
}

TEST_F(GeneratorTest, ToggleTemplatesGiveToggleKeys) {
  writeRemotes(source() / "acme" / "rc5-tv.xml",
               {remoteXml("RC5", {{"KEY_POWER", "RC5", pronto(36000, rc5Signal(1, 0, 12)), "no repeat: T=1"},
                                  {"KEY_WIDE", "RC5", pronto(36000, rc5Signal(0, 0, 62)), "no repeat: T=0"},
                                  {"KEY_1", "Sony12", pronto(40000, sony12Signal(1, 0))}})});
  const auto summary = run();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->keyCodes, 5);
  const ir::IrDbKeySet& set = onlyKeySet(1);
  ASSERT_EQ(set.toggle.size(), 1u);
  ASSERT_EQ(set.namedToggle.size(), 1u);
  ASSERT_EQ(set.plain.size(), 1u);
  EXPECT_EQ(set.toggle[0].keyType, 800);
  EXPECT_EQ(tables_.texts.at(set.namedToggle[0].text).en, "Wide");
  EXPECT_EQ(code(set.toggle[0].codeA).templateId, 6);
  EXPECT_NE(set.toggle[0].codeA, set.toggle[0].codeB);
  EXPECT_EQ(code(set.plain[0].code).templateId, 160);
  // The 36 kHz codes are the default; the Sony code gets a per-key carrier list.
  const ir::IrDbGroup& g = tables_.collection(7, 1)->groups.at(0);
  const int defaultIndex = g.members.at(0) >> 8;
  const int list = g.members.at(0) & 0xFF;
  EXPECT_EQ(tables_.carriers7.at(static_cast<size_t>(defaultIndex)), 36000u);
  ASSERT_EQ(list, 1);
  ASSERT_EQ(tables_.carrierLists7.size(), 1u);
  const Bytes& perKey = tables_.carrierLists7[0];
  ASSERT_EQ(perKey.size(), 3u);  // plain, toggle, named toggle
  EXPECT_EQ(tables_.carriers7.at(perKey[0]),
            static_cast<uint32_t>(irdbgen::parsePronto(pronto(40000, sony12Signal(1, 0)))->carrier));
  EXPECT_EQ(perKey[1], defaultIndex);
}

TEST_F(GeneratorTest, ReadsEveryFileAndMakesBrandsIdsAndSerials) {
  // A Latin-1 file, a file with two remotes, an untyped remote, a remote
  // without usable codes, files that are not XML, and the no-brand folder.
  writeFile(source() / "zeta" / "Tele\xE9.xml",
            "<lircremotes>" + remoteXml("T\xE9l\xE9 TV", {nec("KEY_POWER", 1)}) + "</lircremotes>");
  writeRemotes(source() / "alpha_beta" / "combo.xml",
               {remoteXml("TV_PART", {nec("KEY_POWER", 1), nec("KEY_CHANNELUP", 2)}),
                remoteXml("DVD_PART", {nec("KEY_EJECTCD", 3)}), remoteXml("PART", {nec("KEY_FOO", 4)}),
                remoteXml("TV broken", {{"KEY_POWER", "NEC1", "0000 zz"}})});
  writeFile(source() / "alpha_beta" / "lircd.conf", "begin remote\nend remote\n");
  writeRemotes(source() / "no_brand" / "tv.xml", {remoteXml("TV", {nec("KEY_POWER", 9)})});
  const auto summary = run();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->remotes, 4);
  EXPECT_EQ(summary->skips.at("remote: no type"), 1);
  EXPECT_EQ(summary->skips.at("remote: no keys"), 1);
  EXPECT_EQ(summary->skips.at("code: malformed ccf"), 1);

  ASSERT_EQ(tables_.brands.size(), 3u);
  EXPECT_EQ(tables_.brands[0].brandId, 2475);
  EXPECT_EQ(tables_.brands[0].matchMask, 0xFFFF);
  EXPECT_EQ(tables_.brands[1].brandId, 1);
  EXPECT_EQ(tables_.brands[1].en, "Alpha Beta");
  EXPECT_EQ(tables_.brands[1].pinyin, "alpha beta");
  EXPECT_EQ(tables_.brands[1].number, irdbgen::md5Hex("alpha_beta"));
  EXPECT_EQ(tables_.brands[1].remarksMask, (1 << 1) | (1 << 6));
  EXPECT_EQ(tables_.brands[2].en, "Zeta");
  EXPECT_TRUE(tables_.brands[2].cn.empty());

  // Sub ids count per type and brand; serials name the file (and remote).
  const ir::IrDbCollection& tv = *tables_.collection(7, 1);
  ASSERT_EQ(tv.groups.size(), 3u);
  std::vector<std::tuple<int, int, std::string>> groups;
  for (const auto& g : tv.groups)
    groups.emplace_back(g.brandIndex, g.countOrSubId, tables_.serialNames7.at(g.variants.at(0).serials.at(0) - 1u));
  EXPECT_EQ(groups, (std::vector<std::tuple<int, int, std::string>>{
                        {1, 1, "combo TV_PART"}, {0, 1, "tv"}, {2, 1, "Tele\xC3\xA9"}}));
  EXPECT_EQ(tv.groups[0].source, 3);

  // Brand list and manifest beside the resource.
  const std::string brands = readAll(out() / "brands.tsv");
  EXPECT_NE(brands.find("2475\t795f3202b17cb6bc3d4b771d8c6c9eaf\tother\t"), std::string::npos);
  EXPECT_NE(brands.find("1\t" + irdbgen::md5Hex("alpha_beta") + "\talpha_beta\t\t\tAlpha Beta\talpha beta\ttv,dvd\n"),
            std::string::npos);
  const std::string manifest = readAll(out() / "manifest.tsv");
  EXPECT_NE(manifest.find("7001000100100000\talpha_beta/combo.xml\t0\tTV_PART\t"), std::string::npos);
  EXPECT_NE(manifest.find("7006000100100000\talpha_beta/combo.xml\t1\tDVD_PART\t"), std::string::npos);
  EXPECT_NE(readAll(out() / "report.txt").find("no type"), std::string::npos);

  // The air-conditioner group sits under "Other" with its key sets.
  const ir::IrDbCollection& air = *tables_.collection(0, 2);
  ASSERT_EQ(air.groups.size(), 1u);
  EXPECT_EQ(air.groups[0].members.size(), 345u);
  EXPECT_EQ(air.groups[0].source, 1);
  EXPECT_EQ(air.airKeySets.size(), 65u);
  EXPECT_EQ(tables_.serialNames0.at(air.groups[0].variants.at(0).serials.at(0) - 1u),
            "AC " + std::to_string(air.groups[0].members[0]));
}

TEST_F(GeneratorTest, AirConditionerMakersGetGroupsOfTheProtocolsTheyAgreeOn) {
  writeRemotes(source() / "sharp" / "tv.xml", {remoteXml("TV", {nec("KEY_POWER", 1)})});
  airMakers_ = dir_ / "identified.tsv";
  writeFile(airMakers_,
            "protocol_id\tdecoded_as\tstates_read\tstates_temp_and_mode_agree\tbrands_of_that_protocol\n"
            "27\tCOOLIX\t3\t3\tDaikin, Sharp\n"    // shared by two makers
            "694\tDAIKIN\t3\t3\tDaikin\n"          // Daikin's second, more specific
            "1\tTRANSCOLD\t3\t2\tTranscold\n");   // two agreeing states name no one
  const auto summary = run();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->airMakers, 2);

  // Sharp keeps the brand row of its television; Daikin gets a new one.
  ASSERT_EQ(tables_.brands.size(), 3u);
  const ir::IrDbBrand& sharp = tables_.brands[1];
  const ir::IrDbBrand& daikin = tables_.brands[2];
  EXPECT_EQ(sharp.en, "Sharp");
  EXPECT_EQ(sharp.matchMask, (1 << 1) | (1 << 2));
  EXPECT_EQ(daikin.en, "Daikin");
  EXPECT_EQ(daikin.cn, "大金");
  EXPECT_EQ(daikin.tw, "大金");
  EXPECT_EQ(daikin.pinyin, "dajin");  // the syllables in one run; the brand list keeps them apart
  EXPECT_EQ(daikin.number, irdbgen::md5Hex("daikin"));
  EXPECT_EQ(daikin.matchMask, 1 << 2);
  EXPECT_EQ(daikin.brandId, 2);
  const std::string brands = readAll(out() / "brands.tsv");
  EXPECT_NE(brands.find("\tsharp\t夏普\t夏普\tSharp\txia pu\ttv,air\n"), std::string::npos);
  EXPECT_NE(brands.find("\tdaikin\t大金\t大金\tDaikin\tda jin\tair\n"), std::string::npos);
  EXPECT_EQ(brands.find("Transcold"), std::string::npos);

  // "Other" keeps every protocol; a maker's members run from the most
  // specific protocol, under the same serial names.
  const ir::IrDbCollection& air = *tables_.collection(0, 2);
  ASSERT_EQ(air.groups.size(), 3u);
  EXPECT_EQ(air.groups[0].brandIndex, 0);
  EXPECT_EQ(air.groups[0].members.size(), 345u);
  struct Row {
    int brandIndex;
    std::vector<uint16_t> members;
  };
  const std::vector<Row> rows = {{2, {694, 27}}, {1, {27}}};
  for (size_t g = 0; g < rows.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g + 1));
    const ir::IrDbGroup& group = air.groups[g + 1];
    EXPECT_EQ(group.source, 1);
    EXPECT_EQ(group.brandIndex, rows[g].brandIndex);
    EXPECT_EQ(group.members, rows[g].members);
    EXPECT_EQ(group.countOrSubId, rows[g].members.size());
    ASSERT_EQ(group.variants.size(), rows[g].members.size());
    for (size_t k = 0; k < group.members.size(); ++k) {
      EXPECT_EQ(group.variants[k].key, group.members[k]);
      EXPECT_EQ(tables_.serialNames0.at(group.variants[k].serials.at(0) - 1u),
                "AC " + std::to_string(group.members[k]));
    }
  }

  // The check counts the makers and their groups.
  irdbgen::CheckOptions options = checkOptions();
  options.sizeFloors = false;
  options.recognitionFloor = 0;
  std::ostringstream printed;
  EXPECT_TRUE(irdbgen::runCheck(options, printed).ok()) << printed.str();
  EXPECT_NE(printed.str().find("air-conditioner makers: 2\n"), std::string::npos);
  EXPECT_NE(printed.str().find("air-conditioner groups: 3\n"), std::string::npos);
}

TEST_F(GeneratorTest, WithoutTheMakerTableTheAirConditionerGroupStaysAlone) {
  writeRemotes(source() / "sharp" / "tv.xml", {remoteXml("TV", {nec("KEY_POWER", 1)})});
  for (const fs::path& table : {fs::path(), dir_ / "absent.tsv"}) {
    SCOPED_TRACE(table.string());
    airMakers_ = table;
    const auto summary = run();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->airMakers, 0);
    ASSERT_EQ(tables_.brands.size(), 2u);
    EXPECT_EQ(tables_.brands[1].matchMask, 1 << 1);
    ASSERT_EQ(tables_.collection(0, 2)->groups.size(), 1u);
    EXPECT_EQ(tables_.collection(0, 2)->groups[0].members.size(), 345u);
  }
}

TEST_F(GeneratorTest, GeneratingTwiceGivesTheSameBytes) {
  for (int i = 0; i < 6; ++i) {
    writeRemotes(source() / ("maker" + std::to_string(i)) / "tv.xml",
                 {remoteXml("TV", {nec("KEY_POWER", static_cast<uint8_t>(i)), nec("KEY_MUTE", 100),
                                   {"KEY_1", "X", pronto(38000, oddSignal(static_cast<uint32_t>(i)))}})});
  }
  ASSERT_TRUE(run(1));
  const std::string first = readAll(out() / "irdb.bin");
  const std::string firstManifest = readAll(out() / "manifest.tsv");
  ASSERT_TRUE(run(4));
  EXPECT_EQ(readAll(out() / "irdb.bin"), first);
  EXPECT_EQ(readAll(out() / "manifest.tsv"), firstManifest);
}

TEST_F(GeneratorTest, TheCheckPassesOnAGeneratedSetAndRoundTripsItsCodes) {
  writeRemotes(source() / "acme" / "tv.xml",
               {remoteXml("TV", {nec("KEY_POWER", 1),
                                 {"KEY_1", "RC5", pronto(36000, rc5Signal(0, 0, 1)), "no repeat: T=0"},
                                 {"KEY_2", "Odd", pronto(38000, oddSignal(7))}})});
  ASSERT_TRUE(run());
  irdbgen::CheckOptions options;
  options.resource = out() / "irdb.bin";
  options.reportDir = out();
  options.sampleEvery = 1;
  // A set made from a collection must reach the size floors and name 40
  // air-conditioner makers; this one does not.
  std::ostringstream printed;
  EXPECT_EQ(irdbgen::runCheck(options, printed).failures.size(), 4u) << printed.str();

  options.sizeFloors = false;
  printed.str("");
  const auto result = irdbgen::runCheck(options, printed);
  EXPECT_TRUE(result.ok()) << printed.str();
  EXPECT_NE(printed.str().find("round trip: 1 remotes, 3 codes"), std::string::npos) << printed.str();
  EXPECT_NE(printed.str().find("key codes: 4"), std::string::npos) << printed.str();

  // A code whose source no longer matches fails the round trip.
  writeRemotes(source() / "acme" / "tv.xml",
               {remoteXml("TV", {nec("KEY_POWER", 2),
                                 {"KEY_1", "RC5", pronto(36000, rc5Signal(0, 0, 1)), "no repeat: T=0"},
                                 {"KEY_2", "Odd", pronto(38000, oddSignal(7))}})});
  printed.str("");
  EXPECT_FALSE(irdbgen::runCheck(options, printed).ok());
  EXPECT_NE(printed.str().find("KEY_POWER"), std::string::npos) << printed.str();
}

TEST_F(GeneratorTest, BlindRecognitionCountsAgreementPerProtocolAndTheCheckHoldsItsFloor) {
  // Agreeing: two NEC codes and an RC5 code. Not counted: a protocol without
  // a template. Disagreeing: a "NEC" code of no known shape (nothing
  // recognised) and a "Sony12" code that is an NEC signal (another template).
  writeRemotes(source() / "acme" / "tv.xml",
               {remoteXml("TV", {nec("KEY_POWER", 1), nec("KEY_MUTE", 2),
                                 {"KEY_1", "RC5", pronto(36000, rc5Signal(0, 0, 1)), "no repeat: T=0"},
                                 {"KEY_2", "Odd", pronto(38000, oddSignal(7))},
                                 {"KEY_3", "NEC1", pronto(38000, oddSignal(9))},
                                 {"KEY_4", "Sony12", pronto(38000, necSignal(9000, 4, 0xFB, 3))}})});
  const irdbgen::BlindRecognitionReport report = irdbgen::blindRecognition(source(), 2);
  EXPECT_EQ(report.total, 5u);
  EXPECT_EQ(report.agreed, 3u);
  EXPECT_EQ(report.unrecognised, 1u);
  EXPECT_EQ(report.otherTemplate, 1u);
  EXPECT_EQ(report.protocols.count("Odd"), 0u);
  EXPECT_EQ(report.protocols.at("NEC1").agreed, 2u);
  EXPECT_EQ(report.protocols.at("NEC1").total, 3u);
  EXPECT_EQ(report.protocols.at("Sony12").agreed, 0u);
  std::ostringstream table;
  irdbgen::printBlindRecognition(report, table);
  EXPECT_NE(table.str().find("NEC1: 2 / 3 (66.7 %)"), std::string::npos) << table.str();
  EXPECT_NE(table.str().find("3 / 5 codes agree (60.0 %); nothing recognised 1; another template 1"),
            std::string::npos)
      << table.str();

  // 60 % is below the check's floor; a floor of 50 % passes.
  ASSERT_TRUE(run());
  irdbgen::CheckOptions options;
  options.resource = out() / "irdb.bin";
  options.reportDir = out();
  options.sizeFloors = false;
  std::ostringstream printed;
  const auto below = irdbgen::runCheck(options, printed);
  ASSERT_EQ(below.failures.size(), 1u) << printed.str();
  EXPECT_NE(below.failures[0].find("blind recognition agrees for 3 of 5 codes"), std::string::npos);
  options.recognitionFloor = 0.5;
  printed.str("");
  EXPECT_TRUE(irdbgen::runCheck(options, printed).ok()) << printed.str();
}

TEST(IrDbCheckKeyNames, ReadsKeyNamesAsAUserWould) {
  struct Case {
    const char* name;
    int keyType;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"KEY_POWER", 800, true},     {"TV-POWER", 800, true},    {"vcr_standby", 800, true},
      {"ON/OFF", 800, true},        {"POWER_ON", 800, false},   {"CD_POWER", 800, false},
      {"VOL+", 809, true},          {"Volume_Up", 809, true},   {"VOL_UP1", 809, true},
      {"VOL-", 809, false},         {"CH_PLUS", 807, true},     {"PROG-", 808, true},
      {"KEY_10CHANNELSUP", 807, false}, {"MUTING", 804, true},  {"FADE_MUTING", 804, false},
      {"ENTER/OK", 817, true},      {"BOOKMARK", 817, false},   {"CURSOR_UP", 818, true},
      {"KEY_SETUP", 818, false},    {"MAIN_MENU", 822, true},   {"TOP_MENU", 822, false},
      {"KEY_POWER", 801, false},    {"MUTE-TV3", 804, true},    {"VOLUME+(TV)", 809, true},
      {"BUTTON_OK", 817, true},     {"VTR2_ON/STANDBY", 800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(c.keyType));
    EXPECT_EQ(irdbgen::readsAsKey(c.name, c.keyType), c.reads);
  }
  // Every spelling of the generator's table for a kind the check counts reads
  // as that kind: the check measures remotes, not the table against itself.
  for (const irdbgen::KeyNameRow& row : irdbgen::keyNameTable()) {
    const bool counted = std::any_of(irdbgen::keyKinds().begin(), irdbgen::keyKinds().end(),
                                     [&row](const irdbgen::KeyKind& k) { return k.keyType == row.keyType; });
    if (!counted || row.keyType == 817) continue;  // a bare SELECT or ENTER is not read as OK
    for (const std::string& name : row.names)
      EXPECT_TRUE(irdbgen::readsAsTemplateKey(name, row.keyType, row.machineType)) << name;
  }
}

TEST(IrDbCheckKeyNames, ReadsTheTemplatesKeysAndEverySpellingTheTableGivesThem) {
  using irdbgen::kDvd;
  using irdbgen::kFan;
  using irdbgen::kSetTopBox;
  using irdbgen::kTv;
  struct Case {
    const char* name;
    int keyType;
    int machineType;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"KEY_MODE", 836, kFan, true},
      {"FAN_SPEED", 838, kFan, true},
      {"Oscillate", 837, kFan, true},
      {"START/STOP", 852, irdbgen::kCamera, true},
      {"self_timer", 853, irdbgen::kCamera, true},
      {"ZOOM+", 813, irdbgen::kProjector, true},
      {"'ZOOM_-'", 814, irdbgen::kProjector, true},
      {"KEY_ZOOM", 813, irdbgen::kProjector, false},
      {"<", 820, kSetTopBox, true},
      {"^", 818, kTv, true},
      {">", 821, kDvd, false},  // a player's play key
      {"VCR->TV", 821, kTv, false},
      {"west", 820, kSetTopBox, false},
      {"masterUp", 818, irdbgen::kAmplifier, false},
      {"masterUp", 809, irdbgen::kAmplifier, true},
      {"KEY_EJECTCD", 839, kDvd, true},
      {"SKIP_BACK", 828, kDvd, true},
      {"KEY_BACK", 806, kSetTopBox, true},
      {"SKIP_BACK", 806, kSetTopBox, false},
      {"INPUT_SELECT", 801, kTv, true},
      {"INPUT2", 801, kTv, false},
      {"NUM_3", 3, irdbgen::kIrSwitch, true},
      {"SEVEN", 7, kSetTopBox, true},
      {"TV1", 1, kTv, false},
      {"10", 1, kTv, false},
      {"KEY_7", irdbgen::kNumberPadKey, kTv, true},
      {"KEY_POWER", irdbgen::kNumberPadKey, kTv, false},
      // Another appliance's key is that appliance's, not the remote's.
      {"TV_POWER", 800, kTv, true},
      {"TV_POWER", 800, kDvd, false},
      {"VOL+_TV", 809, kDvd, false},
      {"VCR-POWER", 800, kDvd, true},
      {"TV/AV", 801, kDvd, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + irdbgen::templateKeyName(c.keyType));
    EXPECT_EQ(irdbgen::readsAsTemplateKey(c.name, c.keyType, c.machineType), c.reads);
  }
  // The table's spellings of a key some template places read as that key,
  // but for OK (a bare SELECT or ENTER) and the camera's letters for zoom,
  // which no template places.
  for (const irdbgen::KeyNameRow& row : irdbgen::keyNameTable()) {
    const bool placed = irdbgen::templateKeyName(row.keyType).rfind("key ", 0) != 0;
    if (!placed || row.keyType == 817 || (row.machineType == irdbgen::kCamera && row.keyType < 852)) continue;
    for (const std::string& name : row.names)
      EXPECT_TRUE(irdbgen::readsAsTemplateKey(name, row.keyType, row.machineType)) << name;
  }
}

TEST(IrDbCheckKeyNames, ReadsSignsAndAFansBareFanByTheRemotesOtherKeys) {
  using irdbgen::kDvd;
  using irdbgen::kFan;
  using irdbgen::kTv;
  const irdbgen::SourceKeys alone;
  irdbgen::SourceKeys transport;
  transport.transport = true;
  irdbgen::SourceKeys transportAndPlay = transport;
  transportAndPlay.ownPlay = true;
  irdbgen::SourceKeys caret;
  caret.caret = true;
  irdbgen::SourceKeys power;
  power.power = true;
  struct Case {
    const char* name;
    int keyType;
    int machineType;
    irdbgen::SourceKeys keys;
    bool reads;
    bool unread;  // left unmapped and listed with the misses
  };
  const std::vector<Case> cases = {
      {">", 821, kTv, alone, true, false},
      {">", 821, kTv, transport, false, false},
      {">", 826, kTv, transport, true, false},
      {">", 826, kDvd, transport, true, false},
      {">", 821, kTv, transportAndPlay, true, false},
      {"<", 820, kTv, transport, false, true},
      {"'^'", 818, kTv, transport, false, true},
      {"^", 818, kTv, transportAndPlay, true, false},
      {"KEY_V", 819, kTv, caret, true, false},
      {"KEY_V", 819, kTv, alone, false, false},
      {"FAN", 838, kFan, alone, false, false},
      {"FAN", 800, kFan, alone, true, false},
      {"FAN", 800, kFan, power, false, true},
      {"FAN", 800, kTv, alone, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + irdbgen::templateKeyName(c.keyType) + " on type " +
                 std::to_string(c.machineType));
    EXPECT_EQ(irdbgen::readsAsTemplateKey(c.name, c.keyType, c.machineType, c.keys), c.reads);
    EXPECT_EQ(irdbgen::unreadOnRemote(c.name, c.machineType, c.keys), c.unread);
  }
  // What the remote's keys are, read from its source names.
  const irdbgen::SourceKeys grundig =
      irdbgen::sourceKeysOf({{"KEY_POWER", "", "", ""}, {"KEY_STOP", "", "", ""}, {">", "", "", ""}});
  EXPECT_TRUE(grundig.transport);
  EXPECT_FALSE(grundig.ownPlay);
  EXPECT_TRUE(grundig.power);
  const irdbgen::SourceKeys lg = irdbgen::sourceKeysOf(
      {{"KEY_PLAY", "", "", ""}, {"KEY_REWIND", "", "", ""}, {"^", "", "", ""}, {"KEY_V", "", "", ""}});
  EXPECT_TRUE(lg.transport);
  EXPECT_TRUE(lg.ownPlay);
  EXPECT_TRUE(lg.caret);
  EXPECT_FALSE(lg.power);
}

TEST_F(GeneratorTest, TheCheckCountsTheRemotesThatNameAKeyAndHoldsTheFloor) {
  // Two TVs name power (one behind its appliance's word) and volume up; the
  // second's mute code cannot be read, so one remote names mute and stores
  // none.
  writeRemotes(source() / "acme" / "tv.xml",
               {remoteXml("TV", {nec("TV_POWER", 1), nec("VOL_UP", 2), nec("KEY_1", 3)}),
                remoteXml("TV 2", {nec("KEY_POWER", 4), nec("VOLUME+", 5), {"MUTING", "NEC1", "0000 006D"}})});
  ASSERT_TRUE(run());
  irdbgen::CheckOptions options = checkOptions();
  options.sizeFloors = false;
  options.recognitionFloor = 0;
  std::ostringstream printed;
  const auto result = irdbgen::runCheck(options, printed);
  for (const char* line : {"key names: power: 2 remotes name it, 2 store it (100.0 %)\n",
                           "key names: volume up: 2 remotes name it, 2 store it (100.0 %)\n",
                           "key names: mute: 1 remotes name it, 0 store it (0.0 %)\n",
                           "key names: menu: 0 remotes name it, 0 store it (100.0 %)\n"})
    EXPECT_NE(printed.str().find(line), std::string::npos) << line << printed.str();
  ASSERT_EQ(result.failures.size(), 1u) << printed.str();
  EXPECT_NE(result.failures[0].find("key names: mute stored by 0.0 %"), std::string::npos) << result.failures[0];
}

TEST_F(GeneratorTest, TheCheckCountsEachKindsTemplateKeysAndHoldsTheFloor) {
  // A fan names its speed and swing keys and a mode key whose code cannot be
  // read; a camera names its shutter and self-timer; a TV names six digits,
  // and a second TV two, one of them unreadable.
  writeRemotes(source() / "acme" / "fan.xml",
               {remoteXml("FAN", {nec("FAN_SPEED", 1), nec("SWING", 2), {"MODE", "NEC1", "0000 006D"}})});
  writeRemotes(source() / "acme" / "camera.xml",
               {remoteXml("CAMERA", {nec("START/STOP", 3), nec("self_timer", 4), nec("KEY_W", 5)})});
  writeRemotes(source() / "acme" / "tv.xml",
               {remoteXml("TV", {nec("KEY_POWER", 6), nec("KEY_1", 7), nec("KEY_2", 8), nec("KEY_3", 9),
                                 nec("NUM_4", 10), nec("DIGIT_5", 11), nec("6", 12)}),
                remoteXml("TV 2", {nec("KEY_POWER", 13), nec("KEY_1", 14), {"KEY_2", "NEC1", "0000 006D"}})});
  ASSERT_TRUE(run());
  irdbgen::CheckOptions options = checkOptions();
  options.sizeFloors = false;
  options.recognitionFloor = 0;
  options.templateKeys = {{irdbgen::kFan, {800, 836, 837, 838}},
                          {irdbgen::kCamera, {852, 853}},
                          {irdbgen::kTv, {800, irdbgen::kNumberPadKey}}};
  std::ostringstream printed;
  const auto result = irdbgen::runCheck(options, printed);
  for (const char* line : {"template keys: Fan: power: 0 remotes name it, 0 store it (100.0 %)\n",
                           "template keys: Fan: mode: 1 remotes name it, 0 store it (0.0 %)\n",
                           "template keys: Fan: swing: 1 remotes name it, 1 store it (100.0 %)\n",
                           "template keys: Fan: speed: 1 remotes name it, 1 store it (100.0 %)\n",
                           "template keys: Camera: shutter: 1 remotes name it, 1 store it (100.0 %)\n",
                           "template keys: Camera: self-timer: 1 remotes name it, 1 store it (100.0 %)\n",
                           "template keys: TV: power: 2 remotes name it, 2 store it (100.0 %)\n",
                           "template keys: TV: number pad: 2 remotes name it, 1 store it (50.0 %)\n",
                           "template keys: TV: number pad not stored: acme/tv.xml \"KEY_2\"\n"})
    EXPECT_NE(printed.str().find(line), std::string::npos) << line << printed.str();
  ASSERT_EQ(result.failures.size(), 2u) << printed.str();
  EXPECT_NE(result.failures[0].find("template keys: TV: number pad stored by 50.0 %"), std::string::npos)
      << result.failures[0];
  EXPECT_NE(result.failures[1].find("template keys: Fan: mode stored by 0.0 %"), std::string::npos)
      << result.failures[1];
  // Every miss is listed for the table's maintainer.
  const std::string misses = readAll(out() / "key-name-misses.tsv");
  EXPECT_NE(misses.find("3\tmode\tacme/fan.xml\t0\tMODE\n"), std::string::npos) << misses;
}

TEST_F(GeneratorTest, AKeyStoredUnderAnotherSpellingIsStoredAsTheTemplatesKey) {
  // Three remotes of the shipped collection as they are: a TV whose 0 is
  // written "0AV", a recorder whose pause is written "||", and a DVD
  // player's remote with French names of fast-forward and rewind.
  copyFromCollection({"grundig/TVP_763.xml", "jvc/LP20465-005.xml", "abit/AU10.xml"});
  ASSERT_TRUE(run());
  struct Expected {
    const char* file;
    std::vector<std::pair<int, std::string>> stored;  // key type, source name
  };
  const std::vector<Expected> remotes = {
      {"grundig/TVP_763.xml", {{0, "KEY_0AV"}, {827, "||"}, {826, ">"}}},
      {"jvc/LP20465-005.xml", {{827, "||"}, {0, "KEY_0"}}},
      // Its chapter keys are its only previous and next keys.
      {"abit/AU10.xml",
       {{824, "AvanceRap"}, {825, "RetourArr"}, {827, "KEY_PAUSE"}, {828, "Chap-"}, {829, "Chap+"}, {823, "KEY_ESC"}}},
  };
  for (const Expected& e : remotes) {
    SCOPED_TRACE(e.file);
    const std::map<int, StoredKey> stored = storedKeys(e.file);
    for (const auto& [type, name] : e.stored) {
      SCOPED_TRACE("key type " + std::to_string(type));
      ASSERT_EQ(stored.count(type), 1u);
      EXPECT_EQ(stored.at(type).sourceName, name);
    }
  }
}

TEST_F(GeneratorTest, ARemotesSignsAreItsPlayKeyOrItsArrowsAsItsOtherKeysSay) {
  // Four remotes of the shipped collection as they are: a TV and a
  // many-in-one whose ">" sits between rewind and forward with no play key
  // of another name, a TV with a play key of its own beside "<", ">", "^",
  // "v", and a satellite box without transport keys.
  copyFromCollection({"grundig/TVP_763.xml", "universal/URC22B.xml", "lg/MKJ39170805.xml", "amstrad/SRX2101.xml"});
  ASSERT_TRUE(run());
  struct Expected {
    const char* file;
    std::vector<std::pair<int, std::string>> stored;  // key type, source name
    std::vector<int> absent;
  };
  const std::vector<Expected> remotes = {
      {"grundig/TVP_763.xml", {{826, ">"}, {824, "KEY_FORWARD"}, {825, "KEY_REWIND"}}, {821, 820, 818}},
      {"universal/URC22B.xml", {{826, ">"}, {824, "KEY_FORWARD"}}, {821, 818}},
      {"lg/MKJ39170805.xml",
       {{820, "<"}, {821, ">"}, {818, "^"}, {819, "KEY_V"}, {826, "KEY_PLAY"}, {817, "KEY_OK"}},
       {}},
      {"amstrad/SRX2101.xml", {{820, "<"}, {821, ">"}, {818, "KEY_UP"}, {819, "KEY_DOWN"}}, {}},
  };
  for (const Expected& e : remotes) {
    SCOPED_TRACE(e.file);
    const std::map<int, StoredKey> stored = storedKeys(e.file);
    for (const auto& [type, name] : e.stored) {
      SCOPED_TRACE("key type " + std::to_string(type));
      ASSERT_EQ(stored.count(type), 1u);
      EXPECT_EQ(stored.at(type).sourceName, name);
    }
    for (const int type : e.absent) EXPECT_EQ(stored.count(type), 0u) << "key type " << type << " is stored";
  }
  // The Grundig's play key sends the recorder's play code: RC5, system 5,
  // command 53.
  int carrier = 0;
  irdbgen::CodeSkip skip;
  const auto play = irdbgen::convertCode(src({">", "RC5", pronto(36000, rc5Signal(0, 5, 53)), "no repeat: T=0"}),
                                         &carrier, &skip);
  ASSERT_TRUE(play);
  const ir::IrDbTemplateCode& sent = code(storedKeys("grundig/TVP_763.xml").at(826).code);
  EXPECT_EQ(sent.templateId, play->a.templateId);
  EXPECT_EQ(std::string(sent.data.begin(), sent.data.end()), play->a.data);

  // The check lists what it read through a sign, and the "^" the many-in-one's
  // keys do not explain among the misses.
  irdbgen::CheckOptions options = checkOptions();
  options.sizeFloors = false;
  options.recognitionFloor = 0;
  options.templateKeys = {{irdbgen::kTv, {800, 818, 819, 820, 821}}, {irdbgen::kSetTopBox, {800, 818, 820, 821}}};
  std::ostringstream printed;
  EXPECT_TRUE(irdbgen::runCheck(options, printed).ok()) << printed.str();
  const std::string audit = readAll(out() / irdbgen::kReadingsAuditFile);
  for (const char* row : {"\tplay\tsign as play\tgrundig/TVP_763.xml\t0\t>\n",
                          "\tplay\tsign as play\tuniversal/URC22B.xml\t0\t>\n",
                          "1\tright\tsign as arrow\tlg/MKJ39170805.xml\t0\t>\n",
                          "1\tdown\tsign as arrow\tlg/MKJ39170805.xml\t0\tKEY_V\n",
                          "5\tleft\tsign as arrow\tamstrad/SRX2101.xml\t0\t<\n"})
    EXPECT_NE(audit.find(row), std::string::npos) << row << audit;
  EXPECT_EQ(audit.find("right\tsign as arrow\tgrundig"), std::string::npos) << audit;
  EXPECT_NE(printed.str().find("sign and kind readings: "), std::string::npos) << printed.str();
  const std::string misses = readAll(out() / "key-name-misses.tsv");
  EXPECT_NE(misses.find("\tunread sign or FAN\tuniversal/URC22B.xml\t0\t^\n"), std::string::npos) << misses;
}

TEST(IrDbCheckKeyNames, SaysWhyARemoteStoresNoneOfItsTemplatesKeys) {
  using irdbgen::kAmplifier;
  using irdbgen::kFan;
  using irdbgen::kIrSwitch;
  using irdbgen::kTv;
  const std::vector<int> fan = {800, 804, 836, 837, 838};
  const std::vector<int> irSwitch = {800, irdbgen::kNumberPadKey};
  const std::vector<int> amplifier = {800, 804, 809, 810, irdbgen::kNumberPadKey};
  struct Case {
    std::vector<std::string> names;
    int machineType;
    std::vector<int> templateKeys;
    std::vector<std::string> says;  // parts of the reason
  };
  const std::vector<Case> cases = {
      {{"KEY_LIGHTS_TOGGLE", "FAN_HIGH", "FAN_MED", "FAN_LOW", "FAN_OFF"}, kFan, fan,
       {"set speeds", "only switch on or only off"}},
      {{"KEY_OK"}, kIrSwitch, irSwitch, {"keys of no place in the template (OK)"}},
      {{"UP", "DOWN", "ON", "OFF", "SCENE"}, kIrSwitch, irSwitch,
       {"only switch on or only off", "keys of no place in the template (up, down)"}},
      {{"X_KEY_POWER_ON", "X_KEY_POWER_OFF"}, kTv, {800, 804}, {"only switch on or only off"}},
      {{"CD_PLAY", "CD_VOL_UP", "TAPE_PLAY", "TAPE_VOL_UP"}, kAmplifier, amplifier,
       {"several parts of a music system (CD, TAPE)", "names the template's keys (volume up)",
        "keys of no place in the template (play)"}},
      {{"tuner1", "tuner2", "pre1"}, kAmplifier, amplifier, {"names the template's keys (number pad)"}},
      {{"STICK_N", "STICK_S"}, kAmplifier, amplifier, {"no name reads as a key"}},
      {{"TIMER", "KEY_PLAY"}, kAmplifier, amplifier, {"keys of no place in the template (play)"}},
  };
  for (const Case& c : cases) {
    std::vector<irdbgen::SourceCode> codes;
    for (const std::string& n : c.names) codes.push_back({n, "", "", ""});
    const std::string reason = irdbgen::allKeysDimmedReason(codes, c.machineType, c.templateKeys);
    SCOPED_TRACE(c.names.front() + ": " + reason);
    for (const std::string& part : c.says) EXPECT_NE(reason.find(part), std::string::npos) << part;
  }
}

TEST_F(GeneratorTest, RemotesOfDimmedKeysGetTheirKeysWhereANameIsClearElseAReason) {
  // Of the shipped collection: a fan of set speeds and an off key, a light
  // switch of one "OK" key, a CD player's remote whose every key says "CD_",
  // a TV's whose every key begins with "BN".
  copyFromCollection({"hampton_bay/UC7078T.xml", "osram/OSRAM.xml", "yamaha/CDX-570.xml", "sony/RM-V310.xml"});
  ASSERT_TRUE(run());
  const std::map<int, StoredKey> cd = storedKeys("yamaha/CDX-570.xml");
  for (const auto& [type, name] : std::vector<std::pair<int, std::string>>{
           {809, "CD_VOL_UP"}, {810, "CD_VOL_DOWN"}, {1, "CD_1"}, {0, "CD_0"}, {826, "CD_PLAY"}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(cd.count(type), 1u);
    EXPECT_EQ(cd.at(type).sourceName, name);
  }
  const std::map<int, StoredKey> tv = storedKeys("sony/RM-V310.xml");
  for (const int type : {800, 809, 807, 804, 818, 817, 5}) EXPECT_EQ(tv.count(type), 1u) << "key type " << type;
  // The fan's set speeds stay named keys; the switch's "OK" is its OK key,
  // not its power key.
  EXPECT_TRUE(storedKeys("hampton_bay/UC7078T.xml").empty());
  const std::map<int, StoredKey> lightSwitch = storedKeys("osram/OSRAM.xml");
  EXPECT_EQ(lightSwitch.size(), 1u);
  EXPECT_EQ(lightSwitch.count(817), 1u);

  irdbgen::CheckOptions options = checkOptions();
  options.sizeFloors = false;
  options.recognitionFloor = 0;
  options.templateKeys = {{irdbgen::kFan, {800, 804, 836, 837, 838}},
                          {irdbgen::kIrSwitch, {800, irdbgen::kNumberPadKey}},
                          {irdbgen::kAmplifier, {800, 804, 817, 818, 819, 820, 821, 809, 810, irdbgen::kNumberPadKey}},
                          {irdbgen::kTv, {800, 804, 822, 809, 810, 807, 808, irdbgen::kNumberPadKey}}};
  std::ostringstream printed;
  EXPECT_TRUE(irdbgen::runCheck(options, printed).ok()) << printed.str();
  const std::string dimmed = readAll(out() / "all-keys-dimmed.tsv");
  EXPECT_EQ(dimmed.rfind("kind\tsource_file\tremote_index\treason\tsource_names\n", 0), 0u) << dimmed;
  for (const char* row :
       {"3\thampton_bay/UC7078T.xml\t0\tset speeds (high, medium, low), not the template's speed key that steps; "
        "keys that only switch on or only off, not the template's power key that switches both ways\t"
        "KEY_LIGHTS_TOGGLE FAN_HIGH FAN_MED FAN_LOW FAN_OFF KEY_LIGHTS_TOGGLE\n",
        "8\tosram/OSRAM.xml\t0\tkeys of no place in the template (OK)\tKEY_OK\n"})
    EXPECT_NE(dimmed.find(row), std::string::npos) << row << dimmed;
  EXPECT_EQ(dimmed.find("CDX-570"), std::string::npos) << dimmed;
  EXPECT_EQ(dimmed.find("RM-V310"), std::string::npos) << dimmed;
  EXPECT_NE(readAll(out() / irdbgen::kReadingsAuditFile)
                .find("9\tvolume up\tafter the remote's own word\tyamaha/CDX-570.xml\t0\tCD_VOL_UP\n"),
            std::string::npos);
}

TEST_F(GeneratorTest, FailingToWriteTheOutputIsAnError) {
  writeRemotes(source() / "acme" / "tv.xml", {remoteXml("TV", {nec("KEY_POWER", 1)})});
  writeFile(dir_ / "blocker", "a file where a folder should be");
  irdbgen::Options o;
  o.source = source();
  o.output = dir_ / "blocker" / "irdb.bin";
  std::string error;
  EXPECT_FALSE(irdbgen::generate(o, &error));
  EXPECT_FALSE(error.empty());
}
