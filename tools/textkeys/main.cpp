// SPDX-License-Identifier: GPL-3.0-or-later
// textkeys --source <tree> --output <file>: writes the string-table keys the
// program's code uses (tools/textkeys/TextKeys.h says how they are written)
// as a JSON array, sorted. The file is only rewritten when its content
// changes. At start-up the application names the keys its table lacks.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/textkeys/TextKeys.h"

int main(int argc, char** argv) {
  std::string source;
  std::string output;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--source") == 0)
      source = argv[i + 1];
    else if (std::strcmp(argv[i], "--output") == 0)
      output = argv[i + 1];
  }
  if (source.empty() || output.empty()) {
    std::cerr << "usage: textkeys --source <tree> --output <file>\n";
    return 2;
  }
  nlohmann::json keys = nlohmann::json::array();
  for (const std::string& key : textkeys::collect(source)) keys.push_back(key);
  const std::string text = keys.dump(2, ' ', false) + "\n";
  {
    std::ifstream in(output, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "textkeys: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
