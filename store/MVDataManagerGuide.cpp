// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: programme-guide tables and room TV configurations
// ("tv.db"). Every query holds the guide handle's lock from prepare to close.
#include <algorithm>
#include <limits>

#include "model/MVRemoteUtil.h"
#include "platform/MVStringUtil.h"
#include "platform/UserDefaults.h"
#include "store/MVDataManager.h"

namespace {

// Reads and writes programme-guide tables and room configurations in SQLite, with missing text
// bound as an empty string where the helper here is used. Plain reads go through withGuide, which
// locks, checks the handle and turns failures into a fallback value. Changes of several statements
// run in inTransaction, and the methods nest: saving a configuration deletes the old one and saves
// each channel number, which the recursive mutex allows. After a save, the configuration becomes
// the selected one, as an id in the settings and as a cached object. updateEpgRemote keeps the
// cached configurations in step with the table when a remote's id changes.
Json text(const std::optional<std::string>& value) { return Json(value.value_or(std::string())); }

}  // namespace

// Runs `read` on the open guide under the lock. The fallback stands for a missing or closed
// database and for an exception alike, so a caller cannot tell a failed read from an empty result.
template <class R>
R MVDataManager::withGuide(R fallback, const std::function<R(MVSQLiteDatabase&)>& read) {
  // The lock may already be held by this thread: updateChannelConfig keeps it while
  // updateUserProviderConfig comes through here.
  std::lock_guard<std::recursive_mutex> lock(tvMutex_);
  if (!tvdb_ || tvdb_->isClosed()) return fallback;
  try {
    return read(*tvdb_);
  } catch (...) {
    return fallback;
  }
}

// ---------------------------------------------------------------- reference tables

MVDataManager::List<MVProvince> MVDataManager::getProvinceList() {
  return withGuide<List<MVProvince>>({}, [](MVSQLiteDatabase& tv) {
    return MVProvince::objectsWithSQLiteRowArray(tv.fetchAll("SELECT * FROM tb_province ORDER BY priority ASC"));
  });
}

MVDataManager::List<MVCity> MVDataManager::getCityListByProcinceID(int32_t provinceId) {
  return withGuide<List<MVCity>>({}, [provinceId](MVSQLiteDatabase& tv) {
    // to_string of an int32_t gives only digits and perhaps a minus sign, so the value needs no
    // quoting in the statement.
    return MVCity::objectsWithSQLiteRowArray(
        tv.fetchAll("SELECT * FROM tb_city WHERE province_id=" + std::to_string(provinceId)));
  });
}

MVDataManager::List<MVTvProvider> MVDataManager::getCityProvider(int32_t cityId) {
  return withGuide<List<MVTvProvider>>({}, [cityId](MVSQLiteDatabase& tv) {
    // The link table only selects the ids. With IN, a provider comes back once even if its pair
    // with the city is stored twice.
    return MVTvProvider::objectsWithSQLiteRowArray(
        tv.fetchAll("SELECT * FROM tb_tv_provider WHERE id IN (SELECT provider_id FROM tb_city_provider WHERE city_id=" +
                    std::to_string(cityId) + ")"));
  });
}

// The match runs from the table to the argument: a stored name has to be the beginning of the
// given one. "Hunan Province" finds a row named "Hunan", but "Hun" does not.
MVDataManager::Ptr<MVProvince> MVDataManager::getProvinceByName(const std::optional<std::string>& name) {
  // Trimmed so that leading blanks do not spoil the prefix match, and escaped because the text is
  // placed between quotes in the statement.
  const std::string subject = MVSQLiteDatabase::escape(mvstring::trim(name.value_or(std::string())));
  if (subject.empty()) return nullptr;
  return withGuide<Ptr<MVProvince>>(nullptr, [&subject](MVSQLiteDatabase& tv) -> Ptr<MVProvince> {
    // The length check leaves out rows with a blank name: their pattern would be a lone '%', which
    // matches any given name.
    auto row = tv.fetchOne("SELECT * FROM tb_province WHERE length(trim(province_name))>0 AND '" + subject +
                           "' LIKE trim(province_name) || '%'");
    return row ? MVProvince::objectWithSQLiteRow(*row) : nullptr;
  });
}

