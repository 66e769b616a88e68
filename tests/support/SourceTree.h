// SPDX-License-Identifier: GPL-3.0-or-later
// The project's own C++ sources, read as text by the checks of rules the
// compiler cannot hold (what may include Qt, who writes files, which answers
// are read).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The text with comments and string/character literals blanked out (line
// breaks kept), so that words inside them never count.
std::string codeOnly(const std::string& text);

struct SourceFile {
  std::string path;  // relative to the tree's root, with '/'
  std::string text;  // as written
};

// Every .cpp, .h, .hpp and .cc file below `root`; hidden folders, build
// output, resources and data are passed over.
std::vector<SourceFile> sourceFiles(const std::filesystem::path& root);

}  // namespace testing_support
