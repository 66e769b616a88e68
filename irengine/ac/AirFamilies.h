// SPDX-License-Identifier: GPL-3.0-or-later
// Registration functions of the air-conditioner protocol families, one per
// family file. registerAirProtocolFamilies() calls each of them.
#pragma once

namespace ir {

class AirProtocolRegistry;

// Protocols 1 to 18, 201 to 203, 206 and 227 (data bytes with complements).
void registerComplementPairProtocols(AirProtocolRegistry& r);
// Protocols 21 to 25, 31, 32, 45, 47, 53, 54, 58, 178 and 195 (long frames
// ending in a check byte).
void registerChecksumFrameProtocols(AirProtocolRegistry& r);

// Protocols 35 and 36 (C0/0C header, complement of the byte sum).
void registerHeaderC0CheckProtocols(AirProtocolRegistry& r);
// Protocols 39, 159, 228 and 242 (mode byte with a key-code nibble).
void registerKeyNibbleProtocols(AirProtocolRegistry& r);
// Protocols 66, 147, 149, 267, 268 (35 bits) and 148 (52 bits).
void registerThirtyFiveBitProtocols(AirProtocolRegistry& r);
// Protocols 233, 266 and 272 (six bytes and four fixed bits).
void registerFiftyTwoBitProtocols(AirProtocolRegistry& r);
// Protocols 168, 169 and 258 (83 06 header).
void registerHeader8306Protocols(AirProtocolRegistry& r);
// Protocols 76 and 173 (AA header, byte sum).
void registerHeaderAASumProtocols(AirProtocolRegistry& r);
// Protocols 74, 94, 99, 146, 200 and 241 (single frames).
void registerSingleFrameProtocols(AirProtocolRegistry& r);
// Protocol 185 (56 header, nibble sum).
void registerHeader56NibbleSumProtocols(AirProtocolRegistry& r);
// Protocol 156 (28 bits, most significant first, 4-bit check).
void registerMsb28CheckProtocols(AirProtocolRegistry& r);
// Protocols 250 (sent twice) and 251 (byte separators).
void registerTwiceSentAndSeparatedProtocols(AirProtocolRegistry& r);

// Protocols 93, 161, 177 and 229 (short lead, 52 bits with a check nibble).
void registerShortLead52Protocols(AirProtocolRegistry& r);
// Protocols 98 and 204 (bit fields closed by parity).
void registerParityFieldProtocols(AirProtocolRegistry& r);
// Protocols 155 and 260 (double lead, nibble pairs, sent twice).
void registerDoubleLeadNibblePairProtocols(AirProtocolRegistry& r);
// Protocols 160, 184, 259, 261, 262, 264 and 265 (double lead, byte sum).
void registerDoubleLeadSumProtocols(AirProtocolRegistry& r);
// Protocols 27 and 28 (4D B2 header, complement pairs).
void registerHeader4DB2Protocols(AirProtocolRegistry& r);
// Protocols 84, 97, 143, 145, 151 to 154, 197 to 199 and 248 (two frames).
void registerTwoFrameProtocols(AirProtocolRegistry& r);
// Protocols 70 and 71 (four segments).
void registerFourSegmentProtocols(AirProtocolRegistry& r);
// Protocols 172, 252 and 253 (pulse-width bits).
void registerPulseWidthProtocols(AirProtocolRegistry& r);

// Calls every family's registration function.
void registerAirProtocolFamilies(AirProtocolRegistry& r);

}  // namespace ir
