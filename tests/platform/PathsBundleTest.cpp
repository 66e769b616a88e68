// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/ProjectConstants.h"
#include "platform/UrlOpener.h"
#include "support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Changes the working folder for the life of the guard.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedWorkingFolder() {
    // The error code form is used because a destructor must not throw; a failure to go back is
    // ignored.
    std::error_code ec;
    fs::current_path(old_, ec);
  }

 private:
  fs::path old_;
};

class PathsTest : public ::testing::Test {
 protected:
  // "$T" in a setting or an expectation stands for the test's temporary folder.
  std::string expand(const std::string& text) const {
    std::string out = text;
    // Each pass searches again from the start, so the loop ends only if the folder's own path does
    // not contain "$T". With a root of /tmp/x, "$T/m/Caches" becomes "/tmp/x/m/Caches".
    for (size_t at = out.find("$T"); at != std::string::npos; at = out.find("$T"))
      out.replace(at, 2, root.str());
    return out;
  }

  TempDir root;
};

TEST_F(PathsTest, DocumentsAndCachesFollowTheEnvironment) {
  struct Case {
    const char* what;
    const char* morvekHome;  // nullptr: unset
    const char* xdgData;
    const char* xdgCache;
    const char* home;
    std::string documents;
    std::string caches;
  };
  // The order of precedence is MORVEK_HOME, then an absolute XDG folder, then the defaults under
  // HOME. MORVEK_HOME is used as the data folder itself, with Caches inside it, while the other
  // two get a "morvek" subfolder.
  const std::vector<Case> cases = {
      {"MORVEK_HOME wins", "$T/m", "$T/xd", "$T/xc", "$T/h", "$T/m", "$T/m/Caches"},
      {"MORVEK_HOME with a trailing slash", "$T/m/", nullptr, nullptr, "$T/h", "$T/m", "$T/m/Caches"},
      {"MORVEK_HOME relative", "rel/m", nullptr, nullptr, "$T/h", "$T/rel/m", "$T/rel/m/Caches"},
      {"empty MORVEK_HOME counts as unset", "", "$T/xd", "$T/xc", "$T/h", "$T/xd/morvek", "$T/xc/morvek"},
      {"XDG folders", nullptr, "$T/xd", "$T/xc", "$T/h", "$T/xd/morvek", "$T/xc/morvek"},
      {"HOME only", nullptr, nullptr, nullptr, "$T/h", "$T/h/.local/share/morvek", "$T/h/.cache/morvek"},
      {"empty XDG folders", nullptr, "", "", "$T/h", "$T/h/.local/share/morvek", "$T/h/.cache/morvek"},
      {"relative XDG folders are ignored", nullptr, "xd", "xc", "$T/h", "$T/h/.local/share/morvek",
       "$T/h/.cache/morvek"},
  };
  // A relative MORVEK_HOME is resolved against the working folder, so "rel/m" can be expected as
  // "$T/rel/m" only while the test runs inside the root.
  ScopedWorkingFolder cwd(root.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps unset and empty apart: nullptr becomes no value, and "" stays an empty string, since
    // the table has cases for both.
    auto value = [this](const char* v) -> std::optional<std::string> {
      if (v == nullptr) return std::nullopt;
      return expand(v);
    };
    const auto m = value(c.morvekHome), xd = value(c.xdgData), xc = value(c.xdgCache), h = value(c.home);
    ScopedEnv e1("MORVEK_HOME", m ? m->c_str() : nullptr);
    ScopedEnv e2("XDG_DATA_HOME", xd ? xd->c_str() : nullptr);
    ScopedEnv e3("XDG_CACHE_HOME", xc ? xc->c_str() : nullptr);
    ScopedEnv e4("HOME", h ? h->c_str() : nullptr);

    const std::string documents = Paths::documents();
    const std::string caches = Paths::caches();
    EXPECT_EQ(documents, expand(c.documents));
    EXPECT_EQ(caches, expand(c.caches));
    EXPECT_TRUE(fs::is_directory(documents)) << "created on first use";
    EXPECT_TRUE(fs::is_directory(caches)) << "created on first use";
  }
}

TEST_F(PathsTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  // getpwuid_r puts the entry's strings into this buffer, so pw_dir is valid only as long as the
  // buffer lives.
  std::vector<char> buffer(65536);
  ASSERT_EQ(getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found), 0);
  // A return of 0 with a null result means that the account has no entry, so the return code alone
  // is not enough.
  ASSERT_NE(found, nullptr);

  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(Paths::home(), fs::path(found->pw_dir).lexically_normal().string());

  // The data folder then lies under it unless an XDG folder says otherwise.
  ScopedEnv morvek("MORVEK_HOME", nullptr);
  // documents() creates the folder it returns, so pointing it at the temporary root keeps the test
  // from making one in the account's real home.
  ScopedEnv data("XDG_DATA_HOME", (root.path() / "xd").c_str());
  EXPECT_EQ(Paths::documents(), (root.path() / "xd" / "morvek").string());
}

