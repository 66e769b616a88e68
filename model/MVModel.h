// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every record, and its four id variants.
//
// A record class derives from MVModel (usually through MVStringIdModel,
// MVCaseStringIdModel, MVLongIdModel or MVIntIdModel), declares its fields as
// members named with a leading underscore, declares its statics with MV_MODEL
// and lists its fields, in its source file, with MV_MODEL_FIELDS:
//
//   class MVSample : public MVStringIdModel {         // MVSample.h
//    public:
//     std::optional<std::string> _name;
//     int32_t _sort = 0;            // number fields need an initial value
//     MV_MODEL(MVSample, MVStringIdModel)
//   };
//
//   MV_MODEL_FIELDS(MVSample, "tb_sample", MV_FIELD(_name), MV_FIELD(_sort))   // MVSample.cpp
//
// Every record class needs its own MV_MODEL and MV_MODEL_FIELDS, also without
// fields of its own: the class name, the equality test and the factory come
// from them. MV_MODEL ends in `public:`.
//
// From that table every record gets, by field name: filling from a dictionary
// or a database row, reading one field (`objectForKey`), export as a JSON-ready
// value and as JSON text, export as a plain dictionary, and a description.
//
// The field list of a class is: the fields of the class nearest MVModel first,
// down to the class itself, each class's own fields in reverse order of
// declaration, with the leading underscores dropped ("_id" is "id"). So a class
// declaring a then b over MVStringIdModel lists [id, b, a]. The list is
// computed once per class and kept in a process-wide cache.
//
// Dynamic values are Json: bytes travel as Json binary values, dates as their
// "yyyy-MM-dd HH:mm:ss" local-time text. Records are shared as std::shared_ptr.
// Nothing here throws: values of an unexpected kind are converted or dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "store/MVSQLiteRow.h"

class MVModel;
class ModelClass;

// ---------------------------------------------------------------- options

// Flags passed down every JSON conversion.
enum MVJsonOptions : unsigned {
  MVJsonPretty = 1,         // JSON text is indented
  MVJsonNullForAbsent = 2,  // absent object fields export as null instead of being left out
  MVJsonCharAsString = 4,   // char fields export as text (see charToJsonString)
};

// ---------------------------------------------------------------- fields

// The kinds of record fields and the member type each one uses:
//   Int int32_t, LongLong int64_t, UInt64 uint64_t, Char int8_t, Bool bool,
//   Float float, Double double, Text std::optional<std::string>,
//   Bytes std::optional<Bytes>, Date std::optional<Date>,
//   JsonValue std::optional<Json> (lists, maps, sets, anything),
//   Record std::shared_ptr<T>, RecordList std::optional<std::vector<std::shared_ptr<T>>>.
// Number kinds (Int to Double) are always present; the others may be absent.
enum class FieldKind {
  Int,
  LongLong,
  UInt64,
  Char,
  Bool,
  Float,
  Double,
  Text,
  Bytes,
  Date,
  JsonValue,
  Record,
  RecordList,
};

bool isNumberKind(FieldKind kind);

// One field of a record class: its name, its kind and its typed access,
// wrapped into the dynamic operations the base needs.
struct ModelField {
  std::string name;  // without leading underscores
  FieldKind kind = FieldKind::Int;
  // For Record and RecordList fields, the class of the records held.
  const ModelClass& (*recordClass)() = nullptr;
  // The value as a dynamic Json (the `objectForKey` form); null when absent.
  std::function<Json(const MVModel&)> get;
  // The JSON-ready value; nothing when absent.
  std::function<std::optional<Json>(const MVModel&, unsigned options)> toJson;
  // Writes a dynamic value with the conversion rules of the field's kind.
  std::function<void(MVModel&, const Json&)> set;
  // The value as shown by `description`.
  std::function<std::string(const MVModel&)> describe;
};

// The computed field list of one class.
struct ModelFieldList {
  std::vector<std::string> names;
  std::vector<const ModelField*> fields;  // in the order of `names`
  std::unordered_map<std::string, const ModelField*> byName;

  const ModelField* find(const std::string& name) const;
};

// ---------------------------------------------------------------- class descriptor

