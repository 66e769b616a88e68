// SPDX-License-Identifier: GPL-3.0-or-later
// The central store: the only handles of "iquendar.db" (remotes, keys, codes,
// layouts, brands, machines, scenes, users, key images, match keys) and
// "tv.db" (programme-guide tables and room TV configurations), the one
// infrared sender, the session state (user, scene, shown remote list,
// languages, choices of the add-remote flow) and the device lists kept in the
// user defaults and in two property-list files of Documents.
//
// Files: both databases are opened by name in Documents, read-write, never
// created: a missing file leaves its handle closed and isOpen() false, and
// every sharedManager() call retries it; a handle that is open stays as it is,
// with any transaction running on it. A file that start-up found unreadable
// (keepClosed) is not opened for the rest of the run. "tv.db" is stamped user version 263 at
// every successful open.
//
// Locks: sharedManager() takes a class-wide mutex and, inside it, the
// instance's mutex (open, close, isOpen). The tv.db handle has a lock of its
// own that every tv.db query holds from prepare to close, so a worker reading
// the guide tables while the main thread closes gets a whole answer or an
// empty one. Everything else is main-thread only.
//
// Transactions: an operation that would begin a transaction on a handle that
// already has one open runs its statements inside the open one, without
// BEGIN, COMMIT or ROLLBACK of its own. Single saves never begin one.
//
// Failed writes: a change of several rows is one transaction, rolled back
// whole when any row fails. A write that SQLite refuses is said on standard
// error with SQLite's message and kept as lastWriteFault() for the screen that
// asked; the first one of a run that meets a full or read-only data folder
// is also reported to DataFolderNotice, for the window to say once, and
// posts kDataFolderWriteFailedNotification.
//
// Nothing here throws: failures answer false, nothing, 0, -1/-2 or an empty list.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/MVUser.h"
#include "emitters/MVIrDevice.h"
#include "emitters/MVIrSender.h"
#include "family/MVFamilyGroupInfo.h"
#include "finding/MVMatchKey.h"
#include "hub/MVManager.h"
#include "model/MVBaseRemote.h"
#include "model/MVBrand.h"
#include "model/MVInfrared.h"
#include "model/MVIrKey.h"
#include "model/MVKeyInfo.h"
#include "model/MVKeyPosition.h"
#include "model/MVMachine.h"
#include "model/MVModelPosition.h"
#include "model/MVRecordLookup.h"
#include "model/MVRemote.h"
#include "model/MVRemoteModel.h"
#include "model/MVScene.h"
#include "model/MVSceneRemoteSettings.h"
#include "platform/Types.h"
#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletTimerTask.h"
#include "store/MVSQLiteDatabase.h"
#include "store/WriteFailure.h"
#include "tv/MVChannelNum.h"
#include "tv/MVCity.h"
#include "tv/MVOttRemote.h"
#include "tv/MVProvince.h"
#include "tv/MVRoomConfig.h"
#include "tv/MVRoomConfigSetting.h"
#include "tv/MVTvChannel.h"
#include "tv/MVTvProvider.h"

class MVDataManager : public MVRecordLookup {
 public:
  template <class T>
  using Ptr = std::shared_ptr<T>;
  template <class T>
  using List = std::vector<std::shared_ptr<T>>;
  using RemoteItem = std::shared_ptr<MVBaseRemote>;

  static constexpr const char* kRemoteDatabaseName = "iquendar.db";
  static constexpr const char* kGuideDatabaseName = "tv.db";
  static constexpr int kGuideUserVersion = 263;
  static constexpr int kChannelWithoutNumber = 999;
  static constexpr int32_t kBundleAppVersion = 316;
  static constexpr double kToastSeconds = 3;
  static constexpr double kLongToastSeconds = 8;
  static constexpr double kModalToastSeconds = 5;