// The same prefix match as in getProvinceByName, with the same exclusion of blank names.
MVDataManager::Ptr<MVCity> MVDataManager::getCityByName(const std::optional<std::string>& name) {
  const std::string subject = MVSQLiteDatabase::escape(mvstring::trim(name.value_or(std::string())));
  if (subject.empty()) return nullptr;
  return withGuide<Ptr<MVCity>>(nullptr, [&subject](MVSQLiteDatabase& tv) -> Ptr<MVCity> {
    auto row = tv.fetchOne("SELECT * FROM tb_city WHERE length(trim(city_name)) > 0 AND '" + subject +
                           "' LIKE trim(city_name) || '%'");
    return row ? MVCity::objectWithSQLiteRow(*row) : nullptr;
  });
}

MVDataManager::List<MVTvChannel> MVDataManager::getAllChannels() {
  return withGuide<List<MVTvChannel>>({}, [](MVSQLiteDatabase& tv) {
    return MVTvChannel::objectsWithSQLiteRowArray(tv.fetchAll("SELECT * FROM tb_channel"));
  });
}

MVDataManager::Ptr<MVTvChannel> MVDataManager::getChannel(int32_t channelId) {
  return withGuide<Ptr<MVTvChannel>>(nullptr, [channelId](MVSQLiteDatabase& tv) -> Ptr<MVTvChannel> {
    auto row = tv.fetchOne("SELECT * FROM tb_channel WHERE id=" + std::to_string(channelId));
    return row ? MVTvChannel::objectWithSQLiteRow(*row) : nullptr;
  });
}

MVDataManager::Ptr<MVTvProvider> MVDataManager::getProvider(int64_t providerId) {
  return withGuide<Ptr<MVTvProvider>>(nullptr, [providerId](MVSQLiteDatabase& tv) -> Ptr<MVTvProvider> {
    auto row = tv.fetchOne("SELECT * FROM tb_tv_provider WHERE id=?", {Json(providerId)});
    return row ? MVTvProvider::objectWithSQLiteRow(*row) : nullptr;
  });
}

// Cities and provinces are looked up by city_id and province_id, while channels and providers go
// by the column id.
MVDataManager::Ptr<MVCity> MVDataManager::getCity(int64_t cityId) {
  return withGuide<Ptr<MVCity>>(nullptr, [cityId](MVSQLiteDatabase& tv) -> Ptr<MVCity> {
    auto row = tv.fetchOne("SELECT * FROM tb_city WHERE city_id=?", {Json(cityId)});
    return row ? MVCity::objectWithSQLiteRow(*row) : nullptr;
  });
}

MVDataManager::Ptr<MVProvince> MVDataManager::getProvince(int64_t provinceId) {
  return withGuide<Ptr<MVProvince>>(nullptr, [provinceId](MVSQLiteDatabase& tv) -> Ptr<MVProvince> {
    auto row = tv.fetchOne("SELECT * FROM tb_province WHERE province_id=?", {Json(provinceId)});
    return row ? MVProvince::objectWithSQLiteRow(*row) : nullptr;
  });
}

// ---------------------------------------------------------------- room configurations

MVDataManager::Ptr<MVRoomConfig> MVDataManager::getUserProviderConfig(int64_t configId) {
  return withGuide<Ptr<MVRoomConfig>>(nullptr, [configId](MVSQLiteDatabase& tv) -> Ptr<MVRoomConfig> {
    auto row = tv.fetchOne("SELECT * FROM tb_room_config WHERE id=?", {Json(configId)});
    return row ? MVRoomConfig::objectWithSQLiteRow(*row) : nullptr;
  });
}

MVDataManager::List<MVRoomConfig> MVDataManager::getAllUserProviderConfig() {
  return withGuide<List<MVRoomConfig>>({}, [](MVSQLiteDatabase& tv) {
    return MVRoomConfig::objectsWithSQLiteRowArray(tv.fetchAll("SELECT * FROM tb_room_config"));
  });
}

