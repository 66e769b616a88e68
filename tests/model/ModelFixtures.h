// SPDX-License-Identifier: GPL-3.0-or-later
// Small record classes for the record-base tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/MVModel.h"

// Sets the process time zone for the life of the guard (dates are written
// and read in local time), then restores the previous one.
class PinnedTimeZone {
 public:
  explicit PinnedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
      hadOld_ = true;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~PinnedTimeZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  PinnedTimeZone(const PinnedTimeZone&) = delete;
  PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

// Declares a, then b.
class FxBase : public MVStringIdModel {
 public:
  std::optional<std::string> _a;
  int32_t _b = 0;

  MV_MODEL(FxBase, MVStringIdModel)
};

class FxChild : public FxBase {
 public:
  std::optional<std::string> _c;

  MV_MODEL(FxChild, FxBase)
};

// One field of every kind.
class FxAll : public MVStringIdModel {
 public:
  int32_t _count = 0;
  int64_t _big = 0;
  uint64_t _mask = 0;
  int8_t _letter = 0;
  bool _flag = false;
  float _ratio = 0.0f;
  double _weight = 0.0;
  std::optional<std::string> _name;
  std::optional<Bytes> _data;
  std::optional<Date> _when;
  std::optional<Json> _extra;
  std::shared_ptr<FxBase> _child;
  std::optional<std::vector<std::shared_ptr<FxBase>>> _children;

  MV_MODEL(FxAll, MVStringIdModel)
};

class FxCase : public MVCaseStringIdModel {
 public:
  std::optional<std::string> _title;

  MV_MODEL(FxCase, MVCaseStringIdModel)
};

class FxLong : public MVLongIdModel {
 public:
  int32_t _n = 0;

  MV_MODEL(FxLong, MVLongIdModel)
};

class FxInt : public MVIntIdModel {
 public:
  std::optional<std::string> _label;

  MV_MODEL(FxInt, MVIntIdModel)
};

// Uses the hooks: takes over the key "title" on fill, exports `label` as
// "title", reads its `owner` through a getter that loads it on first read,
// and holds records of its own class.
class FxHooks : public MVStringIdModel {
 public:
  std::optional<std::string> _label;
  std::optional<std::vector<std::shared_ptr<FxHooks>>> _kids;
  int loads = 0;

  std::shared_ptr<FxBase> owner() {
    if (!owner_) {
      ++loads;
      owner_ = std::make_shared<FxBase>();
      owner_->_id = "loaded";
    }
    return owner_;
  }
  void setOwner(std::shared_ptr<FxBase> owner) { owner_ = std::move(owner); }
  bool ownerLoaded() const { return owner_ != nullptr; }

  void setObject(const Json& value, const std::string& key) override {
    MVStringIdModel::setObject(value, key == "title" ? std::string("label") : key);
  }
  Json toJsonObject(unsigned options = 0) const override {
    Json json = MVStringIdModel::toJsonObject(options);
    if (json.contains("label")) {
      json["title"] = json["label"];
      json.erase("label");
    }
    json.erase("owner");
    return json;
  }

 private:
  std::shared_ptr<FxBase> owner_;

 public:
  MV_MODEL(FxHooks, MVStringIdModel)
};
