// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <set>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/MVStringUtil.h"
#include "platform/Strings.h"

namespace mvkeynames {

namespace {

using platform::textKey;

// A word of the string tables and the ways the remote collection spells it,
// each folded as fold() does. Only spellings whose meaning is plain: a
// teletext "hold", an "epg" that is the programme guide; a name that could
// mean two things ("check", "set") is not read.
struct Word {
  const char* key;
  std::initializer_list<std::string_view> spellings;
};

const Word kWords[] = {
    {textKey("IRKeyName_Red"), {"red", "keyred"}},
    {textKey("IRKeyName_Green"), {"green", "keygreen"}},
    {textKey("IRKeyName_Yellow"), {"yellow", "keyyellow"}},
    {textKey("IRKeyName_Blue"), {"blue", "keyblue"}},
    {textKey("IRKeyName_Stop"), {"stop"}},
    {textKey("IRKeyName_Record"), {"record", "rec"}},
    {textKey("IRKeyName_Info"), {"info", "information"}},
    {textKey("IRKeyName_SystemInfo"), {"sysinfo", "systeminfo"}},
    {textKey("IRKeyName_Display"), {"display", "disp"}},
    {textKey("IRKeyName_Subtitle"), {"subtitle", "subtitles", "caption", "captions"}},
    {textKey("IRKeyName_Teletext"), {"text", "teletext", "ttx", "txt"}},
    {textKey("IRKeyName_Hold"), {"hold"}},
    {textKey("IRKeyName_Reveal"), {"reveal"}},
    {textKey("IRKeyName_Mix"), {"mix"}},
    {textKey("IRKeyName_Size"), {"size"}},
    {textKey("IRKeyName_SizeMode"), {"sizemode"}},
    {textKey("IRKeyName_Aspect"), {"aspect", "aspectratio"}},
    {textKey("IRKeyName_Wide"), {"wide"}},
    {textKey("IRKeyName_Index"), {"index"}},
    {textKey("IRKeyName_Guide"), {"guide", "epg", "tvguide"}},
    {textKey("IRKeyName_Clear"), {"clear", "clr"}},
    {textKey("IRKeyName_Audio"), {"audio"}},
    {textKey("IRKeyName_Video"), {"video"}},
    {textKey("IRKeyName_Slow"), {"slow"}},
    {textKey("IRKeyName_Tape"), {"tape"}},
    {textKey("IRKeyName_Angle"), {"angle"}},
    {textKey("IRKeyName_Title"), {"title"}},
    {textKey("IRKeyName_Search"), {"search"}},
    {textKey("IRKeyName_Random"), {"random"}},
    {textKey("IRKeyName_Shuffle"), {"shuffle"}},
    {textKey("IRKeyType_Favorites"), {"favorites", "favourites", "favorite", "favourite", "fav"}},
    {textKey("IRKeyName_Time"), {"time"}},
    {textKey("IRKeyName_Zoom"), {"zoom"}},
    {textKey("IRKeyName_Tuner"), {"tuner", "tunner"}},
    {textKey("IRKeyName_Radio"), {"radio"}},
    {textKey("IRKeyName_Mode"), {"mode"}},
    {textKey("IRKeyName_Band"), {"band"}},
    {textKey("IRKeyName_Memory"), {"memory", "mem"}},
    {textKey("IRKeyName_Help"), {"help"}},
    {textKey("IRKeyName_Language"), {"language", "lang"}},
    {textKey("IRKeyName_Sound"), {"sound"}},
    {textKey("IRKeyName_Picture"), {"picture", "pict"}},
    {textKey("IRKeyName_Function"), {"function", "func"}},
    {textKey("Edit"), {"edit"}},
    {textKey("IRKeyName_Options"), {"option", "options"}},
    {textKey("IRKeyName_Repeat"), {"repeat"}},
    {textKey("IRKeyName_RepeatAB"), {"repeatab", "abrepeat"}},
    {textKey("IRKeyName_TopMenu"), {"topmenu"}},
    {textKey("IRKeyName_Step"), {"step"}},
    {textKey("IRKeyName_Freeze"), {"freeze"}},
    {textKey("IRKeyName_Still"), {"still"}},
    {textKey("IRKeyName_Resume"), {"resume"}},
    {textKey("IRKeyName_Continue"), {"continue"}},
    {textKey("IRKeyName_Swap"), {"swap"}},
    {textKey("IRKeyName_PictureInPicture"), {"pip"}},
    {textKey("IRKeyName_Surround"), {"surround"}},
    {textKey("IRKeyName_Stereo"), {"stereo"}},
    {textKey("IRKeyName_Mono"), {"mono"}},
    {textKey("IRKeyName_Dimmer"), {"dimmer"}},
    {textKey("IRKeyName_Bass"), {"bass"}},
    {textKey("IRKeyName_Treble"), {"treble"}},
    {textKey("IRKeyName_Contrast"), {"contrast"}},
    {textKey("IRKeyName_Brightness"), {"brightness", "bright"}},
    {textKey("IRKeyName_Colour"), {"color", "colour"}},
    {textKey("IRKeyName_Reset"), {"reset"}},
    {textKey("IRKeyName_List"), {"list"}},
    {textKey("IRKeyName_Scan"), {"scan"}},
    {textKey("IRKeyName_GoTo"), {"goto"}},
    {textKey("IRKeyName_Jump"), {"jump"}},
    {textKey("IRKeyName_Delete"), {"delete", "del", "erase"}},
    {textKey("IRKeyName_Off"), {"off"}},
    {textKey("IRKeyName_On"), {"on"}},
    {textKey("IRKeyName_Effect"), {"effect"}},
    {textKey("IRKeyName_Preset"), {"preset"}},
    {textKey("IRKeyName_Skip"), {"skip"}},
    {textKey("IRKeyName_Disc"), {"disc", "disk"}},
    {textKey("IRKeyName_Equalizer"), {"eq", "equalizer", "equaliser"}},
    {textKey("IRKeyName_Lock"), {"lock"}},
    {textKey("IRKeyName_Start"), {"start"}},
    {textKey("IRKeyName_Screen"), {"screen"}},
    {textKey("Cancel"), {"cancel"}},
    {textKey("IRKeyName_Again"), {"again"}},
    {textKey("IRKeyName_Tracking"), {"tracking"}},
    {textKey("IRKeyName_Speed"), {"speed"}},
    {textKey("TV"), {"tv"}},
    {textKey("IRKeyName_VideoRecorder"), {"vcr", "vtr"}},
    {textKey("IRKeyName_Satellite"), {"sat", "satellite"}},
    {textKey("IRKeyName_Game"), {"game"}},
    {textKey("IRKeyName_Position"), {"position"}},
    {textKey("Settings"), {"setup"}},
    {textKey("IRKeyName_View"), {"view"}},
    {textKey("IRKeyName_Test"), {"test"}},
    {textKey("IRKeyName_TestTone"), {"testtone"}},
    {textKey("IRKeyName_System"), {"system"}},
    {textKey("IRKeyName_Space"), {"space"}},
    {textKey("IRKeyName_Close"), {"close"}},
    {textKey("IRKeyName_More"), {"more"}},
    {textKey("IRKeyName_Loop"), {"loop"}},
    {textKey("IRKeyName_Reverse"), {"reverse", "rev"}},
    {textKey("IRKeyName_Browse"), {"browse"}},
    {textKey("IRKeyName_White"), {"white"}},
    {textKey("IRKeyName_Tone"), {"tone"}},
    {textKey("IRKeyName_Level"), {"level"}},
    {textKey("IRKeyName_Update"), {"update"}},
    {textKey("IRKeyName_Group"), {"group"}},
    {textKey("IRKeyName_Snapshot"), {"snapshot", "capture"}},
    {textKey("IRKeyName_Status"), {"status"}},
    {textKey("IRKeyName_Counter"), {"counter"}},
    {textKey("IRKeyName_CounterReset"), {"counterreset"}},
    {textKey("IRKeyName_Delay"), {"delay"}},
    {textKey("IRKeyName_Tuning"), {"tuning", "tune"}},
    {textKey("IRKeyName_Date"), {"date"}},
    {textKey("IRKeyName_Marker"), {"marker", "mark"}},
    {textKey("IRKeyName_Live"), {"live"}},
    {textKey("IRKeyName_Media"), {"media"}},
    {textKey("IRKeyName_Remain"), {"remain", "remaining"}},
    {textKey("IRKeyName_TimerRecording"), {"timerrec", "timerrecord", "timerrecording"}},
    {textKey("IRKeyName_Movie"), {"movie"}},
    {textKey("IRKeyName_Cable"), {"cable", "catv"}},
    {textKey("IRKeyName_Bookmark"), {"bookmark"}},
    {textKey("IRKeyName_SearchForward"), {"searchfwd", "searchforward", "searchforw", "scanforward", "scanfwd"}},
    {textKey("IRKeyName_SearchBack"), {"searchrev", "searchback", "searchreverse", "searchbwd", "scanback", "scanreverse", "scanrev",
                                             "searchrew", "searchrewind", "scanrew"}},
    {textKey("IRKeyName_DisplayMode"), {"displaymode", "dispmode"}},
    {textKey("IRKeyName_PictureMode"), {"picturemode", "picmode", "pmode"}},
    {textKey("IRKeyName_Centre"), {"center", "centre"}},
    // Not "image": a TV's or a projector's picture key, a player's photos.
    {textKey("IRKeyName_Photos"), {"photo", "photos"}},
    {textKey("IRKeyType_AirLight"), {"lights", "lightstoggle", "lighttoggle"}},
    // Key types' names as the players' keys spell them ("Cd Play", "Tape Rew").
    {textKey("IRKeyType_Play"), {"play"}},
    {textKey("IRKeyType_Pause"), {"pause"}},
    {textKey("IRKeyType_Next"), {"next"}},
    {textKey("IRKeyType_Previous"), {"prev", "previous"}},
    {textKey("IRKeyType_Rewind"),
     {"rew", "rewind", "rwnd", "fastrwnd", "fastrewind", "fback", "fastback", "fastbackward"}},
    {textKey("IRKeyType_FastForward"), {"ff", "fwd", "fastforward", "ffwd", "fastfwd", "fastforw"}},
    {textKey("IRKeyType_Input"), {"input", "source", "src"}},
    {textKey("IRKeyType_Exit"), {"exit", "esc", "escape"}},
    {textKey("IRKeyType_PageUp"), {"pageup"}},
    {textKey("IRKeyType_PageDown"), {"pagedown", "pagedn"}},
    {textKey("IRKeyName_Chapter"), {"chapter", "chap"}},
    {textKey("IRKeyName_ChapterMenu"), {"chaptermenu", "chapmenu"}},
    {textKey("IRKeyName_Music"), {"music"}},
    {textKey("IRKeyName_Orange"), {"orange"}},
    {textKey("IRKeyName_Purple"), {"purple"}},
    {textKey("IRKeyName_Jog"), {"jog"}},
    {textKey("IRKeyName_Balance"), {"balance", "bal"}},
    {textKey("IRKeyName_Frame"), {"frame"}},
    {textKey("IRKeyName_Seek"), {"seek"}},
    {textKey("IRKeyName_Shuttle"), {"shuttle"}},
    {textKey("IRKeyName_Track"), {"track"}},
    {textKey("IRKeyName_Deck"), {"deck"}},
    {textKey("IRKeyName_Dock"), {"dock"}},
    // A player's programmed order, a recorder's timer programme, a TV's
    // programme memory: the languages' one word for a program; read alone
    // only (kReadAlone).
    {textKey("IRKeyName_Program"), {"prog", "program", "programme"}},
    {textKey("IRKeyType_Eject"), {"eject"}},
    {textKey("IRKeyType_Power"), {"power"}},
    {textKey("IRKeyType_Mute"), {"mute"}},
    {textKey("IRKeyType_Menu"), {"menu"}},
};

// The appliances and sources a key name may start with, with kMoreSources:
// "Cd Play" is the CD player's play key, "Usb Play" the USB source's, "Tv 3"
// the TV's 3; and what may not follow them ("Tv Vcr" switches between two,
// it is neither's key).
const std::string_view kSources[] = {"tuner", "tape", "video", "vcr",   "vtr", "dvd", "sat", "cd", "md",  "tv",
                                     "radio", "audio", "phono", "aux",  "av",  "pc",  "game", "dvr", "satellite"};

// Names that read the same in every language, as the appliances print them.
const std::map<std::string_view, std::string_view> kSameInEveryLanguage = {
    {"kpplus", "+"},      {"kpminus", "-"}, {"kpasterisk", "*"}, {"numericstar", "*"}, {"star", "*"},
    {"numericpound", "#"}, {"pound", "#"},   {"hash", "#"},       {"dvd", "DVD"},        {"cd", "CD"},
    {"pc", "PC"},          {"av", "AV"},     {"aux", "AUX"},      {"ab", "A-B"},         {"atob", "A-B"},
    {"fm", "FM"},          {"am", "AM"},     {"md", "MD"},        {"hdmi", "HDMI"},      {"usb", "USB"},
    {"phono", "Phono"},   {"splp", "SP/LP"}, {"pbc", "PBC"},     {"mts", "MTS"},        {"cc", "CC"},
    {"vps", "VPS"},        {"pty", "PTY"},   {"dvr", "DVR"},       {"tvvcr", "TV/VCR"},   {"vcrtv", "VCR/TV"},
    {"tvsat", "TV/SAT"},   {"tvdvd", "TV/DVD"},  {"srs", "SRS"},       {"scart", "SCART"},    {"mpx", "MPX"},
    {"splpep", "SP/LP/EP"}, {"avlink", "AV Link"}, {"itimer", "I-Timer"}, {"10channelsup", "+10"},
    {"10channelsdown", "-10"}, {"vaux", "V.AUX"}, {"hdp", "HDP"},   {"satcbl", "SAT/CBL"}, {"ipod", "iPod"},
    {"bd", "BD"},          {"sp", "SP"},     {"lp", "LP"},        {"ep", "EP"},
    {"cdr", "CDR"},
};

// Words read only as a whole name: with a sign or a number after it a
// programme is a channel ("Program+", "Prog 3"), which the word does not say
// in every language.
const char* const kReadAlone[] = {textKey("IRKeyName_Program")};
bool readAloneOnly(const std::string& text) {
  const auto key = wordKey(text);
  return key && std::find_if(std::begin(kReadAlone), std::end(kReadAlone),
                             [&](const char* k) { return *key == k; }) != std::end(kReadAlone);
}

// Sources an input key may choose ("SRC_TV", "Input Dvd") beside kSources;
// an amplifier's multichannel input ("Input Multi") has no word of the
// table and shows as written after the input's.
const std::string_view kMoreSources[] = {"tunner", "vaux", "hdp",  "satcbl", "ipod",
                                         "bd",     "hdmi", "usb",  "dock",   "multi", "cdr"};
// The words an input key is written with, longest first ("Input Sel Cd").
const std::string_view kInputWords[] = {"inputselect", "inputsel", "source", "input", "src"};

// Words that with a sign after them name another key: a recorder's
// "OFF+"/"OFF-" set the time it switches off at.
const std::map<std::string_view, const char*> kWordsBeforeASign = {{"off", textKey("IRKeyName_OffTime")}};
// Keys written as a word and a direction ("jog l", "Index Next", "step
// rev", "page prev"): the word the table has for each direction. Every
// spelling of a direction below reads with every word of this list, but a
// search or a scan has a word for its winding back and forward only
// ("Search Rew", "Search Ff"); its left, right, previous and next read by
// the direction's pattern ("Search Next").
struct DirectedWord {
  std::string_view folded;
  const char* back;
  const char* forward;
  bool windsOnly = false;
};
const DirectedWord kDirectedWords[] = {
    {"jog", textKey("IRKeyName_JogLeft"), textKey("IRKeyName_JogRight")},
    {"step", textKey("IRKeyName_StepBack"), textKey("IRKeyName_StepForward")},
    {"index", textKey("IRKeyName_IndexPrevious"), textKey("IRKeyName_IndexNext")},
    {"page", textKey("IRKeyType_PageUp"), textKey("IRKeyType_PageDown")},
    {"search", textKey("IRKeyName_SearchBack"), textKey("IRKeyName_SearchForward"), true},
    {"scan", textKey("IRKeyName_SearchBack"), textKey("IRKeyName_SearchForward"), true},
};
// Any key word written with a direction ("Skip Rev", "balance l",
// "Search Next", "Sat2 left", "Deck Ffwd"), after the word or before it
// ("r shuttle", "Fwd Skip"): the word as a name reads, and the direction
// as the remote says it, left or right, back or forward, previous or next.
// Every spelling of a direction reads by the one road of its word: the
// words above by their own key ("jog cw", "jog rew"), any other word by the
// direction's pattern ("Cd Back" and "Cd Fwd" alike, not one of them as the
// fast-forward key). A direction is apart from its word by a blank or a
// separator (not a slash: "Tv/r" is TV or radio); a dial's "cc" only with
// the words above (kCounterClockwise).
//
// A tape's winding back is said as the remote says it: a rewind as a
// rewind, a reverse as a reverse, never as a bare "back", which reads like
// a Back key and would read one stored word two ways on one remote ("CD
// Rewind" beside "CDR Rewind").
struct SpelledPattern {
  std::initializer_list<std::string_view> spellings;
  const char* pattern;
};
struct Direction {
  std::initializer_list<std::string_view> spellings;
  const char* pattern;
  bool forward;
  bool winds = false;  // back or forward, as a tape winds
  std::initializer_list<SpelledPattern> ownPatterns = {};
};
const Direction kDirections[] = {
    {{"l", "left", "ccw"}, textKey("%@ left (a key word and its direction)"), false},
    {{"r", "right", "cw"}, textKey("%@ right (a key word and its direction)"), true},
    {{"back", "bwd", "backward", "backwards", "backw", "rev", "reverse", "rew", "rwd", "rewind"},
     textKey("%@ back (a key word and its direction)"),
     false,
     true,
     {{{"rew", "rwd", "rewind"}, textKey("%@ rewind (a key word and its direction)")},
      {{"rev", "reverse"}, textKey("%@ reverse (a key word and its direction)")}}},
    {{"fwd", "forward", "forw", "ff", "ffwd"}, textKey("%@ forward (a key word and its direction)"), true, true},
    {{"pre", "prev", "previous"}, textKey("%@ previous (a key word and its direction)"), false},
    {{"next", "nxt"}, textKey("%@ next (a key word and its direction)"), true},
};

// The pattern a direction reads by as spelled (folded): a spelling's own,
// else its direction's.
const char* patternOf(const Direction& d, std::string_view spelled) {
  for (const SpelledPattern& own : d.ownPatterns)
    if (std::find(own.spellings.begin(), own.spellings.end(), spelled) != own.spellings.end()) return own.pattern;
  return d.pattern;
}
// A jog dial's counter-clockwise turn beside its "cw" ("jog cc"); with any
// other word "cc" is captions ("Tv Cc").
constexpr std::string_view kCounterClockwise = "cc";

// Words a direction before them does not step: it names a mode or a part of
// them ("Rew Stop", "rev mode", "left-red"); after them it reads.
const char* const kNoDirectionBefore[] = {textKey("IRKeyName_Stop"),   textKey("IRKeyName_Record"),
                                          textKey("IRKeyName_Mode"),   textKey("IRKeyName_Red"),
                                          textKey("IRKeyName_Green"),  textKey("IRKeyName_Yellow"),
                                          textKey("IRKeyName_Blue")};

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a text's last character is a letter of any script.
bool endsInLetter(std::string_view text) {
  if (text.empty()) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  auto i = static_cast<int32_t>(text.size());
  UChar32 c = 0;
  U8_PREV(s, 0, i, c);
  return c >= 0 && u_isalpha(c);
}

// A name and its number; a name that ends in a digit or a sign ("1",
// "Channel +") takes its number apart from it, so that it reads as a second
// key ("Channel + (2)"), not a sum.
std::string withNumber(const std::string& name, const std::string& number) {
  if (!endsInLetter(name))
    return platform::format(platform::localized("%1$@ (%2$@) (key name ending in a digit and its number)"),
                            {name, number});
  return platform::format(platform::localized("%1$@ %2$@ (key name and its number)"), {name, number});
}
bool isAsciiAlnum(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// What a reading may drop between two words ("Sub-Title", "SIZE_MODE",
// "sys info", "D.Zoom"): nothing else, for a sign, an arrow or a
// separator between digits tells keys apart ("Zoom+", "Cd >>|", "1-2").
bool isWordSeparator(char c) { return c == ' ' || c == '_' || c == '-' || c == '.'; }

// Letters and digits only, letters in lower case; empty for a text with
// anything a reading may not drop: a character beyond ASCII (a name
// written in another script is its own), a sign, a separator at an end or
// between two digits.
std::string fold(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAsciiAlnum(c)) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      continue;
    }
    if (!isWordSeparator(c)) return {};
    size_t end = i;
    while (end < text.size() && isWordSeparator(text[end])) ++end;
    if (i == 0 || end == text.size() || (isAsciiDigit(text[i - 1]) && isAsciiDigit(text[end]))) return {};
    i = end - 1;
  }
  return out;
}