// Gives the id for a new configuration, or nullopt when a query fails. Ids 3 and 7 give 8, and an
// empty table gives 1. The guide's lock must stay held until the id is used, or another thread
// could be given the same one.
std::optional<int64_t> MVDataManager::nextRoomConfigId(MVSQLiteDatabase& tv) {
  // max(id) of an empty table is null without being an error. Comparing the serial before and
  // after tells that case from a failed query.
  const uint64_t errors = tv.errorSerial();
  const auto largest = tv.fetchScalar("SELECT max(id) FROM tb_room_config");
  if (tv.errorSerial() != errors) return std::nullopt;
  // 0 is the id of a configuration not numbered yet: ids start at 1.
  const int64_t top = largest ? MVDatabaseExt::longLongValue(*largest) : 0;
  // The test comes first because adding 1 to the largest int64_t would overflow. std::max covers a
  // table with only negative ids: a top of -5 gives 1, not -4.
  if (top < std::numeric_limits<int64_t>::max()) return std::max<int64_t>(top, 0) + 1;
  // The ids come from the cloud and may take the largest one: the smallest
  // free id from 1 on (one exists below it while the table has fewer rows).
  const auto gap = tv.fetchScalar(
      "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM tb_room_config WHERE id=1) THEN 1 ELSE "
      "(SELECT min(a.id)+1 FROM tb_room_config a WHERE a.id>=1 AND a.id<? AND NOT EXISTS "
      "(SELECT 1 FROM tb_room_config b WHERE b.id=a.id+1)) END",
      {Json(std::numeric_limits<int64_t>::max())});
  // With ids 1, 2, 5 and the largest value stored, 1 is taken and 2 is the lowest id without a
  // successor, so the query gives 3. The bound `a.id<?` keeps out the largest value, which has no
  // successor.
  if (tv.errorSerial() != errors || !gap || gap->is_null()) return std::nullopt;
  return MVDatabaseExt::longLongValue(*gap);
}

// A read that can also write: a row found with id 0 is renumbered on the way, and the returned
// object carries the new id.
MVDataManager::Ptr<MVRoomConfig> MVDataManager::getUserProviderConfigByRemoteId(
    const std::optional<std::string>& remoteId) {
  return withGuide<Ptr<MVRoomConfig>>(nullptr, [this, &remoteId](MVSQLiteDatabase& tv) -> Ptr<MVRoomConfig> {
    // A missing remote id is searched as an empty string, the form that updateUserProviderConfig
    // stores for it.
    auto row = tv.fetchOne("SELECT * FROM tb_room_config WHERE remote_id=?", {text(remoteId)});
    if (!row) return nullptr;
    auto config = MVRoomConfig::objectWithSQLiteRow(*row);
    if (config->_id == 0) {
      // A configuration of id 0 takes the next id, with its numbers, or
      // keeps 0 when that cannot be stored.
      const auto next = nextRoomConfigId(tv);
      // Both tables change in one transaction, so that the channel numbers do not stay at 0 when
      // the configuration moves. If 7 is the largest id, row 0 becomes 8 and its numbers get
      // cfg_id 8.
      const bool renumbered = next && tv.executeBlockInTransaction([next](MVSQLiteDatabase& h) {
        return h.execute("UPDATE tb_room_config SET id=? WHERE id=0", {Json(*next)}) &&
               h.execute("UPDATE tb_channel_num SET cfg_id=? WHERE cfg_id=0", {Json(*next)});
      });
      // The object follows only when the tables have changed, so it keeps naming the row that
      // exists.
      if (renumbered) config->_id = *next;
    }
    return config;
  });
}

// Writes one configuration and its numbers in several statements, so it has to run inside the
// caller's transaction with the lock held. It may set `_id` on the caller's object, and the
// callers put the old value back after a failure. A null configuration counts as stored.
bool MVDataManager::storeProviderConfig(MVSQLiteDatabase& h, const Ptr<MVRoomConfig>& config,
                                        const List<MVChannelNum>& numbers, bool replacing) {
  if (!config) return true;
  if (config->_id == 0) {
    std::optional<Json> found;
    // Only when both ids are 0 is there no pair to search by; with either one set, city and
    // provider together identify the configuration.
    if (config->_city_id == 0 && config->_provider_id == 0) {
      // A configuration made by hand belongs to its remote.
      found = h.fetchScalar("SELECT id FROM tb_room_config WHERE remote_id=?", {text(config->_remote_id)});
    } else {
      found = h.fetchScalar("SELECT id FROM tb_room_config WHERE city_id=? AND provider_id=?",
                            {Json(config->_city_id), Json(config->_provider_id)});
    }
    // No row found gives 0, and so does a row still at id 0; both get a new id. If row 4 is found,
    // the configuration takes id 4 and `replacing` becomes true, so the old row and its numbers
    // are deleted first.
    const int64_t id = found ? MVDatabaseExt::longLongValue(*found) : 0;
    replacing = replacing || id != 0;
    const auto next = id != 0 ? std::optional<int64_t>(id) : nextRoomConfigId(h);
    if (!next) return false;  // a guessed id could take another configuration's place
    config->_id = *next;
  }
  // The configuration of this id, with its numbers, gives way to this one.
  if (replacing && !deleteUserProviderConfig(config->_id)) return false;
  if (!replaceRecord(tvdb_, config, MVRoomConfig::modelClass())) return false;
  for (const auto& number : numbers) {
    // Null entries and channels marked as having no number get no row.
    if (!number || number->_num == kChannelWithoutNumber) continue;
    if (!saveChannelNum(number, config->_id)) return false;
  }
  return true;
}

