// SPDX-License-Identifier: GPL-3.0-or-later
// What follows a successful login or the login after a sign-up.
//
// The session is recorded (MVDataManager::login; when it cannot be, the
// user is not logged in, Steps::notRecorded is told and nothing follows),
// the family member account and messaging account of an earlier session
// are forgotten (the family roads sign the account up again: the service
// answers an account it knows with that account), then the account's id on
// the family and task services is fetched ("user/loadUserByOldId"). Its
// answer, whatever the code, is stored as the current user's `user_id` and
// as decimal text under the user default "user_id"; then the pending reward
// tasks are submitted under that id and the device registers for push
// messages. An id of 0 (the mapping failed) is stored as it is, but nothing
// is submitted or registered: nobody would be credited, and the pending list
// waits for the next login.
//
// A login (not a sign-up) also restores the account's authorised smart
// sockets from the socket cloud: each record with a device token becomes a
// socket of the user's list (named with the product's name when the record's
// name is empty), its network name is remembered, and the remote bound to it
// is downloaded when it has an id that no remote of the list has (ignoring
// case). Each download has its own answers: the remote is stored as a
// downloaded one and linked to the current scene whenever it arrives, also
// after the screen that logged in has gone. A serial number beginning "mv"
// (exactly so) becomes "001".
//
// The caller hears the steps through the optional callbacks of Steps; they
// run on the main queue. Nothing here holds the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/MVUser.h"
#include "account/NotSubmitTaskList.h"

class MVRemote;

class AfterLogin {
 public:
  static constexpr const char* kUserIdKey = "user_id";

  struct Steps {
    // The id mapping answered; runs before the id is stored.
    std::function<void(int32_t code, uint64_t userId)> userIdAnswered;
    // The pending tasks went out (how many; 0 when none was sent).
    std::function<void(size_t sent)> tasksSent;
    // One pending task answered.
    NotSubmitTaskList::Answer taskAnswered;
    // The authorised sockets' answer was handled (login only): the sockets
    // are added and their downloads asked for.
    std::function<void(int32_t code)> socketsLoaded;
    // A remote of an authorised socket was stored and linked.
    std::function<void(const std::shared_ptr<MVRemote>& remote)> remoteStored;
    // A remote download failed: the request type and the code.
    std::function<void(int64_t requestType, int64_t code)> downloadFailed;
    // The session could not be recorded (a full or read-only data folder):
    // the user is not logged in and nothing follows; `why` says what stood
    // in the way, in the current language.
    std::function<void(const std::string& why)> notRecorded;
  };

  // After a login reply: records the session, then maps the id (the tasks
  // lose every entry of an accepted brief) and loads the authorised sockets.
  static void afterLogin(const std::shared_ptr<MVUser>& user, Steps steps);
  // After the login that follows a sign-up: records the session and maps the
  // id (the tasks lose the first entry of an accepted brief); no sockets.
  static void afterSignUpLogin(const std::shared_ptr<MVUser>& user, Steps steps);

  // ---- the single steps, for the two above and for tests
  // Sets `user_id` on the current user and the user default "user_id".
  static void storeUserId(uint64_t userId);
  // Submits the pending tasks and registers for push messages under the
  // current user's id; nothing for id 0.
  static void submitAndRegister(NotSubmitTaskList::Removal removal, const Steps& steps);
  // Asks the socket cloud for the sockets `userToken` may use and adds them.
  static void loadAuthorisedSockets(const std::optional<std::string>& userToken, const Steps& steps);
  // Stores a downloaded remote of an authorised socket and links it to the
  // current scene.
  static void storeDownloadedRemote(const std::shared_ptr<MVRemote>& remote);

 private:
  static void mapUserId(const std::shared_ptr<MVUser>& user, NotSubmitTaskList::Removal removal, Steps steps);
};
