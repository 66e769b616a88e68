// SPDX-License-Identifier: GPL-3.0-or-later
// Rules of the UI layer that the compiler cannot check, read from the source
// tree: no nested event loops in the application, no Qt timers or threads in
// screen and widget code, and Qt headers only in the kit, the Qt adapters and
// their own tests; every file the application creates, writes or renames
// asks the data folder's door (platform::admitWrite) first; and every
// navigation stack of the application is made by the one maker that styles
// its bar (AppDelegate::makeNavigationController).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceTree.h"

#ifndef MORVEK_SOURCE_DIR
#error "MORVEK_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::codeOnly;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool includesQt(const std::string& text) {
  // An include at the start of a line (never inside a literal or a comment).
  static const std::regex qt(R"((^|\n)[ \t]*#[ \t]*include[ \t]*[<"](Qt[A-Za-z]*/)?Q[A-Za-z]+(\.h)?[>"])");
  return std::regex_search(text, qt);
}

// Where Qt headers may appear: the kit, the Qt adapters, their tests (the
// offscreen test folders: tests/ui, tests/app/ui, screens/ of a test folder
// and the Qt test support) and benchmark, and the two hand-run probes of the
// Qt adapters.
bool mayIncludeQt(const std::string& path) {
  static const std::vector<std::string> places{"ui/kit/", "platform/qt/", "tests/ui/", "tests/app/ui/",
                                               "tests/support/qt/", "bench/ui/"};
  static const std::vector<std::string> files{"bench/ui.cpp", "tools/pindle-probe/main.cpp",
                                              "tools/dongle-probe/main.cpp"};
  for (const auto& p : places)
    if (startsWith(path, p)) return true;
  if (startsWith(path, "tests/") && path.find("/screens/") != std::string::npos) return true;
  return std::find(files.begin(), files.end(), path) != files.end();
}

// Application code: what ships in the program (not tests, benchmarks or tools).
bool isApplicationCode(const std::string& path) {
  // The kit's test kit is linked into the test programs only.
  return !startsWith(path, "tests/") && !startsWith(path, "bench/") && !startsWith(path, "tools/") &&
         !startsWith(path, "ui/kit/testing/");
}

// Screens and widgets: the shell, the shared widgets and every screens/ folder.
bool isScreenOrWidgetCode(const std::string& path) {
  return startsWith(path, "app/") || startsWith(path, "ui/widgets/") || path.find("screens/") != std::string::npos;
}

// The words of the calls that make, fill or rename a file.
constexpr const char* kWritingWords[] = {"ofstream", "fopen",  "O_CREAT",  "O_WRONLY",  "O_RDWR",   "mkstemp",
                                         "mkostemp", "sqlite3_open", "rename", "copy_file", "QSaveFile"};

// The rule broken by `path` with `text`, one message per rule.
std::vector<std::string> violations(const std::string& path, const std::string& text) {
  std::vector<std::string> out;
  const std::string code = codeOnly(text);
  const bool qt = includesQt(text);
  if (qt && !mayIncludeQt(path)) out.push_back("Qt header outside the kit and the Qt adapters");
  if (isApplicationCode(path)) {
    static const std::regex nested(R"(\bQEventLoop\b|\bprocessEvents\s*\()");
    if (std::regex_search(code, nested)) out.push_back("nested event loop");
    // Only Qt code can run a dialog's or a menu's own loop; the one loop the
    // application enters is QApplication's.
    if (qt) {
      static const std::regex exec(R"(\bexec\s*\()");
      static const std::regex appExec(R"(\bQ(Core|Gui)?Application\s*::\s*exec\s*\()");
      const auto count = [&](const std::regex& r) {
        return std::distance(std::sregex_iterator(code.begin(), code.end(), r), std::sregex_iterator());
      };
      if (count(exec) > count(appExec)) out.push_back("exec() of a dialog or menu");
    }
  }
  if (isApplicationCode(path)) {
    // Making, filling or renaming a file with the system's or the library's
    // own calls, in a file that never asks the door: a writer the list of
    // kept files cannot hold to its rows.
    static const std::regex writes(
        R"(\bstd::ofstream\s*(\w+\s*)?[({]|\bfopen\s*\(|\bO_CREAT\b|\bO_WRONLY\b|\bO_RDWR\b|\bmkos?temp\s*\()"
        R"(|\bmkstemp\s*\(|\bsqlite3_open(_v2)?\s*\(|(\bfs::|\bfilesystem::|\bstd::|[^\w:]::)rename\s*\(|\bcopy_file\s*\(|\bQSaveFile\b)");
    static const std::regex door(R"(\badmitWrite\s*\()");
    // The regular expression only where one of its words stands: it is slow
    // over the whole tree.
    const bool mayWrite = std::any_of(
        std::begin(kWritingWords), std::end(kWritingWords),
        [&](const char* word) { return code.find(word) != std::string::npos; });
    if (mayWrite && std::regex_search(code, writes) && !std::regex_search(code, door))
      out.push_back("a file written without asking the data folder's door");
  }
  if (isApplicationCode(path) && !startsWith(path, "ui/kit/") && path != "app/AppDelegate.cpp") {
    // A stack made anywhere else shows the kit's plain bar, not the
    // application's.
    static const std::regex stack(
        R"(\bmake(_shared)?\s*<\s*(ui\s*::\s*)?NavigationController\s*>|\bnew\s+(ui\s*::\s*)?NavigationController\b)");
    if (std::regex_search(code, stack)) out.push_back("a navigation stack not made by the application's maker");
  }
  if (isScreenOrWidgetCode(path)) {
    static const std::regex timing(
        R"(\bQTimer\b|\bQThread\b|\bQtConcurrent\b|\bstd::(j?thread|async)\b|\bpthread_create\b)");
    if (std::regex_search(code, timing)) out.push_back("Qt timer or thread in screen or widget code");
  }
  return out;
}