  // ================================================================ lifecycle
  // The store, created on the first call; every call reopens the databases
  // when they are not open.
  static std::shared_ptr<MVDataManager> sharedManager();
  // Closes and drops the instance and unregisters the record lookup (the
  // next sharedManager() makes a new one and registers it).
  static void resetForTesting();
  // The databases (by file name) that stay closed until the process ends:
  // start-up could not read them, and writing into one before it is read
  // and upgraded could spoil it. Replaces the earlier list.
  static void keepClosed(const std::vector<std::string>& names);
  // Whether the database of `name` stays closed.
  static bool keptClosed(const std::string& name);
  // Registers the store as the record-lookup provider (sharedManager() each
  // time). sharedManager() does this itself.
  static void registerLookupProvider();
  // Makes every setting the settings store refuses a fault of the shared
  // store (lastWriteFault(), the window's notice). sharedManager() does this.
  static void registerRefusalObserver();

  // Start-up: open, the sender, the device class, the selected room
  // configuration, the scene list and the logged-in user.
  MVDataManager();
  ~MVDataManager() override;
  MVDataManager(const MVDataManager&) = delete;
  MVDataManager& operator=(const MVDataManager&) = delete;

  bool open();
  void close();
  bool isOpen() const;
  std::shared_ptr<MVSQLiteDatabase> db() const;
  std::shared_ptr<MVSQLiteDatabase> tvdb() const;
  // Begin and commit on "iquendar.db".
  [[nodiscard]] bool beginTransaction();
  [[nodiscard]] bool endTransaction();
  // Runs `work` in one transaction of "iquendar.db", or inside the one
  // already open: commits when it answers true, else rolls everything back
  // (an open transaction of the caller is left to the caller). The store's
  // own operations called from `work` join it.
  [[nodiscard]] bool runInTransaction(const std::function<bool()>& work);
  // What stood in the way of the last failed write (none when the last
  // change failed for another reason, or none failed), and how the screen
  // that asked says it ("Save failed" when nothing more is known).
  StoreWriteFault lastWriteFault() const { return lastWriteFault_; }
  std::string lastWriteFaultText() const { return storeWriteFaultText(lastWriteFault_, lastWriteFaultFile_); }
  // Runs `action` once the transaction `work` of the store runs in is
  // committed (at once when none is running); dropped when it rolls back.
  void afterCommit(std::function<void()> action);
  // Runs `action` when the transaction `work` of the store runs in is rolled
  // back (never when none is running): what was changed in memory for rows
  // that are no longer stored is put back.
  void onRollback(std::function<void()> action);

  static std::string newStringID();
  static void showToast(const std::string& message, void* view);
  static void showLongToast(const std::string& message, void* view);
  static void showModalToast(const std::string& message, void* view);

  // Dates as local "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd"; nothing for nothing.
  std::optional<std::string> getDateString(const std::optional<Date>& date) const;
  std::optional<std::string> getShortDateString(const std::optional<Date>& date) const;
  std::string getCurDateString() const;
  // "%d:%d" of the logical screen size.
  std::string getScreenFactor() const;
  // 1 on a pad or a phone whose platform name begins with "iPhone 4", else 2.
  int64_t getDeviceOrietation() const;
  std::string getMachineImageByType(int32_t machineType) const;

  // ================================================================ session state
  std::shared_ptr<MVIrSender> irSender() const { return irSender_; }
  std::shared_ptr<MVIrDevice> device() const;
  int64_t orientation() const { return orientation_; }
  int32_t uiCurLang = 0;
  // The finding choice (in memory only): the appliance type the brand list
  // and the finding screens work on, then the brand name, the brand numbers
  // to match within and the brand match type (1 one brand, 0 all brands of
  // the type, -1 the other brands).
  int32_t machineType = 0;
  void setMachineType(int32_t type) { machineType = type; }
  std::optional<std::string> brandName;
  std::vector<std::string> brandNumbers;
  int32_t brandMatchType = 0;
  bool isEarphone = false;
  bool epg_page_fullscreen = false;
  bool needUpdateRemote = false;
  bool remote_page_fullscreen = false;
  std::shared_ptr<MVScene> epgScene;
  int32_t curUserGold() const { return curUserGold_; }
  void setCurUserGold(int32_t gold) { curUserGold_ = gold; }
  int32_t curLang() override { return curLang_; }
  void setCurLang(int32_t lang) { curLang_ = lang; }
  RemoteItem curRemote() const { return curRemote_; }
  void setCurRemote(RemoteItem remote) { curRemote_ = std::move(remote); }

