// SPDX-License-Identifier: GPL-3.0-or-later
// Operations on remotes that many screens and records share: the machine
// types of the layout templates and their names, brand-list tags, the
// official and the anonymous user, the visibility check of an upload, the
// kinds of air-conditioner remote, placeholder codes, room names and the
// display order of keys. No state; nothing here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MVRemote;
class MVIrKey;
class MVInfrared;
class MVUser;
class MVRemoteHelper;

class MVRemoteUtil {
 public:
  static constexpr const char* kAnonymousUserId = "0000000000000000000000000000000";   // 31 zeros
  static constexpr const char* kOfficialUserId = "11111111111111111111111111111111";   // 32 ones
  static constexpr const char* kOfficialUserNickName = "Morvek";
  static constexpr const char* kTvTemplateId = "3ec3b70802724cfe9e07a6ded347f9b7";
  static constexpr const char* kAirWithScreenTemplateId = "c5c0c5cbeb034a29834c43d70737f9b3";
  static constexpr const char* kAirNoScreenTemplateId = "63e617272d94416e9493cd7c930d3907";
  static constexpr const char* kSlrTemplateId = "59d9b14a5e9b4f1498e4457ec33dcd9b";
  static constexpr const char* kOtherTemplateId = "43d5e2065bb211e28a908f954081c454";

  // One row of the template table.
  struct TemplateInfo {
    const char* id;
    int32_t machineType;
    const char* typeName;       // string-table key of the shown type name
    const char* positionsFrom;  // the template whose key positions it uses
  };
  // The 25 layout templates the utilities know.
  static const std::vector<TemplateInfo>& templates();
  // The row of a template id (compared lower-cased), or null.
  static const TemplateInfo* templateInfo(const std::optional<std::string>& modelId);

  // ---- users
  static bool isMorvekOfficialUserId(const std::optional<std::string>& userId);
  static std::shared_ptr<MVUser> anonymousUser();
  static std::shared_ptr<MVUser> MorvekOfficialUser();

  // ---- ids and names
  // Ids of the official database: 1 to 19 characters.
  static bool isOfficialRemoteId(const std::optional<std::string>& remoteId);
  // Empty or beginning with "mv" (case-sensitive).
  static bool isGeneratedModelName(const std::optional<std::string>& modelName);

  // ---- machine types
  // Exchange names: 1 "tv", 2 "air_conditioner", ... 11 "OttBox", -1 "other";
  // "other" for any value outside the table.
  static std::string androidMachineTypeName(int32_t machineType);
  // The type of the exactly matching name; -1 for absent, empty or unknown.
  static int32_t valueForAndroidMachineTypeName(const std::optional<std::string>& name);
  // The shown machine type name (translated), see the template table.
  static std::string localeMachineTypeName(int32_t machineType, const std::optional<std::string>& modelId,
                                           const std::optional<std::string>& typeName);
  // 0 for an empty or unknown template id.
  static int32_t getMachineTypeByModelId(const std::optional<std::string>& modelId);
  // The template whose positions to read: the TV template for an empty id,
  // an unknown id itself.
  static std::string getRemoteModelPositionUsedModelId(const std::optional<std::string>& modelId);
  // Tags of brand lists.
  static std::string getMachineTag(int32_t machineType);

  // ---- visibility of an upload: 1 visible, 0 not
  static int32_t checkRemoteVisibility(const std::shared_ptr<MVRemote>& remote);

  // ---- placeholder codes
  static std::shared_ptr<MVInfrared> buildEmptyInfared();
  static std::shared_ptr<MVInfrared> buildAirRemoteDefaultInfrared(const std::optional<std::string>& keyId,
                                                                   int32_t keyType);

  // The key-press helper of the process (one instance).
  static MVRemoteHelper* getRemoteHelper();

  // ---- kinds of air-conditioner remote
  static bool isMultiAirRemote(const std::shared_ptr<MVRemote>& remote);
  // The protocol of the first key with a protocol above 0; 0 when none.
  static int32_t isProtocolAirRemote(const std::shared_ptr<MVRemote>& remote);
  static bool isNoScreenAirRemote(const std::shared_ptr<MVRemote>& remote);
  static bool isAirRemoteHasScreen(const std::shared_ptr<MVRemote>& remote);
  static bool isModelIdForAirWithScreen(const std::optional<std::string>& modelId);

  // Sets name, displayText and pinyin from the remote's shown name.
  static void generateRemoteName(const std::shared_ptr<MVRemote>& remote);
  // The room key of a known room name (trimmed), else the trimmed name.
  static std::string getSceneNameLocaleKey(const std::optional<std::string>& name);

  // The keys in display order: ordinary keys, then user-defined keys, each
  // by key type and then shown name; keys of equal type and name keep their
  // order. Layout keys go to `layoutKeys` when given, else are dropped.
  static std::vector<std::shared_ptr<MVIrKey>> filterKeys(const std::vector<std::shared_ptr<MVIrKey>>& keys,
                                                          std::vector<std::shared_ptr<MVIrKey>>* layoutKeys = nullptr);

  // ---- text helpers shared by the records
  // Equal after Unicode case folding.
  static bool equalsIgnoringCase(std::string_view a, std::string_view b);
  // ASCII letters lowered.
  static std::string asciiLowercase(std::string_view text);
};
