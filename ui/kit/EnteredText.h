// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for text entering an input, whatever road it comes by (a key,
// a paste, an input method's commit): control characters are refused (a
// line break, and a tab alike, go as the input's kind says), so are the
// bidirectional overrides, embeddings and isolates, which reorder what shows
// around the text, and the invisible characters that make two texts that
// look alike differ (a zero-width space, a byte order mark, a word joiner
// ...). The joiners (U+200C, U+200D) stay only between two kept characters
// of a word or an emoji sequence, where a script or the sequence needs them;
// a joiner that stood next to a refused character goes with it, as does a
// variation selector or an emoji tag standing on one (they would fall on
// what was kept before it), and the notice says so. The emoji tag
// characters stay inside a tag sequence (a subdivision's flag). A half of a
// surrogate pair alone, which no stored text can hold, is refused rather
// than stored as "?" (or as the U+FFFD a conversion would make of each of
// its bytes).
// Everything else is kept where words are entered: private-use characters
// (the chat's carrier emoji), characters newer than the build's Unicode
// tables, U+FFFD itself. A field of a code takes only what shows, and a
// number pad's field only digits (InputKind), whatever road the text takes.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The roads text takes into an input; each one runs through enteredText.
// A text an input is given by the program (a name read from the store, a
// scanned code) goes by the pasted road: it comes from outside as a whole.
enum class EntryRoad { Typed, Pasted, Composed };
inline constexpr EntryRoad kEntryRoads[] = {EntryRoad::Typed, EntryRoad::Pasted, EntryRoad::Composed};

// What an input holds, which decides what of a text entering it is kept.
enum class InputKind {
  // A text view: a line break is kept (as "\n", whichever break it was),
  // and so is a tab.
  Text,
  // A one-line field of words: a line break or a tab is a blank.
  Words,
  // A password: it shows none of its characters, so it takes them as typed
  // where words would take them (a joiner of an emoji sequence too), but no
  // line break or tab.
  Secret,
  // A field of a code or an address: what is typed into it is matched as it
  // stands, so it takes only what shows. A line break, a tab and every
  // character that shows nothing are refused: the format characters (the
  // joiners among them, wherever they stand) and the other default-ignorable
  // ones (variation selectors, fillers).
  Code,
  // A number typed on a number pad: the digits 0 to 9 only, by every road.
  Digits,
};
inline constexpr InputKind kInputKinds[] = {InputKind::Text, InputKind::Words, InputKind::Secret, InputKind::Code,
                                            InputKind::Digits};

// What the rule lets in (UTF-8), and whether it refused something.
struct Entry {
  std::string text;
  bool refused = false;
  // Whether the joiner just before (after) the place goes too: what enters
  // beside it is refused or joins nothing.
  bool dropsJoinerBefore = false;
  bool dropsJoinerAfter = false;
  // Whether the last character that entered was refused.
  bool endsRefused = false;
  bool operator==(const Entry&) const = default;
};

// Where the text goes: its neighbours in the input (0 for none), which
// decide whether a joiner at its edge sits inside a word.
struct EntryPlace {
  char32_t before = 0;
  char32_t after = 0;
  // Whether the key typed just before at this place was refused: an
  // invisible character entering here stood next to it.
  bool afterRefused = false;
};

// `units` (UTF-16, as the desktop hands a key's or an input method's text)
// by the rule; `road` says whether more may follow as it is typed (a joiner
// typed after a letter waits for what it joins).
Entry enteredText(std::u16string_view units, EntryRoad road, InputKind kind, EntryPlace place = {});
// The same for UTF-8 text (the pasteboard's); a byte sequence that is no
// character (a surrogate half written as UTF-8, a broken sequence) is
// refused like a surrogate half.
Entry enteredText(std::string_view utf8, EntryRoad road, InputKind kind, EntryPlace place = {});

// The notice an input shows when the rule refused something.
std::string refusedCharactersNotice();

}  // namespace ui