// The cached object changes only after the id is stored, so that the setting and the cache keep
// naming the same configuration.
bool MVDataManager::selectStoredConfig(const Ptr<MVRoomConfig>& config) {
  if (!storeSetting("RoomConfigID", config->_id)) return false;
  selectedConfig_ = config;
  return true;
}

// Stores the configuration, then selects it. False can also mean that the guide has the
// configuration but the setting with its id could not be written.
bool MVDataManager::saveUserProviderConfig(const Ptr<MVRoomConfig>& config, const List<MVChannelNum>& numbers) {
  if (!config) return false;
  const int64_t givenId = config->_id;
  std::unique_lock<std::recursive_mutex> lock(tvMutex_);
  const bool stored =
      inTransaction(tvdb_, [&](MVSQLiteDatabase& h) { return storeProviderConfig(h, config, numbers, false); });
  // Released by hand because the selection only touches the settings and the cached object, and
  // needs no hold on the guide.
  lock.unlock();
  if (!stored) {
    // Not stored: a later try looks the configuration up again.
    config->_id = givenId;
    return false;
  }
  return selectStoredConfig(config);
}

bool MVDataManager::saveChannelNum(const Ptr<MVChannelNum>& number, int64_t configId) {
  if (!number) return false;
  Json row = {{"channel_id", number->_channel_id},
              {"num", number->_num},
              {"cfg_id", configId},
              {"enable", number->_enable}};
  std::lock_guard<std::recursive_mutex> lock(tvMutex_);
  // With REPLACE, SQLite deletes a row that clashes on a unique key and then inserts, instead of
  // failing on the clash.
  return inTransaction(tvdb_, [&row](MVSQLiteDatabase& tv) { return tv.insert(row, "tb_channel_num", "REPLACE"); });
}

bool MVDataManager::updateUserProviderConfig(const Ptr<MVRoomConfig>& config) {
  if (!config) return false;
  Json dict = config->toDictionary();
  // A missing or null text becomes an empty string, so both parameters have a value to bind and a
  // lookup with an empty remote id can find the row.
  for (const char* key : {"config_name", "remote_id"}) {
    if (!dict.contains(key) || dict[key].is_null()) dict[key] = "";
  }
  return withGuide<bool>(false, [&dict](MVSQLiteDatabase& tv) {
    return tv.executeWithDict(
        "UPDATE tb_room_config SET config_name=@config_name, province_id=@province_id, city_id=@city_id, "
        "provider_id=@provider_id, remote_id=@remote_id, enable=@enable where id=@id",
        dict);
  });
}

// Changes an existing row only. A channel without a row in this configuration is not added;
// saveChannelNum does that.
bool MVDataManager::updateChannelNum(const Ptr<MVChannelNum>& number, int64_t configId) {
  if (!number) return false;
  const std::string sql = "UPDATE tb_channel_num SET num=" + std::to_string(number->_num) +
                          ", enable=" + std::to_string(number->_enable ? 1 : 0) +
                          " WHERE channel_id=" + std::to_string(number->_channel_id) +
                          " AND cfg_id=" + std::to_string(configId);
  std::lock_guard<std::recursive_mutex> lock(tvMutex_);
  return inTransaction(tvdb_, [&sql](MVSQLiteDatabase& tv) { return tv.execute(sql); });
}

