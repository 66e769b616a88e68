// SPDX-License-Identifier: GPL-3.0-or-later
#include "emitters/MorvekDevUtil.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "emitters/BlueAirImageTable.h"
#include "emitters/PindleKeyMapUtil.h"
#include "emitters/SocketIrScramble.h"

namespace {

// A carrier from 0 to 29 is a position in this table, so 3 means 36000 Hz. Reordering or removing
// an entry would change the frequency of codes that already carry such a number.
constexpr std::array<int32_t, 30> kIrCarrierTable = {
    38000, 37900, 37917, 36000, 40000, 39700, 35750, 36400, 36700, 37000, 37700, 38380, 38400, 38462, 38740,
    39200, 42000, 43600, 44000, 33000, 33500, 34000, 34500, 35000, 40500, 41000, 41500, 42500, 43000, 45000};
constexpr int32_t kDefaultCarrier = 38000;

// Collection limits of the converter, in 16-us units.
constexpr int32_t kLongestDuration = 16383;  // also the largest variable-length number
// In microseconds this is 1,999,984, just under two seconds of signal.
constexpr int64_t kLongestSignal = 124999;   // stop once the stored durations pass this
// An even number, so an odd collection has at most 1021 durations and still has room for its
// closing space. The resulting 511 pairs at most keep the last pair's index (510) within the 10
// bits the header gives it.
constexpr size_t kMostDurations = 1022;
constexpr int32_t kClosingSpace = 2500;  // a last space is cut to this; an odd count gets one
// A duration takes at most two bytes, so the data can reach 897 bytes (895 + 2) and its last
// index, 896, still fits the header's 10 bits.
constexpr size_t kRawDataLimit = 896;    // the raw form stops after the duration reaching this
// Symbol numbers are written in 4 bits, which is where this limit comes from.
constexpr size_t kMostSymbols = 16;
// These tolerances are in 16-us units too: 32 us for marks and 48 us for spaces.
constexpr int32_t kGroupMarkTolerance = 2;
constexpr int32_t kGroupSpaceTolerance = 3;

// Learned signals.
constexpr size_t kLearnedOutputLimit = 1024;  // no duration starts once this many bytes are written
// Three groups give 21 bits, so the largest learned duration is 2097151 units.
constexpr int kLearnedMostGroups = 3;         // 7-bit groups of one duration
constexpr int64_t kLearnedLargest = (int64_t{1} << (7 * kLearnedMostGroups)) - 1;
constexpr int64_t kLearnedEndingSpaceMicros = 64999;

// Remote images.
constexpr size_t kImageCodeBudget = 4094;
constexpr int32_t kMachineAir = 2;

// Key locations of key-map version 0.
constexpr std::array<int32_t, 29> kValidLocations = {2,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 18, 21,
                                                     22, 23, 24, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};

// Writes the low 7 bits first, with bit 7 set when a second byte follows: 300 becomes 0xAC 0x02.
// Two bytes hold at most 16383, so callers must keep durations within kLongestDuration.
void appendVarNumber(Bytes& out, int32_t value) {
  if (value < 128) {
    out.push_back(static_cast<uint8_t>(value));
  } else {
    out.push_back(static_cast<uint8_t>((value & 0x7F) | 0x80));
    out.push_back(static_cast<uint8_t>(value >> 7));
  }
}

// The carrier travels as a quarter of its hertz, high byte first: 38000 gives 9500, written 0x25
// 0x1C. The division drops up to 3 Hz, and 16 bits can represent carriers up to 262143 Hz.
void appendHeader(Bytes& out, uint8_t first, uint8_t second, int32_t hz) {
  const int32_t quarter = hz / 4;
  out.push_back(first);
  out.push_back(second);
  out.push_back(static_cast<uint8_t>((quarter >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(quarter & 0xFF));
}

// The durations of a plain run-length code, bounded by the collection
// limits; empty when the code holds nothing but spaces.
std::vector<int32_t> collectDurations(const Bytes& plain) {
  std::vector<int32_t> durations;
  size_t i = 0;
  // Leading spaces (of any length) and empty marks are dropped.
  while (i < plain.size() && plain[i] <= 0x80) ++i;
  if (i == plain.size()) return durations;

  durations.reserve(kMostDurations + 1);
  int64_t stored = 0;
  bool runIsMark = true;
  int64_t run = 0;
  for (; i < plain.size(); ++i) {
    const int32_t units = plain[i] & 0x7F;
    // An empty byte is skipped before its mark bit is looked at, so it cannot split a run: 0xFF
    // 0x00 0xFF is one mark of 254 units.
    if (units == 0) continue;
    const bool mark = (plain[i] & 0x80) != 0;
    // A code byte holds at most 127 units, so longer durations are spread over several bytes of
    // one kind. They are summed here: 0xFF 0xFF 0x83 is a mark of 127 + 127 + 3 = 257 units.
    if (mark == runIsMark) {
      run += units;
      continue;
    }
    // A run this long is cut to the largest writable number and ends the signal; whatever follows
    // it is dropped.
    if (run >= kLongestDuration) {
      durations.push_back(kLongestDuration);
      return durations;
    }
    durations.push_back(static_cast<int32_t>(run));
    stored += run;
    // Tested after storing, so the duration that crosses the limit is kept. This exit also leaves
    // a last space at its full length; the cut to kClosingSpace applies when the input itself runs
    // out.
    if (stored > kLongestSignal || durations.size() >= kMostDurations) return durations;
    runIsMark = mark;
    run = units;
  }
  // The loop stores a run when the opposite kind begins, so the last run is still pending here.
  if (run != 0) {
    if (!runIsMark && run > kClosingSpace) run = kClosingSpace;
    if (run > kLongestDuration) run = kLongestDuration;
    durations.push_back(static_cast<int32_t>(run));
  }
  return durations;
}

// Needs at least one duration, or the last index below would wrap. The two top bits of the first
// header byte stay 0, which tells this form from the compressed one with its 0x40.
Bytes rawForm(const std::vector<int32_t>& durations, int32_t hz) {
  Bytes data;
  data.reserve(kRawDataLimit + 1);
  for (const int32_t d : durations) {
    appendVarNumber(data, d);
    // Tested after the append, so a duration is never cut in half. Later durations are left out.
    if (data.size() >= kRawDataLimit) break;
  }
  const size_t last = data.size() - 1;  // at least one duration is written
  Bytes out;
  out.reserve(4 + data.size());
  // The header holds the index of the last data byte, not the count: 897 bytes are announced as
  // 896, in the bytes 0x03 0x80.
  appendHeader(out, static_cast<uint8_t>((last >> 8) & 0x03), static_cast<uint8_t>(last & 0xFF), hz);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The compressed form: the distinct (mark, space) pairs grouped into at most
// 16 symbols and the pairs written as 4-bit symbol numbers. Nothing when
// more than 16 symbols would be needed.
std::optional<Bytes> compressedForm(const std::vector<int32_t>& durations, int32_t hz) {
  // One distinct (mark, space) pair. Its symbol is known only after the groups have been sorted,
  // and the pair list reaches it through recordOfPair.
  struct Record {
    int32_t mark;
    int32_t space;
    int64_t count;
    size_t firstIndex;  // order of first appearance
    size_t symbol = 0;
  };
  // The caller has already padded an odd list, so no duration is lost here and there is at least
  // one pair.
  const size_t pairs = durations.size() / 2;
  std::vector<Record> records;
  std::vector<size_t> recordOfPair(pairs);
  for (size_t p = 0; p < pairs; ++p) {
    const int32_t mark = durations[2 * p];
    const int32_t space = durations[2 * p + 1];
    size_t r = 0;
    while (r < records.size() && (records[r].mark != mark || records[r].space != space)) ++r;
    if (r == records.size()) records.push_back({mark, space, 0, r});
    ++records[r].count;
    recordOfPair[p] = r;
  }

  // By magnitude; equal magnitudes keep their order of first appearance, so
  // the grouping below never depends on the sort's whims.
  std::vector<size_t> byMagnitude(records.size());
  for (size_t r = 0; r < records.size(); ++r) byMagnitude[r] = r;
  auto magnitude = [&](size_t r) {
    return int64_t{records[r].mark} * records[r].mark + int64_t{records[r].space} * records[r].space;
  };
  std::stable_sort(byMagnitude.begin(), byMagnitude.end(),
                   [&](size_t a, size_t b) { return magnitude(a) < magnitude(b); });

  // A set of near-equal pairs that share one symbol. The leader is its first member by magnitude,
  // and mark and space are the values written to the symbol table.
  struct Group {
    size_t leaderFirstIndex;
    int32_t mark;
    int32_t space;
    std::vector<size_t> members;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < byMagnitude.size();) {
    // Tested before a group is opened, so exactly 16 groups pass and the need for a 17th gives up
    // the compressed form.
    if (groups.size() == kMostSymbols) return std::nullopt;
    const Record& leader = records[byMagnitude[i]];
    Group group{leader.firstIndex, leader.mark, leader.space, {byMagnitude[i]}};
    size_t j = i + 1;
    while (j < byMagnitude.size()) {
      const Record& r = records[byMagnitude[j]];
      // Members are compared with the leader, not with a running average, so a group cannot drift.
      // The first pair that does not fit closes the group, and becomes the next leader, even if a
      // later pair would have been close enough.
      if (std::abs(r.mark - leader.mark) > kGroupMarkTolerance ||
          std::abs(r.space - leader.space) > kGroupSpaceTolerance) {
        break;
      }
      group.members.push_back(byMagnitude[j]);
      ++j;
    }
    if (group.members.size() > 1) {
      int64_t c = 0, markSum = 0, spaceSum = 0;
      for (const size_t m : group.members) {
        c += records[m].count;
        markSum += records[m].count * records[m].mark;
        spaceSum += records[m].count * records[m].space;
      }
      // The average is weighted by how often each pair occurs and rounded to nearest: a mark of 35
      // seen once and 36 seen three times gives (143 + 2) / 4 = 36.
      group.mark = static_cast<int32_t>((markSum + c / 2) / c);
      group.space = static_cast<int32_t>((spaceSum + c / 2) / c);
    }
    groups.push_back(std::move(group));
    i = j;
  }

  // Symbol numbers follow the first appearance of each group's leader.
  std::sort(groups.begin(), groups.end(),
            [](const Group& a, const Group& b) { return a.leaderFirstIndex < b.leaderFirstIndex; });
  Bytes table;
  for (size_t s = 0; s < groups.size(); ++s) {
    // Numbers can be given out only now, after the sort has fixed the order of the groups. The
    // table is written in the same order, so a symbol number is also the position of its (mark,
    // space) entry.
    for (const size_t m : groups[s].members) records[m].symbol = s;
    appendVarNumber(table, groups[s].mark);
    appendVarNumber(table, groups[s].space);
  }

  const size_t lastPair = pairs - 1;
  Bytes out;
  out.reserve(5 + table.size() + (pairs + 1) / 2);
  // The first byte packs the form flag 0x40, the symbol count less one in bits 2 to 5, and the top
  // two bits of the last pair's index. Three symbols and 34 pairs give 0x48 0x21.
  appendHeader(out, static_cast<uint8_t>(0x40 | ((groups.size() - 1) << 2) | ((lastPair >> 8) & 0x03)),
               static_cast<uint8_t>(lastPair & 0xFF), hz);
  // At most 16 symbols of two numbers of two bytes each make 64 bytes, so one byte is enough for
  // the table's length.
  out.push_back(static_cast<uint8_t>(table.size()));
  out.insert(out.end(), table.begin(), table.end());
  for (size_t p = 0; p < pairs; p += 2) {
    const size_t high = records[recordOfPair[p]].symbol;
    // The first pair of a byte takes the high half. With an odd number of pairs the last low half
    // is filled with 0, which is also a real symbol number; the pair index in the header shows
    // that it is padding.
    const size_t low = p + 1 < pairs ? records[recordOfPair[p + 1]].symbol : 0;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return out;
}

// Shared ending of both learning paths: enciphers the run-length code and stores it with its
// carrier and rating. Answers null when the cipher yields nothing.
std::shared_ptr<MVIrData> learnedCode(int32_t freq, const ir::IrMarkClusters& clusters, const Bytes& runLength) {
  auto blob = MorvekDevUtil::cipher().blobEncrypt(runLength);
  if (!blob) return nullptr;
  auto result = std::make_shared<MVIrData>();
  result->_freq = freq;
  result->_quality = ir::ir_mark_quality(clusters);
  result->_data = std::move(*blob);
  return result;
}

// Does no bounds check: the caller must know that at + 1 lies inside the bytes. 0x34 0x12 reads as
// 0x1234.
uint16_t readLittle16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

// ---------------------------------------------------------------- engine-level operations

namespace ir {

void ir_mark_cluster_add(IrMarkClusters& clusters, int64_t micros) {
  if (clusters.count >= static_cast<int>(clusters.clusters.size())) return;
  if (clusters.count == 0) {
    clusters.clusters[0] = {1, micros, micros};
    clusters.count = 1;
    return;
  }
  int nearest = 0;
  int64_t distance = -1;
  for (int c = 0; c < clusters.count; ++c) {
    const int64_t d = std::llabs(clusters.clusters[c].average - micros);
    if (distance < 0 || d < distance) {
      nearest = c;
      distance = d;
    }
  }
  auto& cluster = clusters.clusters[nearest];
  // A width joins when it is within a fifth of the nearest average. With an average of 560, a
  // width of 660 (distance 100) joins and moves the average to 610, while 700 (distance 140, and 5
  // * 140 is above 560) starts a new cluster.
  if (cluster.average < 5 * distance) {
    clusters.clusters[clusters.count++] = {1, micros, micros};
    return;
  }
  cluster.count += 1;
  cluster.sum += micros;
  cluster.average = (cluster.sum + cluster.count / 2) / cluster.count;
}

// Clusters stop being added at four, so a count of 4 also stands for signals with more distinct
// widths.
int32_t ir_mark_quality(const IrMarkClusters& clusters) {
  switch (clusters.count) {
    case 1:
    case 2:
      return 0;
    case 3:
      return 1;
    default:
      return 2;
  }
}

size_t ir_blob_to_device_payload(Bytes& out, int32_t carrier, std::span<const uint8_t> blob) {
  try {
    if (blob.empty()) return 0;
    // The whole blob is deciphered: its vector is its last 16 bytes,
    // whatever its length.
    const auto plain = MorvekDevUtil::cipher().blobDecrypt(blob);
    // A result of zero or less means there is no plain code to convert.
    if (plain.result <= 0) return 0;

    std::vector<int32_t> durations = collectDurations(plain.bytes);
    if (durations.empty()) return 0;
    // Both forms are given whole (mark, space) pairs, so a signal that ends on a mark gets a space
    // here, before either is built.
    if (durations.size() % 2 != 0) durations.push_back(kClosingSpace);

    const int32_t hz = MorvekDevUtil::resolveCarrier(carrier);
    Bytes chosen = rawForm(durations, hz);
    // The raw form can always be built, so it is the fallback. On equal length it is kept, because
    // the compressed form has to be strictly shorter.
    if (auto compressed = compressedForm(durations, hz); compressed && compressed->size() < chosen.size()) {
      chosen = std::move(*compressed);
    }
    // The payload is complete before `out` is touched, so a failure while building it leaves the
    // caller's bytes as they were.
    out.insert(out.end(), chosen.begin(), chosen.end());
    return chosen.size();
  } catch (...) {
    return 0;
  }
}

}  // namespace ir

// ---------------------------------------------------------------- MorvekDevUtil

ir::CodeCipher& MorvekDevUtil::cipher() {
  static ir::CodeCipher instance;
  return instance;
}

void MorvekDevUtil::resetCipherForTesting(const ir::CodeCipher::Key& key, const ir::CodeCipher::Readings& readings) {
  cipher().resetForTesting(key, readings);
}

int32_t MorvekDevUtil::resolveCarrier(int32_t carrier) {
  // The table is tried first, so small numbers are never taken for hertz: 3 gives 36000, 100 falls
  // through to 38000, and 40000 is used as it stands.
  if (carrier >= 0 && carrier < static_cast<int32_t>(kIrCarrierTable.size())) return kIrCarrierTable[carrier];
  if (carrier > 255) return carrier;
  return kDefaultCarrier;  // 30 to 255, and negative values
}

bool MorvekDevUtil::isValidBlueKeyLocation(int32_t version, int32_t location) {
  if (version != 0) return false;
  return std::find(kValidLocations.begin(), kValidLocations.end(), location) != kValidLocations.end();
}

int32_t MorvekDevUtil::protocolFromRemoteId(const std::optional<std::string>& remoteId) {
  if (!remoteId) return 0;
  std::string digits;
  for (const char c : *remoteId) {
    if (c == '-' || c == '_') continue;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // Refuses a foreign character, and also a 17th digit as soon as it appears.
    if (!hex || digits.size() == 16) return 0;
    digits.push_back(c);
  }
  if (digits.size() != 16 || digits[0] != '0' || digits[3] != '0' || digits[4] != '2') return 0;
  // The id 0000-2000-01A2-0000 gives the digits 1A2, protocol 418. Three digits cannot exceed
  // 4095; 000 gives 0, which callers read as no protocol.
  return static_cast<int32_t>(std::strtol(digits.substr(9, 3).c_str(), nullptr, 16));
}

std::optional<Bytes> MorvekDevUtil::buildBlueRemote(int32_t unused, int32_t version,
                                                    const std::shared_ptr<MVLiteRemote>& remote) {
  return buildBlueRemote(unused, version, remote, BlueAirImageTable::shipped());
}

namespace {

// One code of a remote image: its location byte, the key it comes from and
// its device payload.
struct ImageCode {
  uint8_t location;  // bit 7 set for the second half of a toggle pair
  // Two entries in a row hold the same key when both of its codes were taken.
  std::shared_ptr<MVLiteKey> key;
  Bytes payload;
};

// What the image of a keyed remote holds, in order: the first key of each
// valid location that yields a code (at most two codes of it, by `func`
// then `mark`), until the code budget is spent. The one rule of which key
// a location keeps, for the image and for the key map alike.
std::vector<ImageCode> imageCodes(int32_t version, const MVLiteRemote& remote) {
  std::vector<ImageCode> out;
  if (!remote.keys) return out;
  // A copy of the list is sorted, so the remote's own key order stays as it is. The sort is stable
  // because, among keys of one location, the earlier one has precedence.
  std::vector<std::shared_ptr<MVLiteKey>> keys = *remote.keys;
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::shared_ptr<MVLiteKey>& a, const std::shared_ptr<MVLiteKey>& b) {
                     // Null keys go to the front. This keeps the ordering consistent and prevents
                     // a null from being dereferenced.
                     if (!a || !b) return a && !b;
                     return a->location < b->location;
                   });
  size_t used = 0;  // code bytes so far
  int32_t lastLocation = 0;
  for (const auto& key : keys) {
    if (!key || !key->infrareds || key->infrareds->empty()) continue;
    // The location is marked as taken only once a code of it has been kept, so a key whose codes
    // all fail leaves it to the next key there. Starting from 0 is harmless, since 0 is not a
    // valid location.
    if (key->location == lastLocation || !MorvekDevUtil::isValidBlueKeyLocation(version, key->location)) continue;
    MVLiteKey sorted;
    sorted.infrareds = key->infrareds;
    sorted.sortInfrareds();
    bool kept = false;
    // Only the first two codes in sorted order are considered; one that fails to convert is not
    // replaced by a third.
    for (size_t i = 0; i < sorted.infrareds->size() && i < 2; ++i) {
      const auto& code = (*sorted.infrareds)[i];
      if (!code || !code->data) continue;
      Bytes payload;
      const size_t n = ir::ir_blob_to_device_payload(payload, code->freq, *code->data);
      if (n < 2) continue;
      // A code costs its payload plus three bytes (location and offset); with the image's two
      // leading bytes the total stays within 4096. Four payloads of 901 use 3604 + 12, and a fifth
      // would need 4505 + 15, so the image ends there. Smaller codes further on are not tried.
      if (used + n + 3 * (out.size() + 1) > kImageCodeBudget) return out;
      // Valid locations reach 58 at most, so bit 7 is free for the flag: location 5 becomes 0x85.
      const auto location = static_cast<uint8_t>(code->mark == 2 ? key->location | 0x80 : key->location);
      used += n;
      out.push_back({location, key, std::move(payload)});
      kept = true;
    }
    if (kept) lastLocation = key->location;
  }
  return out;
}

bool keyedImage(const MVLiteRemote& remote) {
  return remote.type == kMachineAir ? remote.kind == MVLiteRemote::kKindAirNoScreen
                                    : remote.kind == MVLiteRemote::kKindKeyed;
}

}  // namespace

std::vector<std::shared_ptr<MVLiteKey>> MorvekDevUtil::imageKeys(int32_t version,
                                                                 const std::shared_ptr<MVLiteRemote>& remote) {
  std::vector<std::shared_ptr<MVLiteKey>> keys;
  try {
    if (!remote || !keyedImage(*remote)) return keys;
    // Codes of one key are adjacent, so comparing with the last key added is enough to list it
    // once.
    for (const ImageCode& code : imageCodes(version, *remote))
      if (keys.empty() || keys.back() != code.key) keys.push_back(code.key);
  } catch (...) {
    keys.clear();
  }
  return keys;
}

std::optional<Bytes> MorvekDevUtil::buildBlueRemote(int32_t /*unused*/, int32_t version,
                                                    const std::shared_ptr<MVLiteRemote>& remote,
                                                    const BlueAirImageTable& airImages) {
  try {
    if (!remote) return std::nullopt;
    if (remote->type == kMachineAir && remote->kind == MVLiteRemote::kKindAirProtocol) {
      int32_t protocol = protocolFromRemoteId(remote->_id);
      // The number in the remote id has precedence; the stored protocol is used when the id
      // carries none.
      if (protocol == 0) protocol = remote->protocol;
      return airImages.image(protocol, cipher());
    }
    if (!keyedImage(*remote) || !remote->keys || remote->keys->empty()) return std::nullopt;

    // Unlike imageKeys, this reorders the caller's remote. Both take their codes from imageCodes,
    // so they agree on which keys are kept.
    remote->sortKeys();
    for (const auto& key : *remote->keys)
      if (key) key->sortInfrareds();
    const std::vector<ImageCode> codes = imageCodes(version, *remote);
    for (const ImageCode& code : codes) {
      // The toggle bit is removed first, or the second half of a pair would fall outside the
      // number range.
      const int32_t location = code.location & 0x7F;
      if (location >= PindleKeyMapUtil::kFirstNumberLocation && location <= PindleKeyMapUtil::kLastNumberLocation)
        remote->extra_flag |= MVLiteRemote::kExtraFlagNumberLayer;
    }
    // No code to convert at all: no image (codes that do not convert give an
    // empty one).
    const bool anyCode = std::any_of(remote->keys->begin(), remote->keys->end(), [version](const auto& key) {
      return key && key->infrareds && isValidBlueKeyLocation(version, key->location) &&
             std::any_of(key->infrareds->begin(), key->infrareds->end(), [](const auto& c) { return c && c->data; });
    });
    if (!anyCode) return std::nullopt;

    const size_t n = codes.size();
    // Layout: kind, code count, one location byte per code, one two-byte offset per code, then the
    // payloads. With two codes the payloads start at 8, and a first payload of 40 bytes puts the
    // second at 48. At most 29 locations with two codes each keep the count within one byte.
    const size_t codesStart = 3 * n + 2;
    Bytes image;
    image.push_back(static_cast<uint8_t>(remote->kind));
    image.push_back(static_cast<uint8_t>(n));
    for (const ImageCode& code : codes) image.push_back(code.location);
    size_t offset = codesStart;
    for (const ImageCode& code : codes) {  // big-endian
      image.push_back(static_cast<uint8_t>(offset >> 8));
      image.push_back(static_cast<uint8_t>(offset & 0xFF));
      offset += code.payload.size();
    }
    for (const ImageCode& code : codes) image.insert(image.end(), code.payload.begin(), code.payload.end());
    return image;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<Bytes> MorvekDevUtil::blueIrOut(int32_t /*unused*/, int32_t freq, const std::optional<Bytes>& data) {
  if (!data) return std::nullopt;
  try {
    Bytes out;
    if (ir::ir_blob_to_device_payload(out, freq, *data) == 0) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::shared_ptr<MVIrData> MorvekDevUtil::blueIrIn(int32_t freq, const std::optional<Bytes>& data) {
  if (!data || data->empty()) return nullptr;
  try {
    const Bytes& in = *data;
    Bytes out;
    // Room for everything that may start below the limit: one more duration
    // of the largest 3-group value.
    out.reserve(kLearnedOutputLimit + static_cast<size_t>(kLearnedLargest / 127) + 1);
    ir::IrMarkClusters clusters;
    size_t pos = 0;
    bool mark = true;
    while (pos < in.size() && out.size() < kLearnedOutputLimit) {
      int64_t units = 0;
      int groups = 0;
      bool complete = false;
      while (pos < in.size() && groups < kLearnedMostGroups) {
        const uint8_t b = in[pos++];
        // Low group first, as in appendVarNumber: 0xAC 0x02 gives 44 + 256 = 300 units, which is
        // 4800 us.
        units |= int64_t{b & 0x7F} << (7 * groups);
        ++groups;
        if ((b & 0x80) == 0) {
          complete = true;
          break;
        }
      }
      // A duration cut short by the end of the input, or one that goes on
      // past three groups, ends the signal.
      if (!complete) break;

      const int64_t micros = units * kUnitMicros;
      if (mark && clusters.count <= 3) ir::ir_mark_cluster_add(clusters, micros);
      // Splits the duration into bytes of at most 127 units, with bit 7 for a mark. A mark of 300
      // units becomes 0xFF 0xFF 0xAE, and a space of 300 becomes 0x7F 0x7F 0x2E.
      out.insert(out.end(), static_cast<size_t>(units / 127), mark ? 0xFF : 0x7F);
      if (units % 127 != 0) out.push_back(static_cast<uint8_t>(units % 127 | (mark ? 0x80 : 0)));
      // The long space is written before the loop ends, so the code keeps its gap. At 16 us a
      // unit, this happens from 4063 units on.
      if (!mark && micros > kLearnedEndingSpaceMicros) break;
      // Bytes carry no kind of their own here; it follows from position alone. A duration of 0
      // writes nothing but still switches the kind.
      mark = !mark;
    }
    if (out.empty()) return nullptr;
    return learnedCode(freq, clusters, out);
  } catch (...) {
    return nullptr;
  }
}

std::optional<Bytes> MorvekDevUtil::socketIrOut(int32_t freq, const std::optional<Bytes>& data) {
  if (!data) return std::nullopt;
  try {
    Bytes payload;
    const size_t length = ir::ir_blob_to_device_payload(payload, freq, *data);
    if (length == 0) return std::nullopt;
    const Bytes body = SocketIrScramble::scramble(payload, cipher());
    // The scrambled body must have exactly the length computed from the payload; otherwise nothing
    // is sent out.
    if (body.size() != SocketIrScramble::scrambledLength(length)) return std::nullopt;
    Bytes out;
    out.reserve(2 + body.size());
    // This is the payload's length before scrambling, not the body's: 300 bytes are announced as
    // 0x2C 0x01.
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::shared_ptr<MVIrData> MorvekDevUtil::socketIrIn(const std::optional<Bytes>& reply) {
  try {
    // The body starts after 9 header bytes: tag, body length, time, cycles and plain length. The
    // minimum of 13 keeps the header reads inside the reply, and keeps the subtraction of 9 below
    // from wrapping.
    if (!reply || reply->size() < 13 || (*reply)[0] != kSocketReplyTag) return nullptr;
    const Bytes& r = *reply;
    const size_t bodyLength = readLittle16(r, 1);
    const int64_t time = readLittle16(r, 3);
    const int64_t cycles = readLittle16(r, 5);
    const size_t plainLength = readLittle16(r, 7);
    if (bodyLength == 0 || bodyLength > r.size() - 9) return nullptr;
    if (plainLength < 4 || plainLength > bodyLength) return nullptr;
    // Every group the plain bytes need must lie inside the body.
    if (SocketIrScramble::scrambledLength(plainLength) > bodyLength) return nullptr;

    const auto plain = SocketIrScramble::unscramble(std::span<const uint8_t>(r.data() + 9, bodyLength), plainLength);
    if (!plain || plain->size() < 5) return nullptr;

    // Cycles are multiplied before dividing to keep precision, in 64 bits because 65535 * 1000000
    // exceeds 32. 380 cycles in a time of 10000 give 38000 Hz. A time of 0 avoids the division and
    // gives carrier 0, which resolveCarrier turns into 38000.
    const int32_t carrier = time == 0 ? 0 : static_cast<int32_t>(cycles * 1000000 / time);

    ir::IrMarkClusters clusters;
    int64_t markUnits = 0;
    // Rates a mark by its whole width, which may span several bytes, and resets the sum for the
    // next one. Marks of zero length are not counted.
    auto endMark = [&] {
      if (markUnits != 0 && clusters.count <= 3) ir::ir_mark_cluster_add(clusters, markUnits * kUnitMicros);
      markUnits = 0;
    };
    bool inMark = false;
    for (const uint8_t b : *plain) {
      const bool mark = (b & 0x80) != 0;
      if (inMark && !mark) endMark();
      if (mark) markUnits += b & 0x7F;
      inMark = mark;
    }
    // A signal that ends on a mark has no space after it to close the mark, so it is added here.
    if (inMark) endMark();

    // The plain bytes already have the mark-bit form of a code, so they are enciphered as
    // received, without the conversion blueIrIn needs.
    return learnedCode(carrier, clusters, *plain);
  } catch (...) {
    return nullptr;
  }
}
