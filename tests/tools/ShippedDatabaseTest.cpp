// SPDX-License-Identifier: GPL-3.0-or-later
// The two database files the build makes: schema, shipped rows, and how the
// schema behaves under the statements the application runs on it.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MVUser.h"
#include "finding/MVMatchKey.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "model/MVKeyPosition.h"
#include "model/MVMachine.h"
#include "model/MVModelPosition.h"
#include "model/MVRemote.h"
#include "model/MVRemoteModel.h"
#include "model/MVScene.h"
#include "store/MVSQLiteDatabase.h"
#include "support/ShippedDatabases.h"
#include "tools/SqliteFile.h"
#include "tv/MVChannelNum.h"
#include "tv/MVCity.h"
#include "tv/MVProvince.h"
#include "tv/MVRoomConfig.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvProvider.h"

namespace {

using testing_support::DocumentsFolder;
using testing_support::ShippedDatabasesTest;
using testing_support::SqliteFile;
using testing_support::md5Hex;

// A NULL cell and a stored 0 both come out as 0, so a comparison with 0 accepts either. Text that
// does not start with a number makes std::stoi throw, which fails the running test.
int toInt(const std::optional<std::string>& value) { return value ? std::stoi(*value) : 0; }

// Reads only the first column of each row. Duplicates collapse, so a SELECT without DISTINCT is
// enough, and the sorted result can go straight into std::includes or be compared with a literal
// set.
std::set<int> intSet(SqliteFile& db, const std::string& sql) {
  std::set<int> values;
  for (const auto& row : db.rows(sql)) values.insert(toInt(row[0]));
  return values;
}

// The screens the templates are shipped for: the phones (keys 8 grid units
// wide, 48 x 64 units; the grid scales with the width) and the tablet (keys 4 units wide; 1024 - 44 points
// high in units of 768 / 48 points: 61 rows).
struct ShippedScreen {
  // Must match the text in tb_model_position.resolution exactly, since it is pasted into the query
  // that reads the key places.
  const char* resolution;
  // Scales sizes from the tablet's units: an ordinary key is 4 * factor units wide, 8 on the
  // phones and 4 on the tablet. Group sizes are written for factor 2 and are multiplied by factor
  // / 2.
  int factor;
  // Only the height differs between screens; the width is 48 units on all of them. For the tablet,
  // 980 points divided by 16 points a unit is 61.25, of which 61 whole rows count.
  int rows;
};
const ShippedScreen kScreens[] = {{"375:667", 2, 64}, {"320:568", 2, 64}, {"768:1024", 1, 61}};

// ---------------------------------------------------------------- versions

TEST_F(ShippedDatabasesTest, FilesCarryTheirUserVersions) {
  SqliteFile remote(documents_.remoteDatabasePath());
  SqliteFile guide(documents_.guideDatabasePath());
  // user_version is a number in the file header that SQLite stores but does not interpret. The two
  // files are numbered independently of each other.
  EXPECT_EQ(remote.scalar("PRAGMA user_version"), 270);
  EXPECT_EQ(guide.scalar("PRAGMA user_version"), 263);
  // integrity_check answers with the single row "ok" when it finds nothing; otherwise its rows
  // describe the problems, so the first cell is enough to tell.
  EXPECT_EQ(remote.rows("PRAGMA integrity_check")[0][0], "ok");
  EXPECT_EQ(guide.rows("PRAGMA integrity_check")[0][0], "ok");
}

// ---------------------------------------------------------------- fields and columns

struct RecordTable {
  // Serves only as the label in failure messages; the table to look in comes from the model class.
  const char* record;
  bool remoteFile;  // iquendar.db, else tv.db
  // A pointer to the record's static function, called inside the loop. It supplies both the table
  // name and the field list that are held against the real columns.
  const ModelClass& (*modelClass)();
  std::set<std::string> fieldsWithoutColumn;  // deliberate: kept in memory only
  // Columns the table has although the record has no field of that name. They are listed by name
  // so that an unexpected further column still fails.
  std::set<std::string> columnsWithoutField;
};

// Compares names in both directions and wants the differences to equal the listed exceptions
// exactly. A new field without a column fails, and so does an exception left in the list after its
// column was added. Column types are not compared.
TEST_F(ShippedDatabasesTest, EveryStoredFieldHasItsColumnAndEveryColumnItsField) {
  const std::vector<RecordTable> cases = {
      {"MVRemote", true, &MVRemote::modelClass, {"category", "author", "machine", "keys"}, {}},
      {"MVIrKey", true, &MVIrKey::modelClass, {"infrareds", "positions"}, {}},
      {"MVInfrared", true, &MVInfrared::modelClass, {}, {}},
      {"MVKeyPosition", true, &MVKeyPosition::modelClass, {}, {}},
      {"MVModelPosition", true, &MVModelPosition::modelClass, {}, {}},
      {"MVRemoteModel", true, &MVRemoteModel::modelClass, {}, {}},
      {"MVMachine", true, &MVMachine::modelClass, {"brand"}, {}},
      {"MVBrand", true, &MVBrand::modelClass, {}, {}},
      {"MVUser", true, &MVUser::modelClass, {"password", "passwordNew", "location"}, {}},
      {"MVScene", true, &MVScene::modelClass, {"remotes"}, {}},
      {"MVKeyInfo", true, &MVKeyInfo::modelClass, {}, {}},
      {"MVMatchKey", true, &MVMatchKey::modelClass, {}, {}},
      {"MVProvince", false, &MVProvince::modelClass, {}, {"priority"}},
      {"MVCity", false, &MVCity::modelClass, {"providers"}, {}},
      {"MVTvProvider", false, &MVTvProvider::modelClass, {}, {}},
      {"MVTvChannel", false, &MVTvChannel::modelClass, {}, {}},
      {"MVRoomConfig", false, &MVRoomConfig::modelClass, {"channelNums", "provider", "remote"}, {}},
      {"MVChannelNum", false, &MVChannelNum::modelClass, {"channel_name", "changed"}, {}},
  };
  SqliteFile remote(documents_.remoteDatabasePath());
  SqliteFile guide(documents_.guideDatabasePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const ModelClass& cls = c.modelClass();
    // Stops before the optional name is dereferenced. An ASSERT leaves the whole test, so records
    // further down the list are then not examined.
    ASSERT_TRUE(cls.tableName().has_value());
    auto columnList = (c.remoteFile ? remote : guide).columns(*cls.tableName());
    ASSERT_FALSE(columnList.empty()) << "no table " << *cls.tableName();
    // The copy into a set brings the names into sorted order, which std::set_difference requires
    // of both inputs; the column order in the table therefore plays no part here.
    std::set<std::string> columns(columnList.begin(), columnList.end());
    const auto& fieldList = cls.fieldList().names;
    std::set<std::string> fields(fieldList.begin(), fieldList.end());

    std::set<std::string> fieldsMissing, columnsExtra;
    // Fields minus columns. For MVMachine this must leave just "brand".
    std::set_difference(fields.begin(), fields.end(), columns.begin(), columns.end(),
                        std::inserter(fieldsMissing, fieldsMissing.end()));
    // The same the other way round, columns minus fields. For MVProvince this must leave just
    // "priority".
    std::set_difference(columns.begin(), columns.end(), fields.begin(), fields.end(),
                        std::inserter(columnsExtra, columnsExtra.end()));
    EXPECT_EQ(fieldsMissing, c.fieldsWithoutColumn);
    EXPECT_EQ(columnsExtra, c.columnsWithoutField);
  }
}

// ---------------------------------------------------------------- upgrade steps

// The statements the database upgrade runs on older files; on the shipped
// file they must find everything already in place.
const char* const kStepF =
    "INSERT OR IGNORE INTO tb_controller_model "
    "VALUES('43d5e2065bb211e28a908f954081c454','其他电器模板',-1,1,'pics/bgs/default_ctr_bg.png',0,2,"
    "'other_layout',0,0,'Other Temp.','其他電器範本');"
    "INSERT OR IGNORE INTO tb_controller_model "
    "VALUES('fec3b70802724cfe9e07a6ded347f9b7','盒子模板',11,1,'pics/bgs/default_ctr_bg.png',0,0,"
    "'ottbox_controller_layout',0,0,'Ott Box Temp.','盒子範本');";
// An UPDATE whose keyid matches no row succeeds without doing anything, so success alone does not
// show that the names are right. EveryKeyTypeInUseHasANameAndAnImage checks the names of 803 and
// 874 themselves.
const char* const kStepG =
    "UPDATE tb_key_image SET keyname='IRKeyType_Recall' WHERE keyid=803;"
    "UPDATE tb_key_image SET keyname='IRKeyType_AirFreshAir' WHERE keyid=874;";
// Has no WHERE clause, so it visits every brand. Only the three letters are removed, not a comma
// beside them: 'jhq,tv' would turn into ',tv'. Text without them comes back unchanged.
const char* const kStepH = "UPDATE tb_brand SET remarks = replace(remarks, 'jhq', '');";

// The inserts in kStepF name no columns, so each value lands wherever the table's column order
// puts it. Reading the rows back through the record's named fields shows whether that order still
// fits; moving a column in the schema would put values into the wrong fields.
TEST(ShippedDatabaseUpgrade, PositionalTemplateInsertsFillTheNamedFields) {
  DocumentsFolder documents;
  ASSERT_TRUE(documents.makeSchemaOnlyRemoteDatabase());
  {
    // The inner block ends this object's life before MVSQLiteDatabase opens the same path.
    SqliteFile file(documents.remoteDatabasePath());
    // The table has to start empty: INSERT OR IGNORE skips a row whose id already exists, and the
    // test would then read shipped values instead of the inserted ones.
    EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_controller_model"), 0);
    ASSERT_TRUE(file.exec(kStepF)) << file.error();
  }
  auto db = MVSQLiteDatabase::create();
  ASSERT_TRUE(db->open(documents.remoteDatabasePath()));
  auto templates = db->fetchAllModel<MVRemoteModel>();
  ASSERT_EQ(templates.size(), 2u);
  std::map<std::string, std::shared_ptr<MVRemoteModel>> byId;
  // Keyed by id because the order in which fetchAllModel returns the rows is not relied on. A row
  // without an id would land under the empty string and be missed below.
  for (const auto& t : templates) byId[t->_id.value_or("")] = t;

  struct Expected {
    const char* id;
    const char* name;
    int machineType;
    int modelType;
    const char* layout;
    const char* enName;
    const char* twName;
  };
  const Expected expected[] = {
      {"43d5e2065bb211e28a908f954081c454", "其他电器模板", -1, 2, "other_layout", "Other Temp.", "其他電器範本"},
      {"fec3b70802724cfe9e07a6ded347f9b7", "盒子模板", 11, 0, "ottbox_controller_layout", "Ott Box Temp.", "盒子範本"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    // Needed ahead of operator[], which would insert a null pointer for a missing id and have it
    // dereferenced on the next line.
    ASSERT_TRUE(byId.count(e.id));
    const auto& t = *byId[e.id];
    // The checks from here on follow the order of the VALUES list. For '43d5…' that is the name,
    // -1 as machine type, 1 as style, the background path, 0 as default_show, 2 as model type, the
    // layout, two zeros read back as false, then the English and the Taiwanese name.
    EXPECT_EQ(t._name, e.name);
    EXPECT_EQ(t._machineType, e.machineType);
    EXPECT_EQ(t._style, 1);
    EXPECT_EQ(t._backgroundImg_path, "pics/bgs/default_ctr_bg.png");
    EXPECT_EQ(t._default_show, 0);
    EXPECT_EQ(t._modelType, e.modelType);
    EXPECT_EQ(t._model_layout, e.layout);
    EXPECT_FALSE(t._isMultiModel);
    EXPECT_FALSE(t._deleted);
    EXPECT_EQ(t._enName, e.enName);
    EXPECT_EQ(t._twName, e.twName);
  }
}

// The shipped templates' English names, which every language but Chinese
// shows, read as templates ("TV template"; "Temp." reads as a temperature in
// German). Only the two rows the upgrade writes to older files keep theirs.
TEST_F(ShippedDatabasesTest, TemplateNamesReadAsTemplates) {
  SqliteFile file(documents_.remoteDatabasePath());
  std::map<std::string, std::string> names;
  for (const auto& row : file.rows("SELECT id, enName FROM tb_controller_model"))
    names[row.at(0).value_or("")] = row.at(1).value_or("");
  // operator[] yields an empty name for an id that is not in the table, so a missing template
  // shows up here as a failed comparison and not as a crash.
  EXPECT_EQ(names["3ec3b70802724cfe9e07a6ded347f9b7"], "TV template");
  EXPECT_EQ(names["c5c0c5cbeb034a29834c43d70737f9b3"], "Air Cond template");
  EXPECT_EQ(names["63e617272d94416e9493cd7c930d3907"], "Air Cond (no screen) template");
  EXPECT_EQ(names["43d5e2065bb211e28a908f954081c454"], "Other Temp.");
  EXPECT_EQ(names["fec3b70802724cfe9e07a6ded347f9b7"], "Ott Box Temp.");
  for (const auto& [id, name] : names) {
    // These are the ids kStepF inserts. Their names have to equal the ones in that statement, so
    // they cannot follow the rule checked below.
    if (id == "43d5e2065bb211e28a908f954081c454" || id == "fec3b70802724cfe9e07a6ded347f9b7") continue;
    // The leading blank is part of the rule: at least one character and a blank must stand before
    // the word, so a bare "template" fails, as does the empty name a NULL turns into.
    EXPECT_TRUE(name.ends_with(" template")) << id << ": " << name;
  }
}

// Every step is compared with the state before the first one, so a change made by one step also
// shows in the comparisons after the later steps. For kStepF the result depends on the table
// refusing a second row with the same id; without that constraint INSERT OR IGNORE would add one.
TEST_F(ShippedDatabasesTest, UpgradeStepsChangeNothingInTheShippedFile) {
  SqliteFile file(documents_.remoteDatabasePath());
  const std::string before = file.contents();
  // Without this, two empty results would compare equal and the test would pass without having
  // looked at anything.
  ASSERT_FALSE(before.empty());
  for (const char* step : {kStepF, kStepG, kStepH}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(file.exec(step)) << file.error();
    EXPECT_EQ(file.contents(), before);
  }
}

// ---------------------------------------------------------------- unique keys

struct ReplaceCase {
  const char* what;
  bool remoteFile;
  // Run first to create the row that is to be replaced. An empty string means the shipped file
  // already holds it; it must not be null, because its first character is read to decide.
  const char* setup;
  const char* replace;
  // Has to count the rows with the key in question; the expected answer is 1 in every case.
  const char* count;
};

// REPLACE removes a row only if the new one conflicts with it under a UNIQUE or PRIMARY KEY
// constraint, and otherwise simply inserts. A table that lost its constraint would therefore hold
// two rows afterwards, and the count would be 2.
TEST_F(ShippedDatabasesTest, ReplaceOfAnExistingKeyLeavesOneRow) {
  const std::string other = "795f3202b17cb6bc3d4b771d8c6c9eaf";
  std::string upper = other;
  // Changes the letters and leaves the digits, so '795f…' becomes '795F…': the same number in
  // hexadecimal but different text.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // Has to outlive the case list, which keeps only the pointer from c_str().
  const std::string brandReplace =
      "REPLACE INTO tb_brand (brand_number, brand_cn, remarks) VALUES ('" + upper + "', '其他', 'all,tv')";
  const std::vector<ReplaceCase> cases = {
      {"brand number in other case", true, "", brandReplace.c_str(),
       "SELECT count(*) FROM tb_brand WHERE brand_number = '795f3202b17cb6bc3d4b771d8c6c9eaf'"},
      {"channel number", false,
       "INSERT INTO tb_channel_num (cfg_id, channel_id, num, enable) VALUES (0, 5, 12, 1)",
       "REPLACE INTO tb_channel_num (cfg_id, channel_id, num, enable) VALUES (0, 5, 15, 1)",
       "SELECT count(*) FROM tb_channel_num WHERE cfg_id = 0 AND channel_id = 5"},
      {"scene link", true,
       "INSERT INTO tb_scene_controller (scene_id, controller_id, style) VALUES ('s1', 'r1', 0)",
       "REPLACE INTO tb_scene_controller (scene_id, controller_id, style) VALUES ('s1', 'r1', 0)",
       "SELECT count(*) FROM tb_scene_controller WHERE scene_id = 's1' AND controller_id = 'r1'"},
  };
  SqliteFile remote(documents_.remoteDatabasePath());
  SqliteFile guide(documents_.guideDatabasePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SqliteFile& file = c.remoteFile ? remote : guide;
    if (*c.setup) {
      ASSERT_TRUE(file.exec(c.setup)) << file.error();
    }
    // In the channel case the row for configuration 0 and channel 5 goes from number 12 to 15. The
    // number is not part of the key, so the row is replaced and not joined by a second one.
    ASSERT_TRUE(file.exec(c.replace)) << file.error();
    EXPECT_EQ(file.scalar(c.count), 1);
  }
  // The REPLACE above stored the number in capitals. The count in the case looked for it in small
  // letters and this one looks in capitals; both have to find the same single row.
  EXPECT_EQ(remote.scalar("SELECT count(*) FROM tb_brand WHERE brand_number = '" + upper + "'"), 1)
      << "brand numbers compare ignoring case";
}

// Leaving out either half of the key must be refused, so neither column may fall back to NULL or a
// default. A configuration given id 0 must keep it and not be handed a generated number.
TEST_F(ShippedDatabasesTest, ChannelNumbersNeedTheirConfigurationAndChannel) {
  SqliteFile guide(documents_.guideDatabasePath());
  EXPECT_FALSE(guide.exec("INSERT INTO tb_channel_num (cfg_id, num) VALUES (1, 3)"));
  EXPECT_FALSE(guide.exec("INSERT INTO tb_channel_num (channel_id, num) VALUES (1, 3)"));
  EXPECT_TRUE(guide.exec("INSERT INTO tb_room_config (id, config_name) VALUES (0, 'Living room')"));
  EXPECT_EQ(guide.scalar("SELECT id FROM tb_room_config WHERE config_name = 'Living room'"), 0);
}

// ---------------------------------------------------------------- users

TEST_F(ShippedDatabasesTest, SavedUserKeepsNoPasswordInTheFile) {
  // Both texts are unusual enough not to occur in the shipped data by chance, and neither contains
  // the other, so each search below stands for its own field.
  const std::string password = "S3cret-Pa55word";
  const std::string newPassword = "N3w-Pa55word-Zz";
  auto user = std::make_shared<MVUser>();
  user->_id = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
  user->_email = "someone@example.org";
  user->_nickName = "Someone";
  user->_password = password;
  user->_passwordNew = newPassword;
  user->_token = "0123456789abcdef0123456789abcdef";
  user->_user_id = 77;
  {
    // The database is closed, and its object gone, before the file is read as plain bytes below,
    // so the search does not run while this connection is still open.
    auto db = MVSQLiteDatabase::create();
    ASSERT_TRUE(db->open(documents_.remoteDatabasePath()));
    ASSERT_TRUE(db->replaceAll({user}, MVUser::modelClass()));
    auto users = db->fetchAllModel<MVUser>();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->_email, "someone@example.org");
    EXPECT_EQ(users[0]->_token, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(users[0]->_user_id, 77);
    // These three fields are the ones the column test lists for MVUser as having no column, so
    // they come back unset even though both passwords were set on the saved record.
    EXPECT_FALSE(users[0]->_password.has_value());
    EXPECT_FALSE(users[0]->_passwordNew.has_value());
    EXPECT_FALSE(users[0]->_location);
    db->close();
  }
  std::ifstream in(documents_.remoteDatabasePath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Shows that the search works at all: the saved address can be found as plain text in these
  // bytes. With an unreadable or empty file the two checks after it would succeed without meaning
  // anything.
  ASSERT_NE(bytes.find("someone@example.org"), std::string::npos);
  EXPECT_EQ(bytes.find(password), std::string::npos);
  EXPECT_EQ(bytes.find(newPassword), std::string::npos);
}

// ---------------------------------------------------------------- templates

struct TemplateRow {
  const char* id;
  int machineType;
  // Equal to id for a template that has key places of its own, which holds for 13 of the rows
  // below.
  const char* positionsFrom;  // the template whose key places it uses
};

// Every template id the remote utilities know, with its machine type and the
// template its key places come from.
const std::vector<TemplateRow>& knownTemplates() {
  // Built on the first call and handed out by reference, so the range loop over it makes no copy.
  static const std::vector<TemplateRow> rows = {
      {"3ec3b70802724cfe9e07a6ded347f9b7", 1, "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"c952ac6440734334b3c9338cf45119f9", 1, "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"9901fc18324811e3bdee4c7b821c05c5", 1, "3ec3b70802724cfe9e07a6ded347f9b7"},
      {"c5c0c5cbeb034a29834c43d70737f9b3", 2, "c5c0c5cbeb034a29834c43d70737f9b3"},
      {"63e617272d94416e9493cd7c930d3907", 2, "63e617272d94416e9493cd7c930d3907"},
      {"fdc659e6324911e3bdee4c7b821c05c5", 2, "63e617272d94416e9493cd7c930d3907"},
      {"0d3bb7d71a684f7f85eaff3d9a0773b1", 3, "0d3bb7d71a684f7f85eaff3d9a0773b1"},
      {"defc1267324c11e3bdee4c7b821c05c5", 3, "0d3bb7d71a684f7f85eaff3d9a0773b1"},
      {"a2dcf9052b5b4be3ac0bc045d2c774e7", 4, "a2dcf9052b5b4be3ac0bc045d2c774e7"},
      {"e2c189d1324c11e3bdee4c7b821c05c5", 4, "a2dcf9052b5b4be3ac0bc045d2c774e7"},
      {"5189c5925d534f8f860d1ff2291d02e7", 5, "5189c5925d534f8f860d1ff2291d02e7"},
      {"4523793fd4d641868eabf204209e752a", 5, "5189c5925d534f8f860d1ff2291d02e7"},
      {"e77edc4e324c11e3bdee4c7b821c05c5", 5, "5189c5925d534f8f860d1ff2291d02e7"},
      {"9e3e24c32dfa40689fc8b93b8306423e", 6, "9e3e24c32dfa40689fc8b93b8306423e"},
      {"eafa0890324c11e3bdee4c7b821c05c5", 6, "9e3e24c32dfa40689fc8b93b8306423e"},
      {"0c44f1b8f45b11e2a2180992c2162883", 7, "0c44f1b8f45b11e2a2180992c2162883"},
      {"f014077a324c11e3bdee4c7b821c05c5", 7, "0c44f1b8f45b11e2a2180992c2162883"},
      {"59d9b14a5e9b4f1498e4457ec33dcd9b", 7, "59d9b14a5e9b4f1498e4457ec33dcd9b"},
      {"597e45b15bb211e28a908f954081c454", 8, "597e45b15bb211e28a908f954081c454"},
      {"f3c53d4e324c11e3bdee4c7b821c05c5", 8, "597e45b15bb211e28a908f954081c454"},
      {"ca7ef622f45611e2a2180992c2162883", 9, "ca7ef622f45611e2a2180992c2162883"},
      {"f6cf963f324c11e3bdee4c7b821c05c5", 9, "ca7ef622f45611e2a2180992c2162883"},
      {"fxcf963f324c11e3bdee4c7b821c05c5", 10, "5189c5925d534f8f860d1ff2291d02e7"},
      {"fec3b70802724cfe9e07a6ded347f9b7", 11, "fec3b70802724cfe9e07a6ded347f9b7"},
      {"43d5e2065bb211e28a908f954081c454", -1, "43d5e2065bb211e28a908f954081c454"},
  };
  return rows;
}

TEST_F(ShippedDatabasesTest, AllTemplatesAreThereAndOnlyRealOnesAreOffered) {
  SqliteFile file(documents_.remoteDatabasePath());
  // Together with the loop, which finds exactly one row for each of the 25 distinct ids, this
  // rules out a template that is missing from the list.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_controller_model"), 25);
  std::set<int> offeredTypes;
  for (const auto& t : knownTemplates()) {
    SCOPED_TRACE(t.id);
    auto rows = file.rows(std::string("SELECT machineType, modelType, model_layout, style, backgroundImg_path, "
                                      "default_show, deleted FROM tb_controller_model WHERE id = '") +
                          t.id + "'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(toInt(rows[0][0]), t.machineType);
    EXPECT_EQ(toInt(rows[0][3]), 1);
    EXPECT_EQ(rows[0][4], "pics/bgs/default_ctr_bg.png");
    EXPECT_EQ(toInt(rows[0][5]), 0);
    EXPECT_EQ(toInt(rows[0][6]), 0);
    // Type 10 borrows its key places from the type 5 template '5189…' but is offered in its own
    // right, so it is left out here. A plain alias is 'c952…', which uses the places of '3ec3…'.
    // The std::string makes this a comparison of text and not of pointers.
    const bool alias = std::string(t.id) != t.positionsFrom && t.machineType != 10;
    if (alias) {
      EXPECT_EQ(toInt(rows[0][1]), -1) << "an alias is never offered";
      auto source = file.rows(std::string("SELECT model_layout, name, enName, twName, machineType "
                                          "FROM tb_controller_model WHERE id = '") +
                              t.positionsFrom + "'");
      ASSERT_EQ(source.size(), 1u);
      auto own = file.rows(std::string("SELECT model_layout, name, enName, twName, machineType "
                                       "FROM tb_controller_model WHERE id = '") +
                           t.id + "'");
      // The machine type is among the compared columns, so an alias and its source always share
      // it. The type 10 template could not pass this, as its source has type 5.
      EXPECT_EQ(own, source) << "an alias looks like the template whose places it uses";
    } else {
      EXPECT_NE(toInt(rows[0][1]), -1);
      offeredTypes.insert(t.machineType);
    }
  }
  // Each machine type keeps at least one template that is not an alias.
  EXPECT_EQ(offeredTypes, (std::set<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Asks the same of the table itself, without going through the list, using modelType -1 as the
  // mark of a template that is not offered.
  EXPECT_EQ(intSet(file, "SELECT machineType FROM tb_controller_model WHERE modelType != -1"), offeredTypes);
}

// ---------------------------------------------------------------- template key places

struct Group {
  // Appears in failure messages, and the place test also compares it with "SLR" to pick the group
  // whose key offset does not scale.
  const char* name;
  // In phone units, like the height: Channel is 24 high because its second key starts at row 16
  // and is 8 high.
  int width;
  int height;
  // The first entry is the anchor: the container's corner is worked out from its saved place, so a
  // group that is placed at all must include that key.
  std::vector<std::array<int, 3>> members;  // key type, column and row offset in the container
};

// Key groups as the layout engine draws and saves them on a phone (factor 2);
// on a tablet (factor 1) sizes and offsets are half these, except the SLR
// key's, which stays where it is in its container.
const std::vector<Group>& groups() {
  // In Menu, 818 and 820 have the same offset, so members may share a place. That is why the place
  // test checks a group as one box and not key by key. For SLR on the tablet the box shrinks to 10
  // x 20 while its key stays at 5, 15, and with a side of 4 it ends at column 9 and row 19, still
  // inside.
  static const std::vector<Group> all = {
      {"SLR", 20, 40, {{852, 5, 15}}},
      {"Channel", 8, 24, {{807, 0, 0}, {808, 0, 16}}},
      {"Volume", 8, 24, {{809, 0, 0}, {810, 0, 16}}},
      {"Temp", 8, 24, {{811, 0, 0}, {812, 0, 16}}},
      {"Zoom", 8, 24, {{813, 0, 0}, {814, 0, 16}}},
      {"Nav", 20, 8, {{828, 0, 0}, {829, 12, 0}}},
      {"Play", 20, 8, {{826, 0, 0}, {827, 12, 0}}},
      {"Process", 20, 8, {{825, 0, 0}, {824, 12, 0}}},
      {"Vertical", 20, 8, {{830, 0, 0}, {831, 12, 0}}},
      {"Menu", 28, 28, {{818, 0, 0}, {819, 0, 18}, {820, 0, 0}, {821, 18, 0}, {817, 8, 8}}},
  };
  return all;
}

struct Box {
  std::string what;
  int x, y, w, h;
};

// The comparisons are strict, so boxes that only touch do not overlap. With one box at column 0
// and 8 wide, and another at column 8, b.x < a.x + a.w reads 8 < 8 and is false.
bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct LayoutCase {
  const char* name;
  const char* id;
  // A lower limit: further keys are allowed, but they too have to fit the grid and stay clear of
  // the others.
  std::set<int> placed;  // at least these key types
};

// Both ends are included, so range(817, 821) has five values. A start above the end gives an empty
// set.
std::set<int> range(int from, int to) {
  std::set<int> values;
  for (int v = from; v <= to; ++v) values.insert(v);
  return values;
}

// Takes the first set by value, so the caller's set stays as it was; the menu keys are reused in
// several cases.
std::set<int> unite(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// For each screen and template the saved places are read, each group's container is worked out
// from its first key, and every member is checked against the offset it has there. Then the
// containers and the remaining single keys, as boxes, must lie inside the grid without
// overlapping.
TEST_F(ShippedDatabasesTest, TemplateKeyPlacesFitTheGridAndKeepGroupsTogether) {
  // The five keys of the Menu group. A template that places one of them must place them all, or
  // the group check further down fails.
  const std::set<int> menu = range(817, 821);
  const std::vector<LayoutCase> cases = {
      {"TV", "3ec3b70802724cfe9e07a6ded347f9b7",
       unite(menu, {800, 801, 804, 822, 823, 807, 808, 809, 810, 2001, 2002, 2003})},
      {"air conditioner with screen", "c5c0c5cbeb034a29834c43d70737f9b3",
       {800, 832, 833, 834, 835, 870, 872, 873, 876, 811, 812, 2003}},
      {"air conditioner without screen", "63e617272d94416e9493cd7c930d3907", {800, 832, 833, 870, 811, 812, 2003}},
      {"fan", "0d3bb7d71a684f7f85eaff3d9a0773b1", {800, 804, 836, 837, 838, 2003}},
      {"projector", "a2dcf9052b5b4be3ac0bc045d2c774e7", unite(menu, {800, 804, 822, 823, 813, 814, 2003})},
      {"set-top box", "5189c5925d534f8f860d1ff2291d02e7",
       unite(menu, {800, 804, 806, 822, 807, 808, 809, 810, 2001, 2002, 2003})},
      {"DVD", "9e3e24c32dfa40689fc8b93b8306423e",
       unite(menu, {800, 804, 839, 826, 827, 825, 824, 828, 829, 2001, 2002, 2003})},
      {"camera", "0c44f1b8f45b11e2a2180992c2162883", {852, 853, 2003}},
      {"SLR", "59d9b14a5e9b4f1498e4457ec33dcd9b", {852, 853, 2003}},
      {"IR switch", "597e45b15bb211e28a908f954081c454", unite(range(0, 9), {800, 2003})},
      {"amplifier", "ca7ef622f45611e2a2180992c2162883", unite(menu, {800, 804, 809, 810, 2002, 2003})},
      {"box", "fec3b70802724cfe9e07a6ded347f9b7", unite(menu, {800, 806, 822, 809, 810, 2003})},
      {"other", "43d5e2065bb211e28a908f954081c454", {800, 2003}},
  };
  SqliteFile file(documents_.remoteDatabasePath());
  // As many as there are cases, and each case demands at least one placed key, so no other
  // template, an alias for instance, has rows of its own.
  EXPECT_EQ(file.scalar("SELECT count(DISTINCT model_id) FROM tb_model_position"), 13);
  // The grid place is kept in icol and irow. The columns named row and column hold 0 throughout,
  // and their names are quoted because COLUMN and ROW are SQL keywords.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_model_position WHERE resolution NOT IN ('375:667', '320:568', '768:1024') "
                        "OR screenNum != 0 OR verOrHoz != 0 OR \"row\" != 0 OR \"column\" != 0"),
            0);

  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.resolution);
    const int f = screen.factor;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::map<int, std::pair<int, int>> places;  // key type -> (column, row)
      for (const auto& row : file.rows(std::string("SELECT keyType, icol, irow FROM tb_model_position "
                                                   "WHERE model_id = '") +
                                       c.id + "' AND resolution = '" + screen.resolution + "'")) {
        // emplace keeps the first place and reports false for a second one, so a key type saved
        // twice fails here and is not silently overwritten.
        EXPECT_TRUE(places.emplace(toInt(row[0]), std::make_pair(toInt(row[1]), toInt(row[2]))).second)
            << "key type " << toInt(row[0]) << " placed twice";
      }
      std::set<int> placed;
      for (const auto& [type, place] : places) placed.insert(type);
      // std::includes needs both ranges sorted, which the sets guarantee.
      EXPECT_TRUE(std::includes(placed.begin(), placed.end(), c.placed.begin(), c.placed.end()));

      std::vector<Box> boxes;
      std::set<int> inGroups;
      for (const auto& g : groups()) {
        const bool fixed = std::string(g.name) == "SLR";
        // Multiplying before dividing keeps the integers exact: on the tablet 18 becomes 18 * 1 /
        // 2 = 9, whereas 1 / 2 first would give 0. On the phones the factor cancels out. All the
        // scaled offsets are even, so nothing is rounded.
        auto offset = [&](int phoneUnits) { return fixed ? phoneUnits : phoneUnits * f / 2; };
        const auto& anchor = g.members.front();
        auto found = places.find(anchor[0]);
        bool anyMember = false;
        for (const auto& m : g.members) anyMember = anyMember || places.count(m[0]);
        // A template may do without a group entirely; it may not place part of one.
        if (!anyMember) continue;
        // found is dereferenced right after this, so the test has to stop here if the anchor is
        // missing.
        ASSERT_NE(found, places.end()) << g.name << " is placed without its first key";
        // Goes back from the key to its container. An SLR key saved at column 19 and row 27 would
        // put the container at 19 - 5 = 14 and 27 - 15 = 12.
        const int x = found->second.first - offset(anchor[1]);
        const int y = found->second.second - offset(anchor[2]);
        for (const auto& m : g.members) {
          SCOPED_TRACE(m[0]);
          ASSERT_TRUE(places.count(m[0])) << g.name << " lacks a key";
          EXPECT_EQ(places[m[0]], std::make_pair(x + offset(m[1]), y + offset(m[2]))) << "not where the group keeps it";
          // Remembers the key so that the loop over single keys does not add a second box, which
          // would overlap the group's own.
          inGroups.insert(m[0]);
        }
        // The whole container counts as occupied, including the gaps between its keys. On the
        // tablet the Menu group is 28 * 1 / 2 = 14 units square.
        boxes.push_back({g.name, x, y, g.width * f / 2, g.height * f / 2});
      }
      for (const auto& [type, place] : places) {
        if (inGroups.count(type)) continue;
        // Key type 2001 is drawn half as large again as the others: 12 units against 8 on the
        // phones, 6 against 4 on the tablet.
        const int side = (type == 2001 ? 6 : 4) * f;
        boxes.push_back({std::to_string(type), place.first, place.second, side, side});
      }
      for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& b = boxes[i];
        // A box may end exactly at the edge: a key 8 wide at column 40 reaches 48 and still fits.
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 48 && b.y + b.h <= screen.rows) << b.what << " leaves the grid";
        // Starting behind i compares each pair once and never a box with itself.
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          EXPECT_FALSE(overlap(b, boxes[j])) << b.what << " overlaps " << boxes[j].what;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- key types

TEST_F(ShippedDatabasesTest, EveryKeyTypeInUseHasANameAndAnImage) {
  SqliteFile file(documents_.remoteDatabasePath());
  // Looked up for each table below. A key type used there without a row in tb_key_image would have
  // neither name nor picture.
  const std::set<int> named = intSet(file, "SELECT keyid FROM tb_key_image");
  for (const char* sql : {"SELECT keyType FROM tb_model_position", "SELECT keyType FROM tb_keytype_ctrtype",
                          "SELECT key_type FROM tb_match_key"}) {
    SCOPED_TRACE(sql);
    for (int type : intSet(file, sql)) EXPECT_TRUE(named.count(type)) << "key type " << type;
  }
  // The complete list: 10 digits, 54 types from 800 to 853, 14 from 870 to 883, the six from 1010
  // to 2003, and eight negative ones from -97 to -90, together 92. It is compared for equality, so
  // adding a key type to the table means adding it here.
  const std::set<int> shown = unite(unite(unite(range(0, 9), range(800, 853)), range(870, 883)),
                                    unite({1010, 1011, 1800, 2001, 2002, 2003, -90}, range(-97, -91)));
  EXPECT_EQ(named, shown);
  // Counts the rows that break a rule, so 0 is the good result. The image has to be a bare file
  // name: NULL, an empty text and anything with a slash are all counted.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_key_image WHERE keyname NOT LIKE 'IRKeyType_%' "
                        "OR imgname IS NULL OR imgname = '' OR imgname LIKE '%/%'"),
            0);
  // With one row per key type, two types sharing a name would bring this below 92. count(DISTINCT)
  // also skips NULL, so a missing name shows up here, which the NOT LIKE above would not count.
  EXPECT_EQ(file.scalar("SELECT count(DISTINCT keyname) FROM tb_key_image"), static_cast<long long>(shown.size()));

  // Written without the common prefix, which is added in the comparison. Only these names are
  // pinned; for the others the prefix and uniqueness checks above have to do. 803 and 874 carry
  // the names that kStepG sets.
  const std::map<int, std::string> fixedNames = {
      {800, "Power"},      {803, "Recall"},     {804, "Mute"},        {811, "TempUp"},   {812, "TempDown"},
      {832, "AirMode"},    {874, "AirFreshAir"}, {883, "AirQuickHot"}, {801, "Input"},    {806, "Back"},
      {822, "Menu"},       {823, "Exit"},       {824, "FastForward"}, {825, "Rewind"},   {826, "Play"},
      {827, "Pause"},      {828, "Previous"},   {829, "Next"},        {830, "PageUp"},   {831, "PageDown"},
      {839, "Eject"},      {1010, "Home"},      {1011, "Settings"},
  };
  for (const auto& [type, name] : fixedNames) {
    EXPECT_EQ(file.rows("SELECT keyname FROM tb_key_image WHERE keyid = " + std::to_string(type))[0][0],
              "IRKeyType_" + name)
        << type;
  }
}

TEST_F(ShippedDatabasesTest, KeyTypesPerMachineTypeLeaveOutLayoutKeys) {
  SqliteFile file(documents_.remoteDatabasePath());
  EXPECT_EQ(intSet(file, "SELECT DISTINCT ctrType FROM tb_keytype_ctrtype"),
            (std::set<int>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Since 2001 to 2003 are kept out of this table, the comparison with the placed keys below has
  // to leave them out as well; otherwise every template that places them would be counted.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_keytype_ctrtype WHERE keyType IN (2001, 2002, 2003, -90, 815, 816)"),
            0);
  EXPECT_EQ(intSet(file, "SELECT keyType FROM tb_keytype_ctrtype WHERE keyType < 0"), range(-97, -91));
  // Read with the check before it: all seven negative types from -97 to -91 are offered, and only
  // under machine type -1.
  EXPECT_EQ(intSet(file, "SELECT ctrType FROM tb_keytype_ctrtype WHERE keyType < 0"), (std::set<int>{-1}));
  // Each machine type offers at least what its templates place and its test keys.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_model_position p JOIN tb_controller_model m ON m.id = p.model_id "
                        "WHERE p.keyType NOT IN (2001, 2002, 2003) AND NOT EXISTS (SELECT 1 FROM tb_keytype_ctrtype k "
                        "WHERE k.keyType = p.keyType AND k.ctrType = m.machineType)"),
            0);
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_match_key t WHERE NOT EXISTS (SELECT 1 FROM tb_keytype_ctrtype k "
                        "WHERE k.keyType = t.key_type AND k.ctrType = t.appliance_type)"),
            0);
  // Goes beyond the key places: the air conditioner templates are required to place only some of
  // the types 870 to 883, but machine type 2 has to offer all fourteen. Other keys may be offered
  // too.
  const std::set<int> airPanel = unite({800, 804, 811, 812}, unite(range(832, 835), range(870, 883)));
  const std::set<int> air = intSet(file, "SELECT keyType FROM tb_keytype_ctrtype WHERE ctrType = 2");
  EXPECT_TRUE(std::includes(air.begin(), air.end(), airPanel.begin(), airPanel.end()));
}

