// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt audio adapter's mapping from the system's outputs to route ports and
// route-change reasons.
#include <gtest/gtest.h>

#include "platform/qt/QtAudio.h"

namespace {

using platform::AudioPort;
namespace qa = platform::qtaudio;

// The type is "Headphones" when the description or the id names headphones or a headset, in upper
// or lower case, or when forced. In the second case only the id says so. Everything else, empty
// texts included, is "Speaker".
TEST(QtAudioMapping, PortTypeOfTheDefaultOutput) {
  struct Case {
    const char* description;
    const char* id;
    bool forced;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"Built-in Audio Headphones", "alsa_output.pci.analog-stereo", false, "Headphones"},
      {"Built-in Audio Analog Stereo", "alsa_output.pci.analog-stereo.HEADPHONE", false, "Headphones"},
      {"USB HEADSET", "usb-1", false, "Headphones"},
      {"Built-in Audio Analog Stereo", "alsa_output.pci.analog-stereo", false, "Speaker"},
      {"Built-in Audio Analog Stereo", "alsa_output.pci.analog-stereo", true, "Headphones"},
      {"", "", false, "Speaker"},
  };
  for (const auto& c : cases) EXPECT_EQ(qa::portTypeFor(c.description, c.id, c.forced), c.type) << c.description;
}

// With no output the list is empty even when forced. The type passed in is "Headphones" for each
// case, so the "Speaker" in the last one comes from the unsupported format alone.
TEST(QtAudioMapping, RoutePorts) {
  struct Case {
    const char* name;
    bool hasOutput;
    bool supportsFormat;
    bool forced;
    std::vector<std::string> types;
  };
  const std::vector<Case> cases = {
      {"no default output", false, true, true, {}},
      {"headphones", true, true, false, {"Headphones"}},
      // An output that cannot take 48 kHz 16-bit stereo is no dongle, forced or not.
      {"headphones without the format", true, false, true, {"Speaker"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> types;
    for (const auto& p : qa::routePorts(c.hasOutput, "Headphones", "hp", c.supportsFormat, c.forced)) types.push_back(p.portType);
    EXPECT_EQ(types, c.types) << c.name;
  }
}

// Ports are compared by name as well as type, so going from the jack to the USB headset counts as
// a change. A headset that was there and is gone gives 2, even if another replaces it; one that
// only arrives gives 1. Changes without a headset on either side give no reason, and neither does
// an unchanged list.
TEST(QtAudioMapping, ReasonFromTwoPortLists) {
  const AudioPort head{"Headphones", "Jack"};
  const AudioPort usbHead{"Headphones", "USB"};
  const AudioPort speaker{"Speaker", "Jack"};
  struct Case {
    const char* name;
    std::vector<AudioPort> before;
    std::vector<AudioPort> after;
    std::optional<int> reason;
  };
  const std::vector<Case> cases = {
      {"unplugged", {head}, {speaker}, 2},
      {"output gone", {head}, {}, 2},
      {"plugged in", {speaker}, {head}, 1},
      {"first output", {}, {head}, 1},
      {"headset swapped", {head}, {usbHead}, 2},
      {"no headset either way", {speaker}, {}, std::nullopt},
      {"unchanged", {head}, {head}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qa::routeChangeReason(c.before, c.after), c.reason) << c.name;
}

}  // namespace
