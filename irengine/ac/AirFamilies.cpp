// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirFamilies.h"

#include "irengine/ac/AirRegistry.h"

namespace ir {

void registerAirProtocolFamilies(AirProtocolRegistry& r) {
  registerComplementPairProtocols(r);
  registerChecksumFrameProtocols(r);
  registerShortLead52Protocols(r);
  registerParityFieldProtocols(r);
  registerDoubleLeadNibblePairProtocols(r);
  registerDoubleLeadSumProtocols(r);
  registerHeader4DB2Protocols(r);
  registerTwoFrameProtocols(r);
  registerFourSegmentProtocols(r);
  registerPulseWidthProtocols(r);
  registerHeaderC0CheckProtocols(r);
  registerKeyNibbleProtocols(r);
  registerThirtyFiveBitProtocols(r);
  registerFiftyTwoBitProtocols(r);
  registerHeader8306Protocols(r);
  registerHeaderAASumProtocols(r);
  registerSingleFrameProtocols(r);
  registerHeader56NibbleSumProtocols(r);
  registerMsb28CheckProtocols(r);
  registerTwiceSentAndSeparatedProtocols(r);
}

}  // namespace ir
