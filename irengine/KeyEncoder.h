// SPDX-License-Identifier: GPL-3.0-or-later
// The key encoder: turns a key number of the built-in collection into the
// timings of one infrared signal (through its 8-byte key record, which names
// one of 40 protocol numbers and carries the code bytes) and writes the code
// blob. It also reports the carrier when the protocol fixes one, and makes the
// second code of a toggle key when asked.
#pragma once

#include "irengine/IrCodeBlob.h"
#include "irengine/KeyRecordTable.h"

namespace ir {

// Longest signal a protocol writes (protocol 32).
inline constexpr int kKeyEncoderMaxEntries = 271;

// Writes the key's timings into `timings` (cleared first) and returns their
// count, before any merging. 0, with `carrier` 0, when the key number is
// outside the table, its protocol is not 1 to 40, or the protocol has no
// encoder (15, 23, 24, 25, 28, 39). `carrier` is set to the protocol's
// carrier in Hz, or 0 when it names none. `toggle` is 0 for the first code of
// a key and 1 for the second code of a toggle key.
int encode_key_timings(const KeyRecordTable& table, long long keyNumber, int& carrier, int toggle,
                       IrTimingArray& timings);

// The same, then the blob writer: the blob length (take the bytes with
// ir_blob_data), or 0 for no code.
int encode_key(const KeyRecordTable& table, long long keyNumber, int& carrier, int toggle, IrBlobBuffer& blob,
               CodeCipher& cipher = engineCipher());
// Over the table in use (keyRecordTable()).
int encode_key(long long keyNumber, int& carrier, int toggle, IrBlobBuffer& blob, CodeCipher& cipher = engineCipher());

}  // namespace ir
