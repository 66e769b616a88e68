// SPDX-License-Identifier: GPL-3.0-or-later
// The byte formats of the maker's devices, to and from the application's one
// code format (an enciphered code blob with its carrier beside it):
//
//  - the device payload, the compact timing form the Bluetooth accessory
//    emits and the smart socket receives scrambled;
//  - the accessory's and the socket's learned signals, turned back into a
//    code blob;
//  - the remote image the accessory stores in one of its storage locations.
//
// Durations are counted in units of 16 microseconds. Carriers passed in:
// 0 to 29 pick an entry of the carrier table, 30 to 255 and negative values
// mean 38000 Hz, values above 255 are hertz.
//
// Every blob read here is deciphered, and every blob made here enciphered,
// with this unit's own code cipher instance (same key as every other). The
// operations keep no state, and answer nothing (or 0 bytes) for missing,
// empty, undecipherable or malformed input; a reply is never read past its
// received bytes. Nothing here throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emitters/MVIrData.h"
#include "emitters/MVLiteRemote.h"
#include "irengine/CodeCipher.h"
#include "platform/Types.h"

class BlueAirImageTable;

class MorvekDevUtil {
 public:
  static constexpr int32_t kUnitMicros = 16;
  // Longest remote image the accessory stores.
  static constexpr size_t kMaxImageLength = 4096;
  // Longest device payload (raw form: 4 header bytes and at most 897 data bytes).
  static constexpr size_t kMaxDevicePayload = 901;
  // First byte of the socket's learned-signal reply.
  static constexpr uint8_t kSocketReplyTag = 102;

  // The unit's own code cipher instance, keyed like every other on first use.
  static ir::CodeCipher& cipher();
  static void resetCipherForTesting(const ir::CodeCipher::Key& key, const ir::CodeCipher::Readings& readings);

  // The carrier in hertz of a carrier value (see above).
  static int32_t resolveCarrier(int32_t carrier);
  // The accessory's key locations for key-map version 0 (29 of them); no
  // location is valid for any other version.
  static bool isValidBlueKeyLocation(int32_t version, int32_t location);
  // The air-conditioner protocol number carried by a remote id, or 0: the id
  // must be exactly 16 hexadecimal digits (hyphens and underscores between
  // them ignored) whose 1st, 4th and 5th digits are 0, 0 and 2; the number
  // is then the hexadecimal value of the 10th to 12th digits.
  static int32_t protocolFromRemoteId(const std::optional<std::string>& remoteId);

  // The remote image of a compact remote for the accessory (at most 4096
  // bytes). An air conditioner of kind 1 takes its protocol's image from
  // the shipped image table; keyed remotes (kind 0, or kind 2 for an air
  // conditioner) carry one code per valid location. Sorts the remote's keys
  // and codes in place and sets bit 0 of `extra_flag` when a number-layer
  // location is used. The first argument is not read.
  static std::optional<Bytes> buildBlueRemote(int32_t unused, int32_t version,
                                              const std::shared_ptr<MVLiteRemote>& remote);
  // The same with images from `airImages`.
  static std::optional<Bytes> buildBlueRemote(int32_t unused, int32_t version,
                                              const std::shared_ptr<MVLiteRemote>& remote,
                                              const BlueAirImageTable& airImages);

  // The keys of a compact remote whose codes its remote image holds, in the
  // image's order: on each valid location of `version`, the first key (by
  // location, keys of one location in the compact remote's order) with a
  // code the accessory can take, until the image is full. The accessory
  // keeps these and no others; the key-map screen labels its keys with
  // them. Neither the remote nor its keys are reordered. Empty for a
  // missing remote and for an air conditioner sent by its protocol (whose
  // image carries no keys).
  static std::vector<std::shared_ptr<MVLiteKey>> imageKeys(int32_t version,
                                                           const std::shared_ptr<MVLiteRemote>& remote);

  // The device payload of a code blob for the accessory (at most 901 bytes).
  // The first argument is not read.
  static std::optional<Bytes> blueIrOut(int32_t unused, int32_t freq, const std::optional<Bytes>& data);
  // A code learned by the accessory (variable-length durations, mark first)
  // as a new code blob with carrier `freq` and a quality rating.
  static std::shared_ptr<MVIrData> blueIrIn(int32_t freq, const std::optional<Bytes>& data);
  // The smart socket's infrared payload of a code blob: the device payload's
  // length (2 bytes, little-endian) and the payload scrambled.
  static std::optional<Bytes> socketIrOut(int32_t freq, const std::optional<Bytes>& data);
  // A code learned by the smart socket, from its reply, as a new code blob.
  static std::shared_ptr<MVIrData> socketIrIn(const std::optional<Bytes>& reply);
};

namespace ir {

// The pulse-width clusters that rate a learned signal: at most 4, each with
// its count, sum and whole-number average (microseconds).
struct IrMarkClusters {
  struct Cluster {
    int64_t count = 0;
    int64_t sum = 0;
    int64_t average = 0;
  };
  std::array<Cluster, 4> clusters{};
  int count = 0;
};

// Adds one mark width to the cluster whose average is nearest (the first on
// a tie), or starts a new cluster when that average is less than five times
// the distance. Nothing happens when 4 clusters exist.
void ir_mark_cluster_add(IrMarkClusters& clusters, int64_t micros);
// 0 good (1 or 2 widths), 1 fair (3), 2 poor (none or 4).
int32_t ir_mark_quality(const IrMarkClusters& clusters);

// Deciphers a whole code blob with the unit's cipher and appends its device
// payload to `out` (whose size is the write offset): the compressed form
// when it exists and is shorter, else the raw form. Answers the number of
// bytes appended, 0 on failure (nothing appended).
size_t ir_blob_to_device_payload(Bytes& out, int32_t carrier, std::span<const uint8_t> blob);

}  // namespace ir
