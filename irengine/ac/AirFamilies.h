// SPDX-License-Identifier: GPL-3.0-or-later
// Registration functions of the air-conditioner protocol families, one per
// family file. registerAirProtocolFamilies() calls each of them.
#pragma once

namespace ir {

class AirProtocolRegistry;

// Protocols 1 to 18, 201 to 203, 206, 227, 532, 579 and 679 (data bytes with complements).
void registerComplementPairProtocols(AirProtocolRegistry& r);
// Protocols 21 to 25, 31, 32, 45, 47, 53, 54, 58, 178 and 195 (long frames
// ending in a check byte).
void registerChecksumFrameProtocols(AirProtocolRegistry& r);

// Protocols 35, 36, 365 and 367 (C0/0C header, complement of the byte sum).
void registerHeaderC0CheckProtocols(AirProtocolRegistry& r);
// Protocols 39, 159, 228 and 242 (mode byte with a key-code nibble).
void registerKeyNibbleProtocols(AirProtocolRegistry& r);
// Protocols 66, 147, 149, 267, 268, 337 (35 bits) and 148 (52 bits).
void registerThirtyFiveBitProtocols(AirProtocolRegistry& r);
// Protocols 233, 266, 272 and 346 (six bytes and four fixed bits).
void registerFiftyTwoBitProtocols(AirProtocolRegistry& r);
// Protocols 168, 169, 258, 281, 353, 354 and 355 (83 06 header).
void registerHeader8306Protocols(AirProtocolRegistry& r);
// Protocols 76 and 173 (AA header, byte sum).
void registerHeaderAASumProtocols(AirProtocolRegistry& r);
// Protocols 74, 94, 99, 146, 200 and 241 (single frames).
void registerSingleFrameProtocols(AirProtocolRegistry& r);
// Protocol 185 (56 header, nibble sum).
void registerHeader56NibbleSumProtocols(AirProtocolRegistry& r);
// Protocols 156, 394 and 400 (28 bits, most significant first, 4-bit check).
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
// Protocols 27, 28, 482, 484, 485, 683 and 684 (4D B2 header, complement pairs).
void registerHeader4DB2Protocols(AirProtocolRegistry& r);
// Protocols 84, 97, 143, 145, 151 to 154, 197 to 199 and 248 (two frames).
void registerTwoFrameProtocols(AirProtocolRegistry& r);
// Protocols 70 and 71 (four segments).
void registerFourSegmentProtocols(AirProtocolRegistry& r);
// Protocols 172, 252 and 253 (pulse-width bits).
void registerPulseWidthProtocols(AirProtocolRegistry& r);

// Protocols 274, 275, 292, 370, 372 and 375 (84 bits, mode and key nibbles).
void registerKeyNibble84BitProtocols(AirProtocolRegistry& r);
// Protocols 273, 284, 285, 286 and 363 (mode code in b0).
void registerModeNibbleProtocols(AirProtocolRegistry& r);
// Protocols 298, 385, 386 and 402 (five bytes led by AA, byte sum).
void registerHeaderAAFiveByteProtocols(AirProtocolRegistry& r);
// Protocols 349, 376 and 380 (6A header, nibble sum).
void registerHeader6ANibbleSumProtocols(AirProtocolRegistry& r);
// Protocols 288, 299, 303, 321, 328, 336, 341 and 342 (single long-lead frames).
void registerLongLeadSingleFrameProtocols(AirProtocolRegistry& r);

// Protocols 435, 437, 447 and 451 (23 CB 26 01 header, byte sum).
void registerHeader23CB26Protocols(AirProtocolRegistry& r);
// Protocols 408, 478, 480 (0x15 header) and 476 (0x01 header): bit-count checks.
void registerPopcountCheckProtocols(AirProtocolRegistry& r);
// Protocols 432 and 446 (mode nibble over 0C, ending 0C .. AA).
void registerHeader0CAAProtocols(AirProtocolRegistry& r);
// Protocols 433, 441 (17-bit fields with parity) and 434 (three 9-bit groups).
void registerLongSpaceBitFieldProtocols(AirProtocolRegistry& r);
// Protocols 461, 464, 465 and 466 (6A header, nibble sums).
void registerHeader6AKeyCheckProtocols(AirProtocolRegistry& r);
// Protocols 439, 468 and 440 (blocks split by a space and a mark).
void registerBlockSeparatedProtocols(AirProtocolRegistry& r);
// Protocols 449, 456, 471, 472 and 479 (complement pairs with closing entries).
void registerComplementPairTailProtocols(AirProtocolRegistry& r);
// Protocols 469 and 470 (frames with a few tail bits, sent twice).
void registerTwiceSentTailBitProtocols(AirProtocolRegistry& r);
// Protocols 438, 448 and 454 (byte-sum checks).
void registerByteSumFrameProtocols(AirProtocolRegistry& r);
// Protocols 442, 443, 444, 452, 460 and 474 (nibble-sum checks).
void registerNibbleCheckFrameProtocols(AirProtocolRegistry& r);
// Protocols 453, 457, 459 and 467 (key code in the frame).
void registerKeyCodeFrameProtocols(AirProtocolRegistry& r);
// Protocols 407, 436, 445 and 473 (one frame, no check).
void registerPlainStateFrameProtocols(AirProtocolRegistry& r);

// Protocols 278, 279, 283, 296, 309, 330, 352, 356 and 358 (complement pairs).
void registerSixByteComplementPairProtocols(AirProtocolRegistry& r);
// Protocols 329, 339, 351, 357, 359, 379, 393 and 398 (14 bytes 23 CB 26 01).
void registerHeader23CB14ByteProtocols(AirProtocolRegistry& r);
// Protocols 332 and 404 (13 bytes) and 350 and 377 (17 bytes), nibble sums.
void registerNibbleSumLongFrameProtocols(AirProtocolRegistry& r);
// Protocols 291, 301 and 373 (12 bytes AA, byte sum).
void registerHeaderAA12ByteProtocols(AirProtocolRegistry& r);
// Protocols 310, 316, 323, 343 and 396 (single frames with their own checks).
void registerCheckedSingleFrameProtocols(AirProtocolRegistry& r);
// Protocols 314, 319, 360, 362 and 381 (two 4-byte frames in header groups).
void registerGroupedFourByteFrameProtocols(AirProtocolRegistry& r);
// Protocols 344, 348, 366 and 388 (4D with complements, sent twice).
void registerHeader4DComplementTwiceProtocols(AirProtocolRegistry& r);
// Protocols 305, 306 and 390 (nibble pairs, double lead, sent twice).
void registerNibblePairTwiceProtocols(AirProtocolRegistry& r);
// Protocols 294, 335, 378, 387 and 399 (52 bits and a short tail).
void registerShortTail52Protocols(AirProtocolRegistry& r);
// Protocols 289 and 369 (five one-byte frames).
void registerFiveOneByteFrameProtocols(AirProtocolRegistry& r);
// Protocols 320, 322, 340 and 395 (no lead).
void registerLeadlessFrameProtocols(AirProtocolRegistry& r);
// Protocols 333, 391, 397 and 405 (most significant bit first, repeated or packed).
void registerRepeatedMsbFrameProtocols(AirProtocolRegistry& r);

// Protocols 488, 490 and 496 (doubled-byte groups X X Y Y).
void registerDoubledByteGroupProtocols(AirProtocolRegistry& r);
// Protocols 508, 509 and 691 (an 8-byte and a 19-byte frame).
void registerEightAndNineteenByteProtocols(AirProtocolRegistry& r);
// Protocols 486, 487, 491 to 494, 497 to 501 and 507 (single frames with key frames).
void registerKeyFrameSingleProtocols(AirProtocolRegistry& r);
// Protocols 680 and 682 (35-bit frames, 680 with a check frame and timer frames).
void registerThirtyFiveBitTimerProtocols(AirProtocolRegistry& r);
// Protocols 681, 685 to 690 and 692 to 697 (frames carrying the whole state).
void registerFullStateProtocols(AirProtocolRegistry& r);

// Calls every family's registration function.
void registerAirProtocolFamilies(AirProtocolRegistry& r);

}  // namespace ir
