// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the blood-pressure service: a family member known to a
// meter, and one of the member's readings. Both are filled from the
// service's objects ("id" sets the member's _id); the date keys "birthday",
// "last_time" and "time" are texts "yyyy-MM-dd HH:mm:ss" in the device's time
// zone, and a text that does not parse leaves the date empty. The records are
// never stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/MVModel.h"

class MVManometerUser : public MVLongIdModel {
 public:
  std::optional<std::string> _name;
  std::optional<std::string> _nick;    // the name shown in the lists
  std::optional<std::string> _device;  // the meter's device identifier
  int32_t _gender = 0;
  std::optional<Date> _birthday;
  std::optional<std::string> _portrait;  // a picture shipped with the application
  int32_t _portrait_background = 0;
  int32_t _height = 0;
  int32_t _weight = 0;
  std::optional<std::string> _identity;
  std::optional<Date> _last_time;  // the member's latest reading

  MV_MODEL(MVManometerUser, MVLongIdModel)
};

class MVManometerUserMeasureData : public MVModel {
 public:
  int64_t _user_id = 0;     // the member's _id
  int32_t _high = 0;        // systolic pressure, mmHg
  int32_t _low = 0;         // diastolic pressure, mmHg
  int32_t _heart_beat = 0;  // pulse, beats per minute
  int32_t _vessel_age = 0;
  std::optional<Date> _time;  // when the reading was taken

  MV_MODEL(MVManometerUserMeasureData, MVModel)
};
