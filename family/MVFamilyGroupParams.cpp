// SPDX-License-Identifier: GPL-3.0-or-later
#include "family/MVFamilyGroupParams.h"

// Names the fields of the three request records and the brief group description for the model
// layer. Each list holds every member its class declares in the header, so a member added or
// renamed there must be changed here too.
MV_MODEL_FIELDS(MVFamilyGroupSignUpParam, std::nullopt, MV_FIELD(_host_id), MV_FIELD(_portrait_url), MV_FIELD(_name),
                MV_FIELD(_im_token), MV_FIELD(_host_name), MV_FIELD(_host_portrait_url))

MV_MODEL_FIELDS(MVFamilyGroupJoinParam, std::nullopt, MV_FIELD(_member_id), MV_FIELD(_family_id),
                MV_FIELD(_member_name), MV_FIELD(_member_portrait_url), MV_FIELD(_family_alias), MV_FIELD(_groupId))

MV_MODEL_FIELDS(MVFamilyGroupBriefInfo, std::nullopt, MV_FIELD(_family_id), MV_FIELD(_im_token), MV_FIELD(_name),
                MV_FIELD(_url))

MV_MODEL_FIELDS(MVFamilyCommunityGroupParam, std::nullopt, MV_FIELD(_im_token), MV_FIELD(_community_name),
                MV_FIELD(_community_address), MV_FIELD(_lat), MV_FIELD(_lon))
