// SPDX-License-Identifier: GPL-3.0-or-later
// The field table of MVManager.
#include "hub/MVManager.h"

#include "family/MVYuntxIMHelper.h"

// Lists the fields a hub is converted by and forwards its codes to the shared messaging helper.
// sendIR does not pass its own _owner: sendIROrder takes the recipient from the hub behind the
// current irSender().
MV_MODEL_FIELDS(MVManager, std::nullopt, MV_FIELD(_supportLearning), MV_FIELD(_connected), MV_FIELD(_type),
                MV_FIELD(_category), MV_FIELD(_deviceType), MV_FIELD(_id), MV_FIELD(_groupId), MV_FIELD(_name),
                MV_FIELD(_device), MV_FIELD(_portrait_url), MV_FIELD(_im_token), MV_FIELD(_host_id),
                MV_FIELD(_declare), MV_FIELD(_owner), MV_FIELD(_createTime))

int MVManager::sendIR(int32_t, const Bytes& blob, MVIrCompletion completion) {
  // The completion is copied into the callback, so it outlives this call. kOk below only says the
  // order was handed over; the real outcome arrives as code.
  MVYuntxIMHelper::sharedInstance()->sendIROrder(
      blob, [completion](int32_t code, const std::shared_ptr<MVMessage>&) {
        if (completion) completion(nullptr, code);
      });
  return kOk;
}

int MVManager::learnIR(int32_t, MVIrCompletion) { return kOk; }
