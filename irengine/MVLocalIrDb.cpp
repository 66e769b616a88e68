// SPDX-License-Identifier: GPL-3.0-or-later
// Download, test keys, special remotes and list conversion of the facade.
// The searches and the match live in MVLocalIrDbQuery.cpp.
#include "irengine/MVLocalIrDb.h"

#include <cstdio>

#include "irengine/CodeCipher.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/MVLocalIrDbState.h"
#include "model/MVRemoteUtil.h"
#include "net/MVNetUtil.h"

using namespace ir;

// State is only forward-declared in the class header, so the constructor and destructor are
// defined here, where the includes make it a complete type for make_unique and the unique_ptr's
// deleter.
MVLocalIrDb::MVLocalIrDb() : state_(std::make_unique<State>()) { reset(); }

// A destructor is noexcept by default, so an exception leaving close() would end the program; it
// is swallowed instead.
MVLocalIrDb::~MVLocalIrDb() {
  try {
    close();
  } catch (...) {
  }
}

// The instance is never deleted, so the pointer stays valid through program exit and the
// destructor does not run for it. If the constructor throws, call_once leaves the flag unset and
// the next call tries again.
MVLocalIrDb* MVLocalIrDb::getIrDb() {
  static MVLocalIrDb* instance = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { instance = new MVLocalIrDb(); });
  return instance;
}

