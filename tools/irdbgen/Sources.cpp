// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the remote definitions, converting their codes, and the rule
// tables that type remotes and map key names.
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <cstdlib>
#include <set>

#include "irengine/IrFrame.h"
#include "irengine/IrRecognise.h"
#include "irengine/IrTemplates.h"
#include "irengine/MVLocalIrDbLookups.h"
#include "platform/MVStringUtil.h"
#include "platform/Utf8.h"
#include "tools/irdbgen/IrDbGen.h"

#include "model/KeyNames.h"

namespace irdbgen {

// ================================================================ reading

namespace {

// Replaces the five predefined entities and numeric character references.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    const std::string_view ent = s.substr(i + 1, semi - i - 1);
    std::string rep;
    if (ent == "amp") rep = "&";
    else if (ent == "lt") rep = "<";
    else if (ent == "gt") rep = ">";
    else if (ent == "quot") rep = "\"";
    else if (ent == "apos") rep = "'";
    else if (ent.size() > 1 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string digits(ent.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (!digits.empty() && end != nullptr && *end == 0 && cp > 0 && cp < 0x110000) {
        mvstring::appendUtf8(rep, static_cast<char32_t>(cp));
      }
    }
    if (rep.empty()) {
      out += '&';
      continue;
    }
    out += rep;
    i = semi;
  }
  return out;
}

// The value of attribute `name` inside a tag text, or "".
std::string attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const size_t start = at + key.size();
  const size_t end = tag.find('"', start);
  if (end == std::string_view::npos) return {};
  return unescape(tag.substr(start, end - start));
}

}  // namespace

std::string decodeFileText(std::string_view bytes) {
  if (mvstring::isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) mvstring::appendUtf8(out, static_cast<unsigned char>(ch));
  return out;
}

std::string dropControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) continue;
    out += ch;
  }
  return out;
}

std::vector<SourceRemote> scanRemotes(std::string_view text) {
  static constexpr std::string_view kRemote = "<remote name=\"";
  static constexpr std::string_view kCode = "<code name=\"";
  static constexpr std::string_view kCodeNo = "\" codeno=\"";
  std::vector<SourceRemote> remotes;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t r = text.find(kRemote, pos);
    const size_t c = text.find(kCode, pos);
    if (r == std::string_view::npos && c == std::string_view::npos) break;
    if (r != std::string_view::npos && (c == std::string_view::npos || r < c)) {
      const size_t start = r + kRemote.size();
      size_t end = text.find("\">", start);
      const size_t line = text.find('\n', start);
      if (end == std::string_view::npos || (line != std::string_view::npos && line < end)) end = text.find('"', start);
      if (end == std::string_view::npos) break;
      SourceRemote remote;
      remote.name = dropControlCharacters(unescape(text.substr(start, end - start)));
      remotes.push_back(std::move(remote));
      pos = end;
      continue;
    }
    // A code: its name runs to the codeno attribute that follows.
    const size_t start = c + kCode.size();
    const size_t nameEnd = text.find(kCodeNo, start);
    if (nameEnd == std::string_view::npos) break;
    size_t close = text.find("</code>", nameEnd);
    const size_t nextCode = text.find(kCode, nameEnd);
    if (close == std::string_view::npos || (nextCode != std::string_view::npos && nextCode < close)) close = nextCode;
    if (close == std::string_view::npos) close = text.size();
    const std::string_view body = text.substr(nameEnd, close - nameEnd);
    SourceCode code;
    code.name = dropControlCharacters(unescape(text.substr(start, nameEnd - start)));
    const size_t dec = body.find("<decoding ");
    if (dec != std::string_view::npos) {
      size_t decEnd = body.find('>', dec);
      if (decEnd == std::string_view::npos) decEnd = body.size();
      const std::string_view tag = body.substr(dec, decEnd - dec);
      code.protocol = attribute(tag, "protocol");
      code.misc = attribute(tag, "misc");
    }
    const size_t ccf = body.find("<ccf>");
    if (ccf != std::string_view::npos) {
      const size_t ccfEnd = body.find("</ccf>", ccf);
      code.ccf = std::string(body.substr(ccf + 5, (ccfEnd == std::string_view::npos ? body.size() : ccfEnd) - ccf - 5));
    }
    if (remotes.empty()) remotes.push_back({});
    remotes.back().codes.push_back(std::move(code));
    pos = close;
  }
  return remotes;
}

// ================================================================ codes

std::optional<ProntoCode> parsePronto(std::string_view ccf, ProntoError* error) {
  auto fail = [error](ProntoError e) -> std::optional<ProntoCode> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  if (error != nullptr) *error = ProntoError::None;
  std::vector<uint32_t> words;
  size_t i = 0;
  while (i < ccf.size()) {
    while (i < ccf.size() && std::isspace(static_cast<unsigned char>(ccf[i]))) ++i;
    if (i >= ccf.size()) break;
    size_t j = i;
    uint32_t value = 0;
    while (j < ccf.size() && !std::isspace(static_cast<unsigned char>(ccf[j]))) {
      const char ch = ccf[j];
      int d = -1;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      if (d < 0 || j - i >= 4) return fail(ProntoError::Malformed);
      value = value * 16 + static_cast<uint32_t>(d);
      ++j;
    }
    if (j - i != 4) return fail(ProntoError::Malformed);
    words.push_back(value);
    i = j;
  }
  if (words.size() < 4) return fail(ProntoError::Malformed);
  if (words[0] != 0) return fail(ProntoError::Format);
  const uint32_t divisor = words[1];
  const size_t once = words[2] * 2;
  const size_t repeat = words[3] * 2;
  if (divisor == 0 || words.size() < 4 + once + repeat || once + repeat == 0) return fail(ProntoError::Malformed);
  const double period = divisor * 0.241246;
  ProntoCode code;
  code.carrier = static_cast<int>(std::lround(1000000.0 / period / 100.0)) * 100;
  const size_t first = once > 0 ? 4 : 4 + once;
  const size_t count = once > 0 ? once : repeat;
  code.onceEntries = once > 0 ? static_cast<int>(once) : 0;
  code.timings.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const auto us = static_cast<int32_t>(std::lround(words[first + k] * period));
    code.timings.push_back(k % 2 == 0 ? us : -us);
  }
  if (!code.timings.empty() && code.timings.back() < 0) code.timings.pop_back();
  return code;
}

ir::IrTimingArray closedSignal(const std::vector<int32_t>& timings) {
  ir::IrTimingArray closed;
  const size_t take = std::min(timings.size(), static_cast<size_t>(ir::kIrTimingCapacity - 1));
  for (size_t k = 0; k < take; ++k) closed.push(timings[k]);
  if (closed.count == 0) return closed;
  // A final space of at least 10 ms.
  int32_t& last = closed.entries[static_cast<size_t>(closed.count - 1)];
  if (last > 0) closed.push(ir::kIrClosingSpace);
  else if (last > ir::kIrClosingSpace) last = ir::kIrClosingSpace;
  return closed;
}

int extraCopies(std::string_view misc) {
  const size_t plus = misc.find("+ ");
  if (plus == std::string_view::npos) return 0;
  const std::string rest(misc.substr(plus + 2));
  char* end = nullptr;
  const long n = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || n < 1 || n > 64) return 0;
  const std::string_view word = std::string_view(end);
  if (word.rfind(" cop", 0) != 0) return 0;
  return static_cast<int>(n);
}