// Whether a text kept around a read name holds a letter of any script
// ("Cd Пуск" is no CD key with a sign).
bool hasLetter(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0 || u_isalpha(c)) return true;
  }
  return false;
}

// A name as the appliances print it in every language.
std::optional<std::string> readSameInEveryLanguage(const std::string& folded) {
  const auto same = kSameInEveryLanguage.find(folded);
  if (same != kSameInEveryLanguage.end()) return std::string(same->second);
  return std::nullopt;
}

// The direction a spelling names, folded, or nothing.
const Direction* directionOf(std::string_view folded) {
  for (const Direction& d : kDirections)
    if (std::find(d.spellings.begin(), d.spellings.end(), folded) != d.spellings.end()) return &d;
  return nullptr;
}

// A word and a direction folded into one name ("jogl", "indexnext", "jog
// cc"): the table's word for the word's turn or step that way.
std::optional<std::string> readWordAndDirection(const std::string& folded) {
  for (const DirectedWord& w : kDirectedWords) {
    if (!folded.starts_with(w.folded)) continue;
    const std::string_view direction = std::string_view(folded).substr(w.folded.size());
    if (direction == kCounterClockwise && !w.windsOnly) return platform::localized(w.back);
    if (const Direction* d = directionOf(direction); d != nullptr && (d->winds || !w.windsOnly))
      return platform::localized(d->forward ? w.forward : w.back);
  }
  return std::nullopt;
}

