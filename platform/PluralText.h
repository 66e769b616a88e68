// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that hold a count, in the plural forms of the current language.
//
// platform::format (Strings.h) fills numbered markers too: "%1$@" ... "%9$@"
// take that argument, so a language's table orders the values of a composed
// text as its grammar wants ("%2$@-%1$@ testen (%3$@/%4$@)").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The plural category of `count` in `language` by the language's plural
// rules (ICU): "zero", "one", "two", "few", "many" or "other"; "other" for a
// code ICU does not know.
std::string pluralCategory(const std::string& language, int64_t count);

// The text of `key` for `count` things in the current language, with its
// count markers ("%d", "%ld", "%lld") holding the number and "%%" written
// as "%". A table writes the form of each plural category the language tells
// apart as "<key>|<category>" ("%ld remotes|few"); the key's own entry is the
// form of every category without one ("other"). A language without the key
// takes the English forms; without either, the key holds the number.
std::string pluralText(std::string_view key, int64_t count);

}  // namespace platform
