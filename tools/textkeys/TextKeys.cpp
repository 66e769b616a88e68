// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/textkeys/TextKeys.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace textkeys {

namespace {

namespace fs = std::filesystem;

// Finds string-table keys in C++ source by scanning it, and finds printf markers in format texts
// by parsing them. collect walks the source folders and hands each file's text to keysIn, which
// tracks whether it is in code, a comment or a quoted literal. Only in code does it try keyAt,
// which checks for a marker call and lets readLiteral undo the escapes. formatMarkers stands apart
// and shares no state with the rest.
constexpr std::string_view kMarkers[] = {"localized", "textKey"};

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Answers s.size() when only blanks are left, so callers compare the result with the size before
// they index. Line breaks count as blanks, which lets a call spread over several lines.
size_t skipSpace(std::string_view s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Reads the literal whose opening quote is at `i`; answers the position after
// its closing quote (npos when it does not close on its line).
size_t readLiteral(std::string_view s, size_t i, std::string& out) {
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return i + 1;
    if (c == '\n') return std::string_view::npos;
    // A backslash that is the very last character has nothing to escape and is kept as it is; the
    // loop then ends and the literal counts as not closed.
    if (c != '\\' || i + 1 >= s.size()) {
      out.push_back(c);
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      default:
        out.push_back(e);
        break;  // \" \\ \'
    }
  }
  return std::string_view::npos;
}

// None is ordinary code and is passed over silently. Malformed is a marker call that begins with a
// literal but is not closed by ")" straight after it.
enum class Call { None, Key, Malformed };

// The key of a marker call starting at `i` (the marker's first letter), if
// the call holds exactly one literal.
Call keyAt(std::string_view s, size_t i, std::string& key) {
  for (std::string_view marker : kMarkers) {
    if (s.substr(i, marker.size()) != marker) continue;
    // Rejects longer names that only begin with a marker: in "localizedText(" the character after
    // the marker is "T".
    if (i + marker.size() < s.size() && identifierChar(s[i + marker.size()])) return Call::None;
    size_t at = skipSpace(s, i + marker.size());
    if (at >= s.size() || s[at] != '(') return Call::None;
    at = skipSpace(s, at + 1);
    // A call whose argument is a variable, or the marker's own declaration, has no literal here
    // and is not reported.
    if (at >= s.size() || s[at] != '"') return Call::None;
    std::string text;
    at = readLiteral(s, at, text);
    if (at == std::string_view::npos) return Call::Malformed;
    at = skipSpace(s, at);
    // Catches "a" + b as well as two adjacent literals: after the first closing quote the next
    // non-blank character must be ")".
    if (at >= s.size() || s[at] != ')') return Call::Malformed;
    key = std::move(text);
    return Call::Key;
  }
  return Call::None;
}

// The line holding position `i`, without its indentation.
std::string lineAt(std::string_view s, size_t i) {
  // Position `i` is a marker's first letter, never a line break, so the search backwards finds the
  // break that ends the previous line. On the first line there is none and the text starts at 0.
  const size_t start = s.rfind('\n', i) == std::string_view::npos ? 0 : s.rfind('\n', i) + 1;
  const size_t end = std::min(s.find('\n', i), s.size());
  const std::string_view line = s.substr(start, end - start);
  const size_t first = line.find_first_not_of(" \t");
  return std::string(first == std::string_view::npos ? std::string_view() : line.substr(first));
}

bool isProgramFile(const fs::path& relative) {
  const std::string ext = relative.extension().string();
  if (ext != ".cpp" && ext != ".h") return false;
  // The generic form has forward slashes on every platform, so the prefix comparison also works
  // where paths use backslashes.
  return relative.generic_string().rfind("ui/kit/testing/", 0) != 0;
}


}  // namespace

