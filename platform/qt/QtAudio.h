// SPDX-License-Identifier: GPL-3.0-or-later
// The audio platform over Qt Multimedia (see platform/Audio.h).
//
// - Output: a QAudioSink in pull mode on a thread of its own (with its own
//   event loop) reads the queued buffers through a QIODevice. A buffer comes
//   back once the sink's processed time has passed its end, not when it was
//   merely read. The sink volume is the queue volume times the media volume;
//   the samples themselves are never scaled.
// - Input: a QAudioSource in push mode, cut into buffers of 9,216 samples,
//   delivered on the adapter's thread.
// - Route: the default output of QMediaDevices. Its port type is
//   "Headphones" when its description or id contains "head" (any case), or
//   when the user default named by project::kForceAudioDongleKey is set (for
//   jacks the system does not name), else "Speaker". A default output that
//   cannot take 48 kHz 16-bit stereo is reported as "Speaker", so sends answer
//   "no device" instead of playing nothing. A change of the outputs reports
//   reason 2 when a headset port disappeared, 1 when one appeared, else none.
// - Category, override and preferred rate and duration are only recorded
//   (they have no system effect here); activation does nothing.
// - Sound player: QMediaPlayer with a QAudioOutput.
//
// Make the platform on the Qt main thread after the application object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"

namespace platform {

namespace qtaudio {

// Whether `text` contains "head", ignoring case.
bool mentionsHead(std::string_view text);
// The port type of the default output.
std::string portTypeFor(std::string_view description, std::string_view id, bool forcedDongle);
// The output ports of the route: none without a default output.
std::vector<AudioPort> routePorts(bool hasDefaultOutput, std::string_view description, std::string_view id,
                                  bool supportsFormat, bool forcedDongle);
// The reason of a change from `before` to `after`: 2 when a headset port
// disappeared, 1 when one appeared, otherwise none.
std::optional<int> routeChangeReason(const std::vector<AudioPort>& before, const std::vector<AudioPort>& after);

}  // namespace qtaudio

// The Qt Multimedia platform, or a NoAudioPlatform when the program was built
// without the adapter.
std::shared_ptr<AudioPlatform> makeQtAudioPlatform();

}  // namespace platform
