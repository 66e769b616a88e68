// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/irdbgen/IrDbCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "irengine/IrCodeBlob.h"
#include "irengine/IrFrame.h"
#include "irengine/IrRecognise.h"
#include "irengine/MVLocalIrDb.h"
#include "irengine/MVLocalIrDbConstants.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "irengine/RemoteIdParts.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVRemote.h"
#include "irengine/ac/AirRegistry.h"
#include "tools/irdbgen/AirNaming.h"
#include "tools/irdbgen/IrDbGen.h"

namespace fs = std::filesystem;

namespace irdbgen {

namespace {

// These ids have code bytes that are already the frame's text, so frameTextOf copies them
// unchanged. The round trip in runCheck treats only kRawTemplate as raw: a code of another id in
// this list is compared with the 20 % tolerance of the template codes.
bool rawTemplate(uint8_t id) {
  return id == 63 || id == 64 || id == 72 || id == 78 || id == 79 || id == 92 || id == kRawTemplate;
}

// A file that does not open leaves the stream failed without end of file, so ok becomes false and
// the text is empty. An empty file that opens gives ok true and an empty text too, which is why
// callers that need content test both.
std::string readAll(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  if (in) s << in.rdbuf();
  *ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

// Empty cells are kept, so a cell's position stays its column: "a\t\tb" gives three cells and a
// trailing tab gives a last empty one. An empty line gives one empty cell, so the result holds at
// least one.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

// The header ends at the first empty line, and what follows it in the report is ignored here. A
// line splits at its first tab, so a value may hold further tabs; a line without a tab is passed
// over, and a repeated name keeps its last value.
std::map<std::string, std::string> reportHeader(const std::string& report) {
  std::map<std::string, std::string> out;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line) && !line.empty()) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

// Merged durations with the final space left out and a leading space dropped.
std::vector<int32_t> comparable(std::vector<int32_t> t) {
  // For example {-500, 100, 0, 200, -300, 400, -900} becomes {300, -300, 400}: the zero is
  // skipped, so 100 and 200 meet and merge, then the spaces at both ends go. What is left
  // alternates between marks and spaces, starting and ending with a mark.
  std::vector<int32_t> out;
  for (const int32_t d : t) {
    if (d == 0) continue;
    if (!out.empty() && (out.back() > 0) == (d > 0)) out.back() += d;
    else out.push_back(d);
  }
  if (!out.empty() && out.front() < 0) out.erase(out.begin());
  // Emptiness is tested again because a signal of one single space has just lost its only entry.
  if (!out.empty() && out.back() < 0) out.pop_back();
  return out;
}

// The kind-7 group of an id, or -1.
int groupOf(const ir::IrDbCollection& col, const ir::RemoteIdParts& parts) {
  // The index returned also selects the key set in col.keySets, which runCheck bounds-checks
  // before use. When several groups carry the same three values, the first one is taken.
  for (size_t g = 0; g < col.groups.size(); ++g) {
    const ir::IrDbGroup& group = col.groups[g];
    if (group.machineType == parts.machineType && group.brandIndex == parts.brandIndex &&
        group.countOrSubId == parts.position)
      return static_cast<int>(g);
  }
  return -1;
}

// Why a code's timings do not round-trip to its source ("" when they do):
// raw codes within 9 us a duration, template codes within 20 % and followed
// in the source by a space or the end.
std::string roundTripMismatch(bool raw, const std::vector<int32_t>& got, const std::vector<int32_t>& want) {
  // The decoded code may be shorter than its source but not longer. Both lists must have gone
  // through comparable first, otherwise split durations or a leading space would shift the entries
  // against each other.
  if (got.size() > want.size()) return "more entries than its source";
  for (size_t k = 0; k < got.size(); ++k) {
    const double a = got[k];
    const double b = want[k];
    // The tolerance of a template code is a fifth of the decoded duration, not of the source's: a
    // decoded 560 accepts source values from 448 to 672. A raw 560 accepts 551 to 569.
    const bool close = raw ? std::abs(a - b) <= 9.0 : (a > 0) == (b > 0) && std::abs(a - b) <= 0.2 * std::abs(a);
    if (!close)
      return "entry " + std::to_string(k) + " is " + std::to_string(got[k]) + ", the source " + std::to_string(want[k]);
  }
  // A source that sends further frames after a pause is accepted, since only the first frame has
  // to match. An empty template code passes the loop without a comparison and is caught here,
  // because its source begins with a mark.
  if (!raw && got.size() < want.size() && want[got.size()] > 0) return "the source goes on with a mark";
  return {};
}

// Blind recognition of the collection the data set was made from, held to
// the floor of the options.
template <typename Fail>
void checkBlindRecognition(const CheckOptions& options, const fs::path& source, std::ostream& out, Fail& fail) {
  // A floor of zero or less switches off the whole step, the floors by protocol included. The scan
  // below reads and recognises the complete collection again, so this is also the way to keep a
  // check short.
  if (options.recognitionFloor <= 0.0) return;
  std::error_code ec;
  if (source.empty() || !fs::is_directory(source, ec)) {
    fail("cannot read the collection " + source.string() + " for blind recognition");
    return;
  }
  const BlindRecognitionReport report = blindRecognition(source);
  printBlindRecognition(report, out);
  if (report.share() < options.recognitionFloor)
    fail("blind recognition agrees for " + std::to_string(report.agreed) + " of " + std::to_string(report.total) +
         " codes, below the floor");
  // Protocols with fewer codes than kProtocolFloorCodes are printed but not judged, as a single
  // code would move their share too far. The floor is multiplied by the total instead of dividing
  // by it, so the comparison needs no case for a zero total.
  for (const auto& [name, p] : report.protocols)
    if (p.total >= kProtocolFloorCodes &&
        static_cast<double>(p.agreed) < options.protocolFloor * static_cast<double>(p.total))
      fail("blind recognition agrees for " + std::to_string(p.agreed) + " of " + std::to_string(p.total) + " " +
           name + " codes, below the protocol floor");
}

// The air-conditioner groups after the one of "Other": one per maker, each on
// its own brand row that is marked for air conditioners, listing valid
// protocols of the "Other" group once each. A data set made from the full
// collection names at least 40 makers.
template <typename Fail>
void checkAirMakers(const ir::IrDbTables& t, const ir::IrDbCollection& air, bool floors, std::ostream& out,
                    Fail& fail) {
  std::set<uint16_t> brands;
  const std::vector<uint16_t>& all = air.groups[0].members;
  for (size_t g = 1; g < air.groups.size(); ++g) {
    const ir::IrDbGroup& group = air.groups[g];
    const std::string name = group.brandIndex < t.brands.size() ? t.brands[group.brandIndex].en : "?";
    // The order of the conditions matters: the row index is proved in range before matchMask is
    // read through it. The insert both records the maker and detects a second group for it, and is
    // not reached for row 0 or for an index past the table.
    if (group.brandIndex == 0 || group.brandIndex >= t.brands.size() || !brands.insert(group.brandIndex).second ||
        (t.brands[group.brandIndex].matchMask & (1u << 2)) == 0)
      fail("air-conditioner group " + std::to_string(g) + " is not on a maker's own air-conditioner brand row");
    const std::set<uint16_t> members(group.members.begin(), group.members.end());
    // Comparing the set's size with the list's finds duplicates: {5, 5, 7} gives a set of two
    // against a list of three. The remaining test requires each id to appear in the group of
    // "Other".
    if (group.members.empty() || members.size() != group.members.size() ||
        !std::all_of(members.begin(), members.end(),
                     [&all](uint16_t id) { return std::find(all.begin(), all.end(), id) != all.end(); }))
      fail("the air-conditioner group of " + name + " does not list valid protocols once each");
  }
  out << "air-conditioner makers: " << air.groups.size() - 1 << '\n';
  out << "air-conditioner groups: " << air.groups.size() << '\n';
  if (air.groups.size() > 64) fail("more than 64 air-conditioner groups");
  // The count includes the group of "Other" at index 0, so 41 groups stand for 40 makers.
  if (floors && air.groups.size() < 41) fail("fewer than 40 air-conditioner makers");
}

// A data set made from the full collection offers at least this much.
template <typename Fail>
void checkSizeFloors(size_t brands, size_t remotes, size_t keyCodes, Fail& fail) {
  // The remotes counted here are the manifest's listed rows as runCheck passes them, not the total
  // over all kinds that it prints. Each floor fails on its own, so one run can report all three.
  if (brands < 500) fail("fewer than 500 brands");
  if (remotes < 2900) fail("fewer than 2,900 remotes");
  if (keyCodes < 75000) fail("fewer than 75,000 key codes");
}

}  // namespace

// Turns stored bytes back into the symbol text that a frame of this template is built from. The
// byte A5 becomes the two characters "A5" for a hex-form template and "10100101" for the others,
// highest bit first. Raw templates are tested first, so their bytes are never expanded.
std::string frameTextOf(uint8_t templateId, const Bytes& data) {
  std::string text;
  if (rawTemplate(templateId)) {
    text.assign(data.begin(), data.end());
  } else if (ir::irDbHexFormTemplate(templateId)) {
    static const char* digits = "0123456789ABCDEF";
    for (const uint8_t b : data) {
      text += digits[b >> 4];
      text += digits[b & 15];
    }
  } else {
    for (const uint8_t b : data)
      for (int bit = 7; bit >= 0; --bit) text += ((b >> bit) & 1) != 0 ? '1' : '0';
  }
  return text;
}

// Takes a stored code through the engine's own steps: text, frame, blob, then timings from the
// blob, by the same decoder runCheck uses on downloaded codes. An empty result means that some
// step failed, and runCheck reports it as a code that does not decrypt.
std::vector<int32_t> codeTimings(const ir::IrDbTemplateCode& code) {
  ir::IrFrame frame(code.templateId, frameTextOf(code.templateId, code.data));
  frame.symbolCount = static_cast<int16_t>(frame.symbols.size());
  ir::IrBlobBuffer blob;
  const int len = ir::ir_frame_to_blob(&frame, blob);
  const auto bytes = ir::ir_blob_data(blob, len);
  if (!bytes) return {};
  ir::IrTimingArray timings;
  const int n = ir::ir_blob_to_timings(*bytes, timings);
  if (n <= 0) return {};
  return std::vector<int32_t>(timings.entries.begin(), timings.entries.begin() + n);
}

// The source's protocol name serves only to judge the answer and is not passed to the recogniser.
// Unmapped covers a protocol without templates, a code that does not parse and one without
// timings. When found is given it holds -1 unless a template was recognised, and it is filled for
// a wrong template as well.
BlindOutcome recogniseBlind(const SourceCode& code, int* found) {
  if (found != nullptr) *found = -1;
  const std::vector<uint16_t> mapped = templatesForProtocol(code.protocol);
  if (mapped.empty()) return BlindOutcome::Unmapped;
  const auto pronto = parsePronto(code.ccf);
  if (!pronto || pronto->timings.empty()) return BlindOutcome::Unmapped;
  const ir::IrTimingArray closed = closedSignal(pronto->timings);
  const auto frame = ir::ir_recognise_timings(closed, closed.count, false);
  if (frame == nullptr) return BlindOutcome::Unrecognised;
  if (found != nullptr) *found = frame->templateId;
  return std::find(mapped.begin(), mapped.end(), frame->templateId) != mapped.end() ? BlindOutcome::Agreed
                                                                                   : BlindOutcome::OtherTemplate;
}

BlindRecognitionReport blindRecognition(const fs::path& source, int threads) {
  std::error_code ec;
  const std::vector<SourceFile> files = listSourceFiles(source, ec);
  // There is one report slot per file, and the shared counter hands each index to one worker, so
  // the workers write without a lock. Accumulating in a shared report instead would need one.
  std::vector<BlindRecognitionReport> perFile(files.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Taking the index and advancing the counter is one atomic step. A worker stops at the first
    // index past the end, so the counter finishes above the number of files, which does no harm.
    for (size_t i = next++; i < files.size(); i = next++) {
      bool ok = false;
      const std::string text = readAll(files[i].path, &ok);
      // An unreadable file leaves its slot at zero and adds nothing to the totals.
      if (!ok) continue;
      BlindRecognitionReport& r = perFile[i];
      for (const SourceRemote& remote : scanRemotes(decodeFileText(text)))
        for (const SourceCode& code : remote.codes) {
          const BlindOutcome outcome = recogniseBlind(code);
          // Unmapped codes are left out of the totals, so they do not lower the share. For what
          // remains, the total is the sum of agreed, unrecognised and other-template codes.
          if (outcome == BlindOutcome::Unmapped) continue;
          ProtocolAgreement& p = r.protocols[code.protocol];
          ++p.total;
          ++r.total;
          if (outcome == BlindOutcome::Agreed) {
            ++p.agreed;
            ++r.agreed;
          }
          if (outcome == BlindOutcome::Unrecognised) ++r.unrecognised;
          if (outcome == BlindOutcome::OtherTemplate) ++r.otherTemplate;
        }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
  // thread. At most 32 are used, whatever the caller asks for.
  threads = std::clamp(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()), 1, 32);
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  // The calling thread works as well, which is why the pool starts counting at 1 and holds one
  // thread fewer than asked for. With one thread the pool stays empty and the work runs right
  // here.
  work();
  for (std::thread& t : pool) t.join();

  BlindRecognitionReport all;
  // The slots are merged after the joins, when no worker can still write to them. The result does
  // not depend on which thread took which file.
  for (const BlindRecognitionReport& r : perFile) {
    for (const auto& [name, p] : r.protocols) {
      all.protocols[name].agreed += p.agreed;
      all.protocols[name].total += p.total;
    }
    all.agreed += r.agreed;
    all.total += r.total;
    all.unrecognised += r.unrecognised;
    all.otherTemplate += r.otherTemplate;
  }
  return all;
}

void printBlindRecognition(const BlindRecognitionReport& report, std::ostream& out) {
  auto percent = [](size_t agreed, size_t total) {
    char text[16];
    // A total of zero prints as 0.0 % rather than dividing by zero.
    std::snprintf(text, sizeof text, "%.1f %%", total == 0 ? 0.0 : 100.0 * static_cast<double>(agreed) / total);
    return std::string(text);
  };
  for (const auto& [name, p] : report.protocols)
    out << "blind recognition: " << name << ": " << p.agreed << " / " << p.total << " ("
        << percent(p.agreed, p.total) << ")\n";
  out << "blind recognition: " << report.agreed << " / " << report.total << " codes agree ("
      << percent(report.agreed, report.total) << "); nothing recognised " << report.unrecognised
      << "; another template " << report.otherTemplate << '\n';
}

// The position in this list is the index of runCheck's kindCounts and kindMisses, which are sized
// from it. A kind added here is counted, printed and held to its floor without further changes
// there.
const std::vector<KeyKind>& keyKinds() {
  static const std::vector<KeyKind> kinds = {
      {"power", 800},         {"volume up", 809}, {"volume down", 810}, {"channel up", 807}, {"channel down", 808},
      {"mute", 804},          {"OK", 817},        {"up", 818},          {"menu", 822},
  };
  return kinds;
}

namespace {

// Misses' key column for a name its remote's keys leave unread.
constexpr const char* kUnreadKey = "unread sign or FAN";

// How the audit file names a reading, or nothing for one it does not list.
const char* auditedReading(KeyReadingWay way) {
  // A null result keeps a reading out of the audit file and its counts. A new way of reading a key
  // therefore needs its own row here before the audit shows it.
  switch (way) {
    case KeyReadingWay::KindRow: return "row of the kind";
    case KeyReadingWay::SignAsArrow: return "sign as arrow";
    case KeyReadingWay::SignAsPlay: return "sign as play";
    case KeyReadingWay::FanAsPower: return "FAN as power";
    case KeyReadingWay::OwnWord: return "after the remote's own word";
    default: return nullptr;
  }
}

// The check's own reading of a stop key (and rewind and forward drawn as
// signs), which tells a remote's transport keys.
constexpr int kStopReading = -2;

// What a reader takes for each kind, written as patterns over the upper-cased
// name; "~" stands for an optional separator. Digits take neither an
// appliance's word ("TV1" is a second TV) nor a toggle digit ("10" is ten).
const std::map<int, std::regex>& keyReadings() {
  // The expressions are compiled once, on the first call, and kept for the rest of the run, since
  // the check matches them against every name of the listed remotes.
  static const std::map<int, std::regex> readings = [] {
    const std::string sep = "[-_./ ]?";
    auto spelled = [&sep](std::string core) {
      // "ON~OFF" becomes "ON[-_./ ]?OFF" and so takes "ONOFF", "ON/OFF" and "ON_OFF". The search
      // resumes behind the inserted text. Cores must use "~" for this purpose only, because there
      // is no way to escape it.
      for (size_t at = core.find('~'); at != std::string::npos; at = core.find('~', at + sep.size()))
        core.replace(at, 1, sep);
      return core;
    };
    const std::string lead = "^(?:(?:KEY|BTN|BUTTON|X_KEY)_)?";
    // An appliance's word, numbered or not, before the name or after it; an
    // arrow takes no "MASTER" ("masterUp" is an amplifier's level).
    auto pattern = [&](const std::string& core, bool arrow = false) {
      const std::string appliance = std::string("(?:TV|VCR|VTR|DVD|BD|LD|SAT|STB|CBL|CABLE|DBS|AMP|RCVR|AUDIO|AV|"
                                                "PROJ|PJ|CAM") +
                                    (arrow ? ")" : "|SYSTEM|MASTER|MAIN)") + "[0-9]?";
      // The whole name has to fit: an optional lead, an optional appliance, the core, an optional
      // appliance behind it, perhaps in brackets, and an optional toggle digit 0 or 1.
      // "KEY_TV_POWER1" and "VOL+(TV)" are read this way, while "POWER2" is not.
      return std::regex(lead + "(?:" + appliance + sep + ")?(?:" + spelled(core) + ")(?:" + sep + "\\(?" +
                            appliance + "\\)?)?[01]?$",
                        std::regex::ECMAScript | std::regex::optimize);
    };
    const std::string up = "(?:UP|\\+|PLUS)";
    const std::string down = "(?:DOWN|DN|DWN|-|MINUS)";
    const std::string channel = "(?:CH|CHANNEL|CHAN|PROG|PROGRAM|PRG|PR|P|C/P|KANAL)";
    const std::string volume = "(?:VOL|VOLUME|LAUTST)";
    const std::string cursor = "(?:CURSOR|CUR|ARROW|ARROWS|MENU|NAV|MOVE|SELECT)";
    std::map<int, std::regex> m;
    const char* words[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    // Digits are spelled without pattern(), so no appliance word and no toggle digit can slip in.
    // Five is read from "5", "KEY_5", "NUM_5" and "FIVE"; zero also from "0/AV", a key that shares
    // its button.
    for (int d = 0; d <= 9; ++d)
      m.emplace(d, std::regex(lead + "(?:(?:(?:NUM|NUMERIC|NUMBER|DIGIT|DIGITS)" + sep + ")?" + std::to_string(d) +
                                  "|" + words[d] + (d == 0 ? "|0" + sep + "AV" : "") + ")$",
                              std::regex::ECMAScript | std::regex::optimize));
    m.emplace(800, pattern("POWER|PWR|POW|STANDBY|ON~OFF|STANDBY~ON|ON~STANDBY|POWER~ON~OFF|STANDBY~ON~OFF|"
                           "POWER~TOGGLE|OPERATE"));
    m.emplace(801, pattern("INPUT|SOURCE|SRC|INPUT~SEL|INPUT~SELECT|SOURCE~SELECT|SELECT~SOURCE|INPUT~SELECTOR|TV~AV|"
                           "SWITCH~VIDEO~MODE|TV~VIDEO|AV"));
    m.emplace(804, pattern("MUTE|MUTING|" + volume + "~MUTE|MUTE~UNMUTE|SOUND~MUTE|STUMM|TON~AUS"));
    m.emplace(806, pattern("BACK|RETURN|RET|GO~BACK"));
    // A channel word needs a direction behind it: "P+" and "CH_UP" are read, a bare "CH" is not.
    m.emplace(807, pattern(channel + "~" + up));
    m.emplace(808, pattern(channel + "~" + down));
    // "MASTER" with a direction means the volume here. The up and down patterns below are built
    // with arrow set to true, so that the same name does not read as a cursor key too.
    m.emplace(809, pattern("(?:" + volume + "~(?:" + up + "|INC))|MASTER~" + up + "|LAUTER"));
    m.emplace(810, pattern("(?:" + volume + "~(?:" + down + "|DEC))|MASTER~" + down + "|LEISER"));
    m.emplace(813, pattern("(?:DIGITAL~|D~)?ZOOM~(?:IN|\\+|UP|PLUS|T|TELE)"));
    m.emplace(814, pattern("(?:DIGITAL~|D~)?ZOOM~(?:OUT|-|DOWN|DN|MINUS|W|WIDE)"));
    m.emplace(817, pattern("OK|OKAY|ENTER~OK|OK~SELECT|OK~ENTER"));
    // Words such as "MENU" or "SELECT" in front of a direction count as the cursor, so "MENU_UP"
    // is the up key. A sign such as "^" is not matched here; readsAsTemplateKey decides it from
    // the remote's other keys.
    m.emplace(818, pattern("UP|" + cursor + "~UP|UP~ARROW", true));
    m.emplace(819, pattern("DOWN|DN|" + cursor + "~(?:DOWN|DN)|DOWN~ARROW", true));
    m.emplace(820, pattern("LEFT|" + cursor + "~(?:LEFT|<)|LEFT~ARROW", true));
    m.emplace(821, pattern("RIGHT|" + cursor + "~(?:RIGHT|>)|RIGHT~ARROW", true));
    m.emplace(822, pattern("MENU|(?:MAIN|SETUP)~MENU"));
    m.emplace(823, pattern("EXIT|QUIT|ESC|ESCAPE"));
    m.emplace(824, pattern("FF|FFWD|FWD|FORWARD|FAST~FORWARD|FAST~FWD|AVANCE~RAP|AVANCE~RAPIDE|SPULEN~VORW~SCHNELL|"
                           "VORSPULEN"));
    m.emplace(825, pattern("REW|REWIND|FAST~REWIND|FAST~BACKWARD|FAST~REVERSE|RETOUR~ARR|RETOUR~ARRIERE|"
                           "SPULEN~RUECKW~SCHNELL|ZURUECKSPULEN|RWND|FAST~RWND"));
    m.emplace(826, pattern("PLAY|PLAY~PAUSE|WIEDERGABE"));
    m.emplace(827, pattern("PAUSE|PAUSE~STILL|STILL~PAUSE|PAUSE~STEP|PAUSE~SLOW|STILL|\\|\\|"));
    m.emplace(828, pattern("PREV|PREVIOUS|PREVIOUS~SONG|PREVIOUS~TRACK|PREV~TRACK|SKIP~BACK|SKIP~BACKWARD|"
                           "SKIP~REV|SKIP~-|(?:SKIP~)?\\|<<|CHAP(?:TER|T)?~(?:-|DOWN|PREV|PREVIOUS|BACK|REV|MINUS|<<)|"
                           "PREV(?:IOUS)?~CHAP(?:TER|T)?"));
    m.emplace(829, pattern("NEXT|NEXT~SONG|NEXT~TRACK|SKIP~FWD|SKIP~FORW|SKIP~FORWARD|SKIP~\\+|(?:SKIP~)?>>\\||"
                           "CHAP(?:TER|T)?~(?:\\+|UP|NEXT|FWD|FORWARD|PLUS|>>)|NEXT~CHAP(?:TER|T)?"));
    m.emplace(836, pattern("MODE|FAN~MODE|WIND~MODE|BREEZE~MODE"));
    m.emplace(837, pattern("SWING|OSCILLATE|OSCILLATION|FAN~SWING|ROTATE|ROTATION"));
    // A bare "FAN" is read by the remote's other keys (readsAsTemplateKey).
    m.emplace(838, pattern("SPEED|FAN~SPEED|WIND~SPEED"));
    m.emplace(839, pattern("EJECT|OPEN|OPEN~CLOSE|EJECT~CD|EJECT~CLOSE~CD|CD~EJECT"));
    m.emplace(852, pattern("SHUTTER|SNAP|SNAPSHOT|SHOOT|TRIGGER|CAPTURE|START~STOP|PHOTO|PHOTO~SHOT|S"));
    m.emplace(853, pattern("SELF~TIMER|SHUTTER~DELAY|DELAY|TIMER|2~?S|2~?SEC|TWO~SEC"));
    // This entry is no key type of the data set. sourceKeysOf asks for it to detect transport
    // keys, and a loop over the map has to skip it, as allKeysDimmedReason does.
    m.emplace(kStopReading, pattern("STOP|\\[\\]|<<|>>"));
    return m;
  }();
  return readings;
}

// A name as a sign or a bare word: upper-cased, quotes and a leading "KEY_"
// or "BTN_" dropped.
std::string glyphOf(std::string_view sourceName) {
  // Quotes are dropped anywhere in the name, not just at its ends, so "'>'" and "KEY_>" both give
  // ">".
  std::string glyph;
  for (const char c : sourceName)
    if (c != '\'' && c != '"') glyph += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Both prefixes are four characters long, which the fixed erase relies on. A name that consists
  // of the prefix alone is kept, so a name does not become empty here.
  for (const char* lead : {"KEY_", "BTN_"})
    if (glyph.size() > 4 && glyph.rfind(lead, 0) == 0) glyph.erase(0, 4);
  return glyph;
}

// A "V" is an ordinary letter unless the remote also has a "^" key, in which case the two are
// taken as a pair of drawn arrows. The caret flag must therefore come from the whole remote, by
// way of sourceKeysOf.
bool signGlyph(const std::string& glyph, const SourceKeys& keys) {
  return glyph == ">" || glyph == "<" || glyph == "^" || (glyph == "V" && keys.caret);
}

// Beside rewind, forward or stop, with no play key of its own name, a ">"
// plays and the other signs say nothing.
bool transportSide(const SourceKeys& keys) { return keys.transport && !keys.ownPlay; }

}  // namespace

// Collects every reason that applies, joined by "; ", and falls back to a general one, so the
// result is never empty. It assumes that the caller has found none of the template's keys stored:
// a name that reads as a template key is then reported as left unmapped without looking at the
// data set again.
std::string allKeysDimmedReason(const std::vector<SourceCode>& codes, int machineType,
                                const std::vector<int>& templateKeys) {
  // Keys that work one way only: an "on" and an "off" where the template's
  // power key switches both ways, set speeds where its speed key steps.
  static const std::regex onOff("(?:^|.*[-_ ./])(?:ON|OFF)$", std::regex::ECMAScript | std::regex::optimize);
  static const std::regex speeds("(?:^|.*[-_ ./])(?:HIGH|HI|MED|MEDIUM|MID|LOW|LO)$",
                                 std::regex::ECMAScript | std::regex::optimize);
  // The patterns are written in capitals and work because glyphOf has raised the name first. The
  // text before the last word may be anything that ends in a separator, so "FAN_HIGH" and "HIGH"
  // both count as a set speed.
  auto any = [&codes](const std::regex& pattern) {
    return std::any_of(codes.begin(), codes.end(),
                       [&pattern](const SourceCode& c) { return std::regex_match(glyphOf(c.name), pattern); });
  };
  std::string reason;
  auto add = [&reason](const std::string& part) { reason += (reason.empty() ? "" : "; ") + part; };
  if (machineType == kFan && any(speeds))
    add("set speeds (high, medium, low), not the template's speed key that steps");
  if (any(onOff)) add("keys that only switch on or only off, not the template's power key that switches both ways");
  // A music system's parts named before the keys ("CD_PLAY", "tape-stop"):
  // the keys are read without them.
  // Without a separator only in a name written in small letters ("tuner1"):
  // "MDTAPE" chooses an input.
  static const std::regex partWord("^(?:KEY_)?(CDR|CD|TAPE|MD|DCC|TUNER|DECK|AUX|PHONO)[-_ ./](.+)$",
                                   std::regex::ECMAScript | std::regex::optimize);
  // What follows the part must start with something other than a small letter or be at least two
  // small letters. "tuner1" splits into "tuner" and "1", "tapeplay" into "tape" and "play", while
  // "tapes" stays whole.
  static const std::regex smallPartWord("^(cdr|cd|tape|md|dcc|tuner|deck|aux|phono)([^a-z].*|[a-z]{2,}.*)$",
                                        std::regex::ECMAScript | std::regex::optimize);
  std::set<std::string> parts;
  std::vector<std::string> names;
  for (const SourceCode& c : codes) {
    std::string upper;
    for (const char ch : c.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::smatch m;
    // The match keeps iterators into the string it was given, so it is run on upper and c.name,
    // which both outlive the use of m, and not on a temporary.
    if (std::regex_match(upper, m, partWord) || std::regex_match(c.name, m, smallPartWord)) {
      std::string part = m[1].str();
      // The second pattern yields the part in small letters. Raising it makes "cd" and "CD" one
      // entry of the set; otherwise one part could pass for two.
      for (char& ch : part) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      parts.insert(part);
      names.push_back(m[2].str());
    } else {
      names.push_back(c.name);
    }
  }
  // Keys of a single part leave no doubt about which appliance is meant, so two different parts
  // are needed for this reason.
  if (parts.size() > 1) {
    std::string list;
    for (const std::string& part : parts) list += (list.empty() ? "" : ", ") + part;
    add("keys of several parts of a music system (" + list + "): which part is the remote's own the names do not say");
  }
  // The keys the check reads (the fan's and the camera's on their kinds
  // only), which the template does not place, and those it places whose
  // codes are not stored; digits as the number pad.
  std::vector<std::string> read;
  std::vector<std::string> lost;
  auto placed = [&templateKeys](int type) {
    return std::find(templateKeys.begin(), templateKeys.end(), type) != templateKeys.end();
  };
  bool padNamed = false;
  // The names used from here on have lost their part word, so "CD_PLAY" is tested as "PLAY". One
  // type needs just one matching name to be listed, and it goes either to lost, when the template
  // places it, or to read.
  for (const auto& [type, pattern] : keyReadings()) {
    if (type == kStopReading) continue;
    if (type >= 836 && type <= 838 && machineType != kFan) continue;
    if (type >= 852 && type <= 853 && machineType != kCamera) continue;
    const bool named = std::any_of(names.begin(), names.end(),
                                   [type = type](const std::string& n) { return readsAsKey(n, type); });
    if (!named) continue;
    // The ten digits share one entry under the number pad's name. The flag prevents a remote with
    // a full pad from listing it ten times.
    if (type <= 9) {
      if (!padNamed) (placed(kNumberPadKey) ? lost : read).push_back(templateKeyName(kNumberPadKey));
      padNamed = true;
      continue;
    }
    (placed(type) ? lost : read).push_back(templateKeyName(type));
  }
  if (!lost.empty()) {
    std::string list;
    for (size_t k = 0; k < lost.size(); ++k) list += (k == 0 ? "" : ", ") + lost[k];
    add("names the template's keys (" + list + ") in a way the key-name table leaves unmapped");
  }
  if (!read.empty()) {
    std::string list;
    // At most eight names are written out; a longer list ends in "...".
    for (size_t k = 0; k < read.size() && k < 8; ++k) list += (k == 0 ? "" : ", ") + read[k];
    if (read.size() > 8) list += ", ...";
    add("keys of no place in the template (" + list + ")");
  }
  if (reason.empty()) add("no name reads as a key the program knows");
  return reason;
}

// The flags describe the remote as a whole and are gathered before a single sign can be judged,
// since the key that explains a sign may come after it in the source. Passing part of the codes
// would change how signs are read.
SourceKeys sourceKeysOf(const std::vector<SourceCode>& codes) {
  SourceKeys keys;
  for (const SourceCode& c : codes) {
    keys.transport = keys.transport || readsAsKey(c.name, 824) || readsAsKey(c.name, 825) ||
                     readsAsKey(c.name, kStopReading);
    keys.ownPlay = keys.ownPlay || readsAsKey(c.name, 826);
    keys.power = keys.power || readsAsKey(c.name, 800);
    keys.caret = keys.caret || glyphOf(c.name) == "^";
  }
  return keys;
}

// Says which names cannot be assigned although the remote has been looked at. Beside a stop key
// and without a play key, "<" and "^" are unread, but ">" is not, because readsAsTemplateKey takes
// it as play. A fan's "FAN" is unread once another key is its power key.
bool unreadOnRemote(std::string_view sourceName, int machineType, const SourceKeys& keys) {
  const std::string glyph = glyphOf(sourceName);
  if (glyph != ">" && signGlyph(glyph, keys)) return transportSide(keys);
  return machineType == kFan && glyph == "FAN" && keys.power;
}

// Matches the whole name against the pattern of one type; a type without a pattern reads as false.
// Signs that depend on the other keys and words of other appliances are not considered here, so
// callers that need this use readsAsTemplateKey.
bool readsAsKey(std::string_view sourceName, int keyType) {
  const auto& readings = keyReadings();
  const auto it = readings.find(keyType);
  if (it == readings.end()) return false;
  // Quotes around a name or a sign say nothing ("'MENU'", "VOLUME'+'").
  std::string upper;
  for (const char c : sourceName)
    if (c != '\'' && c != '"') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::regex_match(upper, it->second);
}

namespace {

// Whether a name reads as the key only through the word of an appliance
// other than the remote's own ("TV_POWER", "VOL+_TV" on a recorder's
// remote): that appliance's key, which the data set never stores as the
// remote's own.
bool namesAnotherAppliancesKey(std::string_view sourceName, int keyType, int machineType) {
  // Both arguments of the decision count: the word must belong to a kind other than the remote's
  // own, and what remains without it must read as the key. "VOL+_TV" on a recorder's remote leaves
  // "VOL+", which reads as volume up, so the key is the TV's. A word missing here counts as the
  // remote's own.
  static const std::vector<std::pair<std::string_view, int>> words = {
      {"TV", kTv},         {"VCR", kDvd},        {"VTR", kDvd},        {"DVD", kDvd},         {"BD", kDvd},
      {"LD", kDvd},        {"SAT", kSetTopBox},  {"STB", kSetTopBox},  {"CBL", kSetTopBox},   {"CABLE", kSetTopBox},
      {"DBS", kSetTopBox}, {"AMP", kAmplifier},  {"RCVR", kAmplifier}, {"AUDIO", kAmplifier}, {"AV", kAmplifier},
      {"PROJ", kProjector}, {"PJ", kProjector},  {"CAM", kCamera}};
  const std::string glyph = glyphOf(sourceName);
  const auto isSeparator = [](char c) { return c == '-' || c == '_' || c == '.' || c == '/' || c == ' '; };
  for (const auto& [word, kind] : words) {
    // The remote's own word is no obstacle: "TV_POWER" on a TV's remote is its power key.
    if (kind == machineType) continue;
    // "TV/AV" switches between two: no appliance's key.
    std::string rest;
    // The name must be longer than the word, so a bare "TV" is not taken apart. In "TV1_POWER" the
    // digit numbering the appliance and then the separator are removed, leaving "POWER".
    if (glyph.size() > word.size() && glyph.compare(0, word.size(), word) == 0 && glyph[word.size()] != '/') {
      rest = glyph.substr(word.size());
      if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.erase(0, 1);
      while (!rest.empty() && isSeparator(rest.front())) rest.erase(0, 1);
    } else if (glyph.size() > word.size() && glyph.compare(glyph.size() - word.size(), word.size(), word) == 0 &&
               glyph[glyph.size() - word.size() - 1] != '/') {
      rest = glyph.substr(0, glyph.size() - word.size());
      while (!rest.empty() && (isSeparator(rest.back()) || rest.back() == '(')) rest.pop_back();
    }
    if (!rest.empty() && readsAsKey(rest, keyType)) return true;
  }
  return false;
}

}  // namespace

// The order of the cases decides: signs first, then a fan's "FAN", then the spelled names, and the
// number pad last. A sign returns before the patterns are tried, so a "V" paired with "^" cannot
// be read in another way. keys must describe the same remote the name comes from.
bool readsAsTemplateKey(std::string_view sourceName, int keyType, int machineType, const SourceKeys& keys) {
  const std::string glyph = glyphOf(sourceName);
  if (signGlyph(glyph, keys)) {
    // A ">" beside the transport keys plays; elsewhere "^", "<", ">" and a
    // "v" below a "^" are arrows on a TV's, a box's or a projector's remote.
    if (transportSide(keys)) return glyph == ">" && keyType == 826;
    if (machineType != kTv && machineType != kSetTopBox && machineType != kProjector) return false;
    return (keyType == 818 && glyph == "^") || (keyType == 819 && glyph == "V") ||
           (keyType == 820 && glyph == "<") || (keyType == 821 && glyph == ">");
  }
  // A fan's bare "FAN" is its power key where the remote has no other.
  if (machineType == kFan && glyph == "FAN") return keyType == 800 && !keys.power;
  if (keyType != kNumberPadKey)
    return readsAsKey(sourceName, keyType) && !namesAnotherAppliancesKey(sourceName, keyType, machineType);
  // One digit is enough to be part of the pad. Other appliances need no test here, since the digit
  // patterns accept no appliance word.
  for (int d = 0; d <= 9; ++d)
    if (readsAsKey(sourceName, d)) return true;
  return false;
}

// Digits are named by their number and an unlisted type becomes "key" with its number, so reports
// still show a readable cell for a type added to a template later.
std::string templateKeyName(int keyType) {
  static const std::map<int, const char*> names = {
      {800, "power"},       {801, "input"},        {804, "mute"},          {806, "back"},
      {807, "channel up"},  {808, "channel down"}, {809, "volume up"},     {810, "volume down"},
      {813, "zoom in"},     {814, "zoom out"},     {817, "OK"},            {818, "up"},
      {819, "down"},        {820, "left"},         {821, "right"},         {822, "menu"},
      {823, "exit"},        {824, "fast forward"}, {825, "rewind"},        {826, "play"},
      {827, "pause"},       {828, "previous"},     {829, "next"},          {836, "mode"},
      {837, "swing"},       {838, "speed"},        {839, "eject"},         {852, "shutter"},
      {853, "self-timer"},  {kNumberPadKey, "number pad"},
  };
  if (keyType >= 0 && keyType <= 9) return std::to_string(keyType);
  const auto it = names.find(keyType);
  return it != names.end() ? it->second : "key " + std::to_string(keyType);
}

// Gives the key types of each appliance kind in screen order, without duplicates. If the database
// does not open or the query cannot be prepared, the map stays empty, which runCheck reports as a
// failure.
std::map<int, std::vector<int>> templateKeysOf(const fs::path& database) {
  std::map<int, std::vector<int>> keys;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite hands out a connection handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    return keys;
  }
  // The phone layout; a group's keys come in the order the build wrote them.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT keyType FROM tb_model_position WHERE model_id=? AND resolution='375:667' ORDER BY rowid",
                     -1, &st, nullptr);
  for (int type = 1; type < ir::kIrDbMachineTypes && st != nullptr; ++type) {
    if (type == kAirConditioner) continue;  // its codes are the encoder's, not the collection's
    const std::string model = ir::irDbModelId(type, 0);
    // The statement is reused for each kind. SQLite refuses to bind a value to a statement that is
    // still stepping or finished, so the reset comes first.
    sqlite3_reset(st);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the local
    // string that ends with this pass.
    sqlite3_bind_text(st, 1, model.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<int>& list = keys[type];
    while (sqlite3_step(st) == SQLITE_ROW) {
      const int keyType = sqlite3_column_int(st, 0);
      if (keyType == 2001 || keyType == 2003) continue;  // favourites and extended keys hold no code of their own
      if (std::find(list.begin(), list.end(), keyType) == list.end()) list.push_back(keyType);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return keys;
}

// Checks the data set from the inside out: counts, brands, carriers, air conditioners, then each
// manifest row, and last the floors. Problems are collected through fail and the run goes on, so
// one report shows as many as possible. It returns early only where the later steps have nothing
// to work on.
CheckResult runCheck(const CheckOptions& options, std::ostream& out) {
  CheckResult result;
  auto fail = [&](const std::string& what) {
    result.failures.push_back(what);
    out << "FAIL: " << what << '\n';
  };

  bool ok = false;
  const std::string bytes = readAll(options.resource, &ok);
  if (!ok || bytes.empty()) {
    fail("cannot read " + options.resource.string());
    return result;
  }
  ir::LoadResult loaded =
      ir::loadIrDb(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!loaded.ok()) {
    fail(std::string("the resource is refused: ") + ir::irDbLoadCodeName(loaded.code));
    return result;
  }
  const ir::IrDbTables& t = loaded.tables;
  // Whether this read worked is not tested. Without a report the header is empty, the data set
  // counts as a seed, and the floors for a collection do not apply.
  const std::string report = readAll(options.reportDir / "report.txt", &ok);
  const auto header = reportHeader(report);
  const bool fromCollection = header.count("mode") != 0 && header.at("mode") == "collection";

  // ---- counts
  out << "data set: " << (fromCollection ? "remote collection" : "seed") << '\n';
  out << "brands: " << t.brands.size() << '\n';
  static const char* kKindNames[3] = {"kind 0", "kind 1", "kind 7"};
  size_t remotes = 0;
  size_t keyCodes = 0;
  for (size_t k = 0; k < 3; ++k) {
    for (int type = 0; type < ir::kIrDbMachineTypes; ++type) {
      const ir::IrDbCollection& c = t.collections[k][static_cast<size_t>(type)];
      if (!c.present()) continue;
      size_t n = 0;
      // In kinds 0 and 1 a group lists its remotes as members, while each kind-7 group is one
      // remote.
      for (const ir::IrDbGroup& g : c.groups) n += k == 2 ? 1 : g.members.size();
      out << "remotes: " << kKindNames[k] << " type " << type << ": " << n << '\n';
      remotes += n;
      // A toggle entry holds two codes and counts twice: 10 plain, 2 named, 3 toggle and 1 named
      // toggle entries give 12 + 2 * 4 = 20 codes.
      for (const ir::IrDbKeySet& s : c.keySets)
        keyCodes += s.plain.size() + s.named.size() + 2 * (s.toggle.size() + s.namedToggle.size());
    }
  }
  out << "remotes: " << remotes << '\n';
  out << "key codes: " << keyCodes << '\n';
  std::map<int, size_t> perTemplate;
  for (const ir::IrDbTemplateCode& c : t.templateCodes) ++perTemplate[c.templateId];
  out << "code records: " << t.templateCodes.size() << '\n';
  for (const auto& [id, n] : perTemplate)
    out << "code records: " << (id == kRawTemplate ? std::string("raw") : "template " + std::to_string(id)) << ": "
        << n << '\n';
  {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("skip\t", 0) == 0) {
        const auto cells = splitTabs(line);
        if (cells.size() >= 3) out << "skipped: " << cells[1] << ": " << cells[2] << '\n';
      }
  }

  // ---- brands
  if (t.brands.empty()) {
    fail("no brand rows");
    return result;
  }
  const ir::IrDbBrand& other = t.brands[0];
  if (other.brandId != 2475 || other.matchMask != 0xFFFF || other.remarksMask != 0xFFFF || other.en != "Other")
    fail("brand row 0 is not \"Other\" with id 2475 and both masks all ones");
  {
    std::set<uint16_t> ids;
    std::set<std::string> numbers;
    for (const ir::IrDbBrand& b : t.brands) {
      if (!ids.insert(b.brandId).second) fail("brand id " + std::to_string(b.brandId) + " twice");
      if (!numbers.insert(b.number).second) fail("brand number " + b.number + " twice");
      if (b.number.size() != 32 || b.number.find_first_not_of("0123456789abcdef") != std::string::npos)
        fail("brand number \"" + b.number + "\" is not 32 lower-case hex digits");
    }
  }
  if (!options.database.empty()) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(options.database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      fail("cannot open " + options.database.string());
    } else {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT brand_number, brand_cn, brand_tw, brand_en, pinyin FROM tb_brand ORDER BY id",
                         -1, &st, nullptr);
      size_t row = 0;
      // The lambda copies the statement pointer, so it must be created after the statement is
      // prepared. A NULL column reads as an empty string, since a std::string cannot be built from
      // a null pointer.
      auto text = [st](int col) {
        const unsigned char* v = sqlite3_column_text(st, col);
        return v == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(v));
      };
      while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
        // Rows are paired by position: the first row in id order belongs to brand row 0. Counting
        // goes on past the end of the table so that the comparison of the two sizes below can
        // report extra rows.
        if (row < t.brands.size()) {
          const ir::IrDbBrand& b = t.brands[row];
          // The brand list keeps a Chinese name's pinyin syllable by syllable.
          const std::string pinyin = b.cn.empty() ? text(4) : pinyinRun(text(4));
          if (text(0) != b.number || text(1) != b.cn || text(2) != b.tw || text(3) != b.en || pinyin != b.pinyin)
            fail("tb_brand row " + std::to_string(row + 1) + " (" + text(0) + ") differs from brand row " +
                 std::to_string(row));
        }
        ++row;
      }
      if (st == nullptr) fail("tb_brand cannot be read");
      sqlite3_finalize(st);
      // Every key type of the data set (user key types apart) has its row in
      // the shipped key-type table.
      std::set<int> shipped;
      st = nullptr;
      sqlite3_prepare_v2(db, "SELECT keyid FROM tb_key_image", -1, &st, nullptr);
      while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) shipped.insert(sqlite3_column_int(st, 0));
      sqlite3_finalize(st);
      // Only plain and toggle entries are gathered, as they are the ones stored under a key type.
      // Each type is reported once, however many remotes use it.
      std::set<int> used;
      for (const auto& kind : t.collections)
        for (const ir::IrDbCollection& c : kind)
          for (const ir::IrDbKeySet& s : c.keySets) {
            for (const auto& k : s.plain) used.insert(k.keyType);
            for (const auto& k : s.toggle) used.insert(k.keyType);
          }
      for (const int type : used)
        if (type >= 0 && shipped.count(type) == 0) fail("key type " + std::to_string(type) + " has no tb_key_image row");
      sqlite3_close(db);
      if (row != t.brands.size())
        fail("tb_brand holds " + std::to_string(row) + " rows, the brand table " + std::to_string(t.brands.size()));
    }
  }

  // ---- carriers and the air-conditioner group
  auto fixedAt = [&](const std::vector<uint32_t>& table, const std::vector<uint32_t>& head,
                     const std::vector<uint32_t>& tail, const char* name) {
    // The size is tested first, so neither comparison can run past the table and the two fixed
    // parts cannot overlap. The tail is compared from the back: a kind-7 table needs at least six
    // entries, with 58400 and 58800 as the last two and anything between the head and them.
    bool good = table.size() >= head.size() + tail.size() && std::equal(head.begin(), head.end(), table.begin()) &&
                std::equal(tail.rbegin(), tail.rend(), table.rbegin());
    if (!good) fail(std::string("the ") + name + " carrier table does not hold the fixed values at their places");
  };
  fixedAt(t.carriers7, {38000, 38400, 17600, 28400}, {58400, 58800}, "kind-7");
  fixedAt(t.carriers1, {38000, 38400, 20000, 28200, 29000}, {58800, 59000, 60000}, "kind-1");
  {
    std::vector<uint16_t> valid;
    for (const uint16_t id : ir::kAirDispatchIds) {
      // Together the ranges accept 1 to 769 except 728, 759 and 760. The ids keep the order of
      // kAirDispatchIds, and the group below is compared as a list, so its order has to be the
      // same.
      const bool v = (id >= 1 && id <= 18) || (id >= 19 && id <= 678) ||
                     (id >= 679 && id <= 769 && id != 728 && id != 759 && id != 760);
      if (v) valid.push_back(id);
    }
    const ir::IrDbCollection* air = t.collection(0, 2);
    if (air == nullptr || air->groups.empty() || air->groups[0].brandIndex != 0 || air->groups[0].members != valid)
      fail("the air-conditioner group of \"Other\" does not hold exactly the " + std::to_string(valid.size()) +
           " valid dispatch ids");
    else
      out << "air-conditioner protocols: " << valid.size() << '\n';
    if (air != nullptr) checkAirMakers(t, *air, fromCollection && options.sizeFloors, out, fail);
  }
  if (options.airNaming) {
    const AirNamingReport naming = airNaming();
    printAirNaming(naming, out);
    if (naming.named != naming.protocols) fail("air-conditioner protocols left unnamed");
  }

  // ---- every listed remote: id, key set, codes; the sample's round trip
  const std::string manifest = readAll(options.reportDir / "manifest.tsv", &ok);
  if (!ok || manifest.empty()) {
    fail("cannot read the manifest");
    return result;
  }
  const fs::path source = header.count("source") != 0 ? fs::path(header.at("source")) : fs::path();
  // Remotes are downloaded through the program's own facade over these tables.
  ir::ScopedIrDbTables installed(t);
  MVLocalIrDb facade;
  std::istringstream in(manifest);
  std::string line;
  std::getline(in, line);  // header
  size_t listed = 0;
  size_t sampled = 0;
  size_t compared = 0;
  // The manifest lists a file's remotes together: one file is read at a time.
  std::string scannedFile;
  std::vector<SourceRemote> scanned;
  std::vector<KeyKindCount> kindCounts(keyKinds().size());
  std::vector<std::vector<std::string>> kindMisses(keyKinds().size());  // the first few, to extend the table by
  // Per appliance kind and template key; every miss goes to key-name-misses.tsv.
  const std::map<int, std::vector<int>> templateKeys =
      !options.templateKeys.empty() || options.database.empty() ? options.templateKeys
                                                                 : templateKeysOf(options.database);
  // Keys given in the options take precedence over the database. With neither, the map is empty
  // without a failure, and the statistics by template and their two files are left out.
  if (templateKeys.empty() && !options.database.empty()) fail("the templates' keys cannot be read from the database");
  std::map<int, std::vector<KeyKindCount>> templateCounts;
  std::map<int, std::vector<std::vector<std::string>>> templateMisses;
  // Counts and misses are sized like the key list of their kind, so one index k addresses the same
  // key in all three.
  for (const auto& [type, keys] : templateKeys) {
    templateCounts[type].resize(keys.size());
    templateMisses[type].resize(keys.size());
  }
  std::ostringstream missLines;
  missLines << "kind\tkey\tsource_file\tremote_index\tsource_name\n";
  std::map<int, size_t> unread;  // by kind: names the remote's keys leave unread
  // Keys the data set stores through a sign or a row of their kind alone,
  // for a reader to audit.
  std::ostringstream auditLines;
  auditLines << "kind\tkey\treading\tsource_file\tremote_index\tsource_name\n";
  std::map<int, std::map<KeyReadingWay, size_t>> audited;
  // Remotes that store no key of their template: their screen opens with
  // every key dimmed (the source's names follow).
  std::map<int, size_t> allDimmed;
  std::ostringstream dimmedLines;
  dimmedLines << "kind\tsource_file\tremote_index\treason\tsource_names\n";
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Cell 0 is the remote id, cell 1 the source file and cell 2 the remote's index in that file.
    // From cell 4 on there is one source code index per key entry, in key-set order.
    const std::vector<std::string> cells = splitTabs(line);
    if (cells.size() < 4) {
      fail("manifest row without its cells: " + line);
      continue;
    }
    // The number is taken before the row is examined, so rows that fail below still count as
    // listed and do not shift which later rows are sampled.
    const size_t index = listed++;
    const auto parts = ir::parseRemoteId(cells[0], t.brands);
    if (!parts || parts->kind != 7) {
      fail("remote id " + cells[0] + " does not parse");
      continue;
    }
    const ir::IrDbCollection* col = t.collection(7, static_cast<int>(parts->machineType));
    const int g = col == nullptr ? -1 : groupOf(*col, *parts);
    if (g < 0 || static_cast<size_t>(g) >= col->keySets.size()) {
      fail("remote " + cells[0] + " does not open");
      continue;
    }
    const ir::IrDbKeySet& set = col->keySets[static_cast<size_t>(g)];
    if (set.entryCount() == 0) {
      fail("remote " + cells[0] + " has no key");
      continue;
    }
    // A file that cannot be read leaves an empty list and is not tried again for its other
    // remotes. Their name statistics are then skipped, and only a sampled row reports the missing
    // source.
    if (cells[1] != scannedFile) {
      scannedFile = cells[1];
      bool readOk = false;
      const std::string text = readAll(source / cells[1], &readOk);
      scanned = readOk ? scanRemotes(decodeFileText(text)) : std::vector<SourceRemote>{};
    }
    // The index refers to the order in which scanRemotes returns a file's remotes. The pointer
    // taken from it is valid until the next file is scanned, hence for this row only.
    const size_t remoteIndex = static_cast<size_t>(std::stoul(cells[2]));
    const SourceRemote* sourceRemote = remoteIndex < scanned.size() ? &scanned[remoteIndex] : nullptr;
    if (sourceRemote != nullptr) {
      // Named entries carry no key type, so a key stored under its name alone does not count as
      // stored here.
      auto storesType = [&set](int type) {
        return std::any_of(set.plain.begin(), set.plain.end(), [type](const auto& e) { return e.keyType == type; }) ||
               std::any_of(set.toggle.begin(), set.toggle.end(), [type](const auto& e) { return e.keyType == type; });
      };
      for (size_t k = 0; k < keyKinds().size(); ++k) {
        const int keyType = keyKinds()[k].keyType;
        // A key of another appliance ("TV_POWER" on a recorder's remote)
        // names that appliance's key, not the remote's.
        const int kind = static_cast<int>(parts->machineType);
        const auto named = std::find_if(
            sourceRemote->codes.begin(), sourceRemote->codes.end(), [keyType, kind](const SourceCode& c) {
              return readsAsKey(c.name, keyType) && !namesAnotherAppliancesKey(c.name, keyType, kind);
            });
        if (named == sourceRemote->codes.end()) continue;
        ++kindCounts[k].named;
        // Only the remotes that name a key enter its share; one that never mentions "menu" is not
        // a miss for it.
        if (storesType(keyType)) ++kindCounts[k].stored;
        else if (kindMisses[k].size() < 5) kindMisses[k].push_back(cells[1] + " \"" + named->name + "\"");
      }
      const auto keys = templateKeys.find(static_cast<int>(parts->machineType));
      // One stored digit is enough for the number pad to be lit. The count further down is
      // stricter and asks for every digit that the source names.
      if (keys != templateKeys.end() && std::none_of(keys->second.begin(), keys->second.end(), [&](int type) {
            if (type != kNumberPadKey) return storesType(type);
            for (int d = 0; d <= 9; ++d)
              if (storesType(d)) return true;
            return false;
          })) {
        ++allDimmed[keys->first];
        dimmedLines << keys->first << '\t' << cells[1] << '\t' << cells[2] << '\t'
                    << allKeysDimmedReason(sourceRemote->codes, keys->first, keys->second) << '\t';
        for (size_t c = 0; c < sourceRemote->codes.size(); ++c)
          dimmedLines << (c == 0 ? "" : " ") << sourceRemote->codes[c].name;
        dimmedLines << '\n';
      }
      const SourceKeys remoteKeys = sourceKeysOf(sourceRemote->codes);
      if (keys != templateKeys.end()) {
        // Signs and a bare "FAN" the remote's keys do not explain stay unmapped:
        // listed with the misses.
        for (const SourceCode& c : sourceRemote->codes) {
          if (!unreadOnRemote(c.name, keys->first, remoteKeys)) continue;
          ++unread[keys->first];
          missLines << keys->first << '\t' << kUnreadKey << '\t' << cells[1] << '\t' << cells[2] << '\t' << c.name
                    << '\n';
        }
      }
      // The kind may have no template list, so the iterator is tested in the loop condition before
      // it is used.
      for (size_t k = 0; keys != templateKeys.end() && k < keys->second.size(); ++k) {
        const int keyType = keys->second[k];
        std::vector<const SourceCode*> named;
        for (const SourceCode& c : sourceRemote->codes)
          if (readsAsTemplateKey(c.name, keyType, keys->first, remoteKeys)) named.push_back(&c);
        if (named.empty()) continue;
        // The pad: every digit the source names.
        const SourceCode* missing = nullptr;
        // A remote that names 0 to 9 but stores only 0 to 8 counts as naming the pad and not as
        // storing it, and the name of the 9 is the one listed. The search stops at the first such
        // digit, so a remote gives one miss line for its pad.
        if (keyType == kNumberPadKey) {
          for (const SourceCode* c : named)
            for (int d = 0; d <= 9 && missing == nullptr; ++d)
              if (readsAsKey(c->name, d) && !storesType(d)) missing = c;
        } else if (!storesType(keyType)) {
          missing = named.front();
        }
        KeyKindCount& count = templateCounts[keys->first][k];
        ++count.named;
        if (missing == nullptr) {
          ++count.stored;
          continue;
        }
        std::vector<std::string>& misses = templateMisses[keys->first][k];
        // The printed summary keeps five examples, while the file receives each miss.
        if (misses.size() < 5) misses.push_back(cells[1] + " \"" + missing->name + "\"");
        missLines << keys->first << '\t' << templateKeyName(keyType) << '\t' << cells[1] << '\t' << cells[2] << '\t'
                  << missing->name << '\n';
      }
    }
    {
      // Repeats what the program does with this id: the remote must arrive with keys, each key
      // with codes, and each code must decode to timings. If no keys arrive, the rest of the row
      // is skipped, the round trip included; a key without codes is reported and the next one is
      // tried.
      const auto remote = facade.downloadReomte(cells[0], std::nullopt, 2);
      const auto keys = remote != nullptr ? remote->keys() : std::nullopt;
      if (!keys || keys->empty()) {
        fail("remote " + cells[0] + " does not download to a remote with keys");
        continue;
      }
      for (const auto& key : *keys) {
        const auto codes = key != nullptr ? key->infrareds() : std::nullopt;
        if (!codes || codes->empty()) {
          fail("remote " + cells[0] + ": a downloaded key without codes");
          continue;
        }
        for (const auto& code : *codes) {
          ir::IrTimingArray timings;
          if (code == nullptr || !code->_infraredValue ||
              ir::ir_blob_to_timings(*code->_infraredValue, timings) <= 0)
            fail("remote " + cells[0] + ": a downloaded code does not decrypt");
        }
      }
    }
    // Codes in key-set order; a toggle entry gives two.
    std::vector<std::pair<uint32_t, size_t>> codes;  // code number, entry
    // The entry number leads to the manifest cell 4 + entry, so plain, named, toggle and named
    // toggle must be walked in the order of those cells. With 2 plain, 1 named and 1 toggle entry,
    // both codes of the toggle carry entry 3 and use cell 7.
    size_t entry = 0;
    for (const auto& k : set.plain) codes.push_back({k.code, entry++});
    for (const auto& k : set.named) codes.push_back({k.code, entry++});
    for (const auto& k : set.toggle) {
      codes.push_back({k.codeA, entry});
      // The number advances after the second code only, because both belong to one entry.
      codes.push_back({k.codeB, entry++});
    }
    for (const auto& k : set.namedToggle) {
      codes.push_back({k.codeA, entry});
      codes.push_back({k.codeB, entry++});
    }
    if (sourceRemote != nullptr) {
      // How the generator read the name of each key stored under a key type.
      std::vector<std::string> normalised;
      for (const SourceCode& c : sourceRemote->codes) normalised.push_back(normaliseKeyName(c.name));
      const int kind = static_cast<int>(parts->machineType);
      // All names are passed together, as a reading may depend on the other keys of the remote.
      // The list keeps the order of the codes, so a code index from the manifest also selects its
      // reading.
      const std::vector<KeyNameReading> readings = readRemoteKeyNames(normalised, kind);
      auto audit = [&](int keyType, size_t e) {
        if (4 + e >= cells.size()) return;
        const size_t codeIndex = static_cast<size_t>(std::stoul(cells[4 + e]));
        if (codeIndex >= readings.size()) return;
        const char* way = auditedReading(readings[codeIndex].way);
        if (way == nullptr) return;
        ++audited[kind][readings[codeIndex].way];
        auditLines << kind << '\t' << templateKeyName(keyType) << '\t' << way << '\t' << cells[1] << '\t' << cells[2]
                   << '\t' << sourceRemote->codes[codeIndex].name << '\n';
      };
      size_t e = 0;
      for (const auto& k : set.plain) audit(k.keyType, e++);
      // Named entries have no key type to audit but do occupy manifest cells. Skipping their
      // number keeps the toggle entries on their own cells.
      e += set.named.size();
      for (const auto& k : set.toggle) audit(k.keyType, e++);
    }
    // With sampleEvery at 10 the rows 0, 10, 20 and so on are compared with their source; zero or
    // less samples none. The sample limits only that comparison: the codes of every remote that
    // gets this far are still decoded.
    const bool sample = options.sampleEvery > 0 && index % static_cast<size_t>(options.sampleEvery) == 0;
    const SourceRemote* src = nullptr;
    if (sample) {
      ++sampled;
      src = sourceRemote;
      if (src == nullptr) fail("remote " + cells[0] + ": source " + cells[1] + " not found");
    }
    // A toggle entry's source is one of its two codes: either may match.
    std::map<size_t, std::vector<std::string>> mismatches;  // entry -> reasons
    std::map<size_t, int> matched;
    for (const auto& [number, e] : codes) {
      if (number >= t.templateCodes.size()) {
        fail("remote " + cells[0] + ": code number past the table");
        continue;
      }
      const ir::IrDbTemplateCode& code = t.templateCodes[number];
      const std::vector<int32_t> timings = codeTimings(code);
      if (timings.empty()) {
        fail("remote " + cells[0] + ": code " + std::to_string(number) + " gives no code that decrypts");
        continue;
      }
      if (src == nullptr || 4 + e >= cells.size()) continue;
      const size_t codeIndex = static_cast<size_t>(std::stoul(cells[4 + e]));
      if (codeIndex >= src->codes.size()) {
        fail("remote " + cells[0] + ": source code " + std::to_string(codeIndex) + " not found");
        continue;
      }
      const auto pronto = parsePronto(src->codes[codeIndex].ccf);
      if (!pronto) continue;
      // Both sides are brought to the same merged form before they are compared. The tight
      // tolerance is for codes stored under kRawTemplate, the wide one for those rebuilt from a
      // template.
      const std::string why = roundTripMismatch(code.templateId == kRawTemplate, comparable(timings),
                                                comparable(pronto->timings));
      if (why.empty()) ++matched[e];
      else mismatches[e].push_back(why);
    }
    // An entry is a failure only if none of its codes matched. A toggle whose first code matches
    // and whose second differs appears in both maps, passes, and is counted here.
    for (const auto& [e, reasons] : mismatches) {
      ++compared;
      if (matched.count(e) == 0) fail("remote " + cells[0] + " key " + cells[4 + e] + ": " + reasons.front());
    }
    // Entries with a mismatch were counted in the loop before, so only the purely matching ones
    // are added. A toggle thus counts as one, even if both of its codes match.
    for (const auto& [e, n] : matched)
      if (mismatches.count(e) == 0) ++compared;
  }
  out << "listed remotes: " << listed << '\n';
  out << "round trip: " << sampled << " remotes, " << compared << " codes\n";
  for (size_t k = 0; k < keyKinds().size(); ++k) {
    const KeyKindCount& c = kindCounts[k];
    char share[32];
    std::snprintf(share, sizeof share, "%.1f %%", 100.0 * c.share());
    out << "key names: " << keyKinds()[k].name << ": " << c.named << " remotes name it, " << c.stored
        << " store it (" << share << ")\n";
    for (const std::string& miss : kindMisses[k])
      out << "key names: " << keyKinds()[k].name << " not stored: " << miss << '\n';
    // The floor applies to a data set made from the collection. A seed has the same figures
    // printed without being judged by them.
    if (fromCollection && c.share() < kKeyKindFloor)
      fail(std::string("key names: ") + keyKinds()[k].name + " stored by " + share + " of the remotes that name it");
  }

  for (const auto& [type, keys] : templateKeys) {
    const std::string kind(ir::kIrDbMachineTypeTable[static_cast<size_t>(type)].en);
    out << "template keys: " << kind << ": " << allDimmed[type] << " remotes store none of them\n";
    for (size_t k = 0; k < keys.size(); ++k) {
      const KeyKindCount& c = templateCounts[type][k];
      char share[32];
      std::snprintf(share, sizeof share, "%.1f %%", 100.0 * c.share());
      const std::string row = kind + ": " + templateKeyName(keys[k]);
      out << "template keys: " << row << ": " << c.named << " remotes name it, " << c.stored << " store it (" << share
          << ")\n";
      for (const std::string& miss : templateMisses[type][k])
        out << "template keys: " << row << " not stored: " << miss << '\n';
      if (fromCollection && c.share() < kKeyKindFloor)
        fail("template keys: " + row + " stored by " + share + " of the remotes that name it");
    }
  }
  // The keys read through a sign or a row of their kind alone, by kind.
  for (const auto& [type, ways] : audited) {
    const std::string kind = type > 0 && type < ir::kIrDbMachineTypes
                                 ? std::string(ir::kIrDbMachineTypeTable[static_cast<size_t>(type)].en)
                                 : std::to_string(type);
    // The init-capture gives the lambda its own reference to the map of this kind. A way that did
    // not occur is reported as 0 without adding an entry.
    auto count = [&ways = ways](KeyReadingWay way) {
      const auto it = ways.find(way);
      return it == ways.end() ? size_t{0} : it->second;
    };
    out << "sign and kind readings: " << kind << ": " << count(KeyReadingWay::SignAsArrow) << " arrows and "
        << count(KeyReadingWay::SignAsPlay) << " play keys drawn as signs, " << count(KeyReadingWay::FanAsPower)
        << " power keys named FAN, " << count(KeyReadingWay::KindRow) << " keys by rows of the kind alone, "
        << count(KeyReadingWay::OwnWord) << " after a word every key of the remote carries\n";
  }
  for (const auto& [type, n] : unread) {
    if (n == 0) continue;
    const std::string kind(ir::kIrDbMachineTypeTable[static_cast<size_t>(type)].en);
    out << "template keys: " << kind << ": " << n << " signs or bare FAN keys left unmapped (their remote's keys "
        << "do not say what they are)\n";
  }
  {
    // This file is written in each run that gets this far, with just its heading if nothing was
    // audited. The two files below need template keys. All are truncated first, so rows of an
    // earlier run do not remain, and binary mode keeps the line ends the same on each platform.
    std::ofstream audit(options.reportDir / kReadingsAuditFile, std::ios::binary | std::ios::trunc);
    audit << auditLines.str();
  }
  if (!templateKeys.empty()) {
    std::ofstream misses(options.reportDir / "key-name-misses.tsv", std::ios::binary | std::ios::trunc);
    misses << missLines.str();
    std::ofstream dimmed(options.reportDir / "all-keys-dimmed.tsv", std::ios::binary | std::ios::trunc);
    dimmed << dimmedLines.str();
  }

  if (fromCollection) checkBlindRecognition(options, source, out, fail);

  if (fromCollection && options.sizeFloors) checkSizeFloors(t.brands.size(), listed, keyCodes, fail);
  // The verdict depends on the failures collected so far, so a new check has to be placed above
  // this line to be part of it.
  out << (result.ok() ? "irdb check: ok" : "irdb check: FAILED (" + std::to_string(result.failures.size()) + ")")
      << '\n';
  return result;
}

}  // namespace irdbgen