std::vector<std::string> keysIn(std::string_view s, std::vector<std::string>* malformed) {
  std::vector<std::string> keys;
  enum { Code, Line, Block, Str, Chr } state = Code;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') {
          state = Line;
        } else if (c == '/' && next == '*') {
          state = Block, ++i;
        } else if (c == '"') {
          state = Str;
        } else if (c == '\'') {
          // Character literals need a state of their own, because '"' would otherwise open a
          // string.
          state = Chr;
        } else if ((i == 0 || !identifierChar(s[i - 1])) && (c == 'l' || c == 't')) {
          std::string key;
          const Call call = keyAt(s, i, key);
          // Scanning goes on right after the marker's first letter, so the literal just read is
          // passed again in state Str and its content cannot be taken for code or a comment.
          if (call == Call::Key) keys.push_back(std::move(key));
          if (call == Call::Malformed && malformed) malformed->push_back(lineAt(s, i));
        }
        break;
      case Line:
        if (c == '\n') state = Code;
        break;
      case Block:
        // Steps over the "/" too, since a "*" after it would otherwise open a new comment.
        if (c == '*' && next == '/') state = Code, ++i;
        break;
      case Str:
      case Chr:
        // Skips the escaped character, so \" does not end the literal. A line break does end it,
        // which keeps an unclosed quote from swallowing the following lines.
        if (c == '\\')
          ++i;
        else if ((state == Str && c == '"') || (state == Chr && c == '\'') || c == '\n')
          state = Code;
        break;
    }
  }
  return keys;
}

std::set<std::string> collect(const fs::path& root, std::vector<std::string>* malformed) {
  static constexpr const char* kFolders[] = {"app",    "account",  "emitters", "family", "finding",
                                             "hub",    "irengine", "model",    "net",    "platform",
                                             "remote", "socket",   "store",    "tv",     "ui"};
  std::set<std::string> keys;
  for (const char* folder : kFolders) {
    // The error code overloads keep file system errors from throwing: a missing folder is skipped,
    // and an error while advancing ends the walk of that folder with the files found so far.
    std::error_code ec;
    const fs::path top = root / folder;
    if (!fs::is_directory(top, ec)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && isProgramFile(fs::relative(it->path(), root, ec))) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the order of the malformed messages the same
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      std::vector<std::string> bad;
      for (std::string& key : keysIn(text.str(), &bad)) keys.insert(std::move(key));
      if (malformed)
        for (const std::string& line : bad) malformed->push_back(fs::relative(file, root, ec).generic_string() + ": " + line);
    }
  }
  return keys;
}

std::vector<std::string> formatMarkers(std::string_view s) {
  std::vector<std::string> markers;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 1 < s.size() && s[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    auto digits = [&] {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    };
    // An argument position "n$", alone or after a "*" of a width or precision.
    auto position = [&] {
      // In "%5d" the digits have no "$" after them, so `j` goes back and they are read again as
      // the width. In "%1$*2$d" both "1$" and "2$" are consumed as positions.
      const size_t start = j;
      digits();
      if (j < s.size() && s[j] == '$' && j > start)
        ++j;
      else
        j = start;
    };
    auto widthOrPrecision = [&] {
      if (j < s.size() && s[j] == '*') {
        ++j;
        position();
      } else {
        digits();
      }
    };
    position();
    while (j < s.size() && std::string_view("-+ #0'").find(s[j]) != std::string_view::npos) ++j;
    widthOrPrecision();
    if (j < s.size() && s[j] == '.') ++j, widthOrPrecision();
    // The two-letter lengths come first: if "h" matched first in "%hhd", the second "h" would
    // stand where the conversion is expected. `j` never exceeds s.size(), so substr cannot throw.
    for (std::string_view length : {"hh", "ll", "h", "l", "q", "z", "j", "t", "L"}) {
      if (s.substr(j, length.size()) == length) {
        j += length.size();
        break;
      }
    }
    // In "50% %d" the first "%" takes the space as a flag and then meets "%", which is no
    // conversion. `i` stays where it is in that case, so "%d" is still found.
    if (j < s.size() && std::string_view("@diouxXfFeEgGaAcsSpnCm").find(s[j]) != std::string_view::npos) {
      markers.emplace_back(s.substr(i, j + 1 - i));
      i = j;
    } else {
      // printf reads a "%" that starts no conversion as a broken one.
      markers.emplace_back("%");
    }
  }
  return markers;
}

}  // namespace textkeys
