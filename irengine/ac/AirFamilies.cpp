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
  registerKeyNibble84BitProtocols(r);
  registerModeNibbleProtocols(r);
  registerHeaderAAFiveByteProtocols(r);
  registerHeader6ANibbleSumProtocols(r);
  registerLongLeadSingleFrameProtocols(r);
  registerHeader23CB26Protocols(r);
  registerPopcountCheckProtocols(r);
  registerHeader0CAAProtocols(r);
  registerLongSpaceBitFieldProtocols(r);
  registerHeader6AKeyCheckProtocols(r);
  registerBlockSeparatedProtocols(r);
  registerComplementPairTailProtocols(r);
  registerTwiceSentTailBitProtocols(r);
  registerByteSumFrameProtocols(r);
  registerNibbleCheckFrameProtocols(r);
  registerKeyCodeFrameProtocols(r);
  registerPlainStateFrameProtocols(r);
  registerSixByteComplementPairProtocols(r);
  registerHeader23CB14ByteProtocols(r);
  registerNibbleSumLongFrameProtocols(r);
  registerHeaderAA12ByteProtocols(r);
  registerCheckedSingleFrameProtocols(r);
  registerGroupedFourByteFrameProtocols(r);
  registerHeader4DComplementTwiceProtocols(r);
  registerNibblePairTwiceProtocols(r);
  registerShortTail52Protocols(r);
  registerFiveOneByteFrameProtocols(r);
  registerLeadlessFrameProtocols(r);
  registerRepeatedMsbFrameProtocols(r);
  registerDoubledByteGroupProtocols(r);
  registerEightAndNineteenByteProtocols(r);
  registerKeyFrameSingleProtocols(r);
  registerThirtyFiveBitTimerProtocols(r);
  registerFullStateProtocols(r);
}

}  // namespace ir