// What the base knows of a record class. Each class makes one, once, as a
// function-local static (MV_MODEL_FIELDS does it).
class ModelClass {
 public:
  using Factory = std::shared_ptr<MVModel> (*)();

  ModelClass(std::string name, const ModelClass* base, std::optional<std::string> tableName,
             Factory factory, std::vector<ModelField> ownFields);
  ModelClass(const ModelClass&) = delete;
  ModelClass& operator=(const ModelClass&) = delete;

  const std::string& name() const { return name_; }
  const ModelClass* base() const { return base_; }
  // The class's own table name, else the nearest base class's; none for the base.
  std::optional<std::string> tableName() const;
  // A new, empty instance of the class.
  std::shared_ptr<MVModel> newInstance() const;
  // The fields this class declares itself, in declaration order.
  const std::vector<ModelField>& ownFields() const { return ownFields_; }
  // True when this class is `other` or derives from it.
  bool isKindOf(const ModelClass& other) const;
  // The cached field list (computed on first use).
  const ModelFieldList& fieldList() const;

 private:
  friend class MVModel;
  std::string name_;
  const ModelClass* base_;
  std::optional<std::string> tableName_;
  Factory factory_;
  std::vector<ModelField> ownFields_;
  mutable std::atomic<const ModelFieldList*> cached_{nullptr};
};

// ---------------------------------------------------------------- the base

class MVModel {
 public:
  MVModel() = default;
  MVModel(const MVModel&) = default;
  MVModel& operator=(const MVModel&) = default;
  virtual ~MVModel() = default;

  // ---- class
  static const ModelClass& modelClass();
  // The descriptor of the object's own class.
  virtual const ModelClass& getModelClass() const { return modelClass(); }
  const std::string& className() const { return getModelClass().name(); }

  // Per-class statics; MV_MODEL gives every record class its own versions.
  static std::optional<std::string> getTableName() { return modelClass().tableName(); }
  static std::vector<std::string> getFieldName() { return modelClass().fieldList().names; }
  static const std::vector<std::string>& classFetchFieldName() { return modelClass().fieldList().names; }
  static std::string classDescription() { return describeClass(modelClass()); }
  static std::shared_ptr<MVModel> objectWithDictionary(const Json& dict);
  static std::vector<std::shared_ptr<MVModel>> objectsWithDictionaryArray(const Json& list);
  static std::shared_ptr<MVModel> objectWithSQLiteRow(const MVSQLiteRow& row);
  static std::vector<std::shared_ptr<MVModel>> objectsWithSQLiteRowArray(const std::vector<MVSQLiteRow>& rows);

  // ---- filling
  // Applies every entry of the dictionary through setObject, in its order.
  // Anything that is not a non-empty JSON object changes nothing.
  void initWithDictionary(const Json& dict);
  // The same with the row's column-to-value map.
  void initWithSQLiteRow(const MVSQLiteRow& row);
  // Writes one field by name with the conversion rules of its kind; unknown
  // names are ignored. A record may take over single keys by overriding this
  // (and calling the base for the rest).
  virtual void setObject(const Json& value, const std::string& key);

  // ---- reading by name
  // The field's value as Json (through the field's getter): numbers and
  // booleans as such, text as a string, bytes as binary, dates as text, JSON
  // fields as they are, records as their dictionary. Absent values and
  // unknown names give null.
  // Records that answer extra names (renamed JSON keys) override this and
  // call the base for the rest.
  virtual Json objectForKey(const std::string& key) const;
  Json operator[](const std::string& key) const { return objectForKey(key); }

  // ---- field lists
  const std::vector<std::string>& fetchFieldName() const { return getModelClass().fieldList().names; }
  const ModelFieldList& fieldList() const { return getModelClass().fieldList(); }
  // The field names of `cls` and its bases up to, not including, `stop`,
  // computed afresh. Empty when `cls` is null or is `stop`.
  static std::vector<std::string> fetchClassFieldName(const ModelClass* cls, const ModelClass* stop);
  // A snapshot of the process-wide cache: class name to field list.
  static std::map<std::string, std::vector<std::string>> modelFieldNameCache();
  // Empties the cache; lists are computed again on their next request.
  static void clearModelCache();

