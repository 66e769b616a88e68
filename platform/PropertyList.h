// SPDX-License-Identifier: GPL-3.0-or-later
// XML property lists: writing JSON values as plist XML and reading them back.
//
// Mapping: object -> <dict>, array -> <array>, string -> <string>, integer ->
// <integer>, float -> <real>, bool -> <true/>/<false/>, bytes -> <data>
// (Base64), a date in the user-defaults form {"$date": <milliseconds since
// 1970>} -> <date> (UTC, "2016-01-01T00:00:00Z", with ".mmm" when the
// milliseconds are not 0). A null member of an object, or a null item of a
// list, is left out; a null document writes an empty <dict/>. Reading maps
// each element back to the same JSON kind (<data> to bytes, <date> to the
// {"$date": ms} form; a <date> of another shape makes the document unreadable).
//
// Every text reads back equal, with one exception: a character XML 1.0
// cannot hold (a control character other than tab, line feed and carriage
// return, U+FFFE, U+FFFF) or bytes that are not UTF-8 come back as U+FFFD.
// A <date> holds years 0000 to 9999: a document with a date outside them is
// not written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DataFiles.h"
#include "platform/Types.h"

namespace platform {

class PropertyList {
 public:
  // The whole XML document of `value`; nothing when it holds a date a
  // <date> cannot hold.
  static std::optional<std::string> toXml(const Json& value);
  // The value of an XML property list; nothing when the text is not XML, is
  // not a plist, or holds an unknown element.
  static std::optional<Json> fromXml(std::string_view xml);

  // Writes atomically and for the user alone (platform::writeFileAtomically).
  // On failure, a value toXml cannot write included, the old file stays and
  // false is answered.
  [[nodiscard]] static bool writeFile(const std::string& path, const Json& value);
  // The value of the file; nothing when it is missing, unreadable or not a plist.
  static std::optional<Json> readFile(const std::string& path);
  // readFile for a file the application keeps and writes again, by the one
  // rule of platform::readStoredFile: one that was read whole but is not a
  // property list is moved aside; one that could not be read (no permission,
  // an I/O error) is left where it is and must not be written over.
  static StoredFile readStoredFile(const std::string& path);
};

}  // namespace platform
