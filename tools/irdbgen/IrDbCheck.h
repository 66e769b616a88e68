// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set check: loads the generated resource, prints its counts and
// asserts what every data set must hold (brand row 0, unique brand ids and
// numbers, agreement with the shipped brand table, the fixed carriers, the
// air-conditioner group, remotes that open and codes that decrypt, a round
// trip of a sample of codes against their source, and, for a data set made
// from the full collection, floors on its size).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "irengine/IrDbTables.h"
#include "tools/irdbgen/IrDbGen.h"

namespace irdbgen {

struct CheckOptions {
  std::filesystem::path resource;   // irdb.bin
  std::filesystem::path reportDir;  // report.txt, manifest.tsv, brands.tsv
  std::filesystem::path database;   // the shipped iquendar.db; empty: not compared
  int sampleEvery = 50;             // round trip on every n-th remote of the manifest
  bool sizeFloors = true;           // a data set from the collection must reach the size floors
  // Least share of the collection's mapped codes that blind recognition must
  // give to a template of their protocol (0: not asserted).
  double recognitionFloor = 0.996;
  // Least share each protocol of at least kProtocolFloorCodes codes must
  // reach (0: not asserted).
  double protocolFloor = 0.975;
  // Every protocol of the air-conditioner encoder must be named (AirNaming.h).
  bool airNaming = true;
  // The keys of each appliance kind's template; empty: read from the database
  // (none without one).
  std::map<int, std::vector<int>> templateKeys;
};

// Protocols with fewer codes than this are not held to the protocol floor.
inline constexpr size_t kProtocolFloorCodes = 20;

struct CheckResult {
  std::vector<std::string> failures;
  bool ok() const { return failures.empty(); }
};

// The file of the report folder that lists, per kind, every key the data set
// stores through a sign or a key-name row of its kind alone, with its remote.
inline constexpr const char* kReadingsAuditFile = "sign-and-kind-readings.tsv";

// Runs the check; prints the counts and every failure to `out`.
CheckResult runCheck(const CheckOptions& options, std::ostream& out);

// ---------------------------------------------------------------- key names
// How well the key-name table serves: for each kind of key a user looks for
// first, of the listed remotes whose source names such a key under a spelling
// a reader takes for it, how many store a key of that type.

struct KeyKind {
  const char* name;  // as printed
  int keyType;
};
// Power, volume up and down, channel up and down, mute, OK, up and menu.
const std::vector<KeyKind>& keyKinds();
// Whether a reader takes a source key name for a key of `keyType` (one of
// keyKinds): "KEY_"/"BTN_" and an appliance's word before it, separators
// and a trailing toggle digit do not change what it says. This reading is the
// check's own, apart from the generator's table, so that it measures it.
bool readsAsKey(std::string_view sourceName, int keyType);

struct KeyKindCount {
  size_t named = 0;   // remotes whose source names such a key
  size_t stored = 0;  // of those, remotes that store a key of the type
  double share() const { return named == 0 ? 1.0 : static_cast<double>(stored) / static_cast<double>(named); }
};
// Least share of each kind a data set from the collection must reach.
inline constexpr double kKeyKindFloor = 0.99;

// The same count for each appliance kind and each key its template places:
// of the kind's remotes whose source names the key, how many store it. The
// number pad (kNumberPadKey) stands for the digits: a remote names it with
// any digit and stores it when it stores every digit it names.
inline constexpr int kNumberPadKey = 2002;
// The key types each appliance kind's template places (its model's rows of
// tb_model_position in `database`), by machine type, in the template's order;
// the favourites and extended keys left out. Nothing when it cannot be read.
std::map<int, std::vector<int>> templateKeysOf(const std::filesystem::path& database);
// How the check's table names a template key ("power", "number pad", "3").
std::string templateKeyName(int keyType);
// Why a remote of `machineType` stores none of its template's keys, as
// all-keys-dimmed.tsv gives it: keys that work one way only (an "on" or an
// "off", a fan's set speeds), the template's keys it names whose codes are
// not stored, the keys it names that `templateKeys` (as templateKeysOf gives
// them) do not place, or names that read as no key.
std::string allKeysDimmedReason(const std::vector<SourceCode>& codes, int machineType,
                                const std::vector<int>& templateKeys);

// What a remote's keys say about its signs and a fan's bare "FAN", as the
// check reads them apart from the generator's table.
struct SourceKeys {
  bool transport = false;  // a rewind, forward or stop key
  bool ownPlay = false;    // a play key of its own name
  bool power = false;      // a power key
  bool caret = false;      // an up arrow drawn as "^"
};
SourceKeys sourceKeysOf(const std::vector<SourceCode>& codes);
// Whether a source key name reads as that template key on a remote of
// `machineType` with these keys: the number pad as any digit; "^", "<", ">"
// (and a "v" on a remote with a "^") as arrows on a TV's, a set-top box's or
// a projector's remote, but a ">" beside rewind, forward or stop, on a remote
// with no play key of its own name, as its play key; a fan's bare "FAN" as
// its power key where it has no other. Without the remote's keys, a name is
// read as alone on its remote.
bool readsAsTemplateKey(std::string_view sourceName, int keyType, int machineType, const SourceKeys& keys = {});
// Whether the remote's keys leave a name unread that would otherwise read as
// a key: a "^", "<" or "v" beside rewind, forward or stop with no play key of
// its own name, a fan's bare "FAN" beside a power key.
bool unreadOnRemote(std::string_view sourceName, int machineType, const SourceKeys& keys);

// ---------------------------------------------------------------- blind recognition
// A learned code carries no protocol: recognition must find its template over
// the whole general table. The collection's own decodings tell which
// templates are right.

enum class BlindOutcome {
  Unmapped,       // no template for the code's protocol, or no timings
  Agreed,         // recognised as a template its protocol maps to
  Unrecognised,   // nothing recognised
  OtherTemplate,  // recognised as a template of no mapped protocol
};

// Recognises one code of the collection by its timings alone (closed as a
// code blob's reader closes a signal); `found` gets the template id
// recognised, or -1.
BlindOutcome recogniseBlind(const SourceCode& code, int* found = nullptr);

struct ProtocolAgreement {
  size_t agreed = 0;
  size_t total = 0;
};

struct BlindRecognitionReport {
  std::map<std::string, ProtocolAgreement> protocols;  // by decoded protocol name
  size_t agreed = 0;
  size_t total = 0;
  size_t unrecognised = 0;
  size_t otherTemplate = 0;
  double share() const { return total == 0 ? 0.0 : static_cast<double>(agreed) / static_cast<double>(total); }
};

// Blind recognition of every mapped code of the collection at `source`, on
// `threads` threads (0: the machine's cores).
BlindRecognitionReport blindRecognition(const std::filesystem::path& source, int threads = 0);
// Prints the table (protocol, agreed / total, share), the overall share and
// the two kinds of disagreement.
void printBlindRecognition(const BlindRecognitionReport& report, std::ostream& out);

// The frame text of a stored template code (raw ids: the bytes; hexadecimal
// ids: two digits a byte; others: eight bits a byte).
std::string frameTextOf(uint8_t templateId, const Bytes& data);
// The timings of a stored template code as a blob would carry them (expanded,
// written and read back); empty when the code gives no blob.
std::vector<int32_t> codeTimings(const ir::IrDbTemplateCode& code);

}  // namespace irdbgen
