// SPDX-License-Identifier: GPL-3.0-or-later
// The database build tool on good and bad input: it either makes a whole,
// checked file or stops with a message naming what failed and leaves no file.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "tools/SqliteFile.h"

namespace {

namespace fs = std::filesystem;
using testing_support::SqliteFile;
using testing_support::md5Hex;
using testing_support::TempDir;

// The tool is built beside the test executables.
fs::path toolPath() {
  std::error_code ec;
  // If the link cannot be read, the error code keeps this from throwing and the result is the bare
  // relative name, which SetUp then looks for.
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "mvdbbuild";
}

struct RunResult {
  // Stays -1 when the shell cannot be started or did not exit normally, which keeps such a run
  // apart from the exit codes 0, 1 and 2 the tests expect.
  int status = -1;
  std::string output;
};

RunResult runTool(const std::vector<std::string>& args) {
  // The command goes through a shell, so each part stands in single quotes to keep blanks whole;
  // no argument may hold a single quote itself.
  std::string command = "'" + toolPath().string() + "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  // popen reads standard output alone; the messages on standard error must join it for the tests
  // to find them.
  command += " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
  // Comes after the output is read to its end, as pclose waits for the command and gives a wait
  // status, not the exit code itself.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void writeFile(const fs::path& path, const std::string& text) {
  // Replaces what the file held; the stream closes on return, so the text is written before a tool
  // run that follows reads it.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

const char* const kSchema =
    "CREATE TABLE tb_brand (id INTEGER PRIMARY KEY, brand_number TEXT UNIQUE COLLATE NOCASE, brand_cn TEXT, "
    "brand_tw TEXT, brand_en TEXT, brand_ja TEXT, brand_other TEXT, py TEXT, pinyin TEXT, remarks TEXT);\n"
    "CREATE TABLE tb_controller_model (id TEXT PRIMARY KEY, machineType INTEGER);\n"
    "CREATE TABLE tb_model_position (id TEXT PRIMARY KEY, model_id TEXT, keyType INTEGER, \"row\" integer default 0,"
    " \"column\" integer default 0, irow INTEGER, icol INTEGER, screenNum INTEGER, verOrHoz INTEGER, size INTEGER,"
    " resolution TEXT, remarks TEXT);\n"
    "INSERT INTO tb_controller_model VALUES ('t1', 1);\n";

const std::string kHeader = "brand_id\tbrand_number\tkey\tbrand_cn\tbrand_tw\tbrand_en\tpinyin\ttags\n";

// Makes a row of the eight columns in kHeader: the Chinese and Taiwanese names stay empty, and the
// key serves as English name and pinyin too. Without `number` the row gets the MD5 of its key, as
// the tool demands; a test passes one to break that rule.
std::string brandLine(const std::string& id, const std::string& key, const std::string& tags,
                      const std::string& number = "") {
  return id + "\t" + (number.empty() ? md5Hex(key) : number) + "\t" + key + "\t\t\t" + key + "\t" + key + "\t" +
         tags + "\n";
}

// The catch-all brand, which has to be the first row after the header in a brand list the tool
// accepts.
const std::string kOther = brandLine("2475", "other", "tv,air");

class DatabaseBuildTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so a tool that was not built shows as its missing
    // path and not as a wrong exit status.
    ASSERT_TRUE(fs::exists(toolPath())) << toolPath();
    writeFile(dir_ / "schema.sql", kSchema);
    writeFile(dir_ / "layout.tsv", "model_id\titem\tcolumn\trow\nt1\tMenu\t10\t16\nt1\t800\t1\t2\n");
  }

  std::string output() const { return (dir_ / "out.db").string(); }