namespace {

// The checks shared by download and test keys: the parsed id, its group and
// the key set the remote uses.
struct Resolved {
  RemoteIdParts parts;
  // The four pointers in this struct refer into the tables given to resolve and own nothing, so a
  // Resolved must not outlive those tables.
  const IrDbCollection* coll = nullptr;
  const IrDbGroup* group = nullptr;
  int groupIndex = -1;
  // Filled for kind 7 alone, from the group's second member; the other kinds leave it 0.
  int usedTimes = 0;
  bool air = false;
  const IrDbKeySet* keys = nullptr;
  // May be null even when resolve succeeds: an air remote is accepted although its key set index
  // lies outside airKeySets.
  const IrDbAirKeySet* airKeys = nullptr;
  int keySetIndex = -1;
  IrDbKeyContext ctx;
};

// Checks every index taken from the id before using it, and gives nullopt at the first mismatch.
// downloadReomte takes nullopt as the cue to try the special remotes, while getTestKeys gives up.
std::optional<Resolved> resolve(const IrDbTables& t, const std::string& text) {
  auto parts = parseRemoteId(text, t.brands);
  if (!parts) return std::nullopt;
  Resolved r;
  r.parts = *parts;
  const auto& p = r.parts;
  if (p.kind != 0 && p.kind != 1 && p.kind != 7) return std::nullopt;
  if (p.machineType < 1 || p.machineType > 11 || p.brandIndex >= t.brands.size()) return std::nullopt;
  r.coll = irDbCollection(t, static_cast<int>(p.kind), static_cast<int>(p.machineType));
  if (!r.coll) return std::nullopt;
  const auto& c = *r.coll;
  if (p.kind == 7) {
    r.groupIndex = irDbFindGroup7(c, static_cast<int>(p.machineType), static_cast<int>(p.position),
                                  static_cast<int>(p.brandIndex));
    if (r.groupIndex < 0) return std::nullopt;
    r.group = &c.groups[static_cast<size_t>(r.groupIndex)];
    if (r.group->members.size() >= 2) r.usedTimes = r.group->members[1];
  } else {
    if (p.group >= c.groups.size()) return std::nullopt;
    r.groupIndex = static_cast<int>(p.group);
    r.group = &c.groups[p.group];
  }
  const auto& g = *r.group;
  // From here on, `air` decides how the position is read: as a protocol number for air remotes, as
  // an index into the group's members for the other remotes of kinds 0 and 1.
  r.air = p.kind == 0 && p.machineType == 2 && g.source == 1;
  if (r.air) {
    bool member = false;
    // The position must equal one of the member values. With members {12, 40}, position 40 passes
    // and position 1 fails, whereas in a group that is not air position 1 would be valid and
    // select key set 40.
    for (uint16_t m : g.members) member = member || m == p.position;
    if (!member) return std::nullopt;
  } else if (p.kind != 7 && p.position >= g.members.size()) {
    return std::nullopt;
  }
  // The id carries both a group and a brand; an id that pairs a group with some other brand is
  // refused.
  if (g.brandIndex != p.brandIndex) return std::nullopt;

  if (p.kind == 7) {
    // For kind 7 the key sets run parallel to the groups: group n uses key set n.
    if (static_cast<size_t>(r.groupIndex) >= c.keySets.size()) return std::nullopt;
    r.keySetIndex = r.groupIndex;
    r.keys = &c.keySets[static_cast<size_t>(r.groupIndex)];
    r.ctx = irDbKeyContext(t, 7, r.group, 0);
  } else if (r.air) {
    // A negative index turns into a huge size_t here, so the single bounds check below covers both
    // ends.
    size_t idx = static_cast<size_t>(irDbAirKeySetIndex(static_cast<int>(p.position)));
    if (idx < c.airKeySets.size()) r.airKeys = &c.airKeySets[idx];
    r.keySetIndex = static_cast<int>(idx);
  } else {
    size_t idx = g.members[p.position];
    if (idx >= c.keySets.size()) return std::nullopt;
    r.keySetIndex = static_cast<int>(idx);
    r.keys = &c.keySets[idx];
    // Kind 1 alone has carrier words, and the array may be shorter than the key sets; 0 stands in
    // for a word that is absent.
    uint16_t word = p.kind == 1 && idx < c.carrierWords.size() ? c.carrierWords[idx] : 0;
    r.ctx = irDbKeyContext(t, static_cast<int>(p.kind), nullptr, word);
  }
  return r;
}

// Looks at the unnamed lists only; hasAnyKeyType adds the named ones. The OK-key rule in
// downloadReomte depends on the difference: the arrows and menu must be unnamed, but an OK key in
// any list blocks the extra one.
bool hasKeyType(const IrDbKeySet& k, int type) {
  for (const auto& e : k.plain)
    if (e.keyType == type) return true;
  for (const auto& e : k.toggle)
    if (e.keyType == type) return true;
  return false;
}

bool hasAnyKeyType(const IrDbKeySet& k, int type) {
  if (hasKeyType(k, type)) return true;
  for (const auto& e : k.named)
    if (e.keyType == type) return true;
  for (const auto& e : k.namedToggle)
    if (e.keyType == type) return true;
  return false;
}

// A code of a special remote's learned frame, or nullptr.
std::shared_ptr<LocDbInfrared> specialCode(std::span<const uint8_t> block, size_t offset) {
  auto frame = irDbDecodeSpecialFrame(block, offset);
  // A frame that decodes to no timings counts as no code, so callers add nothing for it.
  if (!frame || frame->timings.empty()) return nullptr;
  auto blob = timingsToBlob(frame->timings);
  if (!blob) return nullptr;
  auto ir = std::make_shared<LocDbInfrared>();
  ir->setType(0);
  ir->infraredValue = std::move(blob);
  ir->freq = frame->carrier;
  ir->functionType = -9999;
  ir->ir_mark = 0;
  return ir;
}

std::optional<Bytes> openSpecialBlock(const IrDbSpecial& s) {
  // The block is opened once per remote, and the key offsets then index the decrypted bytes. An
  // empty block or a result below 1 gives nullopt.
  if (s.block.empty()) return std::nullopt;
  auto plain = engineCipher().blobDecrypt(s.block);
  if (plain.result < 1) return std::nullopt;
  return std::move(plain.bytes);
}

std::string specialSerial(const IrDbTables& t, const IrDbSpecial& s) {
  // serialIndex counts from 1, so 0 means no name and index 1 reads element 0. An absent or blank
  // name falls through to the generated serial.
  if (s.serialIndex >= 1 && s.serialIndex <= t.serialNames0.size() && !t.serialNames0[s.serialIndex - 1].empty())
    return t.serialNames0[s.serialIndex - 1];
  char buf[48];
  // Brand index 18 and serial index 3 give "mvnsa0200120003": both numbers are written as at least
  // four hex digits.
  std::snprintf(buf, sizeof buf, "mv%s02%04x%04x", "nsa", static_cast<unsigned>(s.brandIndex),
                static_cast<unsigned>(s.serialIndex));
  return buf;
}

}  // namespace