TEST_F(ShippedDatabasesTest, MatchKeysAreTheTestKeysInOrder) {
  // Compared as a whole, so a machine type absent here, such as 2, 7 or 8, must have no test keys
  // in the table. Type 10 repeats the list of type 5, whose key places it also uses.
  const std::map<int, std::vector<int>> expected = {
      {1, {809, 807, 800, 804, 1, 822}},   {3, {836, 838, 800, 837, 804}},      {4, {813, 814, 800, 822}},
      {5, {809, 806, 821, 800, 804, 822}}, {6, {839, 824, 800, 826}},           {9, {809, 810, 800, 804, 1, 2}},
      {10, {809, 806, 821, 800, 804, 822}}, {11, {800, 809, 806, 817, 821}},
  };
  SqliteFile file(documents_.remoteDatabasePath());
  std::map<int, std::vector<int>> actual;
  int lastType = 0, lastSeq = 0;
  // The ORDER BY is what the loop lives on: the sequence check needs the rows of a type together
  // and ascending, and the vectors collect the keys in this order.
  for (const auto& row : file.rows("SELECT appliance_type, seq, key_type FROM tb_match_key ORDER BY appliance_type, seq")) {
    const int type = toInt(row[0]), seq = toInt(row[1]);
    // Numbering starts at 1 for each machine type and has no gaps or repeats: for type 3 it must
    // run 1, 2, 3, 4, 5. lastType starts at 0, which is no machine type here, so the very first
    // row also has to be 1.
    EXPECT_EQ(seq, type == lastType ? lastSeq + 1 : 1) << "type " << type;
    lastType = type;
    lastSeq = seq;
    actual[type].push_back(toInt(row[2]));
  }
  EXPECT_EQ(actual, expected);
}