// The configuration and its numbers change in one transaction, and the first failure ends the
// loop. Without a configuration only the numbers are updated, under cfg_id 0.
bool MVDataManager::updateChannelConfig(const Ptr<MVRoomConfig>& config, const List<MVChannelNum>& numbers) {
  const int64_t configId = config ? config->_id : 0;
  std::unique_lock<std::recursive_mutex> lock(tvMutex_);
  return inTransaction(tvdb_, [&](MVSQLiteDatabase&) {
    if (config && !updateUserProviderConfig(config)) return false;
    for (const auto& number : numbers) {
      if (number && !updateChannelNum(number, configId)) return false;
    }
    return true;
  });
}

// The numbers must go with the configuration, because its id can be given out again: once 8 is
// deleted from 7 and 8, nextRoomConfigId returns 8, and leftover numbers would attach to the new
// configuration.
bool MVDataManager::deleteUserProviderConfig(int64_t configId) {
  std::lock_guard<std::recursive_mutex> lock(tvMutex_);
  return inTransaction(tvdb_, [configId](MVSQLiteDatabase& tv) {
    return tv.execute("DELETE FROM tb_room_config WHERE id=?", {Json(configId)}) &&
           tv.execute("DELETE FROM tb_channel_num WHERE cfg_id=?", {Json(configId)});
  });
}

// A remote without a configuration counts as done. The lookup may renumber a row from 0, so the
// delete uses the id of the object it returns.
bool MVDataManager::removeProviderConfigByRemoteID(const std::optional<std::string>& remoteId) {
  auto config = getUserProviderConfigByRemoteId(remoteId);
  return !config || deleteUserProviderConfig(config->_id);
}

MVDataManager::List<MVChannelNum> MVDataManager::getChannelNums(int64_t configId) {
  return withGuide<List<MVChannelNum>>({}, [configId](MVSQLiteDatabase& tv) {
    return MVChannelNum::objectsWithSQLiteRowArray(
        tv.fetchAll("SELECT * FROM tb_channel_num WHERE cfg_id=?", {Json(configId)}));
  });
}

// Counts only enabled channels, while getChannelNums returns disabled ones too.
int32_t MVDataManager::countChannelOfUserProviderConfig(int64_t configId) {
  return withGuide<int32_t>(0, [configId](MVSQLiteDatabase& tv) {
    return tv.getInt("SELECT count(*) FROM tb_channel_num WHERE enable=1 AND cfg_id=?", {Json(configId)});
  });
}

MVDataManager::List<MVChannelNum> MVDataManager::getAvailableChannelNums() {
  auto selected = selectedUserProviderConfig();
  if (!selected) return {};
  const int64_t id = selected->_id;
  return withGuide<List<MVChannelNum>>({}, [id](MVSQLiteDatabase& tv) {
    return MVChannelNum::objectsWithSQLiteRowArray(
        tv.fetchAll("SELECT * FROM tb_channel_num WHERE cfg_id=? AND enable=1", {Json(id)}));
  });
}

// -2 means that no configuration is selected; -1 means that the channel has no row in it or that
// the guide could not be read.
int32_t MVDataManager::getChannelNum(int64_t channelId) {
  auto selected = selectedUserProviderConfig();
  if (!selected) return -2;
  const int64_t id = selected->_id;
  return withGuide<int32_t>(-1, [channelId, id](MVSQLiteDatabase& tv) {
    auto value = tv.fetchScalar("SELECT num FROM tb_channel_num WHERE channel_id=? AND cfg_id=?",
                                {Json(channelId), Json(id)});
    return value ? MVDatabaseExt::intValue(*value) : -1;
  });
}

// Loaded on first use from the stored id, then kept. A null result is not kept, so the next call
// searches again.
MVDataManager::Ptr<MVRoomConfig> MVDataManager::selectedUserProviderConfig() {
  if (!selectedConfig_) {
    selectedConfig_ = getUserProviderConfig(platform::UserDefaults::standard().integerForKey("RoomConfigID"));
  }
  return selectedConfig_;
}

MVDataManager::Ptr<MVRoomConfig> MVDataManager::providerConfig() {
  // The cached configuration is returned without a look at curRemote_, so it has to be cleared
  // when another remote becomes current.
  if (providerConfig_) return providerConfig_;
  auto remote = std::dynamic_pointer_cast<MVRemote>(curRemote_);
  if (!remote) return nullptr;
  auto machine = remote->machine();
  const int32_t type = machine ? machine->_machineType : 0;
  // Only machine types 5 and 10 go on to the lookup. A remote without a machine counts as type 0
  // and ends here.
  if (type != 5 && type != 10) return nullptr;
  providerConfig_ = getUserProviderConfigByRemoteId(remote->_id);
  // The numbers are in a table of their own, so a second query attaches them to the configuration.
  if (providerConfig_) providerConfig_->_channelNums = getChannelNums(providerConfig_->_id);
  return providerConfig_;
}