std::shared_ptr<MVRemote> MVLocalIrDb::downloadReomte(const std::optional<std::string>& remoteId,
                                                      const std::optional<std::string>& /*userId*/, int language) {
  try {
    if (!remoteId || remoteId->empty()) return nullptr;
    const IrDbTables& t = irDbTables();
    auto r = resolve(t, *remoteId);
    // An id that does not resolve in the regular collections may still be that of a special
    // remote. The enclosing try covers this call too.
    if (!r) return downloadSpecial(*remoteId, language);
    const auto& p = r->parts;

    LocDbRemote remote;
    remote._id = *remoteId;
    remote.model_id = irDbModelId(static_cast<int>(p.machineType), r->group->source);
    remote.author_id = std::string(kIrDbAuthorId);
    remote.language = language;
    remote.usedTimes = r->usedTimes;
    int serial = irDbSerialIndex(*r->group, static_cast<int>(p.position), static_cast<int>(p.slot));
    remote.brand = irDbBrand(t, static_cast<int>(p.brandIndex));
    remote.machine = irDbMachine(t, p, serial);
    remote.keyList.emplace();
    auto& keys = *remote.keyList;

    // A remote of type 2 without airKeys gets no keys here, and convertDownloaded then turns the
    // empty list into nullptr.
    if (p.machineType == 2) {
      const int protocol = static_cast<int>(p.position);
      if (r->airKeys) {
        for (const auto& e : r->airKeys->plain) keys.push_back(irDbAirKey(e.keyType, protocol));
        for (const auto& e : r->airKeys->named) {
          auto k = irDbAirKey(e.keyType, protocol);
          k->displayText = irDbDisplayText(t, e.text, language);
          keys.push_back(k);
        }
      }
    } else if (r->keys) {
      IrDbKeyContext ctx = r->ctx;
      // Set on a copy, so the context inside the Resolved keeps its own value; getTestKeys passes
      // its context on unchanged.
      ctx.randomMarks = true;
      const auto& ks = *r->keys;
      // One running number spans all four lists, so the order of the loops is part of the result:
      // after 10 plain and 2 named keys, the first toggle key gets entry 12.
      size_t entry = 0;
      for (const auto& e : ks.plain) keys.push_back(irDbPlainKey(ctx, e, entry++));
      for (const auto& e : ks.named) keys.push_back(irDbNamedKey(ctx, e, entry++, language));
      for (const auto& e : ks.toggle) keys.push_back(irDbToggleKey(ctx, e, entry++));
      for (const auto& e : ks.namedToggle) keys.push_back(irDbNamedToggleKey(ctx, e, entry++, language));
      // A kind-1 remote with the four arrows and menu but no OK key gets an
      // OK key (the menu key's codes) after every menu key.
      if (p.kind == 1 && !hasAnyKeyType(ks, 817) && hasKeyType(ks, 818) && hasKeyType(ks, 819) &&
          hasKeyType(ks, 820) && hasKeyType(ks, 821) && hasKeyType(ks, 822)) {
        // The result goes into a second vector because inserting into `keys` while looping over it
        // would invalidate the iterators.
        std::vector<std::shared_ptr<LocDbIrKey>> withOk;
        for (auto& k : keys) {
          withOk.push_back(k);
          if (k->keyType == 822) {
            // The copy shares its code records with the menu key. That does no harm, since
            // toInfrared later makes separate codes with fresh ids for each key.
            auto ok = std::make_shared<LocDbIrKey>(*k);
            ok->keyType = 817;
            withOk.push_back(ok);
          }
        }
        keys = std::move(withOk);
      }
    }
    return convertDownloaded(remote, true);
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<MVRemote> MVLocalIrDb::downloadSpecial(const std::string& remoteId, int language) {
  const IrDbTables& t = irDbTables();
  auto value = parseRemoteIdValue(remoteId);
  if (!value) return nullptr;
  const IrDbSpecial* s = nullptr;
  // The regular tables are not consulted here; the parsed 64-bit value must equal a special
  // record's id exactly, and the first such record wins.
  for (const auto& rec : t.specials)
    if (rec.remoteId == *value) {
      s = &rec;
      break;
    }
  if (!s) return nullptr;
  LocDbRemote remote;
  remote._id = remoteId;
  remote.model_id = std::string(kIrDbSpecialAirModelId);
  remote.author_id = std::string(kIrDbAuthorId);
  remote.language = language;
  remote.usedTimes = static_cast<int32_t>(s->usedTimes);
  remote.brand = irDbBrand(t, s->brandIndex);
  auto machine = std::make_shared<LocDbMachine>();
  machine->type = 2;
  if (remote.brand) machine->brand_number = remote.brand->brand_number;
  machine->serial = specialSerial(t, *s);
  remote.machine = machine;
  // If the block cannot be opened, keyList stays unset and convertDownloaded returns nullptr, so
  // the download fails as a whole.
  if (auto block = openSpecialBlock(*s)) {
    remote.keyList.emplace();
    for (const auto& k : s->keys) {
      auto key = std::make_shared<LocDbIrKey>();
      key->keyType = k.keyType;
      key->irList.emplace();
      // A key whose frame does not decode is still added, with an empty code list. Its protocol
      // stays 0, so convertDownloaded gives it no default code either.
      if (auto code = specialCode(*block, k.offset)) key->irList->push_back(code);
      remote.keyList->push_back(key);
    }
    for (const auto& k : s->extraKeys) {
      auto key = std::make_shared<LocDbIrKey>();
      key->keyType = k.keyType;
      key->displayText = std::string(irDbExtraText(k.extraText));
      key->irList.emplace();
      if (auto code = specialCode(*block, k.offset)) key->irList->push_back(code);
      remote.keyList->push_back(key);
    }
  }
  return convertDownloaded(remote, true);
}

std::shared_ptr<MVRemote> MVLocalIrDb::convertDownloaded(const LocDbRemote& remote, bool airDefaults) {
  // A remote without keys counts as a failed download, not as an empty remote.
  if (!remote.keyList || remote.keyList->empty()) return nullptr;
  auto out = remote.toRemote();
  const std::string id = remote._id.value_or(std::string());
  std::vector<std::shared_ptr<MVIrKey>> keys;
  for (const auto& k : *remote.keyList) {
    // The fresh id links the key to its codes, so it has to exist before either is converted.
    const std::string keyId = MVNetUtil::newStringId();
    auto key = k->toKey(id, keyId);
    std::vector<std::shared_ptr<MVInfrared>> codes;
    if (k->irList)
      for (const auto& c : *k->irList) codes.push_back(c->toInfrared(keyId, k->keyType));
    // Only keys with a protocol above 0 get a default code, and only when they bring none of their
    // own.
    if (airDefaults && codes.empty() && k->protocol > 0)
      codes.push_back(MVRemoteUtil::buildAirRemoteDefaultInfrared(keyId, k->keyType));
    key->setInfrareds(std::move(codes));
    keys.push_back(key);
  }
  out->setKeys(std::move(keys));
  return out;
}

// Special remotes have no fallback here as they do in downloadReomte: an id that does not resolve
// gives nil.
MVLocalIrDb::Keys MVLocalIrDb::getTestKeys(const std::optional<std::string>& remoteId) {
  try {
    if (!remoteId || remoteId->empty()) return std::nullopt;
    const IrDbTables& t = irDbTables();
    auto r = resolve(t, *remoteId);
    if (!r) return std::nullopt;
    const auto& p = r->parts;
    std::vector<std::shared_ptr<LocDbIrKey>> keys;
    if (p.machineType == 2) {
      if (!r->air) return std::nullopt;
      // airKeys can be null at this point; the pointer is passed on as it is.
      keys = irDbAirTestKeys(r->airKeys, static_cast<int>(p.position));
    } else {
      if (!r->keys) return std::nullopt;
      // The exclusion list applies to kind 0 only, so the same key set index under another kind is
      // still offered.
      if (p.kind == 0 && irDbExcludedKeySet(static_cast<int>(p.machineType), r->keySetIndex)) return std::nullopt;
      keys = irDbTestKeys(r->ctx, static_cast<int>(p.machineType), *r->keys);
    }
    if (keys.empty()) return std::nullopt;
    std::vector<std::shared_ptr<MVIrKey>> out;
    for (const auto& k : keys) {
      const std::string keyId = MVNetUtil::newStringId();
      auto key = k->toKey(*remoteId, keyId);
      std::vector<std::shared_ptr<MVInfrared>> codes;
      // A test key carries at most one code, the first of its list; a key without codes is still
      // returned.
      if (k->irList && !k->irList->empty()) codes.push_back(k->irList->front()->toInfrared(keyId, k->keyType));
      key->setInfrareds(std::move(codes));
      out.push_back(key);
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

MVLocalIrDb::Remotes MVLocalIrDb::getNoScreenAirRemotes(const std::optional<std::string>& brandNumber) {
  try {
    const IrDbTables& t = irDbTables();
    int brandIndex = -1;
    if (brandNumber) {
      for (const auto& s : t.specials) {
        // The brand is looked up through the special records, so a brand that has none leaves
        // brandIndex at -1 and the answer is nil.
        if (s.brandIndex < t.brands.size() && t.brands[s.brandIndex].number == *brandNumber) {
          brandIndex = s.brandIndex;
          break;
        }
      }
    }
    LocRemotes list;
    if (brandIndex >= 0) {
      for (const auto& s : t.specials) {
        if (s.brandIndex != brandIndex) continue;
        auto remote = std::make_shared<LocDbRemote>();
        char buf[24];
        // The 64-bit id is printed as two 32-bit halves of eight hex digits each; with the
        // terminator that is 17 characters, within the 24 of the buffer.
        std::snprintf(buf, sizeof buf, "%08x%08x", static_cast<unsigned>(s.remoteId >> 32),
                      static_cast<unsigned>(s.remoteId & 0xFFFFFFFFu));
        remote->_id = std::string(buf);
        remote->usedTimes = static_cast<int32_t>(s.usedTimes);
        std::optional<Bytes> block;
        if (!s.keys.empty()) block = openSpecialBlock(s);
        if (block) {
          remote->keyList.emplace();
          // The outer loop follows the test key types, so the keys come out in test order and not
          // in record order. The break keeps the first key of each type.
          for (int16_t type : irDbTestKeyTypes(2)) {
            for (const auto& k : s.keys) {
              if (k.keyType != type) continue;
              auto key = std::make_shared<LocDbIrKey>();
              key->keyType = type;
              key->irList.emplace();
              if (auto code = specialCode(*block, k.offset)) key->irList->push_back(code);
              remote->keyList->push_back(key);
              break;
            }
          }
        }
        // A remote without a key list is added as well; convertMatchRemotes drops it because it is
        // called with withKey set.
        list.push_back(remote);
      }
    }
    return convertMatchRemotes(&list, true);
  } catch (...) {
    return std::nullopt;
  }
}

// nil means there was no input. When every remote is skipped the answer is an empty list, so
// callers need to handle both.
MVLocalIrDb::Remotes MVLocalIrDb::convertMatchRemotes(const LocRemotes* remotes, bool withKey) {
  if (!remotes || remotes->empty()) return std::nullopt;
  std::vector<std::shared_ptr<MVRemote>> out;
  for (const auto& r : *remotes) {
    if (!r) continue;
    // Without keys wanted, remotes are converted even if their key list is missing; the check
    // below applies to the other case only.
    if (!withKey) {
      out.push_back(r->toRemote());
      continue;
    }
    if (!r->keyList || r->keyList->empty()) continue;
    auto remote = r->toRemote();
    const std::string id = r->_id.value_or(std::string());
    std::vector<std::shared_ptr<MVIrKey>> keys;
    for (const auto& k : *r->keyList) {
      const std::string keyId = MVNetUtil::newStringId();
      auto key = k->toKey(id, keyId);
      std::vector<std::shared_ptr<MVInfrared>> codes;
      if (k->irList)
        for (const auto& c : *k->irList) codes.push_back(c->toInfrared(keyId, k->keyType));
      key->setInfrareds(std::move(codes));
      keys.push_back(key);
    }
    remote->setKeys(std::move(keys));
    out.push_back(remote);
  }
  return out;
}