  // ================================================================ sending and channels
  // NO while an earphone is plugged in; else whether the emitter is connected.
  bool isConnected() const;
  // Hands the codes to the sender (dropped while an earphone is plugged in).
  void sendSignals(const std::optional<List<MVInfrared>>& codes);
  // Sends the stored codes of one key.
  void sendSignalsByKeyID(const std::optional<std::string>& keyId);
  // Output volume (0 to 100) of the audio-jack dongle, current or not.
  void updateWexoVolume(int64_t volume);
  // Milliseconds between queued codes, taken as given (negative counts as 0).
  void updateMacroKeyInterval(int64_t milliseconds);
  // The first key whose key type is the digit, or null.
  static Ptr<MVIrKey> findNumKey(int64_t digit, const std::optional<List<MVIrKey>>& keys);
  // Keys the channel number in on the current remote, all digits in one
  // list; a negative number sends nothing. Answers the number.
  int64_t switchChannelByChannelNum(int64_t number);
  // Keys in the number the provider configuration gives the channel; answers
  // it, -1 without a configuration, -2 when the channel has no number there.
  int64_t switchChannelByChannelID(int64_t channelId);
  // Keys the number in on the remote of the selected room configuration.
  void changeChannel(int64_t number);

  // ================================================================ remotes
  [[nodiscard]] bool saveRemote(const Ptr<MVRemote>& remote);
  [[nodiscard]] bool saveKey(const Ptr<MVIrKey>& key);
  [[nodiscard]] bool saveInfrared(const Ptr<MVInfrared>& infrared);
  [[nodiscard]] bool saveKeyPosition(const Ptr<MVKeyPosition>& position);
  [[nodiscard]] bool saveKeyModelPosition(const Ptr<MVModelPosition>& position);
  [[nodiscard]] bool saveRemoteAuthor(const Ptr<MVUser>& author);
  // The remote, its keys with their positions and codes, its author and its
  // machine, in one transaction (or the caller's). Whether all of it was
  // written: at the first row that fails the rest is not tried and the
  // transaction is rolled back (inside a caller's transaction, the caller's
  // work is to answer false so that it rolls back).
  [[nodiscard]] bool saveCompletedRemote(const Ptr<MVRemote>& remote);
  // The remote stored whole and linked to the scene in one transaction; once
  // committed it joins the shown list and "updateRemoteList" is posted
  // (as addRemoteToScene). False, with nothing stored, when any row fails.
  [[nodiscard]] bool saveRemoteInScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene);

  Ptr<MVRemote> getRemote(const std::optional<std::string>& remoteId);
  List<MVRemote> getAllRemotes();
  List<MVRemote> getDownloadRemotes();
  List<MVIrKey> getKeysByCtrlID(const std::string& remoteId) override;
  List<MVInfrared> getKeyInfraredsByKeyID(const std::string& keyId) override;
  Ptr<MVKeyPosition> getKeyPositionByKeyID(const std::string& keyId) override;
  Ptr<MVModelPosition> getModelPositionByKeyType(int32_t keyType, const std::optional<std::string>& modelId);
  List<MVModelPosition> getModelPositions(const std::optional<std::string>& modelId);
  Ptr<MVRemoteModel> getRemoteModel(const std::optional<std::string>& modelId);
  // Nothing (not an empty list) when the machine type has no template.
  std::optional<List<MVRemoteModel>> getRemoteTemplate(int32_t machineType);
  bool isEmptyLayout(const std::optional<std::string>& remoteId);

  // Sets one column of tb_controller; names that are not columns change
  // nothing. The text form is the record lookup's.
  [[nodiscard]] bool updateRemoteAttribute(const std::optional<std::string>& remoteId, const std::optional<std::string>& column,
                             const std::optional<Json>& value);
  [[nodiscard]] bool updateRemote(const std::string& remoteId, const std::string& column, const std::string& value) override;
  // Makes the remote the user's own: a copy under new ids replaces it in
  // every scene, and on the list of untested remotes, in one transaction. On
  // a failure (of a database or of the settings) nothing is stored and the
  // remote in memory keeps its old ids. Whether the copy was stored.
  [[nodiscard]] bool refreshRemote(const Ptr<MVRemote>& remote);
  void updateDIYRemote(const Ptr<MVRemote>& remote);
  // Deletes the remote, its keys, codes and positions and the user-default
  // entry under its id. Whether the deletions succeeded.
  [[nodiscard]] bool removeRemote(const std::optional<std::string>& remoteId);
  // Deletes the remote's key positions. Once committed, the keys of the
  // remote held in memory (shown, in the remote list) drop the positions they
  // hold, so that no later save of the remote writes them back.
  [[nodiscard]] bool removeLayout(const std::optional<std::string>& remoteId);
  [[nodiscard]] bool removeModelLayout(const std::optional<std::string>& modelId);
  // Deletes the key and its codes. Once committed, the remotes held in memory
  // drop the key likewise.
  [[nodiscard]] bool removeMacroKey(const std::optional<std::string>& keyId);

  // ================================================================ brands and reference tables
  List<MVBrand> getBrandList(int32_t machineType);
  // The same for a comma-separated tag text.
  List<MVBrand> getBrandListForTags(const std::string& tags);
  Ptr<MVBrand> getBrandByNumber(const std::string& brandNumber) override;
  Ptr<MVBrand> getBrandByCityName(const std::optional<std::string>& text);
  [[nodiscard]] bool saveBrand(const Ptr<MVBrand>& brand, int32_t machineType);
  [[nodiscard]] bool saveMachine(const Ptr<MVMachine>& machine);
  [[nodiscard]] bool updateMachine(const Ptr<MVMachine>& machine) { return saveMachine(machine); }
  Ptr<MVMachine> getMachineByMachineID(const std::string& machineId) override;
  std::optional<std::string> getMachineIDByControllerID(const std::optional<std::string>& remoteId);
  std::string getKeyImage(int32_t keyType);
  Ptr<MVKeyInfo> getKeyInfo(int32_t keyType) override;
  List<MVMatchKey> getMatchKey(int32_t machineType);

  // ================================================================ scenes and the shown list
  List<MVScene> getSceneList();
  void reloadSceneList();
  const List<MVScene>& sceneList() const { return sceneList_; }
  void setSceneList(List<MVScene> list) { sceneList_ = std::move(list); }
  Ptr<MVScene> getSceneByID(const std::optional<std::string>& sceneId);
  [[nodiscard]] bool saveScene(const Ptr<MVScene>& scene);
  // Whether the new scene was stored.
  [[nodiscard]] bool addScene(const std::optional<std::string>& name, const std::optional<std::string>& displayText,
                const std::optional<std::string>& image);
  // Stores the scene's name and display text; whether they were written.
  [[nodiscard]] bool renameScene(const Ptr<MVScene>& scene);
  [[nodiscard]] bool removeScene(const Ptr<MVScene>& scene);
  [[nodiscard]] bool updateSceneLastUseTimeBySceneID(const std::optional<std::string>& sceneId);
  // Makes the scene the current one and stamps its use; whether the stamp
  // was stored (when not, the scene keeps its stored last use in memory).
  [[nodiscard]] bool changeScene(const Ptr<MVScene>& scene);
  // The current scene; when none is set, the first of the scene list (not stored).
  Ptr<MVScene> curScene() const;
  void setCurScene(Ptr<MVScene> scene) { curScene_ = std::move(scene); }
  List<MVRemote> getRemotesBySceneID(const std::string& sceneId) override;
  int32_t getRemoteCountBySceneID(const std::optional<std::string>& sceneId);

  bool isRemoteInScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene);
  [[nodiscard]] bool addRemoteToScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene);
  [[nodiscard]] bool addWifiSocketDownloadRemote(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene);
  // Whether the unlink (and, for a remote no scene links any more, its
  // deletion) succeeded.
  [[nodiscard]] bool removeRemoteFromScene(const Ptr<MVRemote>& remote, const Ptr<MVScene>& scene);
  [[nodiscard]] bool removeRemoteRelation(const Ptr<MVRemote>& remote);
  // Every scene link of a remote given a new id moves to it; once committed,
  // so does its air conditioner's state (every change of a remote's id
  // passes here).
  [[nodiscard]] bool replaceScenesRemoteID(const std::optional<std::string>& oldId, const std::optional<std::string>& newId);

  std::vector<RemoteItem>& remoteList();
  void reloadRemoteList();
  void setRemoteList(std::optional<std::vector<RemoteItem>> list);
  // The set-top boxes of the current scene, in stored order.
  List<MVOttRemote> getWifiRemoteList();
  [[nodiscard]] bool addWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>& scene);
  [[nodiscard]] bool removeWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>& scene);
  // Takes a remote or a box out of the current scene, as "Delete" does. True
  // once stored, with `next` the item to show (the first one left of its
  // kind, else the first one left, else none; an item of another kind is
  // left as it is); false when it could not be stored: the list is as it
  // was (lastWriteFault() says why).
  [[nodiscard]] bool removeFromCurrentScene(const RemoteItem& item, RemoteItem& next);
  [[nodiscard]] bool updateWifiRemoteName(const Ptr<MVOttRemote>& box, const Ptr<MVScene>& scene);
  bool isWifiRemote(const Ptr<MVOttRemote>& box, const Ptr<MVScene>& scene);

  Ptr<MVSceneRemoteSettings> getLocalSceneRemoteSettings();
  [[nodiscard]] bool deleteSceneRemoteSettings();

  // ================================================================ users
  // Stores the user's row, then the settings that say logged in. False,
  // with nothing saying logged in, when either cannot be written
  // (lastWriteFault() says why).
  [[nodiscard]] bool login(const Ptr<MVUser>& user);
  // Ends the session in memory at once. Answers whether the next start
  // finds it ended (or will, once the settings can be read); refused, the
  // file still holds the login and lastWriteFault() says why.
  [[nodiscard]] bool logout();
  bool isLogin() const;
  Ptr<MVUser> curUser() override;
  void setCurUser(Ptr<MVUser> user) { curUser_ = std::move(user); }
  Ptr<MVUser> getCurrentUser();
  // Stores the user's changed profile; the user in memory becomes it only
  // once stored.
  [[nodiscard]] bool updateLoginUser(const Ptr<MVUser>& user);
  [[nodiscard]] bool saveUser(const Ptr<MVUser>& user);
  Ptr<MVUser> getUser(const std::optional<std::string>& email);
  Ptr<MVUser> getUserByID(const std::string& userId) override;
  std::optional<std::string> getLastLoginUserName() const;
  // Both read the user defaults only: thread-safe, and no store is opened.
  static std::optional<std::string> getCurUserToken();
  static std::optional<std::string> getCurUserImToken();
  int64_t getCurUserId() const;
  int64_t getMemberId() const;

  // ================================================================ programme guide
  List<MVProvince> getProvinceList();
  List<MVCity> getCityListByProcinceID(int32_t provinceId);
  List<MVTvProvider> getCityProvider(int32_t cityId);
  Ptr<MVProvince> getProvinceByName(const std::optional<std::string>& text);
  Ptr<MVCity> getCityByName(const std::optional<std::string>& text);
  List<MVTvChannel> getAllChannels();
  Ptr<MVTvChannel> getChannel(int32_t channelId);
  Ptr<MVTvProvider> getProvider(int64_t providerId);
  Ptr<MVCity> getCity(int64_t cityId);
  Ptr<MVProvince> getProvince(int64_t provinceId);

  Ptr<MVRoomConfig> getUserProviderConfig(int64_t configId);
  List<MVRoomConfig> getAllUserProviderConfig();
  Ptr<MVRoomConfig> getUserProviderConfigByRemoteId(const std::optional<std::string>& remoteId);
  // One room configuration and its channel numbers in one transaction of
  // the guide database, every row checked; the setting that selects it
  // (RoomConfigID) is written after the commit. False when anything could
  // not be written (lastWriteFault() says why): the guide database and the
  // settings are then as they were, or, when only the setting could not be
  // written, the configuration is stored and not selected.
  [[nodiscard]] bool saveUserProviderConfig(const Ptr<MVRoomConfig>& config, const List<MVChannelNum>& numbers);
  [[nodiscard]] bool saveChannelNum(const Ptr<MVChannelNum>& number, int64_t configId);
  [[nodiscard]] bool updateUserProviderConfig(const Ptr<MVRoomConfig>& config);
  [[nodiscard]] bool updateChannelNum(const Ptr<MVChannelNum>& number, int64_t configId);
  // The edited configuration (none: the entries stored under 0) and its
  // channel numbers, in one transaction of the guide database.
  [[nodiscard]] bool updateChannelConfig(const Ptr<MVRoomConfig>& config, const List<MVChannelNum>& numbers);
  [[nodiscard]] bool deleteUserProviderConfig(int64_t configId);
  // Whether the remote's configuration is gone (true when it had none).
  [[nodiscard]] bool removeProviderConfigByRemoteID(const std::optional<std::string>& remoteId);
  List<MVChannelNum> getChannelNums(int64_t configId);
  int32_t countChannelOfUserProviderConfig(int64_t configId);
  List<MVChannelNum> getAvailableChannelNums();
  // -2 without a selected configuration, -1 without a number.
  int32_t getChannelNum(int64_t channelId);
  Ptr<MVRoomConfig> selectedUserProviderConfig();
  void setSelectedUserProviderConfig(Ptr<MVRoomConfig> config) { selectedConfig_ = std::move(config); }
  Ptr<MVRoomConfig> providerConfig();
  void setProviderConfig(Ptr<MVRoomConfig> config) { providerConfig_ = std::move(config); }
  void resetProviderConfig() { providerConfig_.reset(); }
  RemoteItem getEpgRemote();
  // Moves the guide's room configurations of remote `oldId` to `newId`, in
  // the guide database and in memory; false (and said) when it could not be
  // written.
  [[nodiscard]] bool updateEpgRemote(const std::optional<std::string>& oldId, const std::optional<std::string>& newId);
  Ptr<MVRoomConfigSetting> getLocalUserChannelConfig();
  // Every room configuration of the bundle replaces the stored one of its
  // id, all in one transaction (see saveUserProviderConfig).
  [[nodiscard]] bool saveUserChannelConfig(const Ptr<MVRoomConfigSetting>& bundle);
  // The settings of `values` (an object; a null member removes its key) set
  // and written in one write: the one call for settings changed together.
  // Refused, the settings store has taken the change back (each key holds
  // what the next start reads), the fault is kept as lastWriteFault() and a
  // full or read-only data folder is said in the window once in the run,
  // as for the databases; the caller says the refusal where it was made. A
  // file not read yet holds the change for its replay over the file once
  // read: true, unless the held changes cannot be written either.
  [[nodiscard]] bool storeSettingValues(const Json& values);
  // One setting set and written (storeSettingValues); null removes it.
  [[nodiscard]] bool storeSetting(const char* key, const Json& value);

  // ================================================================ device lists
  List<MVWiFiSocketOutlet> getLocalWiFiSocketList();
  List<MVWiFiSocketOutlet> getLocalWiFiSocketDeviceList();
  // Nothing (rather than an empty list) without an account token or entry.
  std::optional<List<MVWiFiSocketOutlet>> localWiFiSocketList();
  std::optional<List<MVWiFiSocketOutlet>> localWiFiSocketDeviceList();
  // Each change of a device list answers whether the list as changed is
  // stored (a change with nothing to do is): when it could not be written
  // the stored list is kept, and lastWriteFault() says why (storeSettings).
  [[nodiscard]] bool addWifiSocket0(const Ptr<MVWiFiSocketOutlet>& socket);
  [[nodiscard]] bool addWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket);
  // Each of `sockets` added as addWifiSocket adds it, in their order, all
  // in one write of the settings; refused, none is kept (storeSettings) and
  // none is said added.
  [[nodiscard]] bool addWifiSockets(const List<MVWiFiSocketOutlet>& sockets);
  [[nodiscard]] bool updateWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket);
  // The socket changed in both of its stored lists, in one write (a refusal
  // leaves both as they were).
  [[nodiscard]] bool updateWifiSocketInBothLists(const Ptr<MVWiFiSocketOutlet>& socket);
  [[nodiscard]] bool removeWifiSocket(const Ptr<MVWiFiSocketOutlet>& socket);
  [[nodiscard]] bool addWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket);
  [[nodiscard]] bool updateWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket);
  [[nodiscard]] bool removeWifiSocketDevice(const Ptr<MVWiFiSocketOutlet>& socket);

  List<MVManager> getMVManagerList();
  // The hub of the group, added to the stored hubs; none when it could not
  // be written (lastWriteFault() says why).
  [[nodiscard]] Ptr<MVManager> saveMVManagerRemote(const Ptr<MVFamilyGroupInfo>& group);
  // Takes the hub out of the stored hubs; once it is out, posts
  // kMVManagerRemovedNotification (the object: its group id, int64_t), so
  // that nothing more is followed or said about it.
  [[nodiscard]] bool removeMVManager(const Ptr<MVManager>& hub);
  static constexpr const char* kMVManagerRemovedNotification = "MVManagerRemoved";
  // Replaces the stored entry of the hub's group by the hub (stored as not
  // connected); without such an entry nothing changes.
  [[nodiscard]] bool updateMVManager(const Ptr<MVManager>& hub);

  [[nodiscard]] bool addConnectedBlueDeviceName(const std::optional<std::string>& name);
  [[nodiscard]] bool addNotAudioRemoteIds(const std::optional<std::string>& remoteId);
  bool alertNotAudioRemote(const std::optional<std::string>& remoteId) const;
  [[nodiscard]] bool removeNotAudioRemote(const std::optional<std::string>& remoteId);
  // The untested remote `oldId` listed as `newId` instead, in one write
  // (nothing to do when `oldId` is not listed).
  [[nodiscard]] bool moveNotAudioRemote(const std::optional<std::string>& oldId, const std::optional<std::string>& newId);

  void addWifiInfo();
  std::optional<std::vector<std::string>> getWiFiInfos() const;
  void setLocalTimerTask(const List<MVWiFiSocketOutletTimerTask>& tasks, const std::optional<std::string>& deviceToken);
  List<MVWiFiSocketOutletTimerTask> getLocalTimerTaskWithDeviceToken(const std::optional<std::string>& deviceToken);
  static std::string wifiNamesPath();
  static std::string timerTasksPath();

 private:
  // The remotes held in memory that a save may write whole again: the one
  // shown and those of the remote list, as far as they are loaded.
  List<MVRemote> heldRemotes() const;
  void closeDb();
  void initData();
  // Runs `work` in a transaction of `handle`, or inside the one already open.
  // On a failure of SQLite the transaction is rolled back and the failure
  // said (reportWriteFailure).
  [[nodiscard]] bool inTransaction(const std::shared_ptr<MVSQLiteDatabase>& handle,
                     const std::function<bool(MVSQLiteDatabase&)>& work);
  // Says a write that SQLite refused on `handle` on standard error, keeps its
  // fault, and the first time in the run that the data folder is full or
  // read-only posts the window notice.
  void reportWriteFailure(const MVSQLiteDatabase& handle);
  // Keeps `fault` and, the first time in the run that the data folder
  // `folder` is full or read-only, posts the window notice.
  void reportFault(StoreWriteFault fault, const std::string& folder);
  // The rows of one room configuration, in the guide's open transaction;
  // `replacing`: the stored configuration of its id and its numbers go first.
  [[nodiscard]] bool storeProviderConfig(MVSQLiteDatabase& tv, const Ptr<MVRoomConfig>& config, const List<MVChannelNum>& numbers,
                           bool replacing);
  // Points the settings at the configuration `config` once it is committed.
  [[nodiscard]] bool selectStoredConfig(const Ptr<MVRoomConfig>& config);
  // Stamps the scene's use in a checked write; the stamp, or nothing when
  // it was not stored.
  std::optional<std::string> storeSceneUse(const std::string& sceneId);
  // REPLACE of one record without a transaction of its own.
  [[nodiscard]] bool replaceRecord(const std::shared_ptr<MVSQLiteDatabase>& handle, const std::shared_ptr<MVModel>& record,
                     const ModelClass& cls, const char* command = "REPLACE");
  // Runs `read` on the guide database under its lock; empty handle when closed.
  template <class R>
  R withGuide(R fallback, const std::function<R(MVSQLiteDatabase&)>& read);
  std::optional<std::string> accountToken();
  std::optional<List<MVWiFiSocketOutlet>> socketsOf(const char* key);
  // The account's stored lists under `key` with the socket first (its
  // time stamped when `stampTime`), or without it; nothing without an
  // account token, a socket token, or (taken out) the socket listed. Each
  // change of the socket lists writes what these give in one write.
  std::optional<Json> socketsWith(const char* key, const Ptr<MVWiFiSocketOutlet>& socket, bool stampTime);
  std::optional<Json> socketsWithout(const char* key, const Ptr<MVWiFiSocketOutlet>& socket);
  // The socket put first in the sockets list (time stamped) and, when
  // `asEmitter` or it is not there yet, in the emitters' list: one write.
  [[nodiscard]] bool storeSocketInLists(const Ptr<MVWiFiSocketOutlet>& socket, bool asEmitter);
  // Whether the socket is in the account's list under `key`.
  bool listed(const char* key, const Ptr<MVWiFiSocketOutlet>& socket);
  // A free id for a new room configuration: one above the largest when
  // there is room, else the smallest free one; none when the ids cannot be
  // read.
  std::optional<int64_t> nextRoomConfigId(MVSQLiteDatabase& tv);

  StoreWriteFault lastWriteFault_ = StoreWriteFault::none;
  std::string lastWriteFaultFile_;  // the file of a fault of one file
  bool dataFolderNoticePosted_ = false;
  // What inTransaction keeps of the transaction running on one database.
  struct Transaction {
    int depth = 0;          // nesting of inTransaction's work on it
    bool lost = false;      // SQLite rolled it back itself
    std::vector<std::function<void()>> afterCommit;
    std::vector<std::function<void()>> onRollback;
    // A transaction of the other database begun inside this one's work: it
    // stays open until this one ends, commits just before it (its failure
    // fails this one) and rolls back with it.
    std::shared_ptr<MVSQLiteDatabase> joinedHandle;
  };
  Transaction& transactionOf(const std::shared_ptr<MVSQLiteDatabase>& handle);
  Transaction& otherTransaction(const Transaction& one);
  // Ends the other database's transaction joined to `outer`: commits it
  // when `commit` and it is whole (whether it committed), else rolls it back
  // and runs its undo actions.
  bool endJoined(Transaction& outer, bool commit);
  static void runUndo(std::vector<std::function<void()>>& undo);
  Transaction remotesTransaction_;  // iquendar.db
  Transaction guideTransaction_;    // tv.db
  // The transactions whose work runs, innermost last: afterCommit and
  // onRollback join the innermost.
  std::vector<Transaction*> running_;

  mutable std::mutex mutex_;            // open, close, isOpen; guards db_
  mutable std::recursive_mutex tvMutex_;  // guards tvdb_ and every tv.db query
  std::shared_ptr<MVSQLiteDatabase> db_;
  std::shared_ptr<MVSQLiteDatabase> tvdb_;
  std::shared_ptr<MVIrSender> irSender_;
  int64_t orientation_ = 2;
  int32_t curLang_ = -1;
  int32_t curUserGold_ = 0;
  std::vector<std::string> machineImages_;
  List<MVScene> sceneList_;
  Ptr<MVScene> curScene_;
  std::optional<std::vector<RemoteItem>> remoteList_;
  RemoteItem curRemote_;
  Ptr<MVUser> curUser_;
  // A logout the settings refused: the session has ended for this run,
  // though the settings (taken back) still say logged in.
  bool loggedOutThisRun_ = false;
  Ptr<MVRoomConfig> providerConfig_;
  Ptr<MVRoomConfig> selectedConfig_;
};
