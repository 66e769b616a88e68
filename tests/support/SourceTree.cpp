// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SourceTree.h"

#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

// Reads a source tree into memory and blanks what is not code in a text. The blanking is a state
// machine over single characters that overwrites in place, so the result has the length and line
// breaks of the input and an offset found in one holds in the other. The two functions are
// independent: the walk returns raw text, and a caller wanting only code passes it on.
std::string codeOnly(const std::string& text) {
  std::string out = text;
  enum { Code, Line, Block, Str, Chr } state = Code;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') state = Line, out[i] = ' ';
        else if (c == '/' && next == '*') state = Block, out[i] = ' ', out[++i] = ' ';
        else if (c == '"') state = Str;
        else if (c == '\'') state = Chr;
        break;
      case Line:
        if (c == '\n') state = Code;
        else out[i] = ' ';
        break;
      case Block:
        if (c == '*' && next == '/') state = Code, out[i] = ' ', out[++i] = ' ';
        else if (c != '\n') out[i] = ' ';
        break;
      case Str:
      case Chr:
        // An escape takes its following character with it, so an escaped quote does not end the
        // literal: "a\"b" becomes two quotes around four blanks.
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
        } else if ((state == Str && c == '"') || (state == Chr && c == '\'')) {
          state = Code;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

std::vector<SourceFile> sourceFiles(const fs::path& root) {
  std::vector<SourceFile> files;
  std::error_code ec;
  // Errors go to ec instead of being thrown; a root that cannot be opened yields an empty list.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // The rfind at position 0 is a prefix test, so "build-debug" is passed over as well as
      // "build".
      if (name.front() == '.' || name.rfind("build", 0) == 0 || name == "resources" || name == "data")
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({fs::relative(it->path(), root).generic_string(), text.str()});
  }
  return files;
}

}  // namespace testing_support
