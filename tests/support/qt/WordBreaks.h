// SPDX-License-Identifier: GPL-3.0-or-later
// Reading lines that break a word, for the checks of titles fitted to a
// few lines: where a break takes a hyphen, and whether lines with their
// hyphens show a text whole. Written apart from the kit's fitting, so that
// the checks do not take their rule from what they check.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Whether a line ending at `at` (a UTF-16 offset between two graphemes)
// inside a word of `text` ends in a hyphen: where it parts two letters of a
// script written with capitals (a Russian, a German, a Greek word), not in
// scripts read character by character or syllable by syllable (Chinese,
// Japanese, Korean, Thai) nor at a digit or a sign.
bool takesAHyphen(const QString& text, int at);

// Whether `lines`, one under the other, show `text` whole: its characters in
// order, blanks aside, a hyphen ending a line where `text` has none being no
// character of it.
bool showsWholeWithHyphens(const std::vector<std::string>& lines, const std::string& text);

// The same for lines joined by line breaks.
bool showsWholeWithHyphens(const std::string& shown, const std::string& text);

// The first of `lines` (showing `text` whole) whose end breaks a word
// against takesAHyphen: between two letters without a hyphen, or with a
// hyphen `text` has not there where it does not part two letters; nothing
// where every line ends as it should.
std::optional<std::string> lineHyphenatedWrongly(const std::vector<std::string>& lines, const std::string& text);

}  // namespace testing_support
