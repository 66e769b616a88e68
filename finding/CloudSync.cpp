// SPDX-License-Identifier: GPL-3.0-or-later
#include "finding/CloudSync.h"

#include <algorithm>
#include <utility>

#include "model/MVRemoteUtil.h"
#include "net/MVWebService.h"
#include "platform/Analytics.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Strings.h"
#include "store/MVDataManager.h"

namespace {

bool sameId(const std::shared_ptr<MVRemote>& remote, const std::string& id) {
  return remote && remote->_id && MVRemoteUtil::equalsIgnoringCase(*remote->_id, id);
}

// Hands a request to the shared client; answers whether it went out. The
// client drops some requests without a word (no data, no address); those
// leave its last post as it was.
template <class Send>
bool wentOut(Send send) {
  auto& service = MVWebService::sharedWebService();
  const auto before = service.postRequest();
  send(service);
  return service.postRequest() != before;
}

}  // namespace

std::shared_ptr<CloudSync> CloudSync::create() { return std::shared_ptr<CloudSync>(new CloudSync()); }

std::string CloudSync::currentUserId() {
  auto store = MVDataManager::sharedManager();
  auto user = store ? store->getCurrentUser() : nullptr;
  return user ? user->_id.value_or(std::string()) : std::string();
}

std::string CloudSync::downloadingText(size_t number, const std::string& name) {
  std::string text = platform::localized("Downloading %dth remote %@");
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return platform::format(text, {name});
}

std::string CloudSync::downloadFailedText(const std::string& name) {
  return platform::format(platform::localized("Download remote %@ failed"), {name});
}

void CloudSync::reloadLocal() {
  auto store = MVDataManager::sharedManager();
  local_ = store ? store->getLocalSceneRemoteSettings() : nullptr;
  if (auto l = listener()) l->localSettingsChanged();
}

// ---------------------------------------------------------------- cloud view

void CloudSync::fetchCloud() {
  if (auto l = listener()) l->showSpinner();
  auto self = shared_from_this();
  // The spinner stays until both questions have answered, so a download
  // chosen while it shows cannot miss the channel configuration.
  auto pending = std::make_shared<int>(2);
  auto answered = [self, pending] {
    if (--*pending == 0)
      if (auto l = self->listener()) l->hideSpinner();
  };
  auto failed = [answered](MVWebService&, int64_t, int64_t) { answered(); };
  const std::string userId = currentUserId();

  WebServiceAnswers channels;
  channels.requestFailed = failed;
  channels.fetchChannelConfigFinished = [self, answered](std::shared_ptr<MVRoomConfigSetting> config) {
    self->channels_ = std::move(config);
    answered();
  };
  const bool channelsOut = wentOut([&](MVWebService& service) { service.fetchChannelConfig(Json(userId), channels); });
  if (!channelsOut) answered();

  // A fetch that fails, or cannot go out, leaves no cloud settings: an
  // earlier answer is not what the cloud holds now.
  auto noCloud = [self, answered] {
    self->cloud_.reset();
    if (auto l = self->listener()) l->cloudSettingsChanged();
    answered();
  };
  WebServiceAnswers scenes;
  scenes.requestFailed = [noCloud](MVWebService&, int64_t, int64_t) { noCloud(); };
  scenes.downloadSceneRemoteSettingsFinished = [self, answered](MVWebService&,
                                                                std::shared_ptr<MVSceneRemoteSettings> settings) {
    self->cloud_ = std::move(settings);
    if (auto l = self->listener()) l->cloudSettingsChanged();
    answered();
  };
  const bool scenesOut = wentOut([&](MVWebService& service) { service.downloadSceneRemoteSettings(userId, scenes); });
  if (!scenesOut) noCloud();
}

// ---------------------------------------------------------------- upload