std::vector<uint16_t> templatesForProtocol(std::string_view p) {
  static const std::vector<std::pair<std::vector<std::string_view>, std::vector<uint16_t>>> table = {
      {{"NEC", "NEC1", "NEC2"}, {2, 177, 178, 185, 186}},
      {{"NECx", "NECx1", "NECx2"}, {1, 187, 188}},
      {{"Aiwa"}, {14, 189}},
      {{"48-NEC1", "48-NEC2"}, {113, 169}},
      {{"RC5"}, {6}},
      {{"RC6"}, {125, 126, 175, 176}},
      {{"MCE"}, {22, 23, 173, 174}},
      {{"Sony12"}, {160, 182}},
      {{"Sony15"}, {161, 183}},
      {{"Sony20"}, {162, 184}},
      {{"JVC"}, {31, 180}},
      {{"Panasonic", "Panasonic2", "Denon-K", "Teac-K"}, {12, 163}},
      {{"Panasonic_Old"}, {30}},
      {{"Sharp", "Sharp{1}", "Sharp{2}", "Denon", "Denon{1}", "Denon{2}"}, {8, 167}},
      {{"RCA", "RCA-38"}, {3, 164}},
      {{"RCA-38(Old)"}, {3, 165, 166}},
      {{"Thomson"}, {34, 191}},
      {{"RECS80"}, {16, 170, 171, 172, 179, 190}},
      {{"Emerson"}, {54}},
      {{"Mitsubishi"}, {55, 168}},
      {{"Nokia32"}, {156, 181}},
  };
  for (const auto& [names, ids] : table)
    for (std::string_view n : names)
      if (n == p) return ids;
  if (p.find("Kaseikyo") != std::string_view::npos) return {12, 163};
  return {};
}

namespace {

// Merges neighbours of one sign and drops zeros.
std::vector<int32_t> merged(const int32_t* begin, const int32_t* end) {
  std::vector<int32_t> out;
  for (const int32_t* p = begin; p != end; ++p) {
    if (*p == 0) continue;
    if (!out.empty() && (out.back() > 0) == (*p > 0)) out.back() += *p;
    else out.push_back(*p);
  }
  return out;
}

// The frame's expansion agrees with the source: same entries, each within
// 20 %, and the source goes on with a space or ends.
bool expansionMatches(const ir::IrFrame& frame, const std::vector<int32_t>& source) {
  ir::IrTimingArray expanded;
  const int n = ir::ir_frame_expand(&frame, true, expanded);
  if (n <= 0) return false;
  std::vector<int32_t> e = merged(expanded.entries.data(), expanded.entries.data() + n);
  if (!e.empty() && e.front() < 0) e.erase(e.begin());
  if (!e.empty() && e.back() < 0) e.pop_back();
  if (e.empty() || e.size() > source.size()) return false;
  for (size_t k = 0; k < e.size(); ++k) {
    if ((e[k] > 0) != (source[k] > 0)) return false;
    // The duration as a code blob carries it (16 us units, 127 a byte).
    const int64_t magnitude = std::abs(static_cast<int64_t>(e[k]));
    const int64_t full = magnitude / (127 * 16);
    const double want = static_cast<double>(full * 127 * 16 + (magnitude - full * 127 * 16 + 8) / 16 * 16);
    const double got = std::abs(static_cast<double>(source[k]));
    if (std::abs(want - got) > 0.2 * want) return false;
  }
  return e.size() == source.size() || source[e.size()] < 0;
}

// Recognises the timings with the one template, or nothing.
std::unique_ptr<ir::IrFrame> decodeWith(uint16_t templateId, const std::vector<int32_t>& timings) {
  const ir::IrTemplate* tpl = ir::ir_template_find(templateId);
  if (tpl == nullptr || timings.empty()) return nullptr;
  const ir::IrTimingArray closed = closedSignal(timings);
  auto frame = ir::ir_recognise_in(tpl, 1, closed, closed.count);
  if (frame == nullptr || frame->templateId != templateId) return nullptr;
  if (!expansionMatches(*frame, timings)) return nullptr;
  return frame;
}

CodeRecord recordOf(const ir::IrFrame& frame) {
  const int count = frame.symbolCount > 0 ? std::min<int>(frame.symbolCount, static_cast<int>(frame.symbols.size()))
                                          : static_cast<int>(frame.symbols.size());
  return {static_cast<uint8_t>(frame.templateId),
          packSymbols(frame.templateId, std::string_view(frame.symbols).substr(0, static_cast<size_t>(count)))};
}

}  // namespace