TEST(SourceRules, TheCheckerKnowsEachRule) {
  struct Case {
    const char* path;
    const char* text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"ui/kit/AlertView.cpp", "#include <QWidget>\nvoid f() { QApplication::exec(); }", {}},
      {"ui/kit/Menu.cpp", "#include <QMenu>\nvoid f(QMenu& m) { m.exec(); }", {"exec() of a dialog or menu"}},
      {"remote/screens/KeyScreen.cpp", "#include <QDialog>\n",
       {"Qt header outside the kit and the Qt adapters"}},
      {"remote/screens/KeyScreen.cpp", "#include \"ui/kit/View.h\"\nQTimer* t;",
       {"Qt timer or thread in screen or widget code"}},
      {"ui/widgets/Ring.cpp", "void f() { std::thread t([]{}); }", {"Qt timer or thread in screen or widget code"}},
      {"store/MVStore.cpp", "void f() { std::thread t([]{}); db.exec(\"x\"); }", {}},
      {"platform/qt/QtMainQueue.cpp", "#include <QEventLoop>\nQEventLoop loop;", {"nested event loop"}},
      {"ui/kit/Window.cpp", "#include <QtWidgets/QApplication>\nvoid f() { qApp->processEvents(); }",
       {"nested event loop"}},
      {"tests/ui/QtAdapterTest.cpp", "#include <QCoreApplication>\nQCoreApplication::processEvents();", {}},
      {"ui/kit/testing/AppHarness.cpp", "#include <QCoreApplication>\nQCoreApplication::processEvents();", {}},
      {"tests/store/StoreTest.cpp", "#include <QString>\n", {"Qt header outside the kit and the Qt adapters"}},
      {"tests/store/screens/StoreScreenTest.cpp", "#include <QString>\n", {}},
      {"store/Store.cpp", "// #include <QString>\nconst char* s = \"#include <QString>\";", {}},
      {"app/Home.cpp", "// no QTimer here, nor processEvents()\nconst char* s = \"QEventLoop\";", {}},
      {"hub/Recorder.cpp", "void f() { std::ofstream out(path_, std::ios::binary); }",
       {"a file written without asking the data folder's door"}},
      {"platform/Voice.cpp", "FILE* f = std::fopen(p.c_str(), \"wb\");", {"a file written without asking the data folder's door"}},
      {"store/Db.cpp", "int rc = sqlite3_open_v2(p, &db, flags, nullptr);",
       {"a file written without asking the data folder's door"}},
      {"net/Get.cpp", "std::filesystem::rename(temp, dest, ec);", {"a file written without asking the data folder's door"}},
      {"store/Db.cpp", "if (!platform::admitWrite(p, way)) return false;\nsqlite3_open_v2(p, &db, flags, nullptr);", {}},
      {"hub/Recorder.h", "std::ofstream file_;\nbool rename(const std::string& name);", {}},
      {"emitters/Device.cpp", "bool Device::rename(const std::string& n) { return device_->rename(n); }", {}},
      {"platform/Move.cpp", "if (::rename(a, b) != 0) return;", {"a file written without asking the data folder's door"}},
      {"tools/gen/main.cpp", "std::ofstream out(argv[1]);", {}},
      {"tests/store/StoreTest.cpp", "std::ofstream(path) << text;", {}},
      {"app/screens/Intro.cpp", "window->setRootViewController(ui::make<ui::NavigationController>(home));",
       {"a navigation stack not made by the application's maker"}},
      {"remote/screens/Pick.cpp", "auto nav = std::make_shared< NavigationController >(root);",
       {"a navigation stack not made by the application's maker"}},
      {"app/screens/Intro.cpp", "window->setRootViewController(AppDelegate::makeNavigationController(home));", {}},
      {"app/AppDelegate.cpp", "auto stack = ui::make<ui::NavigationController>(std::move(root));", {}},
      {"ui/kit/NavigationController.cpp", "return std::static_pointer_cast<NavigationController>(p);", {}},
      {"tests/app/ui/LeadTest.cpp", "nav_ = ui::make<ui::NavigationController>(lead_);", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(violations(c.path, c.text), c.expected) << c.path << ": " << c.text;
}

TEST(SourceRules, TheSourceTreeKeepsThem) {
  const fs::path root = MORVEK_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "ui" / "kit")) << root;
  std::vector<std::string> broken;
  const auto files = testing_support::sourceFiles(root);
  for (const auto& file : files)
    for (const auto& v : violations(file.path, file.text)) broken.push_back(file.path + ": " + v);
  EXPECT_GT(files.size(), 100u) << "the source tree was not found under " << root;
  std::sort(broken.begin(), broken.end());
  std::string list;
  for (const auto& b : broken) list += "\n  " + b;
  EXPECT_TRUE(broken.empty()) << "source rules broken:" << list;
}

}  // namespace