  // ---- JSON
  // The record as a JSON-ready object over its field list. Records that
  // export differently override this, call the base and rename or remove keys.
  virtual Json toJsonObject(unsigned options = 0) const;

  // JSON-ready form of a dynamic value: binary becomes Base64 text, maps and
  // lists are converted entry by entry, everything else stays as it is.
  static Json toJsonValue(const Json& value, unsigned options = 0);
  // A map key as text: text as is, true/false, numbers as decimal text, null
  // as "null"; nothing for lists, maps and bytes.
  static std::optional<std::string> toJsonKey(const Json& key, unsigned options = 0);
  static Json dictToJsonObject(const Json& dict, const std::vector<std::string>& keys, unsigned options = 0);
  static Json objectToJsonArray(const Json& list, unsigned options = 0);
  template <class T>
  static Json objectToJsonArray(const std::vector<std::shared_ptr<T>>& records, unsigned options = 0);
  // The named fields of `object`: present values converted; absent ones (and
  // unknown names) as null only with MVJsonNullForAbsent.
  static Json objectToJsonObject(const MVModel& object, const std::vector<std::string>& keys,
                                 unsigned options = 0);
  // One character code as JSON string content: the two-character escapes for
  // 8, 9, 10, 12, 13, '"', '/' and '\\'; 32 to 126 as the character; any other
  // code as "\u" and four lower-case hex digits.
  static std::string charToJsonString(int code);

  // JSON text of a value: "null" for null or no record; a scalar as bare JSON
  // ("5", "true", "\"a\""); a record as a JSON object. Nothing when the value
  // cannot be serialised.
  static std::optional<std::string> jsonEncode(const Json& value, unsigned options = 0);
  static std::optional<std::string> jsonEncode(const MVModel& record, unsigned options = 0);
  template <class T>
    requires std::is_base_of_v<MVModel, T>
  static std::optional<std::string> jsonEncode(const std::shared_ptr<T>& record, unsigned options = 0) {
    if (!record) return std::string("null");
    return jsonEncode(static_cast<const MVModel&>(*record), options);
  }
  template <class T>
    requires std::is_base_of_v<MVModel, T>
  static std::optional<std::string> jsonEncode(const std::vector<std::shared_ptr<T>>& records,
                                               unsigned options = 0) {
    return jsonEncode(objectToJsonArray(records, options), options);
  }
  // The parsed value; nothing for text that is not JSON, not UTF-8, or
  // nested deeper than 512 levels.
  static std::optional<Json> jsonDecode(std::string_view text);
  static std::optional<Json> jsonDecodeData(const Bytes& data);

  // ---- dictionary export
  // The record as a plain map over its field list; absent values are left
  // out. Bytes stay binary, dates are their text, records their dictionary.
  virtual Json toDictionary() const;
  static Json toDictValue(const Json& value);
  static Json toDictValue(const MVSQLiteRow& row) { return row.values(); }
  static Json dictToDictionary(const Json& dict, const std::vector<std::string>& keys);
  static Json objectToDictArray(const Json& list);
  static Json objectToDictionary(const MVModel& object, const std::vector<std::string>& keys);

  // ---- description
  // "<Class: 0x…> {\n  name: value,\n  …\n}", one line per field.
  std::string description() const;
  // "Class: [id, b, a]".
  static std::string describeClass(const ModelClass& cls);

  // ---- equality
  // Records deriving from MVModel directly are equal only to themselves; the
  // id variants compare ids (see there). The test is made on the receiver's
  // class, so a record may equal an instance of its subclass but not the
  // other way round.
  bool isEqual(const MVModel* other) const { return other != nullptr && isEqualTo(*other); }
  bool isEqual(const MVModel& other) const { return isEqualTo(other); }
  template <class T>
    requires std::is_base_of_v<MVModel, T>
  bool isEqual(const std::shared_ptr<T>& other) const {
    return isEqual(static_cast<const MVModel*>(other.get()));
  }
  virtual bool isEqualTo(const MVModel& other) const { return this == &other; }
  // Consistent with isEqual.
  virtual size_t hash() const;
};