// Finds the remote that the selected configuration names. Ids are compared without regard to case,
// as in updateEpgRemote.
MVDataManager::RemoteItem MVDataManager::getEpgRemote() {
  auto selected = selectedUserProviderConfig();
  if (!selected || !selected->_remote_id || selected->_remote_id->empty()) return nullptr;
  for (const auto& item : remoteList()) {
    auto id = item ? item->getId() : std::nullopt;
    if (id && MVRemoteUtil::equalsIgnoringCase(*id, *selected->_remote_id)) return item;
  }
  return nullptr;
}

// Points the configurations of one remote at its new id, first in the table and then in the cached
// objects. A failed update returns before the cached objects are touched, so they still agree with
// the table.
bool MVDataManager::updateEpgRemote(const std::optional<std::string>& oldId, const std::optional<std::string>& newId) {
  if (!oldId || !newId) return true;
  std::unique_lock<std::recursive_mutex> lock(tvMutex_);
  if (!tvdb_ || tvdb_->isClosed()) return true;  // no guide: nothing points at the remote
  // Every configuration of the remote, also those not held in memory, in
  // one statement (the guide's own; the caller may be in a transaction of
  // the remotes).
  const uint64_t errors = tvdb_->errorSerial();
  if (!tvdb_->execute("UPDATE tb_room_config SET remote_id=? WHERE remote_id=? COLLATE NOCASE",
                      {Json(*newId), Json(*oldId)})) {
    // The failure is reported only if the error serial has moved, that is, if the database
    // recorded an error during this statement.
    if (tvdb_->errorSerial() != errors) reportWriteFailure(*tvdb_);
    return false;
  }
  lock.unlock();
  // Both pointers may name the same object; setting the new id on it a second time changes
  // nothing.
  for (const auto& config : {providerConfig_, selectedConfig_}) {
    if (config && config->_remote_id && MVRemoteUtil::equalsIgnoringCase(*config->_remote_id, *oldId))
      config->_remote_id = newId;
  }
  return true;
}

// Bundles every stored configuration with its channel numbers for the current user. It returns
// null rather than an empty bundle when there is no user or nothing is stored.
MVDataManager::Ptr<MVRoomConfigSetting> MVDataManager::getLocalUserChannelConfig() {
  auto user = curUser();
  if (!user) return nullptr;
  auto configs = getAllUserProviderConfig();
  if (configs.empty()) return nullptr;
  for (const auto& config : configs) config->_channelNums = getChannelNums(config->_id);
  auto bundle = std::make_shared<MVRoomConfigSetting>();
  bundle->_app_version = kBundleAppVersion;
  bundle->_user_id = user->_id;
  bundle->_settings = configs;
  return bundle;
}

// Stores all configurations in one transaction and then selects the last. `replacing` is passed as
// true, so what is stored under a given id, numbers included, is deleted first. A bundle without
// any configuration counts as done.
bool MVDataManager::saveUserChannelConfig(const Ptr<MVRoomConfigSetting>& bundle) {
  if (!bundle || !bundle->_settings) return true;
  // The ids as given, kept because storeProviderConfig writes new ones into the objects.
  std::vector<std::pair<Ptr<MVRoomConfig>, int64_t>> given;
  for (const auto& config : *bundle->_settings) {
    if (config) given.emplace_back(config, config->_id);
  }
  if (given.empty()) return true;
  std::unique_lock<std::recursive_mutex> lock(tvMutex_);
  const bool stored = inTransaction(tvdb_, [&](MVSQLiteDatabase& h) {
    for (const auto& [config, id] : given) {
      if (!storeProviderConfig(h, config, config->_channelNums.value_or(List<MVChannelNum>{}), true)) return false;
    }
    return true;
  });
  lock.unlock();
  if (!stored) {
    // All objects get their old ids back, also those handled before the failure. If the first went
    // from 0 to 9 and the second failed, the first returns to 0, so a later try looks it up again.
    for (const auto& [config, id] : given) config->_id = id;
    return false;
  }
  // The last configuration is the one selected, as when stored one by one.
  return selectStoredConfig(given.back().first);
}