std::optional<std::string> readName(const std::string& text);

// Whether a direction may stand before a word ("Fwd Skip", "l shuttle",
// "Back Tape"): a word of the table, none of kNoDirectionBefore, and no key
// type's name ("Rev Play", "Back Up").
bool takesADirectionBefore(const std::string& folded) {
  const auto key = wordKey(folded);
  if (!key || !std::string_view(*key).starts_with("IRKeyName_") || readAloneOnly(folded)) return false;
  return std::find_if(std::begin(kNoDirectionBefore), std::end(kNoDirectionBefore),
                      [&](const char* k) { return *key == k; }) == std::end(kNoDirectionBefore);
}

// A key word and a direction written apart, the direction after the word
// ("Skip Rev", "Balance_L") or before it ("r shuttle", "Fwd Skip"): the
// word as the table or the appliances name it, with the direction.
std::optional<std::string> readKeyWordAndDirection(const std::string& text) {  // NOLINT(misc-no-recursion)
  size_t end = 0;
  while (end < text.size() && isAsciiAlnum(text[end])) ++end;
  size_t next = end;
  while (next < text.size() && isWordSeparator(text[next])) ++next;
  // A word starts with a letter: a digit's direction ("1 Fwd") says nothing.
  if (end == 0 || next == end || next == text.size() || isAsciiDigit(text[0])) return std::nullopt;
  if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(next), text.end(),
                   [](char c) { return isAsciiAlnum(c); }))
    return std::nullopt;
  const std::string first = fold(text.substr(0, end));
  const std::string second = fold(text.substr(next));
  if (first.empty() || second.empty()) return std::nullopt;
  // The word's directed key where it has one ("Jog Rew": the jog dial's
  // left turn), else the word as one name reads: a word of the table, a key
  // type's name, an appliance's, a name and its number ("Sat2").
  if (const Direction* d = directionOf(second)) {
    if (readAloneOnly(first)) return std::nullopt;
    if (auto directed = readWordAndDirection(first + second)) return directed;
    const auto name = readName(text.substr(0, end));
    if (!name) return std::nullopt;
    return platform::format(platform::localized(patternOf(*d, second)), {*name});
  }
  if (const Direction* d = directionOf(first); d != nullptr && !isAsciiDigit(second[0])) {
    if (auto directed = readWordAndDirection(second + first)) return directed;
    if (!takesADirectionBefore(second)) return std::nullopt;
    return platform::format(platform::localized(patternOf(*d, first)), {platform::localized(*wordKey(second))});
  }
  return std::nullopt;
}