  // Runs the tool on `brands` with the schema and layout from SetUp; a test changes just the part
  // it is about. An empty `layout` means the good layout.tsv, and `extraSql` goes in as a second
  // --sql file after the schema.
  RunResult build(const std::string& brands, const std::string& extraSql = "", const std::string& layout = "") {
    writeFile(dir_ / "brands.tsv", brands);
    std::vector<std::string> args = {"--output",       output(), "--user-version",
                                     "270",            "--sql",  (dir_ / "schema.sql").string(),
                                     "--layout",       layout.empty() ? (dir_ / "layout.tsv").string() : layout,
                                     "--brands",       (dir_ / "brands.tsv").string()};
    if (!extraSql.empty()) {
      writeFile(dir_ / "extra.sql", extraSql);
      args.push_back("--sql");
      args.push_back((dir_ / "extra.sql").string());
    }
    return runTool(args);
  }

  TempDir dir_;
};

TEST_F(DatabaseBuildTool, GoodInputMakesACheckedFileWithItsVersion) {
  auto result = build(kHeader + kOther + brandLine("7", "hampton_bay", "fan,tv,fan"));
  ASSERT_EQ(result.status, 0) << result.output;
  SqliteFile file(output());
  EXPECT_EQ(file.scalar("PRAGMA user_version"), 270);
  // The catch-all's own tags give way to "all", and the repeated "fan" of the second brand is kept
  // once.
  EXPECT_EQ(file.rows("SELECT remarks FROM tb_brand ORDER BY id"),
            (std::vector<testing_support::SqlRow>{{"all"}, {"fan,tv"}}));
  // A brand is found under id 2 although the list's ids are 2475 and 7, so the table's ids are not
  // the list's. Empty Chinese and Taiwanese names become NULL, while the columns the list does not
  // have hold empty strings.
  EXPECT_EQ(file.rows("SELECT brand_cn, brand_tw, brand_ja, brand_other, py FROM tb_brand WHERE id = 2"),
            (std::vector<testing_support::SqlRow>{{std::nullopt, std::nullopt, "", "", ""}}));
  // The Menu group is expanded into its five keys at the places the group keeps them.
  EXPECT_EQ(file.rows("SELECT keyType, icol, irow FROM tb_model_position WHERE keyType != 800 ORDER BY keyType"),
            (std::vector<testing_support::SqlRow>{
                {"817", "18", "24"}, {"818", "10", "16"}, {"819", "10", "34"}, {"820", "10", "16"}, {"821", "28", "16"}}));
  EXPECT_FALSE(fs::exists(output() + ".building"));
}

// One layout file serves the phone and the tablet: on the tablet keys are half
// as many units wide, so places and group offsets are halved and the layout
// moves to the middle of the 48-unit grid; --resolution ends the tablet steps.
TEST_F(DatabaseBuildTool, TabletPlacesAreTheHalvedPhonePlacesCentred) {
  writeFile(dir_ / "brands.tsv", kHeader + kOther);
  writeFile(dir_ / "slr.tsv", "model_id\titem\tcolumn\trow\nt1\tSLR\t20\t20\n");
  const std::string layout = (dir_ / "layout.tsv").string();
  // The order of the arguments matters: --resolution and --tablet hold for the --layout files
  // after them, so the same layout is placed three times and the SLR file on the tablet alone.
  auto result = runTool({"--output", output(), "--user-version", "270", "--sql", (dir_ / "schema.sql").string(),
                         "--resolution", "375:667", "--layout", layout, "--resolution", "768:1024", "--tablet",
                         "--layout", layout, "--layout", (dir_ / "slr.tsv").string(), "--resolution", "320:568",
                         "--layout", layout, "--brands", (dir_ / "brands.tsv").string()});
  ASSERT_EQ(result.status, 0) << result.output;
  SqliteFile file(output());
  auto places = [&](const char* resolution) {
    return file.rows(std::string("SELECT keyType, icol, irow FROM tb_model_position WHERE resolution = '") +
                     resolution + "' ORDER BY keyType");
  };
  using Rows = std::vector<testing_support::SqlRow>;
  // Half of the 48 units is 24, which leaves 12 on either side. Key 800 at 1, 2 becomes 0 + 12 and
  // 1; the Menu at 10, 16 becomes 5 + 12 = 17 and 8. Its key 821, 18 columns further on the phone,
  // is 9 further here: 26.
  EXPECT_EQ(places("768:1024"), (Rows{{"800", "12", "1"},
                                      {"817", "21", "12"},
                                      {"818", "17", "8"},
                                      {"819", "17", "17"},
                                      {"820", "17", "8"},
                                      {"821", "26", "8"},
                                      {"852", "27", "25"}}))
      << "the SLR key keeps its place in its container";
  EXPECT_EQ(places("320:568"), places("375:667")) << "a phone again after --resolution";
  // Six keys on each phone size and seven on the tablet make 19, so no id is shared between
  // resolutions.
  EXPECT_EQ(file.scalar("SELECT count(DISTINCT id) FROM tb_model_position"), 19);
}

