// SPDX-License-Identifier: GPL-3.0-or-later
#include "irengine/ac/AirFamilies.h"

#include "irengine/ac/AirRegistry.h"

namespace ir {

// Fills one registry by passing it to the registration function of each protocol family in turn.
// The registry is the only thing handed from call to call, and no result is checked between them.
// The encoder later looks protocols up in a registry by id and gives no code for an id it cannot
// find, so a new family needs its call in this list as well as its declaration in the header.
void registerAirProtocolFamilies(AirProtocolRegistry& r) {
  registerComplementPairProtocols(r);
  registerShortLead52Protocols(r);
  registerParityFieldProtocols(r);
  registerDoubleLeadNibblePairProtocols(r);
  registerDoubleLeadSumProtocols(r);
  registerHeader4DB2Protocols(r);
  registerTwoFrameProtocols(r);
  registerPulseWidthProtocols(r);
  registerHeaderC0CheckProtocols(r);
  registerHeaderC3SumProtocols(r);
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
  // Several families here start with AA. They are told apart by length and check: this one has
  // five bytes and a byte sum, others have twelve bytes or an AA 5A start with a nibble XOR.
  registerHeaderAAFiveByteProtocols(r);
  registerHeader6ANibbleSumProtocols(r);
  registerLongLeadSingleFrameProtocols(r);
  registerPopcountCheckProtocols(r);
  registerNineBitGroupProtocols(r);
  registerHeader6AKeyCheckProtocols(r);
  registerBlockSeparatedProtocols(r);
  registerByteSumFrameProtocols(r);
  registerNibbleCheckFrameProtocols(r);
  registerKeyCodeFrameProtocols(r);
  registerPlainStateFrameProtocols(r);
  registerHeader23CB14ByteProtocols(r);
  registerHeader40001480Protocols(r);
  registerHeader4D75B2Protocols(r);
  registerHeaderAA12ByteProtocols(r);
  registerCheckedSingleFrameProtocols(r);
  registerHeader1463Protocols(r);
  registerFiveOneByteFrameProtocols(r);
  registerLeadlessFrameProtocols(r);
  registerRepeatedMsbFrameProtocols(r);
  registerDoubledByteGroupProtocols(r);
  registerEightAndNineteenByteProtocols(r);
  registerKeyFrameSingleProtocols(r);
  registerFullStateProtocols(r);
  registerHeader0110PairProtocols(r);
  registerHeaderAA5ANibbleXorProtocols(r);
  registerByteComplementByteProtocols(r);
  registerLeadlessMsbGroupProtocols(r);
}

}  // namespace ir