// A name and whatever the table or the appliances call it.
std::optional<std::string> readWord(const std::string& folded) {
  if (auto key = wordKey(folded)) return platform::localized(*key);
  if (auto same = readSameInEveryLanguage(folded)) return same;
  return readWordAndDirection(folded);
}

// Whether a folded word is a source an input key may choose.
bool isSource(std::string_view folded) {
  return std::find(std::begin(kSources), std::end(kSources), folded) != std::end(kSources) ||
         std::find(std::begin(kMoreSources), std::end(kMoreSources), folded) != std::end(kMoreSources);
}

// An input key written with the source it chooses ("Src Tv", "INPUT_DVD"):
// the input and the source, in the table's words; a source the table has no
// word for as written ("Input Multi").
std::optional<std::string> readInputSource(const std::string& text) {
  const std::string folded = fold(text);
  for (const std::string_view word : kInputWords) {
    if (folded.size() <= word.size() || folded.compare(0, word.size(), word) != 0) continue;
    const std::string rest = folded.substr(word.size());
    if (!isSource(rest)) return std::nullopt;
    auto name = readWord(rest);
    if (!name) {
      // The source's letters as stored, after the input's word.
      size_t letters = text.size();
      for (size_t n = 0; letters > 0 && n < rest.size(); --letters)
        n += isAsciiAlnum(text[letters - 1]) ? 1 : 0;
      name = text.substr(letters);
    }
    return platform::format(platform::localized("Input %@ (the source an input key chooses)"), {*name});
  }
  return std::nullopt;
}

