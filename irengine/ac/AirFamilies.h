// SPDX-License-Identifier: GPL-3.0-or-later
// Registration functions of the air-conditioner protocol families, one per
// family file. registerAirProtocolFamilies() calls each of them.
#pragma once

namespace ir {

class AirProtocolRegistry;

// Protocols 1 to 18, 201 to 203, 206, 227, 278, 279, 283, 296, 309, 330, 352,
// 356, 358, 449, 456, 471, 472, 479, 532, 579, 679, 708, 711 to 713, 749, 756
// and 766 (data bytes with complements).
void registerComplementPairProtocols(AirProtocolRegistry& r);

// Protocols 35, 36, 365, 367, 719 and 720 (C0/0C header, complement of the byte sum).
void registerHeaderC0CheckProtocols(AirProtocolRegistry& r);
// Protocols 303, 685, 686, 724 and 765 (13 bytes behind C3, byte sum).
void registerHeaderC3SumProtocols(AirProtocolRegistry& r);
// Protocols 39, 159, 228 and 242 (mode byte with a key-code nibble).
void registerKeyNibbleProtocols(AirProtocolRegistry& r);
// Protocols 66, 147, 149, 267, 268, 337, 680, 682 and 698 (35-bit frames, 680
// and 698 in pairs with a second 32-bit frame) and 148 (52 bits).
void registerThirtyFiveBitProtocols(AirProtocolRegistry& r);
// Protocols 233, 266, 272 and 346 (six bytes and four fixed bits).
void registerFiftyTwoBitProtocols(AirProtocolRegistry& r);
// Protocols 168, 169, 258, 281, 353 to 355, 697, 699, 718, 723, 743, 768 and
// 769 (83 06 header).
void registerHeader8306Protocols(AirProtocolRegistry& r);
// Protocols 76, 173, 438 and 448 (AA or BB header, byte sum).
void registerHeaderAASumProtocols(AirProtocolRegistry& r);
// Protocols 74, 94, 99, 146, 200 and 241 (single frames).
void registerSingleFrameProtocols(AirProtocolRegistry& r);
// Protocols 185, 687, 688 and 725 (56 header, nibble sum).
void registerHeader56NibbleSumProtocols(AirProtocolRegistry& r);
// Protocols 156, 394, 400, 474 and 762 (28 bits, most significant first, 4-bit check).
void registerMsb28CheckProtocols(AirProtocolRegistry& r);
// Protocols 250 (sent twice), 251 and 473 (byte separators).
void registerTwiceSentAndSeparatedProtocols(AirProtocolRegistry& r);

// Protocols 93, 161, 177, 229, 294, 335, 378, 387 and 399 (short lead, 52 bits with a check nibble).
void registerShortLead52Protocols(AirProtocolRegistry& r);
// Protocols 98, 204, 433 and 441 (bit fields closed by parity).
void registerParityFieldProtocols(AirProtocolRegistry& r);
// Protocols 155, 260, 305, 306, 390 and 700 (double lead, nibble pairs, sent twice).
void registerDoubleLeadNibblePairProtocols(AirProtocolRegistry& r);
// Protocols 160, 184, 259, 261, 262, 264, 265, 690, 696 and 757 (double lead, byte sum).
void registerDoubleLeadSumProtocols(AirProtocolRegistry& r);
// Protocols 27, 28, 344, 348, 366, 388, 482, 484, 485, 683, 684, 709, 710, 716,
// 717, 748 and 755 (4D B2 header, complement pairs).
void registerHeader4DB2Protocols(AirProtocolRegistry& r);
// Protocols 84, 97, 143, 145, 151 to 154, 197 to 199, 248, 469 and 470 (two frames).
void registerTwoFrameProtocols(AirProtocolRegistry& r);
// Protocols 172, 252, 253 and 340 (pulse-width bits).
void registerPulseWidthProtocols(AirProtocolRegistry& r);

// Protocols 274, 275, 292, 370, 372 and 375 (84 bits, mode and key nibbles).
void registerKeyNibble84BitProtocols(AirProtocolRegistry& r);
// Protocols 273, 284, 285, 286, 363, 432, 446 and 736 (mode code in b0).
void registerModeNibbleProtocols(AirProtocolRegistry& r);
// Protocols 298, 385, 386 and 402 (five bytes led by AA, byte sum).
void registerHeaderAAFiveByteProtocols(AirProtocolRegistry& r);
// Protocols 349, 376, 380, 465, 732 and 753 (9 bytes behind 6A, nibble sum).
void registerHeader6ANibbleSumProtocols(AirProtocolRegistry& r);
// Protocols 288, 299, 321, 328, 336, 341 and 342 (single long-lead frames).
void registerLongLeadSingleFrameProtocols(AirProtocolRegistry& r);

// Protocols 343, 408, 478, 480 (0x15 header), 316, 476, 693 and 764 (0x01 header):
// bit-count checks.
void registerPopcountCheckProtocols(AirProtocolRegistry& r);
// Protocols 322 and 434 (three 9-bit groups without a lead).
void registerNineBitGroupProtocols(AirProtocolRegistry& r);
// Protocols 461, 464 and 466 (6A header, nibble sums).
void registerHeader6AKeyCheckProtocols(AirProtocolRegistry& r);
// Protocols 439, 468 and 440 (blocks split by a space and a mark).
void registerBlockSeparatedProtocols(AirProtocolRegistry& r);
// Protocol 454 (complement of a byte sum).
void registerByteSumFrameProtocols(AirProtocolRegistry& r);
// Protocols 442, 443, 444 and 452 (nibble-sum checks).
void registerNibbleCheckFrameProtocols(AirProtocolRegistry& r);
// Protocols 453, 457, 459 and 467 (key code in the frame).
void registerKeyCodeFrameProtocols(AirProtocolRegistry& r);
// Protocols 407, 436 and 445 (one frame, no check).
void registerPlainStateFrameProtocols(AirProtocolRegistry& r);

// Protocols 21 to 25, 178, 195, 329 ... 398, 435 ... 451, 487, 681, 702 ... 707,
// 721, 722, 739, 740, 745, 763 and 767 (14 bytes 23 CB 26 01 and the same
// layout behind other headers, byte sum).
void registerHeader23CB14ByteProtocols(AirProtocolRegistry& r);
// Protocols 53, 54, 58, 350, 377, 460, 692, 726, 729, 752 and 754 (17 or 19
// bytes 40 00 14 80, nibble sum minus 8).
void registerHeader40001480Protocols(AirProtocolRegistry& r);
// Protocols 31, 32, 332, 404, 486, 727 and 770 (13 bytes 4D 75 B2 8A 0F, nibble sum).
void registerHeader4D75B2Protocols(AirProtocolRegistry& r);
// Protocols 45, 47, 291, 301 and 373 (12 bytes AA, byte sum).
void registerHeaderAA12ByteProtocols(AirProtocolRegistry& r);
// Protocols 310 and 323 (single frames with their own checks).
void registerCheckedSingleFrameProtocols(AirProtocolRegistry& r);
// Protocols 396, 737, 738 and 741 (15 bytes 14 63, or 6 for some keys).
void registerHeader1463Protocols(AirProtocolRegistry& r);
// Protocols 289, 369 and 730 (five one-byte frames).
void registerFiveOneByteFrameProtocols(AirProtocolRegistry& r);
// Protocols 320 and 395 (no lead).
void registerLeadlessFrameProtocols(AirProtocolRegistry& r);
// Protocols 333, 391, 397 and 405 (most significant bit first, repeated or packed).
void registerRepeatedMsbFrameProtocols(AirProtocolRegistry& r);

// Protocols 70, 71, 314, 319, 360, 362, 381, 488, 490, 496, 701, 715 and 731
// (four-byte groups x x y y).
void registerDoubledByteGroupProtocols(AirProtocolRegistry& r);
// Protocols 508, 509, 691, 694, 714, 733 and 744 (8-byte and 19-byte frames).
void registerEightAndNineteenByteProtocols(AirProtocolRegistry& r);
// Protocols 491 to 494, 497 to 501 and 507 (single frames with key frames).
void registerKeyFrameSingleProtocols(AirProtocolRegistry& r);
// Protocols 689 and 695 (frames carrying the whole state).
void registerFullStateProtocols(AirProtocolRegistry& r);

// Protocols 734, 735, 751 and 758 (01 10 00 40 BF FF 00, value/complement pairs).
void registerHeader0110PairProtocols(AirProtocolRegistry& r);
// Protocol 747 (13 bytes AA 5A, nibble-XOR check).
void registerHeaderAA5ANibbleXorProtocols(AirProtocolRegistry& r);
// Protocol 750 (4 bytes sent as bytes, complements, bytes).
void registerByteComplementByteProtocols(AirProtocolRegistry& r);
// Protocol 761 (three 4-byte groups without a lead).
void registerLeadlessMsbGroupProtocols(AirProtocolRegistry& r);

// Calls every family's registration function.
void registerAirProtocolFamilies(AirProtocolRegistry& r);

}  // namespace ir
