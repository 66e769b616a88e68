// SPDX-License-Identifier: GPL-3.0-or-later
// The generator of the built-in code data set.
//
// It reads a folder of remote definitions (one folder per maker, XML files
// with Pronto Hex codes and their protocol decodings), types every remote,
// maps its key names to key types, turns every code into a template code or
// a raw code, and fills the built-in database tables, which it writes as the
// binary resource. Beside the resource it writes a report, a manifest (remote
// id -> source) and the brand list of the brands it made.
//
// The reading is tolerant: the files are scanned for their regular shape,
// not parsed as XML, because many of them are not well-formed. The output is
// byte-identical for the same input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "irengine/IrCodeBlob.h"

namespace irdbgen {

// ---------------------------------------------------------------- reading

struct SourceCode {
  std::string name;  // key name, control characters dropped
  std::string protocol;
  std::string misc;
  std::string ccf;
};

struct SourceRemote {
  std::string name;
  std::vector<SourceCode> codes;
};

// The text of a file as UTF-8: the bytes themselves when they are valid
// UTF-8, else the bytes read as Latin-1.
std::string decodeFileText(std::string_view bytes);
// Drops control characters (below 0x20 and 0x7F).
std::string dropControlCharacters(std::string_view text);
// The remotes of one file's text, in file order.
std::vector<SourceRemote> scanRemotes(std::string_view text);

// ---------------------------------------------------------------- codes

struct ProntoCode {
  int carrier = 0;                // Hz, rounded to 100
  std::vector<int32_t> timings;   // microseconds, marks positive; final space dropped
  int onceEntries = 0;            // entries of the once sequence (0 when the repeat sequence was taken)
};

enum class ProntoError { None, Malformed, Format };

// Parses Pronto Hex: the once sequence, or the repeat sequence when the once
// sequence is empty. Nothing (and the reason) for a text that is not Pronto
// Hex or whose format word is not 0000.
std::optional<ProntoCode> parsePronto(std::string_view ccf, ProntoError* error = nullptr);

// The timings as a code blob's reader closes a signal: at most 1023 entries,
// the last a space of at least 10 ms.
ir::IrTimingArray closedSignal(const std::vector<int32_t>& timings);

// Number of extra copies a decoding's misc text announces ("+ 6 copies" -> 6).
int extraCopies(std::string_view misc);

// A code as stored: template id and data bytes.
struct CodeRecord {
  uint8_t templateId = 0;
  std::string data;
  bool operator<(const CodeRecord& o) const {
    return templateId != o.templateId ? templateId < o.templateId : data < o.data;
  }
  bool operator==(const CodeRecord& o) const = default;
};

// Template id of the raw form.
inline constexpr uint8_t kRawTemplate = 254;
// Longest raw data stored.
inline constexpr size_t kMaxCodeData = 255;

// One converted code: code A, and code B when the template toggles.
struct ConvertedCode {
  CodeRecord a;
  std::optional<CodeRecord> b;
  bool raw = false;
};

enum class CodeSkip { None, Malformed, Format, Oversized };

// The templates to try for a decoded protocol name (empty: none).
std::vector<uint16_t> templatesForProtocol(std::string_view protocol);
// Converts one code. Nothing (and the reason) when it is skipped.
std::optional<ConvertedCode> convertCode(const SourceCode& code, int* carrier, CodeSkip* skip);
// Packs the symbols of a recognised frame as stored data for its template.
std::string packSymbols(uint16_t templateId, std::string_view symbols);
// The run-length bytes of timings in 16 us units (as the blob writer codes them).
std::string runLengthBytes(const std::vector<int32_t>& timings);

// ---------------------------------------------------------------- typing and keys

// Upper-cases and drops a leading "KEY_".
std::string normaliseKeyName(std::string_view name);
// The text shown on a named key; a name in capitals is written as a
// sentence ("SUB_TITLE": "Sub title") but where `asWritten`.
std::string namedKeyText(std::string_view name, bool asWritten = false);
// Which of a remote's normalised key names are of a colour set ("R-TV3",
// "G-TV3": two colour letters or more before one word) or of the set's
// source ("STOP-TV3"): the maker's labels, kept as written.
std::vector<bool> colourSetKeys(const std::vector<std::string>& normalised);
// The text of a further key of a type the remote already has: the English
// word the string tables give that type, then its number among the remote's
// keys of the type ("Input 2"); the application shows it in the user's
// language. Empty for a type without such a word (digits, unnamed types).
std::string typedKeyText(int keyType, int number);

// Machine types (appliance type numbers).
enum MachineType : int {
  kNoType = 0,
  kTv = 1,
  kAirConditioner = 2,
  kFan = 3,
  kProjector = 4,
  kSetTopBox = 5,
  kDvd = 6,
  kCamera = 7,
  kIrSwitch = 8,
  kAmplifier = 9,
  kIptv = 10,
  kOttBox = 11,
};

// A key name as the key-name table reads it: a normalised name without a
// leading "BTN_", "BUTTON_" or "X_KEY_", upper-cased, with "_", ".", "/", brackets and
// blanks dropped and a "-" dropped before a letter or digit that follows a
// letter, digit or sign ("TV-POWER" reads "TVPOWER", "CH+-TV" reads "CH+TV",
// "VOL-" keeps its minus).
std::string keyNameSpelling(std::string_view normalised);

// One row of the key-name table: a key type and the names remotes give it,
// written as remotes write them (the table compares their spellings). Where a
// remote has several names of one key type, the first in the row wins.
struct KeyNameRow {
  int keyType = 0;
  std::vector<std::string> names;
  // kNoType: the row serves every remote; else only remotes of this machine
  // type (a fan's "MODE", a camera's "START/STOP").
  int machineType = 0;
  // The rank of the row's first name: a row that is to lose to another row
  // of its key type starts past that row's names.
  int firstRank = 0;
  // The names say more than the key type: a key read by the row that is not
  // the remote's key of the type keeps its own name (a DVD's "CHAP+" beside
  // its "NEXT" is its chapter key, not a second next key).
  bool ownName = false;
};
const std::vector<KeyNameRow>& keyNameTable();

// Words that name an appliance in a key name, at its front ("TV_POWER",
// "VTR2-MENU") or at its end ("MUTE-TV3", "VOLUME+(TV)"), by the machine type
// they name; kNoType: words any remote may use ("SYSTEM_POWER", "MAIN_MENU").
struct KeyNamePrefix {
  int type = kNoType;
  std::vector<std::string_view> words;
};
const std::vector<KeyNamePrefix>& keyNamePrefixes();

// The key type of a normalised name on a remote of `machineType`, and the
// name's rank among the names of that key type (lower wins); nothing for an
// unmapped name. A name of the table ranks by its place in its row; after it
// come, in this order, the name with the remote's own appliance's word, the
// name with a trailing toggle digit ("OK0"), and the name with another
// appliance's word (a combined remote's "TV_POWER" on a VCR serves only when
// the VCR has no power key of its own). Digits and "SELECT" take no
// appliance's word.
std::optional<std::pair<int, int>> keyTypeOf(std::string_view normalised, int machineType = kNoType);

// How a remote's key name was read.
enum class KeyReadingWay {
  None,         // no key type
  Table,        // a row that serves every remote
  KindRow,      // a row of the remote's kind alone (a fan's "MODE")
  SignAsArrow,  // a sign the remote's keys show to be an arrow
  SignAsPlay,   // a ">" beside rewind, forward or stop, with no play key of another name
  FanAsPower,   // a fan's bare "FAN" on a remote without a power key
  OwnWord,      // the name after a word every key of the remote carries ("CD_VOL_UP" among "CD_" keys)
  Unclear,      // a sign or a fan's bare "FAN" whose remote does not say what it is: left unmapped
};
struct KeyNameReading {
  std::optional<std::pair<int, int>> type;  // as keyTypeOf
  KeyReadingWay way = KeyReadingWay::None;
  // Read without a word that tells the key from the type's other keys (an
  // appliance's, a chapter's): a further key of the type keeps its name.
  bool ownName = false;
  // Read through the word of an appliance other than the remote's own
  // ("TV_POWER" on a recorder's remote): that appliance's machine type, else
  // -1. Such a key works the other appliance: it is never the remote's own
  // key of its type.
  int otherAppliance = -1;
};
// The readings of all the normalised key names of one remote, in their
// order. A name reads as keyTypeOf reads it alone, but for what the remote's
// other keys must settle: the signs ">", "<", "^" (and a "v" beside a "^")
// and a fan's bare "FAN". Beside rewind, forward or stop, on a remote with
// no play key of another name, ">" is the play key and the other signs say
// nothing; elsewhere a sign is an arrow where the remote's kind reads it as
// one (a TV, a set-top box, a projector). A fan's bare "FAN" is its power
// key when the remote has no other, and says nothing beside one. Where every
// key of a remote whose name does not read alone (two at least) carries the
// word of a music system's part ("CD_", "TAPE_", "tuner") or a lead ("BN"),
// those names are read without it, digits too.
std::vector<KeyNameReading> readRemoteKeyNames(const std::vector<std::string>& normalised, int machineType);

// What a typing rule looks at: the words of the file stem and the remote's
// name, the folder (the maker), the normalised key names, or the words of
// the key names (split at every character other than a letter or digit).
enum class TypingClue { NameWord, Folder, Key, KeyWord };

// One rule of the typing table. A rule gives its type `weight` points: for
// each name word listed; once for a listed folder; once when at least
// `atLeast` of the listed keys are present; for each key with a listed word
// when at least `atLeast` keys have one. A rule counts only when the remote
// has one of the `with` keys (if any) and none of the `without` keys.
struct TypingRule {
  int tier = 0;
  TypingClue clue = TypingClue::NameWord;
  int type = kNoType;
  int weight = 0;
  std::vector<std::string_view> words;
  int atLeast = 1;
  std::vector<std::string_view> with = {};
  std::vector<std::string_view> without = {};
};
inline constexpr int kLastTypingTier = 2;
// Whether a tier's winner must hold at least half of the tier's points (the
// keys of a remote for several appliances do not type it).
inline constexpr bool kTypingTierNeedsMajority[kLastTypingTier + 1] = {false, false, true};

// The typing table. Tiers are tried in order; the first in which some type
// scores decides, the highest score winning and ties going to the TV, then
// set-top box, DVD, amplifier, OTT box, projector, camera, fan, IPTV, IR
// switch and air conditioner. A tier whose winner lacks a majority it needs
// leaves the remote untyped.
const std::vector<TypingRule>& typingRules();
// The name words typing reads: the upper-cased letter and digit runs of the
// file stem, then of the remote's name.
std::vector<std::string> typingNameWords(std::string_view fileStem, std::string_view remoteName);
// The points one rule gives a remote.
int typingScore(const TypingRule& rule, std::string_view folder, const std::vector<std::string>& nameWords,
                const std::set<std::string, std::less<>>& keys);

// Machine type of a remote (kNoType: none), from the folder, the file stem,
// the remote's name and its normalised key names, by the typing table.
// Air conditioners are recognised so that they can be told apart.
int machineTypeOf(std::string_view folder, std::string_view fileStem, std::string_view remoteName,
                  const std::vector<std::string>& keyNames);

// The rows of a tab-separated table after its header line, each split at its
// tabs; blank lines and lines starting with "#" are passed over. Nothing when
// the file cannot be read.
std::optional<std::vector<std::vector<std::string>>> readTabTable(const std::filesystem::path& path);

// English name of a folder key: "_" as blanks, each word capitalised.
std::string brandEnglishName(std::string_view key);
std::string md5Hex(std::string_view text);
// The pinyin of a brand's Chinese name as the data set writes it: its
// syllables in one run ("sanxing" for "san xing"). The keyword search finds a
// word inside a name, so the one run is found by the pinyin typed whole and
// by each syllable typed apart, while syllables stored apart are not found
// by the whole.
std::string pinyinRun(std::string_view pinyin);

// ---------------------------------------------------------------- generation

// One remote definition file of a collection.
struct SourceFile {
  std::filesystem::path path;
  std::string folder;    // the maker folder
  std::string relative;  // folder/…/file.xml
};

// The definition files of a collection in reading order: maker folders, then
// the files under each, in byte order. `ec` is set when the folder cannot be
// read.
std::vector<SourceFile> listSourceFiles(const std::filesystem::path& source, std::error_code& ec);

struct Options {
  std::filesystem::path source;         // the collection (or the seed)
  std::filesystem::path brandList;      // a brand list to use as the brand table (seed mode); empty: made from folders
  std::filesystem::path output;         // irdb.bin
  std::filesystem::path reportDir;      // report.txt, manifest.tsv, brands.tsv
  int threads = 0;                      // 0: the machine's cores
  // The makers of the air-conditioner protocols (AirMakers.h); empty or
  // absent: one air-conditioner group under "Other" only.
  std::filesystem::path airMakers;
};

struct Summary {
  int brands = 0;
  int remotes = 0;
  int keyCodes = 0;
  int codeRecords = 0;
  int rawRecords = 0;
  int airMakers = 0;  // air-conditioner groups of a maker (besides "Other")
  std::map<std::string, int> skips;
};

// Runs the generator. Nothing (with `error` set) when an output cannot be
// written or the brand list cannot be read; unreadable inputs are counted.
std::optional<Summary> generate(const Options& options, std::string* error);

}  // namespace irdbgen