// Parts of an appliance with keys of their own, read as an appliance's
// ("Counter Display" beside "Counter Reset"); no source an input chooses.
const std::string_view kParts[] = {"counter"};

bool isPart(std::string_view folded) {
  return std::find(std::begin(kParts), std::end(kParts), folded) != std::end(kParts);
}

// The appliances, sources and parts a key name may start with, longest
// first (a "Satcbl" is no "Sat").
const std::vector<std::string_view>& appliances() {
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> out(std::begin(kSources), std::end(kSources));
    out.insert(out.end(), std::begin(kMoreSources), std::end(kMoreSources));
    out.insert(out.end(), std::begin(kParts), std::end(kParts));
    std::stable_sort(out.begin(), out.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return out;
  }();
  return all;
}

// An appliance's key written as one name ("Cd Play", "TAPE_STOP", "tv3",
// "Usb Play"): the appliance and its key (or number) by the table's
// pattern; a direction after it as every word's ("Cd Fwd": "CD forward");
// a key word and a direction after it ("Cd Skip Fwd", "Bd Back Skip"), and
// so after any word of the table ("Index SkipBack"), as that word's key.
std::optional<std::string> readApplianceKey(const std::string& text) {  // NOLINT(misc-no-recursion)
  const std::string folded = fold(text);
  // A letter written alone names a part ("Tape B Left" is deck B's left):
  // it joins no word after it ("b right" is no "bright"; "A-B" stays).
  for (size_t i = 1; i + 2 < text.size(); ++i) {
    if (!isAsciiAlnum(text[i]) || isAsciiDigit(text[i]) || isAsciiAlnum(text[i - 1]) || !isWordSeparator(text[i + 1]))
      continue;
    size_t word = i + 1;
    while (word < text.size() && isWordSeparator(text[word])) ++word;
    size_t end = word;
    while (end < text.size() && isAsciiAlnum(text[end])) ++end;
    if (end - word >= 2) return std::nullopt;
  }
  // The first word and the rest written apart from it, for a rest of a key
  // word and its direction.
  size_t headEnd = 0;
  while (headEnd < text.size() && isAsciiAlnum(text[headEnd])) ++headEnd;
  size_t restBegin = headEnd;
  while (restBegin < text.size() && isWordSeparator(text[restBegin])) ++restBegin;
  const auto directedRest = [&]() -> std::optional<std::string> {
    if (restBegin == headEnd || restBegin == text.size()) return std::nullopt;
    return readKeyWordAndDirection(text.substr(restBegin));
  };
  const std::string_view head = std::string_view(folded).substr(0, std::min(folded.size(), headEnd));
  for (const std::string_view appliance : appliances()) {
    if (folded.size() <= appliance.size() || folded.compare(0, appliance.size(), appliance) != 0) continue;
    const std::string rest = folded.substr(appliance.size());
    const auto name = readWord(std::string(appliance));
    if (!name) continue;
    if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return withNumber(*name, rest);
    // Two sources switch between them ("Tv Vcr"); a part's source is its
    // key ("Counter Tape").
    if (isSource(rest) && !isPart(appliance)) return std::nullopt;
    // A direction written apart from the appliance ("Cdr" is a CD
    // recorder, no CD's right).
    if (const Direction* d = directionOf(rest))
      return head == appliance ? std::optional(platform::format(platform::localized(patternOf(*d, rest)), {*name}))
                               : std::nullopt;
    if (const auto key = readWord(rest))
      return platform::format(platform::localized("%1$@ %2$@ (appliance and its key)"), {*name, *key});
    if (head == appliance) {
      if (const auto key = directedRest())
        return platform::format(platform::localized("%1$@ %2$@ (appliance and its key)"), {*name, *key});
    }
    return std::nullopt;
  }
  if (const auto word = wordKey(head); word && !readAloneOnly(std::string(head)) && !directionOf(head)) {
    if (const auto key = directedRest())
      return platform::format(platform::localized("%1$@ %2$@ (appliance and its key)"),
                              {platform::localized(*word), *key});
  }
  return std::nullopt;
}

// A key type's English name, as the table writes it ("Timer") or in the
// collection's capitals ("TIMER", "timer", "Channel Up").
std::optional<std::string> readKeyType(const std::string& text) {
  if (auto key = platform::keyWithEnglishText("IRKeyType_", text)) return platform::localized(*key);
  std::string sentence = text;
  for (size_t i = 0; i < sentence.size(); ++i) {
    const auto u = static_cast<unsigned char>(sentence[i]);
    if (u >= 0x80) return std::nullopt;
    sentence[i] = static_cast<char>(i == 0 ? std::toupper(u) : std::tolower(u));
  }
  if (sentence != text) {
    if (auto key = platform::keyWithEnglishText("IRKeyType_", sentence)) return platform::localized(*key);
  }
  // A short name the table writes in capitals, written as a word ("Ok").
  std::string capitals = text;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (capitals == text) return std::nullopt;
  if (auto key = platform::keyWithEnglishText("IRKeyType_", capitals)) return platform::localized(*key);
  return std::nullopt;
}

// The words read first, then the key types' English names (a fan's
// "Speed" or an air conditioner's "Mode" is not what a player's key means).
std::optional<std::string> readWhole(const std::string& text) {
  if (auto key = wordKey(text)) return platform::localized(*key);
  if (auto type = readKeyType(text)) return type;
  const std::string folded = fold(text);
  if (auto same = readSameInEveryLanguage(folded)) return same;
  return readWordAndDirection(folded);
}

// A text with a blank between a small letter and the capital after it
// ("SkipBack": "Skip Back"); the text as it is where there is none.
std::string camelCaseApart(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] >= 'a' && text[i - 1] <= 'z' && text[i] >= 'A' && text[i] <= 'Z') out.push_back(' ');
    out.push_back(text[i]);
  }
  return out;
}