std::string packSymbols(uint16_t templateId, std::string_view symbols) {
  std::string out;
  if (ir::irDbHexFormTemplate(templateId)) {
    auto digit = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      return 0;
    };
    for (size_t k = 0; k < symbols.size(); k += 2) {
      const int hi = digit(symbols[k]);
      const int lo = k + 1 < symbols.size() ? digit(symbols[k + 1]) : 0;
      out += static_cast<char>((hi << 4) | lo);
    }
    return out;
  }
  for (size_t k = 0; k < symbols.size(); k += 8) {
    uint8_t byte = 0;
    for (size_t b = 0; b < 8; ++b) {
      byte = static_cast<uint8_t>(byte << 1);
      if (k + b < symbols.size() && symbols[k + b] == '1') byte |= 1;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

std::string runLengthBytes(const std::vector<int32_t>& timings) {
  std::string out;
  const std::vector<int32_t> runs = merged(timings.data(), timings.data() + timings.size());
  for (const int32_t d : runs) {
    const uint8_t polarity = d > 0 ? 0x80 : 0x00;
    int64_t magnitude = std::abs(static_cast<int64_t>(d));
    while (magnitude >= 127 * 16) {
      out += static_cast<char>(polarity | 0x7F);
      magnitude -= 127 * 16;
    }
    const int64_t units = (magnitude + 8) / 16;
    if (units != 0) out += static_cast<char>(polarity | units);
  }
  return out;
}

std::optional<ConvertedCode> convertCode(const SourceCode& code, int* carrier, CodeSkip* skip) {
  if (skip != nullptr) *skip = CodeSkip::None;
  ProntoError error = ProntoError::None;
  const auto pronto = parsePronto(code.ccf, &error);
  if (!pronto) {
    if (skip != nullptr) *skip = error == ProntoError::Format ? CodeSkip::Format : CodeSkip::Malformed;
    return std::nullopt;
  }
  if (carrier != nullptr) *carrier = pronto->carrier;
  if (pronto->timings.empty()) {
    if (skip != nullptr) *skip = CodeSkip::Malformed;
    return std::nullopt;
  }
  for (const uint16_t id : templatesForProtocol(code.protocol)) {
    auto frame = decodeWith(id, pronto->timings);
    if (frame == nullptr) continue;
    const ir::IrTemplate* tpl = ir::ir_template_find(frame->templateId);
    ConvertedCode out;
    int first = 0;
    auto partner = ir::ir_frame_toggle_by_id(frame.get(), first);
    if (partner != nullptr && partner->templateId != ir::kIrNoTemplate) {
      // Id-toggled pair: code A is the first of the pair.
      if (first == 0) std::swap(frame, partner);
      out.a = recordOf(*frame);
      out.b = recordOf(*partner);
      return out;
    }
    const std::vector<int> toggles = tpl->togglePositionsInText();
    if (!toggles.empty()) {
      for (const int p : toggles)
        if (p < static_cast<int>(frame->symbols.size())) frame->symbols[static_cast<size_t>(p)] = '0';
      auto b = ir::ir_frame_toggle_bits(frame.get(), first);
      out.a = recordOf(*frame);
      if (b != nullptr) out.b = recordOf(*b);
      return out;
    }
    out.a = recordOf(*frame);
    return out;
  }
  // Raw: one copy of the signal, final space dropped.
  std::vector<int32_t> timings = pronto->timings;
  const int copies = extraCopies(code.misc);
  if (copies > 0 && pronto->onceEntries > 0) {
    const size_t keep = static_cast<size_t>(pronto->onceEntries / (copies + 1));
    if (keep > 0 && keep < timings.size()) timings.resize(keep);
    if (!timings.empty() && timings.back() < 0) timings.pop_back();
  }
  ConvertedCode out;
  out.raw = true;
  out.a.templateId = kRawTemplate;
  out.a.data = runLengthBytes(timings);
  if (out.a.data.empty() || out.a.data.size() > kMaxCodeData) {
    if (skip != nullptr) *skip = CodeSkip::Oversized;
    return std::nullopt;
  }
  return out;
}

// ================================================================ keys

std::string normaliseKeyName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (out.rfind("KEY_", 0) == 0) out.erase(0, 4);
  return out;
}

std::string keyNameSpelling(std::string_view normalised) {
  std::string_view s = normalised;
  for (const std::string_view lead : {"BTN_", "BUTTON_", "X_KEY_"})
    if (s.rfind(lead, 0) == 0) s.remove_prefix(lead.size());
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // A name drawn in signs alone keeps its strokes: "|_|" (a square, a stop
  // key's picture) is not the pause key's "||".
  const bool signsOnly = std::none_of(s.begin(), s.end(), alnum);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_' && signsOnly) {
      out += c;
      continue;
    }
    if (c == '_' || c == '.' || c == '/' || c == ' ' || c == '(' || c == ')' || c == '\'' || c == '"') continue;
    if (c == '-' && i > 0 && i + 1 < s.size() && (alnum(s[i - 1]) || s[i - 1] == '+' || s[i - 1] == '-') &&
        alnum(s[i + 1]))
      continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

namespace {

// The rank of a key drawn as a sign (or a fan's bare "FAN" as its power key):
// after every name of the key's row.
constexpr int kSignRank = 50;

// Every stem followed by every ending, stems first ("CH_UP", "CH+", ...).
std::vector<std::string> crossed(const std::vector<std::string>& stems, const std::vector<std::string>& endings) {
  std::vector<std::string> out;
  for (const std::string& stem : stems)
    for (const std::string& ending : endings) out.push_back(stem + "_" + ending);
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

const std::vector<KeyNameRow>& keyNameTable() {
  // Within a row the first spelling a remote has wins; new spellings go to
  // the end of their row so that the ones before keep winning.
  static const std::vector<KeyNameRow> table = [] {
    const std::vector<std::string> channel = {"CH", "CHANNEL", "CHAN", "PROG", "PROGRAM", "PRG", "PR", "P", "C/P",
                                              "KANAL"};
    const std::vector<std::string> volume = {"VOL", "VOLUME", "LAUTST"};
    const std::vector<std::string> up = {"UP", "+", "PLUS"};
    const std::vector<std::string> down = {"DOWN", "DN", "DWN", "-", "MINUS"};
    const std::vector<std::string> cursor = {"CURSOR", "CUR", "ARROW", "MENU", "NAV", "ARROWS", "MOVE", "SELECT"};
    auto arrow = [&cursor](const std::string& way) {
      return std::vector<std::string>{way} + crossed(cursor, {way}) + std::vector<std::string>{way + "_ARROW"};
    };
    std::vector<KeyNameRow> t;
    const std::array<const char*, 10> digitWords = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                                                   "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    for (int d = 0; d < 10; ++d) {
      const std::string n = std::to_string(d);
      t.push_back(
          {d, {n, "NUMERIC_" + n, "NUM_" + n, "DIGIT_" + n, "NUMBER_" + n, digitWords[static_cast<size_t>(d)]}});
    }
    // A "0/AV" key is the 0 of the pad (a press alone may also choose the
    // AV input).
    t.push_back({0, {"0/AV"}});
    t.push_back({800,
                 {"POWER", "STANDBY", "ON/OFF", "STANDBY/ON", "ON/STANDBY", "POWER_ON/OFF", "STANDBY_ON/OFF",
                  "POWER_TOGGLE", "PWR", "POW", "OPERATE"}});
    t.push_back({801,
                 {"INPUT", "SOURCE", "SWITCHVIDEOMODE", "TV/AV", "INPUT_SELECT", "INPUT_SEL", "SRC", "SOURCE_SELECT",
                  "SELECT_SOURCE", "INPUT_SELECTOR", "TV/VIDEO"}});
    // A TV's "AV" key steps through its inputs; an amplifier's or a box's
    // chooses other things.
    t.push_back({801, {"AV"}, kTv});
    t.push_back({803, {"LAST", "RECALL", "PRE-CH", "PREV_CH"}});
    t.push_back({804, {"MUTE", "MUTING", "VOL_MUTE", "VOLUME_MUTE", "MUTE/UNMUTE", "SOUND_MUTE", "STUMM", "TON_AUS"}});
    t.push_back({805, {"-/--", "DIGITS"}});
    t.push_back({806, {"BACK", "RETURN", "GO_BACK", "RET"}});
    t.push_back({807, std::vector<std::string>{"CHANNELUP", "CH+", "P+"} + crossed(channel, up)});
    t.push_back({808, std::vector<std::string>{"CHANNELDOWN", "CH-", "P-"} + crossed(channel, down)});
    // An amplifier's master level ("masterUp") is its volume, not an arrow.
    t.push_back({809, std::vector<std::string>{"VOLUMEUP", "VOL+"} +
                          crossed(volume, up + std::vector<std::string>{"INC"}) + crossed({"MASTER"}, up) +
                          std::vector<std::string>{"LAUTER"}});
    t.push_back({810, std::vector<std::string>{"VOLUMEDOWN", "VOL-"} +
                          crossed(volume, down + std::vector<std::string>{"DEC"}) + crossed({"MASTER"}, down) +
                          std::vector<std::string>{"LEISER"}});
    t.push_back({813, {"ZOOMIN", "ZOOM+", "ZOOM_UP", "ZOOM_PLUS", "ZOOM_T", "ZOOM_TELE", "DIGITAL_ZOOM+",
                       "D.ZOOM+"}});
    t.push_back({814, {"ZOOMOUT", "ZOOM-", "ZOOM_DOWN", "ZOOM_DN", "ZOOM_MINUS", "ZOOM_W", "DIGITAL_ZOOM-",
                       "D.ZOOM-"}});
    // A camera's zoom: tele and wide (on other remotes the letters or a
    // picture's width).
    t.push_back({813, {"T", "TELE"}, kCamera});
    t.push_back({814, {"W", "WIDE", "ZOOM_WIDE"}, kCamera});
    // The centre of a remote's arrows: its OK key ("NAV_ENTER", "CURSOR_OK").
    t.push_back({817, std::vector<std::string>{"OK", "SELECT", "ENTER", "OKAY", "ENTER/OK", "OK/SELECT", "OK/ENTER",
                                               "ENT"} +
                          crossed({"NAV", "CURSOR", "CUR", "ARROW"}, {"ENTER", "OK", "SELECT"})});
    t.push_back({818, arrow("UP")});
    t.push_back({819, arrow("DOWN") + std::vector<std::string>{"CURSOR_DN", "CUR_DN", "ARROW_DN", "DN"}});
    t.push_back({820, arrow("LEFT") + std::vector<std::string>{"CURSOR_<"}});
    t.push_back({821, arrow("RIGHT") + std::vector<std::string>{"CURSOR_>"}});
    // Arrows drawn as signs, on kinds whose appliance plays nothing (a
    // player's ">" is its play key); a remote's arrows of another name win.
    // These read a sign alone: on a remote, its other keys settle what a
    // sign is (readRemoteKeyNames).
    for (const int type : {kTv, kSetTopBox, kProjector}) {
      t.push_back({818, {"^"}, type, kSignRank});
      t.push_back({820, {"<"}, type, kSignRank});
      t.push_back({821, {">"}, type, kSignRank});
    }
    t.push_back({822, {"MENU", "MAIN_MENU", "SETUP_MENU"}});
    t.push_back({823, {"EXIT", "QUIT", "ESC", "ESCAPE"}});
    // The collection's French and German words: "avance rapide", "retour
    // arrière", "spulen vorwärts/rückwärts schnell", "Wiedergabe".
    t.push_back({824, {"FASTFORWARD", "FORWARD", "FF", "FFWD", "FWD", "FAST_FWD", "AVANCERAP", "AVANCE_RAPIDE",
                       "SPULEN_VORW_SCHNELL", "VORSPULEN"}});
    t.push_back({825, {"REWIND", "REW", "FAST_REWIND", "FAST_BACKWARD", "FAST_REVERSE", "RETOURARR",
                       "RETOUR_ARRIERE", "SPULEN_RUECKW_SCHNELL", "ZURUECKSPULEN", "RWND", "FAST_RWND"}});
    t.push_back({826, {"PLAY", "PLAYPAUSE", "WIEDERGABE"}});
    // "||" is drawn on a pause key only; "II" may as well be a second sound.
    t.push_back({827, {"PAUSE", "PAUSE/STILL", "STILL/PAUSE", "PAUSE/STEP", "PAUSE/SLOW", "||"}});
    // A player's still picture is its pause; a TV's freezes the picture.
    t.push_back({827, {"STILL"}, kDvd});
    t.push_back({828, {"PREVIOUS", "PREVIOUSSONG", "PREV", "PREVIOUS_TRACK", "PREV_TRACK", "SKIP_BACK", "SKIP-",
                       "SKIP_REV", "SKIP_BACKWARD", "|<<", "SKIP_|<<"}});
    t.push_back({829, {"NEXT", "NEXTSONG", "NEXT_TRACK", "SKIP_FWD", "SKIP_FORWARD", "SKIP+", "SKIP_FORW", ">>|",
                       "SKIP_>>|"}});
    t.push_back({830, {"PAGEUP", "PAGE+"}});
    t.push_back({831, {"PAGEDOWN", "PAGE_DN", "PAGE-"}});
    // A player's chapter keys step as its track keys do: its previous and
    // next keys where it has no others; beside them they keep their names.
    // Every way of writing a chapter and a direction the collection has
    // ("chapter_forward", "chapt_prev", "CHAPTER_MINUS").
    const std::vector<std::string> chapter = {"CHAP", "CHAPTER", "CHAPT"};
    t.push_back({828, std::vector<std::string>{"CHAP-", "CHAPTER-", "CHAP_DOWN", "CHAPTER_DOWN", "CHAP_PREV",
                                               "CHAPTER_PREV", "PREV_CHAP", "PREV_CHAPTER", "CHAPTER_BACK"} +
                          crossed(chapter, {"-", "DOWN", "PREV", "PREVIOUS", "BACK", "REV", "MINUS", "<<"}) +
                          crossed({"PREV", "PREVIOUS"}, chapter),
                 kNoType, 100, true});
    t.push_back({829, std::vector<std::string>{"CHAP+", "CHAPTER+", "CHAP_UP", "CHAPTER_UP", "CHAP_NEXT",
                                               "CHAPTER_NEXT", "NEXT_CHAP", "NEXT_CHAPTER", "CHAPTER_FWD"} +
                          crossed(chapter, {"+", "UP", "NEXT", "FWD", "FORWARD", "PLUS", ">>"}) +
                          crossed({"NEXT"}, chapter),
                 kNoType, 100, true});
    // A fan's keys; on other remotes these names mean other things (a
    // player's tape speed, a TV's picture mode).
    t.push_back({836, {"MODE", "FAN_MODE", "WIND_MODE"}, kFan});
    t.push_back({837, {"SWING", "OSCILLATE", "OSCILLATION", "FAN_SWING", "ROTATE", "ROTATION"}, kFan});
    // A bare "FAN" is read by the remote's other keys (readRemoteKeyNames).
    t.push_back({838, {"SPEED", "FAN_SPEED", "WIND_SPEED"}, kFan});
    t.push_back({839, {"EJECTCD", "EJECTCLOSECD", "OPEN", "EJECT", "OPEN/CLOSE", "CD_EJECT"}});
    // A camera's shutter (a camcorder's recording key when it has no photo
    // key) and its self-timer; elsewhere a timer is a recorder's.
    t.push_back({852,
                 {"SHUTTER", "TRIGGER", "SHOOT", "SNAPSHOT", "SNAP", "CAPTURE", "PHOTO", "PHOTO_SHOT", "S",
                  "START/STOP"},
                 kCamera});
    t.push_back({853, {"SELF_TIMER", "SHUTTER_DELAY", "TIMER", "DELAY", "2S", "2SEC", "TWO_SEC"}, kCamera});
    t.push_back({1010, {"HOME", "HOMEPAGE"}});
    t.push_back({1011, {"SETUP"}});
    return t;
  }();
  return table;
}

const std::vector<KeyNamePrefix>& keyNamePrefixes() {
  static const std::vector<KeyNamePrefix> prefixes = {
      {kNoType, {"SYSTEM", "MASTER", "MAIN"}},
      {kTv, {"TV"}},
      {kDvd, {"DVD", "VCR", "VTR", "BD", "LD"}},
      {kSetTopBox, {"SAT", "STB", "CBL", "CABLE", "DBS"}},
      {kAmplifier, {"AMP", "RCVR", "AUDIO", "AV"}},
      {kProjector, {"PROJ", "PJ"}},
      {kCamera, {"CAM"}},
  };
  return prefixes;
}

namespace {

// A spelling as the table reads it: the rows that have it, each with the
// machine type it serves, the key type and the rank.
struct Spelled {
  int machineType;
  int keyType;
  int rank;
  bool ownName;
};
using SpellingMap = std::map<std::string, std::vector<Spelled>, std::less<>>;

const SpellingMap& spellings() {
  static const SpellingMap map = [] {
    SpellingMap m;
    for (const KeyNameRow& row : keyNameTable())
      for (size_t r = 0; r < row.names.size(); ++r)
        m[keyNameSpelling(row.names[r])].push_back(
            {row.machineType, row.keyType, row.firstRank + static_cast<int>(r), row.ownName});
    return m;
  }();
  return map;
}

// A reading of a spelling: the key type, the rank, and whether a row of the
// remote's kind alone gave it.
struct Read {
  int keyType = 0;
  int rank = 0;
  bool kindRow = false;
  bool ownName = false;  // see KeyNameReading
  // Read through the word of another appliance than the remote's: that
  // appliance's machine type (kTv for a recorder's "TV_POWER"); else -1.
  int otherAppliance = -1;
};

// The first row of the spelling that serves the machine type.
std::optional<Read> spelled(std::string_view spelling, int machineType) {
  const auto& m = spellings();
  const auto it = m.find(spelling);
  if (it == m.end()) return std::nullopt;
  for (const Spelled& s : it->second)
    if (s.machineType == kNoType || s.machineType == machineType)
      return Read{s.keyType, s.rank, s.machineType != kNoType, s.ownName};
  return std::nullopt;
}

// Ranks of the readings after the plain name: the remote's own appliance's
// prefix, a trailing toggle digit ("OK0", "VOL_UP1"), another appliance's
// prefix.
constexpr int kOwnPrefixRank = 100;
constexpr int kDigitRank = 1000;
// A half of a pair read by its twin's spellings: after its remote's names
// that read as written and through its own appliance's word.
constexpr int kPairRank = 500;
// The Back key (a menu's way back), which no pair's back is.
constexpr int kBackKeyType = 806;
constexpr int kOtherPrefixRank = 10000;

// Key types an appliance's prefix never stands before: "TV1" is a second
// TV and "AV_SELECT" chooses an input, not a digit or the OK key.
bool prefixable(int keyType, std::string_view spelling) { return keyType > 9 && spelling != "SELECT"; }

constexpr int kInputKey = 801;

// The words of an input key alone, without what it switches between ("AV",
// "TV/VIDEO").
bool isInputWord(std::string_view spelling) {
  return spelling == "INPUT" || spelling == "SOURCE" || spelling == "SRC" || spelling == "INPUTSELECT" ||
         spelling == "INPUTSEL" || spelling == "SOURCESELECT" || spelling == "SELECTSOURCE" ||
         spelling == "INPUTSELECTOR";
}

// The rest of a spelling without an appliance's word (and the digit that may
// number it: "VTR2_POWER") at its front or at its end ("MUTE-TV", "VOLUME+(TV)"),
// or nothing; each rest says whether the word stood at the end.
std::vector<std::pair<std::string_view, bool>> withoutAppliance(std::string_view s, std::string_view word) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<std::pair<std::string_view, bool>> rests;
  if (s.size() > word.size() && s.substr(0, word.size()) == word) {
    const std::string_view rest = s.substr(word.size());
    rests.emplace_back(rest, false);
    if (rest.size() > 1 && isDigit(rest.front())) rests.emplace_back(rest.substr(1), false);
  }
  std::string_view tail = s;
  if (!tail.empty() && isDigit(tail.back())) tail.remove_suffix(1);
  if (tail.size() > word.size() && tail.substr(tail.size() - word.size()) == word)
    rests.emplace_back(tail.substr(0, tail.size() - word.size()), true);
  return rests;
}

// The reading of a spelling as a table name, or as one with an appliance's
// word.
std::optional<Read> readSpelling(std::string_view s, int machineType) {
  if (auto plain = spelled(s, machineType)) return plain;
  std::optional<Read> best;
  for (const KeyNamePrefix& p : keyNamePrefixes()) {
    const int rank = p.type == kNoType || p.type == machineType ? kOwnPrefixRank : kOtherPrefixRank;
    for (const std::string_view word : p.words)
      for (const auto& [rest, atEnd] : withoutAppliance(s, word)) {
        auto found = spelled(rest, machineType);
        if (!found || !prefixable(found->keyType, rest)) continue;
        // An input key followed by a source ("SRC_TV", "INPUT_DVD") chooses
        // that source, and another appliance's ("TV_INPUT" on an amplifier's
        // remote) steps through that appliance's inputs: neither is the
        // remote's own input key. A TV's "AV/TV" and "AV source" are.
        if (found->keyType == kInputKey && word != "AV" &&
            ((atEnd && isInputWord(rest)) || rank == kOtherPrefixRank))
          continue;
        // An input written with a source and its number ("INPUT_AV1" beside
        // "INPUT_AV2") chooses that input.
        if (found->keyType == kInputKey && atEnd && s.back() >= '0' && s.back() <= '9') continue;
        found->rank += rank;
        found->ownName = true;
        if (rank == kOtherPrefixRank) found->otherAppliance = p.type;
        if (!best || found->rank < best->rank) best = found;
      }
  }
  return best;
}

// The reading of a normalised name alone.
std::optional<Read> readName(std::string_view normalised, int machineType) {
  const std::string s = keyNameSpelling(normalised);
  if (s.empty()) return std::nullopt;
  if (auto found = readSpelling(s, machineType)) return found;
  // A toggle digit after a word: never a digit key itself.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.size() < 2 || !isDigit(s.back()) || isDigit(s[s.size() - 2])) return std::nullopt;
  auto found = readSpelling(std::string_view(s).substr(0, s.size() - 1), machineType);
  if (!found || found->keyType <= 9) return std::nullopt;
  // An input written with a source and its number ("INPUT_AV1" beside
  // "INPUT_AV2") chooses that input: no toggle digit of the input key.
  if (found->keyType == kInputKey && found->ownName) return std::nullopt;
  found->rank += kDigitRank;
  return found;
}

// A player's stop key, and rewind and forward drawn as signs (which the
// table leaves unmapped: a "<<" may as well step back a track).
bool stopOrWindSign(std::string_view spelling) {
  return spelling == "STOP" || spelling == "[]" || spelling == "<<" || spelling == ">>";
}

// The signs a remote's keys must say the meaning of: ">", "<", "^", and a
// "v" on a remote with a "^" (elsewhere a keyboard's letter).
bool isSign(std::string_view spelling, bool caret) {
  return spelling == ">" || spelling == "<" || spelling == "^" || (spelling == "V" && caret);
}

// Words of a player or a tuner of a music system ("CD_PLAY", "TAPE-STOP",
// "tuner1"), and the leads some remotes give every key ("BNpower",
// "b_menu"). On a system's remote they name the part a key works, so they
// are no appliance's prefix; but where every key of a remote whose name
// does not read alone carries one, the remote is that part's own, and the
// word says nothing.
const std::vector<std::string_view>& ownWords() {
  static const std::vector<std::string_view> words = {"CD",    "CDR", "TAPE", "MD",  "DCC", "TUNER", "TUN",
                                                      "DECK",  "DV",  "AUX",  "PHONO", "AMPTUN", "CBLSAT",
                                                      "BN",    "B"};
  return words;
}

// The longest of ownWords that every key of a remote whose name does not
// read alone carries in front of more (two keys at least), or "".
std::string_view remotesOwnWord(const std::vector<std::string>& spellings, const std::vector<bool>& read) {
  std::string_view best;
  for (const std::string_view word : ownWords()) {
    if (word.size() <= best.size()) continue;
    size_t carrying = 0;
    bool all = true;
    for (size_t k = 0; k < spellings.size() && all; ++k) {
      const std::string& s = spellings[k];
      const bool carries = s.size() > word.size() && std::string_view(s).substr(0, word.size()) == word;
      carrying += carries ? 1 : 0;
      all = carries || read[k];
    }
    if (all && carrying >= 2) best = word;
  }
  return best;
}

}  // namespace

namespace {

// The words of a normalised key name: its runs of letters and digits.
std::vector<std::string> nameWordsOf(std::string_view name) {
  std::vector<std::string> words(1);
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) words.back() += c;
    else if (!words.back().empty()) words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The words of the halves of the pad's pairs, as a key name writes them
// after or before its appliance ("VCR1-REVERSE" beside "VCR1-FORWARD"):
// each half's key type and its twin's.
struct PadHalf {
  std::vector<std::string_view> words;
  int keyType;
  int twinType;
};
const PadHalf kPadHalves[] = {
    {{"REW", "REWIND", "RWD", "REV", "REVERSE", "BACK", "BWD", "BACKWARD"}, 825, 824},
    {{"FF", "FFWD", "FWD", "FORWARD", "FORW"}, 824, 825},
    {{"PREV", "PREVIOUS"}, 828, 829},
    {{"NEXT"}, 829, 828},
};

const PadHalf* padHalfOf(std::string_view word) {
  for (const PadHalf& half : kPadHalves)
    if (std::find(half.words.begin(), half.words.end(), word) != half.words.end()) return &half;
  return nullptr;
}

}  // namespace

std::optional<std::pair<int, int>> keyTypeOf(std::string_view normalised, int machineType) {
  const auto found = readName(normalised, machineType);
  if (!found) return std::nullopt;
  return std::make_pair(found->keyType, found->rank);
}

std::vector<KeyNameReading> readRemoteKeyNames(const std::vector<std::string>& normalised, int machineType) {
  std::vector<KeyNameReading> out(normalised.size());
  std::vector<std::string> spellings(normalised.size());
  // What the remote's keys say: transport keys, a play key and a power key
  // of their own names, an up arrow drawn as "^".
  bool transport = false;
  bool ownPlay = false;
  bool power = false;
  bool caret = false;
  std::vector<std::optional<Read>> alone(normalised.size());
  std::vector<bool> read(normalised.size());
  // A half of a pair the remote writes its own way ("skip_bck" beside
  // "skip_fwd", "fast_rwd" beside "FASTFORWARD") reads as the key names'
  // reader spells it, after the names that read as written.
  const std::vector<std::vector<std::string>> paired = mvkeynames::pairSpellings(normalised);
  for (size_t k = 0; k < normalised.size(); ++k) {
    spellings[k] = keyNameSpelling(normalised[k]);
    alone[k] = readName(normalised[k], machineType);
    for (size_t p = 0; !alone[k] && p < paired[k].size(); ++p) {
      alone[k] = readName(paired[k][p], machineType);
      // A pair's back is a winding or a step back, never the Back key
      // ("vcr1-reverse" spelled "vcr1-back" beside "vcr1-forward").
      if (alone[k] && alone[k]->keyType == kBackKeyType) alone[k].reset();
      if (alone[k]) alone[k]->rank += kPairRank;
    }
    read[k] = alone[k].has_value();
  }
  const std::string_view ownWord = remotesOwnWord(spellings, read);
  for (size_t k = 0; k < normalised.size(); ++k) {
    const std::string& s = spellings[k];
    auto found = alone[k];
    bool byOwnWord = false;
    if (!found && !ownWord.empty()) {
      // The name after the word every key of the remote carries, its
      // digits too ("CD_1" on a CD player's remote is its 1).
      found = readSpelling(std::string_view(s).substr(ownWord.size()), machineType);
      // A player's "last" ("cd_last") steps back a track; it is no TV's
      // last channel.
      if (found && found->keyType == 803) found.reset();
      if (found) found->rank += kOwnPrefixRank;
      byOwnWord = found.has_value();
    }
    if (found) {
      out[k].type = std::make_pair(found->keyType, found->rank);
      out[k].way = byOwnWord ? KeyReadingWay::OwnWord : found->kindRow ? KeyReadingWay::KindRow : KeyReadingWay::Table;
      out[k].ownName = found->ownName;
      out[k].otherAppliance = found->otherAppliance;
    }
    transport = transport || stopOrWindSign(s) || (found && (found->keyType == 824 || found->keyType == 825));
    ownPlay = ownPlay || (found && found->keyType == 826);
    power = power || (found && found->keyType == 800);
    caret = caret || s == "^";
  }
  // A half of a pad pair whose name no row reads ("VCR1-REVERSE") beside
  // its twin read as a pad key ("VCR1-FORWARD" as fast forward): the other
  // key of the pair, as the twin is read, after the names read as written.
  {
    const std::vector<std::vector<std::string>> words = [&] {
      std::vector<std::vector<std::string>> all;
      for (const std::string& name : normalised) all.push_back(nameWordsOf(name));
      return all;
    }();
    for (size_t k = 0; k < normalised.size(); ++k) {
      if (out[k].type) continue;
      for (size_t at = 0; at < words[k].size() && !out[k].type; ++at) {
        const PadHalf* half = padHalfOf(words[k][at]);
        if (half == nullptr) continue;
        for (size_t j = 0; j < normalised.size() && !out[k].type; ++j) {
          const KeyNameReading& twin = out[j];
          if (j == k || !twin.type || twin.type->first != half->twinType || words[j].size() != words[k].size() ||
              padHalfOf(words[j][at]) == nullptr || padHalfOf(words[j][at])->keyType != half->twinType)
            continue;
          bool same = true;
          for (size_t i = 0; i < words[k].size() && same; ++i) same = i == at || words[j][i] == words[k][i];
          if (!same) continue;
          out[k] = twin;
          out[k].type = std::make_pair(half->keyType, twin.type->second + kPairRank);
        }
      }
    }
  }
  for (size_t k = 0; k < normalised.size(); ++k) {
    const std::string& s = spellings[k];
    KeyNameReading& r = out[k];
    if (isSign(s, caret)) {
      r = {};
      if (transport && !ownPlay) {
        // Beside rewind, forward or stop, and no play key of another name:
        // ">" plays; what "<", "^" or "v" do there the keys do not say.
        if (s == ">") r = {std::make_pair(826, kSignRank), KeyReadingWay::SignAsPlay};
        else r.way = KeyReadingWay::Unclear;
        continue;
      }
      // An arrow, where the kind reads the sign as one; "v" below a "^".
      const auto arrow = readName(s == "V" ? "^" : s, machineType);
      if (arrow && arrow->keyType >= 818 && arrow->keyType <= 821)
        r = {std::make_pair(s == "V" ? 819 : arrow->keyType, arrow->rank), KeyReadingWay::SignAsArrow};
      continue;
    }
    // A fan's bare "FAN" works its motor or steps its speed: beside a power
    // key the keys do not say which; without one it is the fan's on/off.
    if (machineType == kFan && s == "FAN") {
      if (power) r = {std::nullopt, KeyReadingWay::Unclear};
      else r = {std::make_pair(800, kSignRank), KeyReadingWay::FanAsPower};
    }
  }
  return out;
}

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<bool> colourSetKeys(const std::vector<std::string>& normalised) {
  std::vector<std::vector<std::string>> words;
  for (const std::string& name : normalised) words.push_back(nameWordsOf(name));
  const auto restFrom = [](const std::vector<std::string>& w, size_t first) {
    std::string rest;
    for (size_t i = first; i < w.size(); ++i) rest += w[i] + "\n";
    return rest;
  };
  std::map<std::string, std::set<std::string>> lettersBefore;
  for (const auto& w : words)
    if (w.size() >= 2 && (w[0] == "R" || w[0] == "G" || w[0] == "Y" || w[0] == "B"))
      lettersBefore[restFrom(w, 1)].insert(w[0]);
  std::vector<bool> out(normalised.size(), false);
  for (size_t k = 0; k < words.size(); ++k)
    for (size_t first = 1; first < words[k].size() && !out[k]; ++first) {
      const auto it = lettersBefore.find(restFrom(words[k], first));
      out[k] = it != lettersBefore.end() && it->second.size() >= 2;
    }
  return out;
}

std::string namedKeyText(std::string_view name, bool asWritten) {
  std::string text(name);
  if (text.size() > 4 && normaliseKeyName(text.substr(0, 4)).empty()) text.erase(0, 4);
  // The leads some remotes give every key ("X_KEY_MUSIC", "BTN_STOP") say
  // nothing of the key.
  for (const std::string_view lead : {"BTN_", "BUTTON_", "X_KEY_"}) {
    if (text.size() > lead.size() && normaliseKeyName(text.substr(0, lead.size())) == lead) {
      text.erase(0, lead.size());
      break;
    }
  }
  // A name drawn in signs alone keeps its strokes ("|_|" is no "| |").
  const bool signsOnly =
      std::none_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  if (!signsOnly) std::replace(text.begin(), text.end(), '_', ' ');
  const bool hasLower = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const bool hasUpper = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (hasUpper && !hasLower && !asWritten) {
    bool wordStart = true;
    for (char& c : text) {
      if (isAsciiLetter(c)) {
        c = wordStart ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        wordStart = false;
      } else {
        wordStart = c == ' ';
      }
    }
  }
  return text;
}

std::string typedKeyText(int keyType, int number) {
  // The English texts of the string tables' key-type names (IRKeyType_...).
  static const std::map<int, std::string_view> words = {
      {800, "Power"},        {801, "Input"},        {803, "Recall"},       {804, "Mute"},
      {806, "Back"},         {807, "Channel up"},   {808, "Channel down"}, {809, "Volume up"},
      {810, "Volume down"},  {813, "Zoom in"},      {814, "Zoom out"},     {817, "OK"},
      {818, "Up"},           {819, "Down"},         {820, "Left"},         {821, "Right"},
      {822, "Menu"},         {823, "Exit"},         {824, "Fast forward"}, {825, "Rewind"},
      {826, "Play"},         {827, "Pause"},        {828, "Previous"},     {829, "Next"},
      {830, "Page up"},      {831, "Page down"},    {836, "Fan mode"},     {837, "Swing"},
      {838, "Speed"},        {839, "Eject"},        {852, "Shutter"},      {853, "Delayed shutter"},
      {1010, "Home"},        {1011, "Settings"},
  };
  const auto it = words.find(keyType);
  if (it == words.end()) return {};
  return std::string(it->second) + " " + std::to_string(number);
}

// ================================================================ typing

namespace {

// Types win ties in this order.
constexpr std::array<int, 11> kTieOrder = {kTv,     kSetTopBox, kDvd,    kAmplifier, kOttBox,         kProjector,
                                           kCamera, kFan,       kIptv,   kIrSwitch,  kAirConditioner};

// Channel keys under the names remotes give them.
const std::vector<std::string_view> kChannelKeys = {
    "CHANNEL+", "CHANNEL-", "CHANNEL_UP", "CHANNEL_DOWN", "CH+", "CH-", "CH_UP", "CH_DOWN", "CHUP", "CHDOWN", "CH-UP",
    "CH-DOWN", "P+", "P-", "PR+", "PR-", "PRG+", "PRG-", "PROG+", "PROG-", "PROGUP", "PROGDOWN", "PROG_UP",
    "PROG_DOWN", "PRUP", "PRDOWN", "PR_UP", "PR_DOWN", "PROGRAM+", "PROGRAM-", "P-UP", "P-DOWN", "C/P+", "C/P-",
    "UP/CH+", "DOWN/CH-", "CHANUP", "CHANDOWN", "PR-PLUS", "PR-MINUS"};

std::vector<std::string_view> joined(std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

const std::vector<TypingRule>& typingRules() {
  static const std::vector<TypingRule> rules = {
      // ---- tier 0: what the names say, the maker's line, the telling keys
      {0, TypingClue::NameWord, kTv, 3, {"TV", "LCD", "LED", "PLASMA", "CRT", "HDTV", "TELEVISION"}},
      {0, TypingClue::NameWord, kSetTopBox, 3,
       {"STB", "SAT", "SATELLITE", "DVB", "DVBT", "DVBS", "DVBC", "CABLE", "DTH", "IRD", "DVR", "PVR", "DSR", "DTA",
        "DECODER", "FREEVIEW", "FREESAT", "DIGIBOX"}},
      {0, TypingClue::NameWord, kDvd, 3, {"DVD", "BD", "BLURAY", "BDP", "VCR", "VTR", "VHS", "VIDEO", "HDD", "LD"}},
      {0, TypingClue::NameWord, kAmplifier, 3,
       {"AMP", "AMPLIFIER", "AV", "AVR", "HIFI", "AUDIO", "TUNER", "STEREO", "SPEAKER", "SPEAKERS", "SOUNDBAR", "CD",
        "MD", "TAPE", "DECK", "CASSETTE", "RADIO", "SURROUND", "SUBWOOFER", "PREAMP", "RECEIVER"}},
      {0, TypingClue::NameWord, kProjector, 3, {"PROJ", "PROJECTOR", "PJ", "BEAMER", "VPL"}},
      {0, TypingClue::NameWord, kCamera, 3, {"CAM", "CAMERA", "CAMCORDER", "DSC"}},
      {0, TypingClue::NameWord, kFan, 3, {"FAN"}},
      {0, TypingClue::NameWord, kIptv, 3, {"IPTV"}},
      {0, TypingClue::NameWord, kOttBox, 3, {"MEDIA", "HTPC", "MCE", "OTT", "STREAMER", "PC", "USB"}},
      // Makers whose remotes are all of one kind.
      {0, TypingClue::Folder, kCamera, 2, {"canon", "nikon", "olympus", "pentax", "minolta", "chinon"}},
      {0, TypingClue::Folder, kIrSwitch, 2, {"lutron", "osram", "rademacher", "northq", "silent-gliss", "x10"}},
      {0, TypingClue::Folder, kIptv, 2, {"amino", "entone"}},
      {0, TypingClue::Folder, kSetTopBox, 2,
       {"dishnet", "directv", "sky", "tivo", "pace", "topfield", "technisat", "echostar", "expressvu", "hughes",
        "humax", "scientific_atlanta", "general_instrument", "motorola", "jerrold", "comcast", "cox",
        "time_warner_cable", "foxtel", "canalsat", "dream_multimedia", "kathrein", "coolsat", "viewsat", "starsat",
        "fortec", "pansat", "sharpsat", "azbox", "comag", "homecast", "multichoice", "starhub", "upc", "virgin-media",
        "ntl", "telenet", "nagra", "skymaster", "xsat"}},
      {0, TypingClue::Folder, kOttBox, 2,
       {"mceusb", "atiusb", "streamzap", "devinput", "hauppauge", "avermedia", "pinnacle_systems", "terratec", "imon",
        "snapstream", "technotrend", "leadtek", "pixelview", "kworld", "compro", "twinhan", "dvico", "asus", "msi",
        "microsoft", "apple", "roku", "slim_devices", "syabas", "xtreamer", "wd", "life-view", "geniatech", "tevii",
        "anysee", "creative", "videologic", "hercules", "system76"}},
      {0, TypingClue::Key, kTv, 1, {"CHANNELUP", "CHANNELDOWN"}},
      {0, TypingClue::Key, kSetTopBox, 1, {"CHANNELUP", "CHANNELDOWN"}},
      {0, TypingClue::Key, kSetTopBox, 1, {"EPG", "GUIDE", "SAT", "FAVORITES", "PVR"}},
      {0, TypingClue::Key, kTv, 1, {"TEXT", "SUBTITLE"}, 1, {"CHANNELUP"}},
      {0, TypingClue::Key, kDvd, 2, {"EJECTCD", "EJECTCLOSECD", "OPEN", "EJECT"}},
      {0, TypingClue::Key, kDvd, 1, {"ANGLE", "TITLE", "DVD"}},
      {0, TypingClue::Key, kAmplifier, 2, {"TUNER", "TAPE", "PHONO", "AUX", "CD", "RADIO"}, 1, {}, {"CHANNELUP"}},
      {0, TypingClue::Key, kProjector, 2, {"ZOOM"}, 1, {"KEYSTONE"}},
      {0, TypingClue::Key, kCamera, 2, {"CAMERA"}},

      // ---- tier 1: a player's transport keys, else a volume key
      {1, TypingClue::Key, kDvd, 1, {"PLAY", "STOP", "PAUSE"}, 2},
      {1, TypingClue::Key, kAmplifier, 1, {"VOLUMEUP"}},

      // ---- tier 2: keys that belong to one appliance, under any of their
      // names; words of key names count once a key
      // Keys named after the appliance they work ("TV_POWER", "CD-PLAY").
      {2, TypingClue::KeyWord, kTv, 1, {"TV", "TV1", "TV2", "TV3"}, 2},
      {2, TypingClue::KeyWord, kDvd, 1, {"VCR", "VCR1", "VCR2", "VTR", "DVD", "DV", "LD"}, 2},
      {2, TypingClue::KeyWord, kSetTopBox, 1,
       {"SAT", "SAT1", "SAT2", "SATPOWER", "LNB", "DISH", "TVSAT", "CATV", "CBL", "TVGUIDE", "EPG", "GUIDA"}, 1},
      {2, TypingClue::Key, kSetTopBox, 2, {"V/H", "H/V", "W/N", "TV/SAT", "TV/RADIO"}},
      {2, TypingClue::KeyWord, kAmplifier, 1,
       {"CD", "TAPE", "TAPE1", "TAPE2", "AMP", "TUNER", "TUN", "MD", "DECK", "RCVR", "DCC", "PHONO", "SURROUND",
        "DSP", "SUBWOOFER", "DOLBY", "SOUNDFIELD", "TESTTONE", "TONE", "CENTER", "REAR", "BASS", "TREBLE", "LOUDNESS",
        "EQ", "AFD", "MULTICH", "2CH", "TUNE", "TUNING", "TUNEUP", "TUNEDOWN", "BAND"},
       2},
      {2, TypingClue::NameWord, kAmplifier, 3, {"SUB"}},
      // A TV's own keys: teletext, its picture, its input switch.
      {2, TypingClue::Key, kTv, 2,
       {"TVVIDEO", "TV/VIDEO", "TV_VIDEO", "TVAV", "TV/AV", "TELETEXT", "TTX", "TXT", "VCHIP_MENU", "DOUBLESIZE",
        "MIXED", "I-II"}},
      {2, TypingClue::KeyWord, kTv, 1,
       {"TEXT", "BRIGHTNESS", "BRIGHT", "BRIGHTUP", "CONTRAST", "CONTRASTUP", "SATURATION", "COLOR", "COLOUR",
        "TINT", "PP", "PIP", "CC"},
       1, joined({"AV", "TV", "VOL+", "VOLUME+", "VOL_UP"}, kChannelKeys)},
      // Channel keys tell a TV or a set-top box; alone, the tie gives the TV.
      {2, TypingClue::Key, kTv, 1, kChannelKeys},
      {2, TypingClue::Key, kSetTopBox, 1, kChannelKeys},
      // A player's disc and transport keys.
      {2, TypingClue::Key, kDvd, 1, {"SUBTITLE", "LANGUAGE", "ANGLE", "TITLE", "A-B", "CAPTION"}, 2},
      {2, TypingClue::Key, kDvd, 1,
       {"PLAY", "STOP", "PAUSE", "PLAYPAUSE", "PLAY/PAUSE", "FASTFORWARD", "FAST_FORWARD", "FAST_BACKWARD", "REWIND",
        "FF", "REW"},
       2},
      {2, TypingClue::KeyWord, kProjector, 1,
       {"KEYSTONE", "BLANK", "ECOBLANK", "NOSHOW", "FOCUS", "FREEZE", "MAGNIFY", "MAGNIFYON"}, 2},
      {2, TypingClue::KeyWord, kCamera, 1,
       {"IRISOPEN", "IRISCLOSE", "IRISAUTO", "FOCUSNEAR", "FOCUSFAR", "SHUTTER", "SNAPSHOT", "STARTSTOP", "ZOOMT",
        "ZOOMW", "TRIGGER"},
       2},
      {2, TypingClue::Key, kCamera, 2, {"T", "W"}, 2, {}, {"Q"}},  // not a keyboard's letters
      {2, TypingClue::Key, kCamera, 2, {"TELE", "WIDE"}, 2},
      {2, TypingClue::KeyWord, kIrSwitch, 1, {"STROBE", "FADE", "SMOOTH", "FLASH", "LIGHTS", "LIGHT", "LAMP"}, 2},
      {2, TypingClue::NameWord, kIrSwitch, 3, {"SWITCH", "SWITCHER", "HDSWITCH", "LIGHTBULB"}},
      {2, TypingClue::KeyWord, kFan, 1, {"FAN", "OSCILLATE", "SWING"}, 2},
      // An air conditioner's keys or name; not offered with these remotes.
      {2, TypingClue::KeyWord, kAirConditioner, 3, {"TEMPFAN", "COOL", "HEAT", "DRY", "WINTER", "SUMMER"}, 1},
      {2, TypingClue::Key, kAirConditioner, 3, {"TEMP+", "TEMP-", "TEMP_UP", "TEMP_DOWN", "TEMPUP", "TEMPDOWN"}},
      {2, TypingClue::NameWord, kAirConditioner, 3, {"AC", "AIRCON", "AIRCONDITIONER", "AIRCONDITIONING"}},
  };
  return rules;
}

namespace {

std::vector<std::string> upperWords(std::string_view text) {
  std::vector<std::string> words;
  std::string cur;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      cur += static_cast<char>(std::toupper(c));
    } else if (!cur.empty()) {
      words.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

bool listed(const std::vector<std::string_view>& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

}  // namespace

int typingScore(const TypingRule& rule, std::string_view folder, const std::vector<std::string>& nameWords,
                const std::set<std::string, std::less<>>& keys) {
  auto anyKey = [&keys](const std::vector<std::string_view>& list) {
    return std::any_of(list.begin(), list.end(), [&keys](std::string_view k) { return keys.count(k) != 0; });
  };
  if (!rule.with.empty() && !anyKey(rule.with)) return 0;
  if (anyKey(rule.without)) return 0;
  int n = 0;
  switch (rule.clue) {
    case TypingClue::NameWord:
      for (const std::string& w : nameWords) n += listed(rule.words, w) ? 1 : 0;
      return n * rule.weight;
    case TypingClue::Folder:
      return listed(rule.words, folder) ? rule.weight : 0;
    case TypingClue::Key:
      for (const std::string_view k : rule.words) n += keys.count(k) != 0 ? 1 : 0;
      return n >= rule.atLeast ? rule.weight : 0;
    case TypingClue::KeyWord:
      for (const std::string& k : keys) {
        const std::vector<std::string> words = upperWords(k);
        n += std::any_of(words.begin(), words.end(), [&rule](const std::string& w) { return listed(rule.words, w); })
                 ? 1
                 : 0;
      }
      return n >= rule.atLeast ? n * rule.weight : 0;
  }
  return 0;
}

std::vector<std::string> typingNameWords(std::string_view fileStem, std::string_view remoteName) {
  std::vector<std::string> words = upperWords(fileStem);
  for (std::string& w : upperWords(remoteName)) words.push_back(std::move(w));
  return words;
}

int machineTypeOf(std::string_view folder, std::string_view fileStem, std::string_view remoteName,
                  const std::vector<std::string>& keyNames) {
  const std::vector<std::string> nameWords = typingNameWords(fileStem, remoteName);
  const std::set<std::string, std::less<>> keys(keyNames.begin(), keyNames.end());
  const auto& rules = typingRules();
  // The first tier that gives any type a score decides.
  for (int tier = 0; tier <= kLastTypingTier; ++tier) {
    std::map<int, int> score;
    for (const TypingRule& rule : rules)
      if (rule.tier == tier) score[rule.type] += typingScore(rule, folder, nameWords, keys);
    int best = kNoType;
    int bestScore = 0;
    int total = 0;
    for (const int type : kTieOrder) {
      const int s = score.count(type) != 0 ? score[type] : 0;
      total += s;
      if (s > bestScore) {
        best = type;
        bestScore = s;
      }
    }
    if (best == kNoType) continue;
    return kTypingTierNeedsMajority[tier] && 2 * bestScore < total ? kNoType : best;
  }
  return kNoType;
}

std::string brandEnglishName(std::string_view key) {
  std::string out(key);
  bool wordStart = true;
  for (char& c : out) {
    if (c == '_') {
      c = ' ';
      wordStart = true;
      continue;
    }
    if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    wordStart = c == ' ';
  }
  return out;
}

std::string md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace irdbgen
