// SPDX-License-Identifier: GPL-3.0-or-later
// The play request the phone sends to the set-top box after "openvideo:":
// a JSON object of exactly eleven text members built from a catalogue
// programme, and for one episode from its episode entry.
//
//   member      whole programme   one episode       video search
//   playType    "0"               "0"               "0"
//   source      source            source            source
//   vid         vid               vid               vid
//   playtime    mins              mins or "0"       mins or "0"
//   score       "0"               "0"               "0"
//   pic         cover             cover             cover
//   tvid        "1"               entry "num"       "1"
//   cate        category          category          category
//   sonid       vid               entry "id"        vid
//   name        name              name              name
//   vType       "1"               "1"               "1"
//
// Every other absent value is sent as "".
#pragma once

#include <string>

#include "platform/Types.h"
#include "tv/MVPPProgram.h"

class MVPlayRequest {
 public:
  static Json wholeProgramme(const MVPPProgram& program);
  static Json episode(const MVPPProgram& program, const Json& entry);
  static Json searchResult(const MVPPProgram& program);
  // The request as JSON text.
  static std::string text(const Json& request);
  // A value of an episode entry as text: text as it is, numbers as their
  // decimal text, anything else (absent included) "".
  static std::string entryText(const Json& entry, const std::string& key);
};