// A name as the table reads it, or nothing: a whole name; an appliance's
// key; the two things a key switches between; a name and its number, the
// digits and the signs between them as written ("Input 2", "vcr1-2");
// a read name with the signs or arrows written around it ("Cd >>|",
// "Tuner Preset +", "Zoom-"), as written.
std::optional<std::string> readName(const std::string& text) {  // NOLINT(misc-no-recursion)
  if (auto whole = readWhole(text)) return whole;
  if (auto inputSource = readInputSource(text)) return inputSource;
  if (auto applianceKey = readApplianceKey(text)) return applianceKey;
  if (auto directed = readKeyWordAndDirection(text)) return directed;
  // The two things a key switches between ("Tv/radio", "Pause/stop"), when
  // each reads.
  if (const size_t slash = text.find('/'); slash != std::string::npos && text.find('/', slash + 1) == std::string::npos) {
    const std::string first = mvstring::trim(text.substr(0, slash));
    const std::string second = mvstring::trim(text.substr(slash + 1));
    auto read = [](const std::string& part) { return part.empty() ? std::nullopt : readWhole(part); };
    if (auto a = read(first)) {
      if (auto b = read(second)) return *a + "/" + *b;
    }
  }
  // A name followed by a number, after a blank or not ("Input 2", "sys
  // info2", "Tape1/2"); a name that is no word with its digits ("F11")
  // stays.
  const auto isAsciiSign = [](char c) { return !isAsciiAlnum(c) && c != ' ' && static_cast<unsigned char>(c) < 0x80; };
  size_t number = text.size();
  while (number > 0 && (isAsciiDigit(text[number - 1]) || isAsciiSign(text[number - 1]))) --number;
  while (number < text.size() && !isAsciiDigit(text[number])) ++number;
  if (number > 0 && number < text.size()) {
    size_t nameEnd = number;
    while (nameEnd > 0 && isWordSeparator(text[nameEnd - 1])) --nameEnd;
    const std::string name = text.substr(0, nameEnd);
    if (!name.empty() && isAsciiAlnum(name.back()) && !readAloneOnly(name)) {
      // The code data numbers a further key of a type by the type's English
      // name, so those are read first.
      auto read = readKeyType(name);
      if (!read) read = readName(name);
      if (read) return withNumber(*read, text.substr(number));
    }
  }
  // A name with the appliance or the part it works written after it in
  // brackets ("Fwd(Jog)", "Pause/Still(Jog)", "CounterReset(VTR)"): as the
  // same words written the other way round, the part first ("Jog Fwd"), or
  // else the part and the key as an appliance's key.
  if (const size_t open = text.rfind('('); open != std::string::npos && text.back() == ')' && open > 0) {
    const std::string part = mvstring::trim(text.substr(open + 1, text.size() - open - 2));
    const std::string key = mvstring::trim(text.substr(0, open));
    const std::string foldedPart = fold(part);
    if (!key.empty() && !foldedPart.empty() && !readAloneOnly(part)) {
      if (auto directed = readKeyWordAndDirection(part + " " + key)) return directed;
      const auto partName = readWord(foldedPart);
      const auto keyName = partName ? readName(key) : std::nullopt;
      if (keyName)
        return platform::format(platform::localized("%1$@ %2$@ (appliance and its key)"), {*partName, *keyName});
    }
  }
  // Signs or arrows around a name, kept as written with their blanks.
  size_t begin = 0;
  while (begin < text.size() && !isAsciiAlnum(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && !isAsciiAlnum(text[end - 1])) --end;
  if (end > begin && (begin > 0 || end < text.size())) {
    const std::string before = text.substr(0, begin);
    const std::string after = text.substr(end);
    if (hasLetter(before) || hasLetter(after)) return std::nullopt;
    const std::string inner = text.substr(begin, end - begin);
    const bool plusOrMinus =
        after.find_first_of("+-") != std::string::npos || after.find("\u2212") != std::string::npos;
    if (const auto word = kWordsBeforeASign.find(fold(inner));
        word != kWordsBeforeASign.end() && before.empty() && plusOrMinus)
      return platform::localized(word->second) + after;
    // A word read alone takes no sign; its abbreviation's dot ("Prog.") is
    // no sign.
    if (readAloneOnly(inner)) return before.empty() && after == "." ? readName(inner) : std::nullopt;
    if (auto read = readName(inner)) return before + *read + after;
  }
  // Words written together, each with a capital ("SkipBack", "Index
  // SkipForward"): apart where the case changes, where that reads.
  if (const std::string apart = camelCaseApart(text); apart != text) return readName(apart);
  return std::nullopt;
}

// A word of a name: a run of ASCII letters and digits, apart where a small
// letter meets a capital ("DeckBack"), folded, with where it stands.
struct NameWord {
  size_t begin;
  size_t end;
  std::string folded;
};

std::vector<NameWord> nameWords(std::string_view text) {
  std::vector<NameWord> words;
  for (size_t i = 0; i < text.size();) {
    if (!isAsciiAlnum(text[i])) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && isAsciiAlnum(text[end]) &&
           !(text[end - 1] >= 'a' && text[end - 1] <= 'z' && text[end] >= 'A' && text[end] <= 'Z'))
      ++end;
    words.push_back({i, end, fold(text.substr(i, end - i))});
    i = end;
  }
  return words;
}

// The other half of a direction: left and right, back and forward,
// previous and next (kDirections lists them so).
const Direction& twinOf(const Direction& d) {
  return kDirections[static_cast<size_t>(&d - kDirections) ^ 1u];
}

// A name's words written together with its word `at` written `spelling`.
std::string joinedWith(const std::vector<NameWord>& words, size_t at, std::string_view spelling) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) joined += i == at ? std::string(spelling) : words[i].folded;
  return joined;
}

// Whether a word is one no reading knows that shortens a spelling of the
// direction, its letters in order from its first ("bck": "back", "Rw":
// "rew"), as a remote writes the twin of a direction it writes otherwise.
bool shortensADirection(const std::string& word, const Direction& d) {
  if (word.size() < 2 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      directionOf(word) != nullptr || wordKey(word) || readSameInEveryLanguage(word))
    return false;
  return std::any_of(d.spellings.begin(), d.spellings.end(), [&](std::string_view spelling) {
    if (spelling.empty() || spelling[0] != word[0]) return false;
    size_t at = 0;
    for (const char c : spelling)
      if (at < word.size() && c == word[at]) ++at;
    return at == word.size();
  });
}

// Keys that always come in a direction: a one letter before or after their
// word turns them that way ("r shuttle", "Jog L").
const char* const kAlwaysDirected[] = {textKey("IRKeyName_Jog"), textKey("IRKeyName_Shuttle")};

// The colours of a colour set written before a word by their first letter
// ("R-VCR", "G-VCR", "Y-VCR", "B-VCR").
constexpr std::string_view kColourLetters[] = {"r", "g", "y", "b"};

