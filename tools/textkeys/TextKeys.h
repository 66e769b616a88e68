// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the string table that the program's code uses, read from its
// source text.
//
// A shown text is written in the code in one of two ways, each with exactly
// one ordinary string literal between the parentheses (spaces and line breaks
// around it allowed):
//   localized("text")   looked up at once (platform::localized);
//   textKey("text")     a key kept in a table or a variable and looked up
//                       later (platform::textKey gives its literal back).
// The literal, with its escapes undone, is the key. Comments never count.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace textkeys {

// The keys written in one source text, in the order they appear. A call that
// starts with a literal but holds more than it (a concatenation, a choice) is
// no key: it is added to `malformed`, when given, as the text of its line.
std::vector<std::string> keysIn(std::string_view source, std::vector<std::string>* malformed = nullptr);

// The keys of every .cpp and .h file of the program's source folders under
// `root` (tests, benchmarks, tools and the interface's test kit are not the
// program); malformed calls as "<file>: <line>".
std::set<std::string> collect(const std::filesystem::path& root, std::vector<std::string>* malformed = nullptr);

// The argument markers of a format text in order, as printf reads them:
// "%d", "%@", "%02lld", "%.1f", "%*d" and every flag (space, #, 0, -, +, '),
// so "50% off" holds the marker "% o". "%%" is plain text; a "%" that starts
// no conversion (a lone "%" at the end, "%y") is the marker "%".
std::vector<std::string> formatMarkers(std::string_view text);

}  // namespace textkeys