// Hash and equality for unordered containers of records.
struct MVModelHash {
  template <class T>
  size_t operator()(const std::shared_ptr<T>& record) const {
    return record ? record->hash() : 0;
  }
};
struct MVModelEqual {
  template <class T>
  bool operator()(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const {
    if (!a || !b) return a == b;
    return a->isEqual(*b);
  }
};

// ---------------------------------------------------------------- field tables

namespace mvmodel_detail {

// "_name" → "name", "__id" → "id".
std::string stripFieldName(std::string_view declared);

// Number fields: false when the value leaves the field unchanged (null).
bool readInt32(const Json& value, int32_t& out);
bool readInt64(const Json& value, int64_t& out);
bool readUInt64(const Json& value, uint64_t& out);
bool readInt8(const Json& value, int8_t& out);
bool readBool(const Json& value, bool& out);
bool readFloat(const Json& value, float& out);
bool readDouble(const Json& value, double& out);
// Object fields: the converted value (absent included).
std::optional<std::string> readText(const Json& value);
std::optional<Bytes> readBytes(const Json& value);
std::optional<Date> readDate(const Json& value);
std::optional<Json> readJsonValue(const Json& value);

// The double nearest to the float's shortest decimal text.
double floatAsDouble(float value);
std::string dateText(Date date);
std::string base64Text(const Bytes& data);
std::string numberText(double value);
std::string describeBytes(const Bytes& data);
std::string describeJson(const Json& value);

template <class V>
struct FieldTraits {
  static_assert(sizeof(V) == 0, "unsupported record field type");
};

// The class of the records a record field holds, looked up only when needed
// (so a record may hold records of its own class).
template <class T>
const ModelClass& recordClassOf() {
  return T::modelClass();
}

template <class V, FieldKind K>
struct IntegerTraits {
  static constexpr FieldKind kind = K;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(V v) { return Json(v); }
  static std::optional<Json> toJsonReady(V v, unsigned options) {
    if constexpr (K == FieldKind::Char) {
      if (options & MVJsonCharAsString) return Json(MVModel::charToJsonString(static_cast<uint8_t>(v)));
    }
    return Json(v);
  }
  static bool fromDynamic(const Json& j, V& out) {
    if constexpr (K == FieldKind::Int) {
      int32_t v = 0;
      if (!readInt32(j, v)) return false;
      out = static_cast<V>(v);
    } else if constexpr (K == FieldKind::LongLong) {
      int64_t v = 0;
      if (!readInt64(j, v)) return false;
      out = static_cast<V>(v);
    } else if constexpr (K == FieldKind::UInt64) {
      uint64_t v = 0;
      if (!readUInt64(j, v)) return false;
      out = static_cast<V>(v);
    } else {
      int8_t v = 0;
      if (!readInt8(j, v)) return false;
      out = static_cast<V>(v);
    }
    return true;
  }
  static std::string describe(V v) { return std::to_string(v); }
};

template <> struct FieldTraits<int> : IntegerTraits<int, FieldKind::Int> {};
template <> struct FieldTraits<long> : IntegerTraits<long, FieldKind::LongLong> {};
template <> struct FieldTraits<long long> : IntegerTraits<long long, FieldKind::LongLong> {};
template <> struct FieldTraits<unsigned long> : IntegerTraits<unsigned long, FieldKind::UInt64> {};
template <> struct FieldTraits<unsigned long long> : IntegerTraits<unsigned long long, FieldKind::UInt64> {};
template <> struct FieldTraits<signed char> : IntegerTraits<signed char, FieldKind::Char> {};

template <> struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(bool v) { return Json(v); }
  static std::optional<Json> toJsonReady(bool v, unsigned) { return Json(v); }
  static bool fromDynamic(const Json& j, bool& out) { return readBool(j, out); }
  static std::string describe(bool v) { return v ? "1" : "0"; }
};

template <> struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(float v) { return Json(floatAsDouble(v)); }
  static std::optional<Json> toJsonReady(float v, unsigned) { return Json(floatAsDouble(v)); }
  static bool fromDynamic(const Json& j, float& out) { return readFloat(j, out); }
  static std::string describe(float v) { return numberText(floatAsDouble(v)); }
};