void CloudSync::upload() {
  if (isUploading()) return;
  auto store = MVDataManager::sharedManager();
  if (auto l = listener()) l->showSpinner();
  uploadFailed_ = false;
  // Held while the requests go out, so no answer can end the upload early.
  uploadsOpen_ = 1;
  bool sentAny = false;
  auto self = shared_from_this();
  auto answers = [self] {
    WebServiceAnswers a;
    a.requestFailed = [self](MVWebService&, int64_t, int64_t) { self->uploadAnswered(false); };
    a.uploadRemoteFinished = [self](MVWebService&) { self->uploadAnswered(true); };
    a.uploadChannelConfigFinished = [self] { self->uploadAnswered(true); };
    a.uploadSceneRemoteSettingsFinished = [self](MVWebService&) { self->uploadAnswered(true); };
    return a;
  };
  auto send = [&](auto request) {
    ++uploadsOpen_;
    if (wentOut(request)) {
      sentAny = true;
    } else {
      --uploadsOpen_;
    }
  };

  auto settings = store ? store->getLocalSceneRemoteSettings() : nullptr;
  const auto remotes = store ? store->getAllRemotes() : std::vector<std::shared_ptr<MVRemote>>{};
  for (const auto& remote : remotes) {
    if (!remote || !remote->belongToCurrentUser()) continue;
    // The scenes carry the user's own copy of the remote.
    if (settings && settings->_settings && remote->_id) {
      for (const auto& scene : *settings->_settings) {
        if (!scene) continue;
        auto list = scene->remotes();
        if (!list) continue;
        std::replace_if(list->begin(), list->end(), [&](const auto& r) { return sameId(r, *remote->_id); }, remote);
        scene->setRemotes(list);
      }
    }
    send([&](MVWebService& service) { service.uploadRemote(remote, answers()); });
  }
  if (auto channels = store ? store->getLocalUserChannelConfig() : nullptr)
    send([&](MVWebService& service) { service.uploadChannelConfig(channels, answers()); });
  send([&](MVWebService& service) { service.uploadSceneRemoteSettings(settings, answers()); });
  // The hold ends; nothing sent at all (no user) is a failed upload.
  uploadAnswered(sentAny);
}

void CloudSync::uploadAnswered(bool ok) {
  if (uploadsOpen_ == 0) return;
  if (!ok) uploadFailed_ = true;
  if (--uploadsOpen_ > 0) return;
  if (!uploadFailed_) platform::analytics()->event(kUploadEvent, "");
  if (auto l = listener()) {
    l->hideSpinner();
    l->showToast(uploadFailed_ ? platform::localized("Sync failed") : platform::localized("Sync successed"),
                 kToastSeconds);
  }
}

// ---------------------------------------------------------------- download

void CloudSync::download() {
  if (downloading_) return;
  auto store = MVDataManager::sharedManager();
  if (!store) return;
  if (cloud_ && (!cloud_->_settings || cloud_->_settings->empty())) {
    // Settings without a scene would leave the phone without any: nothing
    // is replaced, not even the channel configuration.
    if (auto l = listener()) l->showToast(platform::localized("Sync failed"), kToastSeconds);
    return;
  }
  // The scenes first: when they cannot be stored, the channel configuration
  // is left as it is too, and the screen says what stood in the way.
  if (cloud_ && !replaceScenes()) {
    if (auto l = listener()) l->showToast(store->lastWriteFaultText(), kToastSeconds);
    return;
  }
  // The channel configuration is stored whole or not at all; when not, the
  // run goes on with the remotes and says so at its end.
  channelsFault_.clear();
  if (channels_ && !store->saveUserChannelConfig(channels_)) channelsFault_ = store->lastWriteFaultText();
  if (!cloud_) {
    if (auto l = listener(); l && !channelsFault_.empty()) l->showToast(channelsFault_, kToastSeconds);
    return;
  }
  downloading_ = true;
  curRemoteIndex_ = 0;
  if (auto l = listener()) l->showProgress();
  downloadRemote();
}

bool CloudSync::storeScenes(MVDataManager& store, const std::vector<std::shared_ptr<MVScene>>& scenes,
                            std::vector<std::shared_ptr<MVRemote>>& missing) {
  std::vector<std::shared_ptr<MVRemote>> found;
  size_t links = 0;
  const bool stored = store.runInTransaction([&] {
    if (!store.deleteSceneRemoteSettings()) return false;
    for (const auto& scene : scenes) {
      if (!scene) continue;
      if (!store.saveScene(scene)) return false;
      for (const auto& remote : scene->remotes().value_or(MVScene::Remotes::value_type{})) {
        if (!remote || !remote->_id || remote->_id->empty()) continue;
        const std::string& id = *remote->_id;
        const bool listed = std::any_of(found.begin(), found.end(), [&](const auto& r) { return sameId(r, id); });
        if (!listed && !store.getRemote(id)) found.push_back(remote);
        if (!store.addRemoteToScene(remote, scene)) return false;
        ++links;
      }
    }
    return true;
  });
  if (!stored) return false;
  // Held in memory and counted only once every row is stored.
  store.setSceneList(scenes);
  missing = std::move(found);
  for (size_t i = 0; i < links; ++i) platform::analytics()->event(kDownloadEvent, "");
  return true;
}

bool CloudSync::replaceScenes() {
  auto store = MVDataManager::sharedManager();
  if (!store || !cloud_ || !cloud_->_settings) return false;
  return storeScenes(*store, *cloud_->_settings, needDownload_);
}