// ---------------------------------------------------------------- scenes and brands

TEST_F(ShippedDatabasesTest, OneDefaultSceneIsShipped) {
  SqliteFile file(documents_.remoteDatabasePath());
  auto rows = file.rows("SELECT id, name, displayText, displayImg_path, isDefaultScene, display_index, lastUseTime "
                        "FROM tb_scene");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(rows[0][0].has_value());
  // Only the form of the id is fixed, 32 small hexadecimal digits, and not its value.
  EXPECT_EQ(rows[0][0]->size(), 32u);
  EXPECT_EQ(rows[0][0]->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(rows[0][1], "Living room");
  EXPECT_EQ(rows[0][2], "Living room");
  EXPECT_EQ(rows[0][3], "scene_livingroom.png");
  EXPECT_EQ(toInt(rows[0][4]), 1);
  EXPECT_EQ(toInt(rows[0][5]), 0);
  EXPECT_EQ(rows[0][6], "2015-01-01 00:00:00");
}

// The brand list tb_brand was built from (the seed list, or the one generated
// from the remote collection), as rows of cells (header left out).
std::vector<std::vector<std::string>> builtBrandList() {
  // The path is a macro given at compile time. A file that cannot be opened yields no rows and no
  // error here; the caller's minimum of 20 rows catches that.
  std::ifstream in(MORVEK_BUILT_BRAND_LIST);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The first line that is neither empty nor a comment is the header, so comments may stand
    // above it.
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::stringstream cellsIn(line);
    std::string cell;
    while (std::getline(cellsIn, cell, '\t')) cells.push_back(cell);
    // std::getline reports no empty cell after a final tab: a line "a", tab, "b", tab gives two
    // cells and this adds the third. Without it a brand whose last column is empty would come up
    // one short of the eight cells the test demands.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(ShippedDatabasesTest, BrandsAreNumberedByTheMd5OfTheirKey) {
  SqliteFile file(documents_.remoteDatabasePath());
  auto numbers = file.rows("SELECT brand_number FROM tb_brand");
  std::set<std::string> unique;
  for (const auto& row : numbers) {
    ASSERT_TRUE(row[0].has_value());
    EXPECT_EQ(row[0]->size(), 32u);
    EXPECT_EQ(row[0]->find_first_not_of("0123456789abcdef"), std::string::npos) << *row[0];
    unique.insert(*row[0]);
  }
  // The set drops duplicates, so equal sizes mean that no brand number occurs twice.
  EXPECT_EQ(unique.size(), numbers.size());

  auto other = file.rows("SELECT brand_number, remarks, id FROM tb_brand ORDER BY id LIMIT 1");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0][0], "795f3202b17cb6bc3d4b771d8c6c9eaf");
  // Ties the literal number, also used in the REPLACE test, to the rule that the number is the MD5
  // of the key.
  EXPECT_EQ(other[0][0], md5Hex("other"));
  EXPECT_EQ(other[0][1], "all");
  // This is the reason kStepH finds nothing to change in the shipped file.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_brand WHERE remarks LIKE '%jhq%'"), 0);
  // Empty text and NULL are asked about separately because NULL != '' is not true in SQL, so a
  // NULL would slip past the first three conditions.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_brand WHERE brand_ja != '' OR brand_other != '' OR py != '' "
                        "OR brand_ja IS NULL OR brand_other IS NULL OR py IS NULL"),
            0);

  // Every brand of the list is there under the MD5 of its key.
  const auto seed = builtBrandList();
  ASSERT_GE(seed.size(), 20u);
  for (const auto& cells : seed) {
    // The cells are read by index from here on, up to cells[6], so a short row has to stop the
    // test.
    ASSERT_EQ(cells.size(), 8u);
    SCOPED_TRACE(cells[2]);
    auto rows = file.rows("SELECT brand_cn, brand_en, pinyin, remarks FROM tb_brand WHERE brand_number = '" +
                          md5Hex(cells[2]) + "'");
    ASSERT_EQ(rows.size(), 1u);
    // An empty name in the list has to be NULL in the table, not an empty text. The two columns
    // after this one are stored as they stand, empty or not.
    EXPECT_EQ(rows[0][0], cells[3].empty() ? std::nullopt : std::optional<std::string>(cells[3]));
    EXPECT_EQ(rows[0][1], cells[5]);
    EXPECT_EQ(rows[0][2], cells[6]);
    ASSERT_TRUE(rows[0][3].has_value());
    // This entry carries the single word "all", checked above, and not a list of tags.
    if (cells[2] == "other") continue;
    std::vector<std::string> tags;
    std::stringstream in(*rows[0][3]);
    std::string tag;
    while (std::getline(in, tag, ',')) tags.push_back(tag);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    // adjacent_find sees only neighbours. It finds every repeated tag because the check before it
    // demands sorted order: "dvd,tv,tv" is caught here, "tv,dvd,tv" already there.
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end()) << "a tag twice";
    EXPECT_FALSE(tags.empty());
  }
}

