// SPDX-License-Identifier: GPL-3.0-or-later
// Field lists, their cache, table names and descriptions.
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/ModelFixtures.h"

namespace {

using Names = std::vector<std::string>;

// The description with its address ("0x" and hex digits) replaced by "@";
// the text unchanged when it has none.
std::string withoutAddress(const std::string& text) {
  // The address in the header line comes before the field lines, so the first match is the one to
  // replace.
  const size_t at = text.find(": 0x");
  if (at == std::string::npos) return text;
  size_t end = at + 4;
  while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
  // No hex digit followed the prefix, so this was not an address and the text stays as it is.
  if (end == at + 4) return text;
  // Cutting at + 2 keeps the colon and the space. In "<FxBase: 0x7f>" at is 7 and end stops at 13,
  // which gives "<FxBase: @>".
  return text.substr(0, at + 2) + "@" + text.substr(end);
}

// Names run from the top of the class chain down to the class itself, and within a class in
// reverse of its field table. FxChild thus gives id from the id base, then b and a from FxBase,
// which registers a first, then its own c.
TEST(ModelFieldListTest, ClassDescriptionListsNearestBaseFirstEachClassReversed) {
  struct Case {
    std::string description;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {FxBase::classDescription(), "FxBase: [id, b, a]"},
      {FxChild::classDescription(), "FxChild: [id, b, a, c]"},
      {FxCase::classDescription(), "FxCase: [id, title]"},
      {FxLong::classDescription(), "FxLong: [id, n]"},
      {MVStringIdModel::classDescription(), "MVStringIdModel: [id]"},
      {MVModel::classDescription(), "MVModel: []"},
      {FxAll::classDescription(),
       "FxAll: [id, children, child, extra, when, data, name, weight, ratio, flag, letter, mask, big, "
       "count]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.description, c.expected);
}

// The static forms and the instance form must give one list, because callers may hold either a
// class or a record.
TEST(ModelFieldListTest, InstanceAndClassFormsAgree) {
  FxChild child;
  EXPECT_EQ(child.fetchFieldName(), (Names{"id", "b", "a", "c"}));
  EXPECT_EQ(FxChild::classFetchFieldName(), child.fetchFieldName());
  EXPECT_EQ(FxChild::getFieldName(), child.fetchFieldName());
  // Through a base pointer the record's own class answers.
  const MVModel& asBase = child;
  EXPECT_EQ(asBase.fetchFieldName(), child.fetchFieldName());
  EXPECT_EQ(asBase.className(), "FxChild");
}

// The walk goes up from cls and leaves out the stop class and whatever lies above it. Equal cls
// and stop give an empty list, and so does a null cls. A null stop walks to the root, which adds
// nothing here because MVModel has no fields of its own.
TEST(ModelFieldListTest, UncachedComputationStopsBeforeTheStopClass) {
  struct Case {
    const ModelClass* cls;
    const ModelClass* stop;
    Names expected;
  };
  const std::vector<Case> cases = {
      {&FxChild::modelClass(), &MVModel::modelClass(), {"id", "b", "a", "c"}},
      {&FxChild::modelClass(), &MVStringIdModel::modelClass(), {"b", "a", "c"}},
      {&FxChild::modelClass(), &FxBase::modelClass(), {"c"}},
      {&FxChild::modelClass(), &FxChild::modelClass(), {}},
      {nullptr, &MVModel::modelClass(), {}},
      {&FxBase::modelClass(), nullptr, {"id", "b", "a"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The cases carry no text, so the index identifies a failing one.
    SCOPED_TRACE(i);
    EXPECT_EQ(MVModel::fetchClassFieldName(cases[i].cls, cases[i].stop), cases[i].expected);
  }
}

TEST(ModelFieldListTest, CacheIsFilledOncePerClassAndEmptiedOnClear) {
  // The cache is shared by the whole process and other tests fill it too, so the counts below hold
  // only after a clear.
  MVModel::clearModelCache();
  EXPECT_TRUE(MVModel::modelFieldNameCache().empty());

  // The address is kept, not a copy, so that later requests can be shown to return the very same
  // list.
  const Names* first = &FxChild::classFetchFieldName();
  // This is a copy, so the lookup by operator[] below cannot add an entry to the real cache.
  auto cache = MVModel::modelFieldNameCache();
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache["FxChild"], (Names{"id", "b", "a", "c"}));

  // Further requests, by class or instance, read the same cached list.
  EXPECT_EQ(&FxChild::classFetchFieldName(), first);
  // The temporary record is gone after this line, but the list does not belong to it, so comparing
  // addresses is valid.
  EXPECT_EQ(&FxChild().fetchFieldName(), first);
  EXPECT_EQ(MVModel::modelFieldNameCache().size(), 1u);

  // A base class gets its own entry even though its names are already part of the FxChild list.
  FxBase().fetchFieldName();
  EXPECT_EQ(MVModel::modelFieldNameCache().size(), 2u);

  MVModel::clearModelCache();
  EXPECT_TRUE(MVModel::modelFieldNameCache().empty());
  // The list handed out before stays readable; the next request computes a new one.
  EXPECT_EQ(*first, (Names{"id", "b", "a", "c"}));
  // Contents are compared here, not addresses, because after a clear the list is built anew.
  EXPECT_EQ(FxChild::classFetchFieldName(), *first);
  EXPECT_EQ(MVModel::modelFieldNameCache().size(), 1u);
}

// FxChild registers no table name and so answers with that of FxBase. Where no class up the chain
// has one, the result is nullopt.
TEST(ModelFieldListTest, TableNameIsTheClassOwnOrInherited) {
  EXPECT_EQ(FxBase::getTableName(), "tb_fx_base");
  EXPECT_EQ(FxChild::getTableName(), "tb_fx_base");
  EXPECT_EQ(FxAll::getTableName(), "tb_fx_all");
  EXPECT_EQ(MVStringIdModel::getTableName(), std::nullopt);
  EXPECT_EQ(MVModel::getTableName(), std::nullopt);
}

TEST(ModelFieldListTest, DescriptorKnowsClassBaseFactoryAndOwnFields) {
  const ModelClass& cls = FxChild::modelClass();
  EXPECT_EQ(cls.name(), "FxChild");
  EXPECT_EQ(cls.base(), &FxBase::modelClass());
  ASSERT_EQ(cls.ownFields().size(), 1u);
  // The field name is the member name without its leading underscore.
  EXPECT_EQ(cls.ownFields()[0].name, "c");
  EXPECT_TRUE(cls.isKindOf(FxBase::modelClass()));
  // The relation runs upward only: a child is a kind of its base, not the reverse.
  EXPECT_FALSE(FxBase::modelClass().isKindOf(cls));

  auto made = cls.newInstance();
  ASSERT_NE(made, nullptr);
  // The factory hands out a base pointer, so the class name proves that the derived type was
  // built.
  EXPECT_EQ(made->className(), "FxChild");

  const auto& all = FxAll::modelClass().ownFields();
  std::vector<FieldKind> kinds;
  for (const auto& f : all) kinds.push_back(f.kind);
  // Own fields stay in the order of the field table, unlike the name lists, which reverse it.
  EXPECT_EQ(kinds, (std::vector<FieldKind>{FieldKind::Int, FieldKind::LongLong, FieldKind::UInt64,
                                           FieldKind::Char, FieldKind::Bool, FieldKind::Float,
                                           FieldKind::Double, FieldKind::Text, FieldKind::Bytes,
                                           FieldKind::Date, FieldKind::JsonValue, FieldKind::Record,
                                           FieldKind::RecordList}));
  // Index 11 is child, counting from count at 0. A record field can name the class it builds from
  // a map, while a plain field such as count leaves this empty.
  EXPECT_EQ(&all[11].recordClass(), &FxBase::modelClass());
  EXPECT_EQ(all[0].recordClass, nullptr);
}

TEST(ModelFieldListTest, InstanceDescriptionHasOneLinePerField) {
  FxBase record;
  record._id = "A1";
  record._b = 3;
  // Fields appear in name list order, an absent value prints as (null), and the last line has no
  // comma.
  EXPECT_EQ(withoutAddress(record.description()), "<FxBase: @> {\n  id: A1,\n  b: 3,\n  a: (null)\n}");

  MVModel bare;
  EXPECT_EQ(withoutAddress(bare.description()), "<MVModel: @> {\n}");
}

TEST(ModelFieldListTest, DescriptionShowsEveryKindReadably) {
  // Dates are printed in local time, so the expected epoch text needs a fixed zone.
  PinnedTimeZone tz("UTC0");
  FxAll record;
  record._flag = true;
  record._ratio = 0.1f;
  record._data = Bytes{0x0A, 0xFF};
  record._when = std::chrono::system_clock::from_time_t(0);
  record._extra = Json::array({1, "x"});
  const std::string text = record.description();
  // The count line ends without a comma because count, registered first, is listed last. The ratio
  // prints as 0.1 and not as the longer decimal expansion of the float.
  for (const char* line : {"\n  flag: 1,\n", "\n  ratio: 0.1,\n", "\n  data: <0aff>,\n",
                           "\n  when: 1970-01-01 00:00:00,\n", "\n  extra: [1,\"x\"],\n", "\n  name: (null),\n",
                           "\n  count: 0\n}"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  }
}

}  // namespace