void CloudSync::downloadRemote() {
  const size_t n = needDownload_.size();
  if (curRemoteIndex_ >= n) {
    finishDownload();
    return;
  }
  const auto remote = needDownload_[curRemoteIndex_];
  if (auto l = listener())
    l->updateProgress(downloadingText(curRemoteIndex_ + 1, remote->localeName()),
                      static_cast<double>(curRemoteIndex_) / static_cast<double>(n));
  auto self = shared_from_this();
  // One outcome per step, whichever way it comes.
  auto answered = std::make_shared<bool>(false);
  WebServiceAnswers answers;
  answers.downloadRemoteFinished = [self, answered](MVWebService&, std::shared_ptr<MVRemote> found) {
    if (std::exchange(*answered, true)) return;
    if (found) {
      self->remoteDownloaded(found);
    } else {
      self->remoteFailed();
    }
  };
  answers.requestFailed = [self, answered](MVWebService&, int64_t, int64_t) {
    if (!std::exchange(*answered, true)) self->remoteFailed();
  };
  const bool out = wentOut(
      [&](MVWebService& service) { service.downloadRemote(remote->_id, currentUserId(), std::move(answers)); });
  if (!out && !std::exchange(*answered, true)) remoteFailed();
}

bool CloudSync::storeDownloadedRemote(MVDataManager& store, const std::shared_ptr<MVRemote>& remote,
                                      const std::vector<std::shared_ptr<MVRemote>>& notFetched,
                                      StoreWriteFault& fault) {
  fault = StoreWriteFault::none;
  if (remote && store.saveCompletedRemote(remote)) return true;
  fault = store.lastWriteFault();
  // No link is left to a remote the store lacks: each remote of the run is
  // either stored or dropped from every scene. On a full or read-only disk
  // this is refused too, and the links stay (the scenes show only stored
  // remotes). The fault said is the save's, kept above.
  if (!store.runInTransaction([&] {
        if (remote && !store.removeRemoteRelation(remote)) return false;
        for (const auto& other : notFetched) {
          if (other && !store.removeRemoteRelation(other)) return false;
        }
        return true;
      })) {
    // Silence is right: the links stay as stored, and the save's fault is said.
  }
  return false;
}

void CloudSync::remoteDownloaded(const std::shared_ptr<MVRemote>& remote) {
  auto store = MVDataManager::sharedManager();
  // This remote as the scenes link it, and the ones after it.
  const std::vector<std::shared_ptr<MVRemote>> notFetched(
      needDownload_.begin() + static_cast<std::ptrdiff_t>(std::min(curRemoteIndex_, needDownload_.size())),
      needDownload_.end());
  StoreWriteFault fault = StoreWriteFault::none;
  if (store && !storeDownloadedRemote(*store, remote, notFetched, fault)) {
    // What stopped this remote stops the ones after it: the run ends here
    // and says why.
    curRemoteIndex_ = needDownload_.size();
    finishDownload(storeWriteFaultText(fault));
    return;
  }
  ++curRemoteIndex_;
  downloadRemote();
}

void CloudSync::remoteFailed() {
  const size_t n = needDownload_.size();
  const auto remote = needDownload_[curRemoteIndex_];
  if (auto l = listener())
    l->updateProgress(downloadFailedText(remote->localeName()),
                      static_cast<double>(curRemoteIndex_ + 1) / static_cast<double>(n));
  if (auto store = MVDataManager::sharedManager()) {
    if (!store->removeRemoteRelation(remote)) {
      // Silence is right: a reload from the cloud, whose failed remote stays
      // linked as stored; the fault of the download is said at its end.
    }
  }
  auto self = shared_from_this();
  platform::mainQueue().after(kFailedStepMs, [self] {
    ++self->curRemoteIndex_;
    self->downloadRemote();
  });
}

void CloudSync::finishDownload(const std::string& faultText) {
  auto store = MVDataManager::sharedManager();
  store->reloadSceneList();
  const auto& scenes = store->sceneList();
  if (!scenes.empty()) {
    if (!store->changeScene(scenes.front())) {
      // Silence is right: a reload from the cloud; the scene is current for this
      // run, and its stamp of use is the stored one.
    }
    platform::NotificationCenter::defaultCenter().post("changeScene");
  }
  local_ = store->getLocalSceneRemoteSettings();
  downloading_ = false;
  if (auto l = listener()) {
    l->localSettingsChanged();
    l->hideProgress();
    const std::string said = faultText.empty() ? channelsFault_ : faultText;
    if (!said.empty()) l->showToast(said, kToastSeconds);
  }
}