// ---------------------------------------------------------------- Bundle

TEST(BundleTest, IdentityComesFromTheProjectConstants) {
  const Bundle& bundle = Bundle::main();
  EXPECT_EQ(bundle.bundleIdentifier(), project::kBundleIdentifier);
  EXPECT_EQ(bundle.shortVersion(), project::kShortVersion);
  EXPECT_EQ(bundle.buildVersion(), project::kBuildVersion);
}

TEST(BundleTest, ResourcesDefaultToTheFolderBesideTheExecutable) {
  ScopedEnv unset("MORVEK_RESOURCES", nullptr);
  // On Linux this link names the running program, so the expected folder does not depend on the
  // working folder.
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(Bundle::main().resourcePath(), (executable.parent_path() / "resources").string());
}

TEST(BundleTest, PathForResourceFindsPresentFilesOnly) {
  TempDir resources;
  std::ofstream(resources / "strings.json") << "{}";
  std::ofstream(resources / "LICENSE") << "text";
  fs::create_directories(resources / "sql");
  std::ofstream(resources / "sql" / "tv.sql") << "";
  ScopedEnv env("MORVEK_RESOURCES", resources.str().c_str());
  EXPECT_EQ(Bundle::main().resourcePath(), resources.str());

  struct Case {
    std::string name, type;
    bool present;
  };
  // The type is joined to the name with a dot, and an empty type adds none, so "LICENSE" is found
  // as it stands. A name may include a subfolder, and an empty file such as tv.sql still counts as
  // present. An empty name gives nothing, although the resource folder itself exists.
  const std::vector<Case> cases = {
      {"strings", "json", true}, {"strings", "txt", false}, {"missing", "json", false},
      {"LICENSE", "", true},     {"sql/tv", "sql", true},   {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "." + c.type);
    const std::optional<std::string> path = Bundle::main().pathForResource(c.name, c.type);
    EXPECT_EQ(path.has_value(), c.present);
    if (path) {
      const std::string file = c.type.empty() ? c.name : c.name + "." + c.type;
      EXPECT_EQ(*path, (resources.path() / file).string());
    }
  }
}

TEST(BundleTest, OnlyFileAddressesOfResourceFilesCanBeOpened) {
  TempDir outside;
  // The resource folder sits one level below the temporary root, so "../secret.txt" names a file
  // that does exist. The refusals therefore come from where the file lies, not from its absence.
  fs::create_directories(outside / "res" / "help pages");
  const fs::path root = outside / "res";
  std::ofstream(root / "faq-en.html") << "<p>faq</p>";
  std::ofstream(root / "help pages" / "a&b.html") << "x";
  std::ofstream(outside / "secret.txt") << "s";
  fs::create_symlink(outside / "secret.txt", root / "link.html");
  ScopedEnv env("MORVEK_RESOURCES", root.string().c_str());
  const std::string base = "file://" + root.string();

  struct Case {
    std::string url;
    bool open;
  };
  // The scheme is matched without regard to case, and the host may be empty or localhost. A query,
  // an encoded zero byte, a malformed escape or a missing "//" is refused, even where the rest
  // names a present file.
  const std::vector<Case> cases = {
      {base + "/faq-en.html", true},
      {fileUrl((root / "help pages" / "a&b.html").string()), true},
      {"file://localhost" + root.string() + "/faq-en.html", true},
      {"FILE://" + root.string() + "/faq-en.html", true},
      {base + "/missing.html", false},
      {base, false},  // the folder itself
      {base + "/../secret.txt", false},
      {base + "/%2e%2e/secret.txt", false},
      {base + "/link.html", false},  // a link leading out
      {"file://" + (outside / "secret.txt").string(), false},
      {"file://example.org" + root.string() + "/faq-en.html", false},
      {base + "/faq-en.html?x=1", false},
      {base + "/faq-en.html%00.png", false},
      {base + "/faq-en.html%zz", false},
      {"file:" + root.string() + "/faq-en.html", false},
      {"http://example.org/faq-en.html", false},
  };
  RecordingUrlOpener recorder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isResourceFileUrl(c.url), c.open);
    // The opener accepts web addresses as well as resource files, so its answer can differ from
    // the check above.
    EXPECT_EQ(recorder.canOpen(c.url), c.open || isWebUrl(c.url));
  }
  // The percent sign must be escaped too, or "%d." would read as a broken escape; the slashes stay
  // as they are.
  EXPECT_EQ(fileUrl("/a b/c%d.html"), "file:///a%20b/c%25d.html");
}

}  // namespace
}  // namespace platform