template <> struct FieldTraits<double> {
  static constexpr FieldKind kind = FieldKind::Double;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(double v) { return Json(v); }
  static std::optional<Json> toJsonReady(double v, unsigned) { return Json(v); }
  static bool fromDynamic(const Json& j, double& out) { return readDouble(j, out); }
  static std::string describe(double v) { return numberText(v); }
};

template <> struct FieldTraits<std::optional<std::string>> {
  using V = std::optional<std::string>;
  static constexpr FieldKind kind = FieldKind::Text;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(const V& v) { return v ? Json(*v) : Json(); }
  static std::optional<Json> toJsonReady(const V& v, unsigned) {
    if (!v) return std::nullopt;
    return Json(*v);
  }
  static bool fromDynamic(const Json& j, V& out) {
    out = readText(j);
    return true;
  }
  static std::string describe(const V& v) { return v ? *v : "(null)"; }
};

template <> struct FieldTraits<std::optional<Bytes>> {
  using V = std::optional<Bytes>;
  static constexpr FieldKind kind = FieldKind::Bytes;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(const V& v) { return v ? Json::binary(*v) : Json(); }
  static std::optional<Json> toJsonReady(const V& v, unsigned) {
    if (!v) return std::nullopt;
    return Json(base64Text(*v));
  }
  static bool fromDynamic(const Json& j, V& out) {
    out = readBytes(j);
    return true;
  }
  static std::string describe(const V& v) { return v ? describeBytes(*v) : "(null)"; }
};

template <> struct FieldTraits<std::optional<Date>> {
  using V = std::optional<Date>;
  static constexpr FieldKind kind = FieldKind::Date;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(const V& v) { return v ? Json(dateText(*v)) : Json(); }
  static std::optional<Json> toJsonReady(const V& v, unsigned) {
    if (!v) return std::nullopt;
    return Json(dateText(*v));
  }
  static bool fromDynamic(const Json& j, V& out) {
    out = readDate(j);
    return true;
  }
  static std::string describe(const V& v) { return v ? dateText(*v) : "(null)"; }
};

template <> struct FieldTraits<std::optional<Json>> {
  using V = std::optional<Json>;
  static constexpr FieldKind kind = FieldKind::JsonValue;
  static constexpr const ModelClass& (*recordClass)() = nullptr;
  static Json toDynamic(const V& v) { return v ? *v : Json(); }
  static std::optional<Json> toJsonReady(const V& v, unsigned options) {
    if (!v) return std::nullopt;
    return MVModel::toJsonValue(*v, options);
  }
  static bool fromDynamic(const Json& j, V& out) {
    out = readJsonValue(j);
    return true;
  }
  static std::string describe(const V& v) { return v ? describeJson(*v) : "(null)"; }
};

template <class T> struct FieldTraits<std::shared_ptr<T>> {
  static_assert(std::is_base_of_v<MVModel, T>, "record fields hold records");
  using V = std::shared_ptr<T>;
  static constexpr FieldKind kind = FieldKind::Record;
  static constexpr const ModelClass& (*recordClass)() = &recordClassOf<T>;
  static Json toDynamic(const V& v) { return v ? v->toDictionary() : Json(); }
  static std::optional<Json> toJsonReady(const V& v, unsigned options) {
    if (!v) return std::nullopt;
    return v->toJsonObject(options);
  }
  static bool fromDynamic(const Json& j, V& out) {
    out = j.is_object() ? T::objectWithDictionary(j) : nullptr;
    return true;
  }
  static std::string describe(const V& v) { return v ? v->description() : "(null)"; }
};

