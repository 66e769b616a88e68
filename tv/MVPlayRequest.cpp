// SPDX-License-Identifier: GPL-3.0-or-later
#include "tv/MVPlayRequest.h"

#include "model/MVModel.h"

namespace {

// Builds the play request for the box. The three public builders share build and differ only in
// the play time, tvid and sonid they pass; text then turns the finished object into JSON.
std::string orEmpty(const std::optional<std::string>& value) { return value.value_or(std::string()); }

Json build(const MVPPProgram& program, std::string playtime, std::string tvid, std::string sonid) {
  Json request = Json::object();
  request["playType"] = "0";
  request["source"] = orEmpty(program._source);
  request["vid"] = orEmpty(program._vid);
  request["playtime"] = std::move(playtime);
  request["score"] = "0";
  request["pic"] = orEmpty(program._cover);
  request["tvid"] = std::move(tvid);
  request["cate"] = orEmpty(program._category);
  request["sonid"] = std::move(sonid);
  request["name"] = orEmpty(program._name);
  request["vType"] = "1";
  return request;
}

}  // namespace

Json MVPlayRequest::wholeProgramme(const MVPPProgram& program) {
  return build(program, orEmpty(program._mins), "1", orEmpty(program._vid));
}

// An entry with num 5 and id "a1" gives tvid "5" and sonid "a1". The "0" replaces only an absent
// mins; an empty text stays empty.
Json MVPlayRequest::episode(const MVPPProgram& program, const Json& entry) {
  return build(program, program._mins.value_or("0"), entryText(entry, "num"), entryText(entry, "id"));
}

Json MVPlayRequest::searchResult(const MVPPProgram& program) {
  return build(program, program._mins.value_or("0"), "1", orEmpty(program._vid));
}

// A request that cannot be encoded becomes an empty object, so the result still parses as JSON.
std::string MVPlayRequest::text(const Json& request) { return MVModel::jsonEncode(request).value_or("{}"); }

std::string MVPlayRequest::entryText(const Json& entry, const std::string& key) {
  // An entry that is not an object gives "" for each key, so episode still builds all its members.
  if (!entry.is_object()) return {};
  auto it = entry.find(key);
  if (it == entry.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  if (it->is_number_float()) return MVModel::jsonEncode(*it).value_or(std::string());
  // Null, booleans, lists and objects end here.
  return {};
}