// What one remote's names say of each other: the spellings a name is read
// by as a half of a pair (pairSpellings); whether it shows as stored
// whatever it reads as: it claims a direction by one letter the remote does
// not pair, or it is of a colour set or one of the set's fellows; the
// other halves of the pairs it is a half of, whatever their spelling; and
// the names that hold each stored word the remote reads one way only.
struct RemoteNames {
  std::vector<std::vector<std::string>> spellings;
  std::vector<bool> asStored;
  std::vector<std::vector<size_t>> twins;
  // Stored words read one way on the remote, folded, with the names that
  // hold them: a tape's winding word in a name of two words or more ("rew",
  // "ffwd"), and a first word that names a source ("TV", "Tape"), alone or
  // written with its number ("VCR1", "sat2"), which a reading translates
  // or spells apart ("ТВ", "VCR 1").
  std::map<std::string, std::vector<size_t>> oneReading;
};

// Whether a folded word is letters and then a number ("vcr1", "tape2").
bool isWordWithNumber(std::string_view folded) {
  const size_t digits = folded.find_first_of("0123456789");
  return digits != 0 && digits != std::string_view::npos &&
         std::all_of(folded.begin() + static_cast<std::ptrdiff_t>(digits), folded.end(), isAsciiDigit);
}

// A name's first run of letters and digits, folded, where it names a source,
// alone or with its number, that a reading writes otherwise than stored
// ("Vcr1": "VCR 1", "TapeDeck1": "Tape Deck 1", "TV": "ТВ"; not "BD", which
// reads "BD"); else empty.
std::string sourceReadApart(const std::string& name) {
  size_t end = 0;
  while (end < name.size() && isAsciiAlnum(name[end])) ++end;
  const std::string stored = name.substr(0, end);
  const std::string folded = fold(stored);
  if (folded.empty() || (!isWordWithNumber(folded) && !isSource(folded))) return {};
  const auto read = readName(stored);
  const auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  return read && lower(*read) != lower(stored) ? folded : std::string();
}

RemoteNames remoteNames(const std::vector<std::string>& names) {
  RemoteNames out{pairSpellings(names), std::vector<bool>(names.size(), false),
                  std::vector<std::vector<size_t>>(names.size()), {}};
  std::vector<std::vector<NameWord>> words;
  std::set<std::string> joined;
  // The names by their words but one ("balance" and the place of the
  // word), with that word: where a half looks for its twin.
  std::map<std::pair<std::string, size_t>, std::vector<std::pair<size_t, std::string>>> byOtherWords;
  const auto otherWords = [](const std::vector<NameWord>& w, size_t at) {
    std::string joinedWords;
    for (size_t i = 0; i < w.size(); ++i) joinedWords += (i == at ? std::string() : w[i].folded) + '\n';
    return joinedWords;
  };
  const auto holds = [&out](const std::string& word, size_t k) {
    std::vector<size_t>& holders = out.oneReading[word];
    if (holders.empty() || holders.back() != k) holders.push_back(k);
  };
  for (size_t k = 0; k < names.size(); ++k) {
    words.push_back(nameWords(names[k]));
    joined.insert(joinedWith(words.back(), words.back().size(), ""));
    if (const std::string source = sourceReadApart(names[k]); !source.empty()) holds(source, k);
    if (words.back().size() < 2) continue;
    for (const NameWord& word : words.back())
      if (const Direction* d = directionOf(word.folded); d != nullptr && d->winds) holds(word.folded, k);
    for (size_t at = 0; at < words.back().size(); ++at)
      byOtherWords[{otherWords(words.back(), at), at}].emplace_back(k, words.back()[at].folded);
  }
  // The colour sets: a word after two colour letters or more ("R-TV3",
  // "G-TV3"), as its words joined.
  std::set<std::string> colourRests;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::vector<NameWord>& w = words[k];
    if (w.size() < 2 || std::find(std::begin(kColourLetters), std::end(kColourLetters), w[0].folded) ==
                            std::end(kColourLetters))
      continue;
    const size_t fellows = static_cast<size_t>(
        std::count_if(std::begin(kColourLetters), std::end(kColourLetters),
                      [&](std::string_view c) { return joined.contains(joinedWith(w, 0, c)); }));
    if (fellows >= 2) colourRests.insert(joinedWith(w, 0, ""));
  }
  for (size_t k = 0; k < names.size(); ++k) {
    const std::vector<NameWord>& w = words[k];
    if (w.size() < 2) continue;
    // A colour set's keys and the keys of its source ("STOP-TV3" beside
    // "R-TV3") are the maker's labels: as stored.
    for (size_t first = 1; first < w.size() && !out.asStored[k]; ++first) {
      std::string rest;
      for (size_t i = first; i < w.size(); ++i) rest += w[i].folded;
      out.asStored[k] = colourRests.contains(rest);
    }
    const bool alwaysDirected = std::any_of(w.begin(), w.end(), [](const NameWord& word) {
      const auto key = wordKey(word.folded);
      return key && std::any_of(std::begin(kAlwaysDirected), std::end(kAlwaysDirected),
                                [&](const char* k) { return *key == k; });
    });
    for (size_t at = 0; at < w.size(); ++at) {
      const Direction* d = directionOf(w[at].folded);
      if (d == nullptr) continue;
      const Direction& twin = twinOf(*d);
      // Its twin, in any spelling of the other direction or one of the
      // remote's own ("Balance rigt" beside "Balance l").
      for (const auto& [j, word] : byOtherWords[{otherWords(w, at), at}]) {
        if (j == k) continue;
        const Direction* other = directionOf(word);
        // Both ways: a twin the remote spells its own way ("Cd Bkw") has
        // no direction word to find its half by.
        if (other == &twin || (other == nullptr && shortensADirection(word, twin))) {
          out.twins[k].push_back(j);
          if (other == nullptr) out.twins[j].push_back(k);
        }
      }
      if (w[at].folded.size() != 1 || (at != 0 && at + 1 != w.size()) || alwaysDirected) continue;
      // A red key beside its green, yellow or blue one is no right key, and
      // so no left key is its twin.
      const bool colour =
          at == 0 && std::any_of(std::begin(kColourLetters) + 1, std::end(kColourLetters), [&](std::string_view c) {
            return joined.contains(joinedWith(w, at, c));
          });
      if (out.twins[k].empty() || colour) out.asStored[k] = true;
    }
  }
  return out;
}

// A name read as one of its remote's, or nothing where it shows as stored:
// by its remote's word (RemoteNames::asStored); else as it reads alone, or
// by the spellings its pair gives it.
std::optional<std::string> shownOnRemote(const std::string& text, const std::vector<std::string>& spellings,
                                         bool asStored) {
  if (text.empty() || asStored) return std::nullopt;
  if (auto read = readName(text)) return read;
  for (const std::string& spelled : spellings)
    if (auto read = readName(spelled)) return read;
  return std::nullopt;
}

}  // namespace