// ---------------------------------------------------------------- tv.db

TEST_F(ShippedDatabasesTest, GuideDatabaseHoldsProvincesCitiesAndChannels) {
  SqliteFile file(documents_.guideDatabasePath());
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_province"), 34);
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_province WHERE province_id < 11 OR province_id > 82"), 0);
  auto provinces = file.rows("SELECT province_id FROM tb_province ORDER BY priority");
  // The rows arrive ordered by priority, and the codes in them must then rise as well. toInt makes
  // this a comparison of numbers and not of text.
  EXPECT_TRUE(std::is_sorted(provinces.begin(), provinces.end(),
                             [](const auto& a, const auto& b) { return toInt(a[0]) < toInt(b[0]); }))
      << "priority follows the code order";
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_city c WHERE NOT EXISTS "
                        "(SELECT 1 FROM tb_province p WHERE p.province_id = c.province_id)"),
            0);
  // Integer division drops the last two digits of the city code, and what remains must be the
  // province: 1101 / 100 is 11.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_city WHERE city_id / 100 != province_id"), 0);
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_province p WHERE NOT EXISTS "
                        "(SELECT 1 FROM tb_city c WHERE c.province_id = p.province_id)"),
            0)
      << "every province has a city";
  // Names carry no administrative suffix, so a located text that has one
  // still begins with the stored name.
  for (const char* suffix : {"省", "市", "自治区", "地区", "盟", "自治州", "特别行政区"}) {
    SCOPED_TRACE(suffix);
    // The wildcard stands only in front, so a name is counted if it ends in the suffix, not if it
    // merely contains it.
    const std::string like = std::string("'%") + suffix + "'";
    EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_province WHERE province_name LIKE " + like), 0);
    EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_city WHERE city_name LIKE " + like), 0);
  }
  for (const auto& [province, name] : std::map<int, std::string>{{11, "北京"}, {50, "重庆"}, {81, "香港"}}) {
    // Compares the whole result, one row with one cell, so a second city in any of these three
    // provinces fails too.
    EXPECT_EQ(file.rows("SELECT city_name FROM tb_city WHERE province_id = " + std::to_string(province)),
              (std::vector<testing_support::SqlRow>{{name}}));
  }

  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_channel WHERE name LIKE 'CCTV-%'"), 15);
  // Counts the channels that break any of the rules; each channel's tv_id must repeat its own id.
  EXPECT_EQ(file.scalar("SELECT count(*) FROM tb_channel WHERE tv_id != id OR enable != 1 OR country_codes != 'CN' "
                        "OR name IS NULL OR en_name IS NULL"),
            0);
  // A minimum and not an exact number, unlike the count above, so further channels of this kind
  // may be added without touching the test.
  EXPECT_GE(file.scalar("SELECT count(*) FROM tb_channel WHERE name LIKE '%卫视'"), 31);
  // These tables are shipped with their columns but no rows, so a row inserted with fixed ids,
  // such as configuration 0 and channel 5 in the REPLACE test, meets no shipped row.
  for (const char* table : {"tb_tv_provider", "tb_city_provider", "tb_room_config", "tb_channel_num"}) {
    EXPECT_EQ(file.scalar(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
}

}  // namespace
