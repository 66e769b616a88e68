// SPDX-License-Identifier: GPL-3.0-or-later
// An answer marked [[nodiscard]] (whether a change of the user's data was
// kept, among others) is read by every caller: the build makes dropping one
// an error (-Werror=unused-result), and this check refuses the ways around
// it that compile, a cast to void, std::ignore and a [[maybe_unused]]
// variable, for a call of any function marked so anywhere in the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/SourceTree.h"

#ifndef MORVEK_SOURCE_DIR
#error "MORVEK_SOURCE_DIR names the source tree"
#endif

namespace kept_answer_test {
namespace {

namespace fs = std::filesystem;
using testing_support::codeOnly;

// The names of the functions `code` declares [[nodiscard]].
std::set<std::string> markedNames(const std::string& code) {
  std::set<std::string> out;
  static const std::regex marked(R"(\[\[\s*nodiscard\s*\]\]([^;{(]*?)\b([A-Za-z_]\w*)\s*\()");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), marked); it != std::sregex_iterator(); ++it)
    out.insert((*it)[2].str());
  return out;
}

// Each statement of `code` that drops or hides the answer of a call of one
// of `names`: the statement's text from the way around to its end.
std::vector<std::string> droppedAnswers(const std::string& code, const std::set<std::string>& names) {
  std::vector<std::string> out;
  static const std::regex around(
      R"(\(\s*void\s*\)|\bstatic_cast\s*<\s*void\s*>|\bstd\s*::\s*ignore\s*=|\[\[\s*maybe_unused\s*\]\])");
  static const std::regex call(R"(\b([A-Za-z_]\w*)\s*\()");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), around); it != std::sregex_iterator(); ++it) {
    const size_t from = static_cast<size_t>(it->position());
    const size_t end = code.find_first_of(";{", from);
    const std::string statement = code.substr(from, end == std::string::npos ? std::string::npos : end - from);
    for (auto c = std::sregex_iterator(statement.begin(), statement.end(), call); c != std::sregex_iterator(); ++c) {
      if (!names.count((*c)[1].str())) continue;
      out.push_back(statement);
      break;
    }
  }
  return out;
}

TEST(KeptAnswers, TheCheckerFindsEveryWayAroundAMarkedAnswer) {
  const std::string declared = codeOnly(R"(
    class Store {
     public:
      [[nodiscard]] bool saveRemote(const Ptr<MVRemote>& remote);
      [[nodiscard]] static bool storeFavoriteKey(const Key& key);
      [[nodiscard]] Ptr<MVManager> saveMVManagerRemote(const Ptr<MVFamilyGroupInfo>& group);
      bool isOpen() const;
      // [[nodiscard]] bool commented(int);
    };
    [[nodiscard]] platform::WriteResult writeFileAtomically(const std::string& path, std::string_view contents);
  )");
  EXPECT_EQ(markedNames(declared), (std::set<std::string>{"saveMVManagerRemote", "saveRemote", "storeFavoriteKey",
                                                          "writeFileAtomically"}));
  const auto names = markedNames(declared);
  struct Case {
    const char* text;
    size_t dropped;
  };
  for (const Case& c : std::vector<Case>{
           {"(void)store->saveRemote(remote);", 1},
           {"( void ) Store::storeFavoriteKey(key);", 1},
           {"static_cast<void>(store.saveRemote(remote));", 1},
           {"std::ignore = platform::writeFileAtomically(path, text);", 1},
           {"[[maybe_unused]] const bool kept = store->saveRemote(remote);", 1},
           {"(void)window().snapshot();", 0},
           {"(void)unused;", 0},
           {"if (!store->saveRemote(remote)) say();", 0},
           {"// (void)store->saveRemote(remote);\nconst char* s = \"(void)saveRemote(r)\";", 0},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(droppedAnswers(codeOnly(c.text), names).size(), c.dropped);
  }
}

TEST(KeptAnswers, NoMarkedAnswerIsCastAwayInTheTree) {
  const fs::path root = MORVEK_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "store")) << root;
  std::vector<testing_support::SourceFile> files = testing_support::sourceFiles(root);
  for (auto& f : files) f.text = codeOnly(f.text);
  std::set<std::string> names;
  for (const auto& f : files) {
    // This check's own cases name made-up functions.
    if (f.path == "tests/source/KeptAnswerTest.cpp") continue;
    const auto own = markedNames(f.text);
    names.insert(own.begin(), own.end());
  }
  // The store's and the settings' writes are among them: the marks are read
  // from the tree, not from a list kept here.
  for (const char* expected : {"saveRemote", "updateWifiSocket", "synchronize", "writeJpeg", "writeFileAtomically",
                               "addConnectedBlueDeviceName", "storeSettingValues", "setObject",
                               "removeObjectForKey", "record"})
    EXPECT_TRUE(names.count(expected)) << expected << " is not marked [[nodiscard]]";
  std::vector<std::string> broken;
  for (const auto& f : files) {
    if (f.path == "tests/source/KeptAnswerTest.cpp") continue;
    for (const auto& statement : droppedAnswers(f.text, names)) broken.push_back(f.path + ": " + statement);
  }
  std::string list;
  for (const auto& b : broken) list += "\n  " + b;
  EXPECT_TRUE(broken.empty()) << "answers that must be read, cast away:" << list;
}

}  // namespace
}  // namespace kept_answer_test
