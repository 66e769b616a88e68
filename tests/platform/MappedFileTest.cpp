// SPDX-License-Identifier: GPL-3.0-or-later
// A mapped file gives the file's bytes as they are, zero bytes included, and
// nothing at all for a path that names no readable, non-empty plain file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MappedFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(MappedFileTest, GivesTheBytesOfAFileAndNothingForWhatIsNoReadableFile) {
  testing_support::TempDir dir;
  const std::string bytes("MVIRDB\r\n\0\x01\xff tail", 17);
  std::ofstream(dir / "data.bin", std::ios::binary) << bytes;
  std::ofstream(dir / "empty.bin", std::ios::binary).flush();
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "data.bin", dir / "link.bin");

  struct Case {
    const char* name;
    std::string expected;  // empty: the mapping is empty
  };
  const std::vector<Case> cases = {
      {"data.bin", bytes}, {"link.bin", bytes}, {"missing.bin", ""}, {"empty.bin", ""}, {"folder", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::MappedFile file((dir / c.name).string());
    EXPECT_EQ(file.empty(), c.expected.empty());
    EXPECT_EQ(std::string(file.text()), c.expected);
    EXPECT_EQ(file.bytes().size(), c.expected.size());
  }
}

}  // namespace