template <class T> struct FieldTraits<std::optional<std::vector<std::shared_ptr<T>>>> {
  static_assert(std::is_base_of_v<MVModel, T>, "record list fields hold records");
  using V = std::optional<std::vector<std::shared_ptr<T>>>;
  static constexpr FieldKind kind = FieldKind::RecordList;
  static constexpr const ModelClass& (*recordClass)() = &recordClassOf<T>;
  static Json toDynamic(const V& v) {
    if (!v) return Json();
    Json list = Json::array();
    for (const auto& r : *v) {
      if (r) list.push_back(r->toDictionary());
    }
    return list;
  }
  static std::optional<Json> toJsonReady(const V& v, unsigned options) {
    if (!v) return std::nullopt;
    return MVModel::objectToJsonArray(*v, options);
  }
  static bool fromDynamic(const Json& j, V& out) {
    if (!j.is_array()) {
      out.reset();
      return true;
    }
    out = T::objectsWithDictionaryArray(j);
    return true;
  }
  static std::string describe(const V& v) {
    if (!v) return "(null)";
    std::string text = "[";
    for (size_t i = 0; i < v->size(); ++i) {
      if (i) text += ", ";
      text += (*v)[i] ? (*v)[i]->description() : "(null)";
    }
    return text + "]";
  }
};

template <class Traits, class C, class G, class S>
ModelField buildField(std::string_view declared, G get, S set) {
  ModelField f;
  f.name = stripFieldName(declared);
  f.kind = Traits::kind;
  f.recordClass = Traits::recordClass;
  f.get = [get](const MVModel& m) { return Traits::toDynamic(get(static_cast<const C&>(m))); };
  f.toJson = [get](const MVModel& m, unsigned options) {
    return Traits::toJsonReady(get(static_cast<const C&>(m)), options);
  };
  f.set = [set](MVModel& m, const Json& value) { set(static_cast<C&>(m), value); };
  f.describe = [get](const MVModel& m) { return Traits::describe(get(static_cast<const C&>(m))); };
  return f;
}

// A field stored in a member.
template <class C, class V>
ModelField makeField(std::string_view declared, V C::*member) {
  static_assert(std::is_base_of_v<MVModel, C>, "fields belong to records");
  using Traits = FieldTraits<V>;
  return buildField<Traits, C>(
      declared, [member](const C& c) -> const V& { return c.*member; },
      [member](C& c, const Json& value) {
        V converted{};
        if (Traits::fromDynamic(value, converted)) c.*member = std::move(converted);
      });
}

// A field read and written through the record's own accessors. The getter may
// be non-const (a record that loads a child on first read); records are held
// by non-const shared pointers, so calling it from a const context is sound.
template <class C, class R, class SC, class A>
ModelField makeFieldAccessors(std::string_view declared, R (C::*getter)() const, void (SC::*setter)(A)) {
  static_assert(std::is_base_of_v<SC, C> || std::is_base_of_v<C, SC>);
  using V = std::remove_cvref_t<R>;
  using Traits = FieldTraits<V>;
  using Most = std::conditional_t<std::is_base_of_v<SC, C>, C, SC>;
  return buildField<Traits, Most>(
      declared, [getter](const Most& c) -> V { return (c.*getter)(); },
      [setter](Most& c, const Json& value) {
        V converted{};
        if (Traits::fromDynamic(value, converted)) (c.*setter)(std::move(converted));
      });
}
template <class C, class R, class SC, class A>
ModelField makeFieldAccessors(std::string_view declared, R (C::*getter)(), void (SC::*setter)(A)) {
  static_assert(std::is_base_of_v<SC, C> || std::is_base_of_v<C, SC>);
  using V = std::remove_cvref_t<R>;
  using Traits = FieldTraits<V>;
  using Most = std::conditional_t<std::is_base_of_v<SC, C>, C, SC>;
  return buildField<Traits, Most>(
      declared, [getter](const Most& c) -> V { return (const_cast<Most&>(c).*getter)(); },
      [setter](Most& c, const Json& value) {
        V converted{};
        if (Traits::fromDynamic(value, converted)) (c.*setter)(std::move(converted));
      });
}

}  // namespace mvmodel_detail

template <class T>
Json MVModel::objectToJsonArray(const std::vector<std::shared_ptr<T>>& records, unsigned options) {
  Json list = Json::array();
  for (const auto& r : records) {
    if (r) list.push_back(r->toJsonObject(options));
  }
  return list;
}

// ---------------------------------------------------------------- macros