struct BadInput {
  const char* what;
  std::string brands;
  std::string extraSql;
  // Name without ending of a layout file the test writes; empty for the fixture's good layout.
  std::string layout;
  const char* message;  // part of the tool's message
};

TEST_F(DatabaseBuildTool, BadInputStopsTheBuildAndLeavesNoFile) {
  // Each case spoils one thing in input that is otherwise good, so the message can only come from
  // that. The first row has six columns, and the third case hashes "sony" with a blank after it.
  // In the failing SQL the first statement is valid, so the message has to name the second.
  const std::vector<BadInput> cases = {
      {"wrong column count", kHeader + kOther + "1\t" + md5Hex("sony") + "\tsony\tSony\tsony\ttv\n", "", "",
       "columns instead of 8"},
      {"duplicate key", kHeader + kOther + brandLine("1", "sony", "tv") + brandLine("2", "sony", "dvd"), "", "",
       "duplicate key"},
      {"number not the MD5 of its key", kHeader + kOther + brandLine("1", "sony", "tv", md5Hex("sony ")), "", "",
       "is not the MD5"},
      {"number in capitals", kHeader + kOther + brandLine("1", "sony", "tv", "33561003F44D374C719506BEF4FAEBA4"), "",
       "", "is not the MD5"},
      {"tag outside the short names", kHeader + kOther + brandLine("1", "sony", "tv,jhq"), "", "",
       "unknown tag \"jhq\""},
      {"catch-all brand not first", kHeader + brandLine("1", "sony", "tv") + kOther, "", "", "first brand"},
      {"wrong header", "id\tnumber\n" + kOther, "", "", "header"},
      {"failing statement", kHeader + kOther, "INSERT INTO tb_brand (brand_number) VALUES ('x');\nINSERT INTO nowhere VALUES (1);\n",
       "", "extra.sql: INSERT INTO nowhere VALUES (1);: no such table: nowhere"},
      {"overlapping key places", kHeader + kOther, "", "overlap", "overlaps"},
      {"key outside the grid", kHeader + kOther, "", "outside", "leaves the 48 x 64 grid"},
  };
  // The place 20, 20 lies inside the Menu group, whose keys start at columns 10 to 28 and rows 16
  // to 34.
  writeFile(dir_ / "overlap.tsv", "t1\tMenu\t10\t16\nt1\t800\t20\t20\n");
  // Row 50 is itself within the 64 rows; it is the extent of the group below it that leaves the
  // grid.
  writeFile(dir_ / "outside.tsv", "t1\tVolume\t1\t50\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file of an earlier build must not survive a failed one.
    writeFile(output(), "old");
    const std::string layout = c.layout.empty() ? "" : (dir_ / (c.layout + ".tsv")).string();
    auto result = build(c.brands, c.extraSql, layout);
    // Status 1 means refused input, as against 2 for wrong arguments. These checks do not stop the
    // test, so the remaining cases still run after a failure.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(output() + ".building"));
  }
}

// Each run gives one option and lacks the others a build needs; the tool must refuse before it
// makes any output file.
TEST_F(DatabaseBuildTool, MissingArgumentsAreAUsageError) {
  EXPECT_EQ(runTool({"--output", output()}).status, 2);
  EXPECT_EQ(runTool({"--user-version", "3"}).status, 2);
  EXPECT_FALSE(fs::exists(output()));
}

}  // namespace
