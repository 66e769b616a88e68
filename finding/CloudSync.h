// SPDX-License-Identifier: GPL-3.0-or-later
// The logged-in user's configuration kept on the remote-database server:
// the user's own remotes, the scenes with the remotes linked to them, and
// the room TV configurations with their channel numbers.
//
//  - Fetching the cloud side asks for the channel configuration, then the
//    scene settings, with the current user's id.
//  - Uploading sends every remote of the user, the channel configuration
//    (when there is one) and the scene settings together; it has succeeded
//    only when every request sent answered well, and says so once.
//  - Downloading replaces the local scenes and their links by the cloud
//    ones in one transaction (when that cannot be stored nothing is
//    changed, not even the channels, and the screen says what stood in the
//    way), stores the cloud channel configuration, and then fetches the
//    remotes missing on the phone one at a time, each stored whole in a
//    transaction of its own. A remote that cannot be fetched is unlinked
//    from every scene and the run goes on 4 s later; one that cannot be
//    stored (a full or read-only data folder) ends the run: nothing of it is
//    kept, it and the remotes not fetched yet are unlinked from every scene
//    (as far as the disk lets), and the screen says what stood in the way.
//    At the end the first scene becomes the current one and "changeScene" is
//    posted. Cloud settings without a scene change nothing.
//
// Each request has answers of its own that hold the sync, so a run goes on
// to its end when its screen has gone; the listener (held weakly) only draws
// what happens while it is there.
//
// Main thread only; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/MVRemote.h"
#include "model/MVScene.h"
#include "model/MVSceneRemoteSettings.h"
#include "store/WriteFailure.h"
#include "tv/MVRoomConfigSetting.h"

// What the sync screen is told to draw. Every call has an empty default.
class CloudSyncListener {
 public:
  virtual ~CloudSyncListener() = default;

  // The busy spinner of a fetch or an upload.
  virtual void showSpinner() {}
  virtual void hideSpinner() {}
  // The ring-shaped progress of a download run: shown at its start, then
  // each step's text and share done (0...1), hidden at its end.
  virtual void showProgress() {}
  virtual void updateProgress(const std::string& /*detail*/, double /*progress*/) {}
  virtual void hideProgress() {}
  virtual void showToast(const std::string& /*text*/, double /*seconds*/) {}
  // The cloud settings arrived (the cloud view is drawn anew).
  virtual void cloudSettingsChanged() {}
  // The local settings were read again from the store.
  virtual void localSettingsChanged() {}
};

class MVDataManager;

class CloudSync : public std::enable_shared_from_this<CloudSync> {
 public:
  // The pause after a remote that could not be fetched.
  static constexpr int64_t kFailedStepMs = 4000;
  static constexpr double kToastSeconds = 2;
  static constexpr const char* kUploadEvent = "配置同步上传";
  static constexpr const char* kDownloadEvent = "配置同步下载";

  static std::shared_ptr<CloudSync> create();

  void setListener(std::weak_ptr<CloudSyncListener> listener) { listener_ = std::move(listener); }

  // ---- what the screen forwards
  // Reads the local settings from the store.
  void reloadLocal();
  // Fetches the channel configuration and the scene settings of the cloud.
  void fetchCloud();
  // Sends the local configuration to the cloud.
  void upload();
  // Replaces the local configuration with the cloud one fetched last.
  void download();

  // ---- state
  const std::shared_ptr<MVSceneRemoteSettings>& localSceneRemoteSettings() const { return local_; }
  // Absent until a cloud fetch has succeeded, and again after one failed.
  const std::shared_ptr<MVSceneRemoteSettings>& sceneRemoteSettings() const { return cloud_; }
  const std::shared_ptr<MVRoomConfigSetting>& userChannelConfig() const { return channels_; }
  const std::vector<std::shared_ptr<MVRemote>>& needDownloadRemotes() const { return needDownload_; }
  size_t curRemoteIndex() const { return curRemoteIndex_; }
  bool isDownloading() const { return downloading_; }
  bool isUploading() const { return uploadsOpen_ > 0; }

  // "Downloading %dth remote %@" and "Download remote %@ failed" filled in.
  static std::string downloadingText(size_t number, const std::string& name);
  static std::string downloadFailedText(const std::string& name);

  // Replaces the stored scenes and their links by `scenes` in one
  // transaction of `store`: all of it or nothing. Once committed the scene
  // list in memory is `scenes` and `missing` the linked remotes the store
  // lacks (each once); on a failure both are left as they were and the
  // store keeps what stood in the way (lastWriteFault).
  [[nodiscard]] static bool storeScenes(MVDataManager& store, const std::vector<std::shared_ptr<MVScene>>& scenes,
                          std::vector<std::shared_ptr<MVRemote>>& missing);
  // Stores a remote the download fetched whole, in one transaction of
  // `store`: all its rows or none. When that fails nothing of it is stored,
  // `fault` is what stood in the way, and it and `notFetched` (the remotes
  // of the run that will not be stored now) are unlinked from every scene in
  // one transaction, when the disk lets that through.
  [[nodiscard]] static bool storeDownloadedRemote(MVDataManager& store, const std::shared_ptr<MVRemote>& remote,
                                    const std::vector<std::shared_ptr<MVRemote>>& notFetched, StoreWriteFault& fault);

 private:
  CloudSync() = default;
  std::shared_ptr<CloudSyncListener> listener() const { return listener_.lock(); }
  static std::string currentUserId();

  // Counts one upload answer; the last one tells the outcome.
  void uploadAnswered(bool ok);
  // Replaces the scenes and links by the cloud ones; whether they were stored.
  [[nodiscard]] bool replaceScenes();
  void downloadRemote();
  void remoteDownloaded(const std::shared_ptr<MVRemote>& remote);
  void remoteFailed();
  // Ends the run; `faultText`, when given, is said once the progress is gone.
  void finishDownload(const std::string& faultText = {});

  std::weak_ptr<CloudSyncListener> listener_;
  std::shared_ptr<MVSceneRemoteSettings> local_;
  std::shared_ptr<MVSceneRemoteSettings> cloud_;
  std::shared_ptr<MVRoomConfigSetting> channels_;
  std::vector<std::shared_ptr<MVRemote>> needDownload_;
  size_t curRemoteIndex_ = 0;
  bool downloading_ = false;
  // Why the run's channel configuration was not stored; empty when it was.
  std::string channelsFault_;
  // Upload requests sent and not yet answered, and whether one failed.
  size_t uploadsOpen_ = 0;
  bool uploadFailed_ = false;
};