std::vector<std::vector<std::string>> pairSpellings(const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> out(names.size());
  std::vector<std::vector<NameWord>> words;
  std::set<std::string> joined;
  for (const std::string& name : names) {
    words.push_back(nameWords(name));
    joined.insert(joinedWith(words.back(), words.back().size(), ""));
  }
  // The name with its word `at` written by each spelling of `d` but `but`.
  const auto spelled = [&](size_t k, size_t at, const Direction& d, std::string_view but) {
    for (const std::string_view s : d.spellings) {
      if (s == but || s.size() < 2) continue;
      // In the word's case where it starts with a capital ("SkipBck").
      std::string spelling(s);
      const char first = names[k][words[k][at].begin];
      if (first >= 'A' && first <= 'Z') spelling[0] = static_cast<char>(spelling[0] - 'a' + 'A');
      std::string text = names[k];
      text.replace(words[k][at].begin, words[k][at].end - words[k][at].begin, spelling);
      out[k].push_back(std::move(text));
    }
  };
  for (size_t k = 0; k < names.size(); ++k) {
    const std::vector<NameWord>& w = words[k];
    if (w.size() < 2) continue;
    for (size_t at = 0; at < w.size(); ++at) {
      const Direction* d = directionOf(w[at].folded);
      if (d == nullptr) continue;
      const Direction& twin = twinOf(*d);
      // Its twin written by a spelling of the other direction ("fast_rwd"
      // beside "FASTFORWARD"): it reads by any spelling of its own.
      if (std::any_of(twin.spellings.begin(), twin.spellings.end(),
                      [&](std::string_view s) { return joined.contains(joinedWith(w, at, s)); })) {
        spelled(k, at, *d, w[at].folded);
        continue;
      }
      // Else the one name that differs from it in that word alone, by a
      // word that shortens a spelling of the other direction ("skip_fwd",
      // "skip_bck"): that name reads by the other direction's spellings.
      std::optional<size_t> half;
      size_t halves = 0;
      for (size_t j = 0; j < names.size(); ++j) {
        const std::vector<NameWord>& v = words[j];
        if (j == k || v.size() != w.size() || !shortensADirection(v[at].folded, twin)) continue;
        bool same = true;
        for (size_t i = 0; i < w.size() && same; ++i) same = i == at || v[i].folded == w[i].folded;
        if (!same) continue;
        half = j;
        ++halves;
      }
      if (halves == 1 && out[*half].empty()) spelled(*half, at, twin, "");
    }
  }
  return out;
}

std::optional<std::string> wordKey(std::string_view text) {
  const std::string folded = fold(text);
  if (folded.empty()) return std::nullopt;
  for (const Word& word : kWords)
    if (std::find(word.spellings.begin(), word.spellings.end(), folded) != word.spellings.end()) return word.key;
  return std::nullopt;
}

std::string shownName(const std::string& raw) {
  const std::string text = mvstring::trim(raw);
  if (text.empty()) return text;
  // Alone, no remote pairs its direction.
  const RemoteNames alone = remoteNames({text});
  return shownOnRemote(text, alone.spellings[0], alone.asStored[0]).value_or(text);
}

std::vector<std::string> shownNamesApart(const std::vector<KeyText>& keys) {
  std::vector<std::string> shown;
  std::vector<std::string> stored;
  std::vector<bool> read;  // shown by a reading
  shown.reserve(keys.size());
  stored.reserve(keys.size());
  for (const KeyText& key : keys) stored.push_back(mvstring::trim(key.text));
  // Read as the remote's names: a pair's halves together, a letter's
  // direction where the remote pairs it.
  const RemoteNames remote = remoteNames(stored);
  for (size_t i = 0; i < keys.size(); ++i) {
    std::optional<std::string> reading;
    if (keys[i].read) reading = shownOnRemote(stored[i], remote.spellings[i], remote.asStored[i]);
    read.push_back(reading.has_value());
    shown.push_back(reading ? *reading : keys[i].read ? stored[i] : keys[i].text);
  }
  // One stored name, whatever its case, is one name: its keys are numbered
  // apart where they are listed (numberRepeatedNames).
  const auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  const auto sameName = [&](size_t a, size_t b) { return lower(stored[a]) == lower(stored[b]); };
  const auto showStored = [&](size_t i) {
    if (!read[i]) return false;
    shown[i] = stored[i];
    read[i] = false;
    return true;
  };
  // A reading that shows a key like another key of another name gives way
  // to the stored names, and so does a half of a pair whose other half
  // shows as stored (both halves read alike); showing a stored name may
  // meet another reading, so until none is left.
  for (bool changed = true; changed;) {
    changed = false;
    std::map<std::string, std::vector<size_t>> byShown;
    for (size_t i = 0; i < keys.size(); ++i) byShown[shown[i]].push_back(i);
    for (const auto& [text, alike] : byShown) {
      bool apart = false;
      for (size_t i = 1; i < alike.size() && !apart; ++i) apart = !sameName(alike[0], alike[i]);
      if (!apart) continue;
      for (const size_t i : alike) changed = showStored(i) || changed;
    }
    for (size_t i = 0; i < keys.size(); ++i)
      for (const size_t j : remote.twins[i])
        if (read[i] && keys[j].read && !read[j]) changed = showStored(i) || changed;
    // One reading per stored word: a tape's winding word ("Rewind", "Ff")
    // or a source first ("TV", "VCR1") that one key shows as stored shows
    // so in every key of the remote ("CDP Rewind" unread beside "CD
    // Rewind", "VCR1 Rewind" beside "VCR1 Stop", "TV Mode" beside "TV
    // Eight"), so that one sheet never spells it two ways.
    for (const auto& [word, holders] : remote.oneReading) {
      const bool kept = std::any_of(holders.begin(), holders.end(), [&](size_t i) { return keys[i].read && !read[i]; });
      if (!kept) continue;
      for (const size_t i : holders) changed = showStored(i) || changed;
    }
  }
  return shown;
}

void numberRepeatedNames(std::vector<std::string>& names) {
  std::set<std::string> used(names.begin(), names.end());
  std::map<std::string, int> seen;
  for (std::string& name : names) {
    if (name.empty() || ++seen[name] == 1) continue;
    // The next number no other name of the list has taken.
    const auto numberedName = [&name](int n) { return withNumber(name, std::to_string(n)); };
    int number = seen[name];
    std::string numbered = numberedName(number);
    while (used.count(numbered)) numbered = numberedName(++number);
    seen[name] = number;
    used.insert(numbered);
    name = numbered;
  }
}

}  // namespace mvkeynames