// One member field of the table, named after the member ("_name" is "name").
#define MV_FIELD(member) ::mvmodel_detail::makeField(#member, &Self::member)
// A field read and written through the record's accessors.
#define MV_FIELD_ACCESSORS(member, getter, setter) \
  ::mvmodel_detail::makeFieldAccessors(#member, &Self::getter, &Self::setter)

// The per-class statics, declared in the class. The table itself (the
// record's table name and its fields) is defined once, in the class's source
// file, with MV_MODEL_FIELDS: defined in the class, its field accessors would
// be compiled again in every unit that uses the record.
#define MV_MODEL(Class, Base)                                                                        \
 public:                                                                                             \
  using Self = Class;                                                                                \
  using Super = Base;                                                                                \
  static const ::ModelClass& modelClass();                                                           \
  const ::ModelClass& getModelClass() const override { return modelClass(); }                        \
  static std::optional<std::string> getTableName() { return modelClass().tableName(); }              \
  static std::vector<std::string> getFieldName() { return modelClass().fieldList().names; }          \
  static const std::vector<std::string>& classFetchFieldName() { return modelClass().fieldList().names; } \
  static std::string classDescription() { return ::MVModel::describeClass(modelClass()); }           \
  static std::shared_ptr<Class> objectWithDictionary(const Json& dict) {                             \
    auto object = std::make_shared<Class>();                                                         \
    object->initWithDictionary(dict);                                                                \
    return object;                                                                                   \
  }                                                                                                  \
  static std::vector<std::shared_ptr<Class>> objectsWithDictionaryArray(const Json& list) {          \
    std::vector<std::shared_ptr<Class>> out;                                                         \
    if (!list.is_array()) return out;                                                                \
    out.reserve(list.size());                                                                        \
    for (const auto& item : list) {                                                                  \
      if (item.is_object()) out.push_back(objectWithDictionary(item));                               \
    }                                                                                                \
    return out;                                                                                      \
  }                                                                                                  \
  static std::shared_ptr<Class> objectWithSQLiteRow(const MVSQLiteRow& row) {                        \
    return objectWithDictionary(row.values());                                                       \
  }                                                                                                  \
  static std::vector<std::shared_ptr<Class>> objectsWithSQLiteRowArray(                              \
      const std::vector<MVSQLiteRow>& rows) {                                                        \
    std::vector<std::shared_ptr<Class>> out;                                                         \
    out.reserve(rows.size());                                                                        \
    for (const auto& row : rows) out.push_back(objectWithSQLiteRow(row));                            \
    return out;                                                                                      \
  }

// The table of a class declared with MV_MODEL. `TableName` is the record's
// table ("tb_…") or std::nullopt to keep the base class's. The fields are the
// class's own, in declaration order.
#define MV_MODEL_FIELDS(Class, TableName, ...)                                                       \
  const ::ModelClass& Class::modelClass() {                                                          \
    static_assert(std::is_base_of_v<Super, Class>, #Class " must derive from its base");            \
    static const ::ModelClass cls(                                                                   \
        #Class, &Super::modelClass(), TableName,                                                     \
        []() -> std::shared_ptr<::MVModel> { return std::make_shared<Class>(); },                    \
        std::vector<::ModelField>{__VA_ARGS__});                                                     \
    return cls;                                                                                      \
  }

// ---------------------------------------------------------------- id variants

// Text id; equal ids ignoring case (Unicode case folding).
class MVStringIdModel : public MVModel {
 public:
  std::optional<std::string> _id;
  void set_id(std::optional<std::string> value) { _id = std::move(value); }

  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;  // of the case-folded id

  MV_MODEL(MVStringIdModel, MVModel)
};

// Text id; equal ids character for character.
class MVCaseStringIdModel : public MVModel {
 public:
  std::optional<std::string> _id;
  void set_id(std::optional<std::string> value) { _id = std::move(value); }

  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVCaseStringIdModel, MVModel)
};

// Signed 64-bit id; equal numbers.
class MVLongIdModel : public MVModel {
 public:
  int64_t _id = 0;
  void set_id(int64_t value) { _id = value; }

  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVLongIdModel, MVModel)
};

// 32-bit id; equal numbers.
class MVIntIdModel : public MVModel {
 public:
  int32_t _id = 0;
  void set_id(int32_t value) { _id = value; }

  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVIntIdModel, MVModel)
};
