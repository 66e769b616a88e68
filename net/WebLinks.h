// SPDX-License-Identifier: GPL-3.0-or-later
// Finds web links in a text: "http://" and "https://" addresses and addresses
// that begin with "www.". Ranges count UTF-16 units, the unit the kit's text
// layout and text inputs use.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace weblinks {

struct Match {
  int location = 0;  // UTF-16 units from the start of the text
  int length = 0;
  std::string text;  // the link as written
  std::string url;   // "http://" + text for "www." links, else the text

  int end() const { return location + length; }
  bool operator==(const Match&) const = default;
};

// Every link in text order. Invalid UTF-8 is read as U+FFFD (never part of a
// link). A link runs to the first blank, control character, quote, angle
// bracket or non-ASCII character; trailing punctuation (.,;:!?) and a closing
// bracket without its opening one are left out.
std::vector<Match> detect(const std::string& text);

// The address a tap may open: only http and https addresses with a host.
// Everything else (file:, custom schemes, a bare scheme) gives nothing.
std::optional<std::string> openableUrl(const std::string& url);

}  // namespace weblinks
