// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the gold-coin reward service: a completed task, a product
// coins can be exchanged for, the user's delivery address and the three
// levels of the region list that fills an address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVTask : public MVModel {
 public:
  int64_t _user_id = 0;   // the user's number on the reward service; 0 while unknown
  uint64_t _task_id = 0;  // 1 first use, 2 sign-up, 3 sharing the application
  std::optional<std::string> _brief;
  int32_t _gold = 0;
  std::optional<Date> _time;  // when the task was done
  bool _submit = false;

  // "time": a text is parsed as "yyyy-MM-dd HH:mm:ss" (a text that does not
  // parse empties the field), a stored date ({"$date": ms}) is taken as it
  // is, any other value leaves the field unchanged.
  void setObject(const Json& value, const std::string& key) override;
  // Equal to a task of this class (or a subclass) with the same task id.
  bool isEqualTo(const MVModel& other) const override;
  size_t hash() const override;

  MV_MODEL(MVTask, MVModel)
};

class MVTaskProduct : public MVIntIdModel {
 public:
  // Id 2 is the Wi-Fi smart socket; any other id the audio-jack accessory.
  std::optional<std::string> _name;
  std::optional<std::string> _brief;
  std::optional<std::string> _logo;
  int32_t _gold = 0;
  float _price = 0;

  MV_MODEL(MVTaskProduct, MVIntIdModel)
};

class MVTaskUserAddress : public MVLongIdModel {
 public:
  int64_t _user_id = 0;
  std::optional<std::string> _name;
  std::optional<std::string> _phone;
  std::optional<std::string> _province;
  std::optional<std::string> _city;
  std::optional<std::string> _area;
  std::optional<std::string> _address;
  std::optional<std::string> _postcode;

  MV_MODEL(MVTaskUserAddress, MVLongIdModel)
};

class MVTaskProvince : public MVLongIdModel {
 public:
  int32_t _pid = 0;
  std::optional<std::string> _pname;
  std::optional<std::string> _provinceID;  // sent as "province_id" to fetch the cities
  int32_t _type = 0;

  MV_MODEL(MVTaskProvince, MVLongIdModel)
};

class MVTaskCity : public MVLongIdModel {
 public:
  int32_t _cid = 0;
  std::optional<std::string> _city;
  std::optional<std::string> _cityID;  // sent as "city_id" to fetch the districts
  std::optional<std::string> _provinceID;

  MV_MODEL(MVTaskCity, MVLongIdModel)
};

class MVTaskArea : public MVLongIdModel {
 public:
  int32_t _aid = 0;
  std::optional<std::string> _area;
  std::optional<std::string> _areaID;
  std::optional<std::string> _cityID;

  MV_MODEL(MVTaskArea, MVLongIdModel)
};
