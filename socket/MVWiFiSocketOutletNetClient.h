// SPDX-License-Identifier: GPL-3.0-or-later
// The client of the socket cloud service: which accounts may use which
// socket (the binding after provisioning, share codes, user lists, removal),
// the remote bound to a socket, its name, its sensor history and the latest
// firmware.
//
// Every request is one form post through V2Client under the "airplug" base
// address of ServiceEndpoints: the only form field, "params", carries the
// request JSON through the parameter codec ("upgrade" posts an empty form),
// with "Accept-Encoding: gzip, deflate" and the V2 client's time-out. A text
// argument that is absent is sent as ""; a record request leaves the
// record's absent fields out.
//
// Codes: 10000 success. Status operations ("auth", "deleteUser",
// "saveDeviceRemote", "modifyDeviceName") pass the service's code on
// unchanged. Data operations succeed only with 10000 and data of the
// expected JSON type (an object for a share code and a grant, an array for
// lists; list entries that are not objects are skipped), else (10001, none).
// 10001 also stands for no reply, a non-2xx status, a refused content type
// and a reply that is not a readable reply object.
//
// Completions run once per request on the main queue. Requests are
// independent: no queue, no retry, no cancellation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/V2Client.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "socket/MVWiFiSocketOutletSensorData.h"

class MVWiFiSocketOutletNetClient {
 public:
  static constexpr int32_t kSuccess = 10000;
  static constexpr int32_t kFailed = 10001;

  template <class T>
  using List = std::optional<std::vector<std::shared_ptr<T>>>;
  using CodeCallback = std::function<void(int32_t code)>;

  // The process-wide client, made on first use with the configured base.
  static MVWiFiSocketOutletNetClient& sharedClient();
  // Drops the shared client; the next sharedClient() makes a fresh one.
  static void resetForTesting();

  explicit MVWiFiSocketOutletNetClient(V2ClientConfig config);

  const V2Client& http() const { return http_; }
  void setHttp(V2Client http) { http_ = std::move(http); }

  platform::HttpRequestHandle doPost(const std::string& path, const std::optional<Json>& param,
                                     V2Client::Success onSuccess, V2Client::Failure onFailure) const;

  // "auth": binds the socket of the record to its user.
  void saveAuthInfo(const std::shared_ptr<MVWiFiSocketOutletAuthInfo>& info, CodeCallback callback);
  // "buildAuthCode": a share code of the socket at `authLevel`.
  void generateAuthCode(const std::optional<std::string>& deviceToken, const std::optional<std::string>& userToken,
                        int32_t authLevel,
                        std::function<void(int32_t code, std::shared_ptr<MVWiFiSocketOutletAuthCode> authCode)> callback);
  // "grantByCode": redeems a share code; gives the main account's user token
  // ("host_token"; none when the reply lacks it).
  void getAuthInfo(const std::optional<std::string>& deviceToken, const std::optional<std::string>& authCode,
                   std::function<void(int32_t code, const std::optional<std::string>& hostToken)> callback);
  // "loadDeviceUsers": the users of a socket.
  void loadDeviceUsers(const std::optional<std::string>& deviceToken, const std::optional<std::string>& mainAccount,
                       std::function<void(int32_t code, const List<MVWiFiSocketOutletUserToken>& users)> callback);
  // "loadAuthedDevices": the sockets the user may use. Before the completion
  // runs, each one with a device token and a network name enters the
  // registry's network map, and the map is stored and synchronised.
  void loadUserAuthedDevices(
      const std::optional<std::string>& userToken,
      std::function<void(int32_t code, const List<MVWiFiSocketOutletAuthDevice>& devices)> callback);
  // "deleteUser": takes `user` off the socket.
  void deleteUserAccess(const std::optional<std::string>& deviceToken, const std::optional<std::string>& mainAccount,
                        const std::optional<std::string>& user, CodeCallback callback);
  // "saveDeviceRemote": the air-conditioner remote bound to the socket.
  void saveDeviceRemote(const std::optional<std::string>& deviceToken, const std::optional<std::string>& remoteId,
                        CodeCallback callback);
  // "loadSensorData": one page of the socket's sensor history.
  void loadSersorData(const std::shared_ptr<MVWiFiSocketOutletSensorDataPageInfo>& pageInfo,
                      std::function<void(int32_t code, const List<MVWiFiSocketOutletSensorData>& data)> callback);
  // "upgrade": the latest firmware. With 10000: the version (by the
  // services' number rules, 0 when none) and the address when the data is
  // an object with them; with another code: (that code, 0, none); without a
  // readable reply (10001, 0, none).
  void getLastestFirmwareInfo(
      std::function<void(int32_t code, int32_t version, const std::optional<std::string>& url)> callback);
  // "modifyDeviceName": renames the socket.
  void modifyDevice(const std::optional<std::string>& deviceToken, const std::optional<std::string>& name,
                    CodeCallback callback);

 private:
  // Posts; `done` gets the reply record, or none on any failure, exactly once.
  void request(const std::string& path, const std::optional<Json>& param,
               std::function<void(const std::optional<MVHttpResponse>& reply)> done) const;
  // A status operation: the reply's code, else 10001.
  void requestStatus(const std::string& path, const Json& param, CodeCallback callback) const;
  // A data operation: the reply's data when the code is 10000 and the data
  // is an object (`wantObject`) or an array, else none.
  void requestData(const std::string& path, const Json& param, bool wantObject,
                   std::function<void(const std::optional<Json>& data)> done) const;

  V2Client http_;
};
