// SPDX-License-Identifier: GPL-3.0-or-later
// dongle-probe: tries the audio-jack infrared dongle by hand over the Qt
// Multimedia adapter.
//
//   dongle-probe ports                    the output ports the dongle sees
//   dongle-probe play [kind] [freq]       plays an NEC-like 38 kHz frame
//   dongle-probe learn [seconds]          learns a code, prints its runs
//
// Add --force to count the default output as a headset jack. The probe runs
// its own main queue on the Qt event loop.
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "emitters/AudioIrWaveform.h"
#include "emitters/MVAudioIrDevice.h"
#include "irengine/CodeCipher.h"
#include "irengine/IrCodeBlob.h"
#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"
#include "platform/UserDefaults.h"
#include "platform/qt/QtAudio.h"

namespace {

// A main queue on the Qt event loop of the main thread.
class QtTimerMainQueue final : public platform::MainQueue {
 public:
  // Must be constructed on the main thread, because the calling thread's id is what isMainThread()
  // later compares against.
  explicit QtTimerMainQueue(QObject* context) : context_(context), main_(std::this_thread::get_id()) {}
  void async(std::function<void()> fn) override {
    // The queued connection posts the call to the context's thread even when the caller is already
    // on it, so fn never runs inside async(). It waits until the event loop runs.
    QMetaObject::invokeMethod(context_, [fn = std::move(fn)]() { fn(); }, Qt::QueuedConnection);
  }
  platform::CancelHandle after(int64_t ms, std::function<void()> fn) override {
    // The caller and the timer share this handle: the function is reached only through fire(), and
    // the caller gets the handle back before the timer even exists.
    auto handle = platform::CancelHandle::wrap(std::move(fn));
    QObject* context = context_;
    // A negative delay becomes 0, and the upper bound of 2^30 ms, about 12 days, keeps the value
    // within int.
    const int delay = static_cast<int>(std::clamp<int64_t>(ms, 0, 1 << 30));
    // The timer is created by a posted call because a single-shot timer needs the event loop of
    // the thread it is made on, while after() may be called from another. The delay therefore
    // counts from when the loop handles that call.
    QMetaObject::invokeMethod(
        context_, [context, delay, handle]() { QTimer::singleShot(delay, context, [handle]() { handle.fire(); }); },
        Qt::QueuedConnection);
    return handle;
  }
  bool isMainThread() const override { return std::this_thread::get_id() == main_; }
  Date now() const override { return std::chrono::system_clock::now(); }

 private:
  // Not owned; main passes the address of a local object.
  QObject* context_;
  std::thread::id main_;
};

// Durations in microseconds, marks positive and spaces negative, strictly alternating. The header
// pair, 32 bit pairs and the closing pair make 68 values.
std::vector<int32_t> necFrame() {
  std::vector<int32_t> t = {9000, -4500};
  const uint32_t bits = 0x20DF10EF;
  // Bits go out lowest first, so the low byte 0xEF is sent as 1,1,1,1,0,1,1,1. Only the space
  // tells them apart: 1690 us for a one, 560 us for a zero.
  for (int i = 0; i < 32; ++i) {
    t.push_back(560);
    t.push_back(((bits >> i) & 1) ? -1690 : -560);
  }
  // The last bit is told by the length of its space, so a further mark has to end that space; the
  // long gap then closes the frame.
  t.push_back(560);
  t.push_back(-40000);
  return t;
}

void printRuns(const Bytes& blob) {
  const auto plain = ir::engineCipher().blobDecrypt(blob);
  if (plain.result < 0) {
    std::printf("the learned blob does not decipher (%d)\n", plain.result);
    return;
  }
  // The buffer is given its full size first because readRuns writes into it, then cut to the
  // number of runs it returns.
  std::vector<int32_t> units(audioir::kMaxRuns);
  units.resize(static_cast<size_t>(audioir::readRuns(plain.bytes, units)));
  std::printf("%zu runs (us, marks positive):", units.size());
  // A unit is 16 us and the sign comes from the position alone: 35 prints as 560 at index 0 and as
  // -560 at index 1.
  for (size_t i = 0; i < units.size(); ++i) std::printf(" %d", (i % 2 == 0 ? 16 : -16) * units[i]);
  std::printf("\n");
}

int usage() {
  std::fprintf(stderr, "usage: dongle-probe [--force] ports | play [kind] [freq] | learn [seconds]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  bool force = false;
  // The assignment inside the condition both records the flag and removes it, so --force may stand
  // anywhere without shifting the positions of the command and its values.
  std::erase_if(args, [&](const std::string& a) { return a == "--force" ? (force = true) : false; });
  if (args.empty()) return usage();

  QObject context;
  platform::setMainQueue(std::make_shared<QtTimerMainQueue>(&context));
  // The setting goes to the user defaults and nothing here clears it, so once it is kept, later
  // runs without --force find it too.
  if (force && !platform::UserDefaults::standard().setBool(std::string(project::kForceAudioDongleKey), true))
    std::cerr << "--force is not kept: the settings' folder refused it (in effect for this run)\n";
  platform::setAudioPlatform(platform::makeQtAudioPlatform());
  auto dongle = MVAudioIrDevice::getDevice();

  const std::string command = args[0];
  if (command == "ports") {
    for (const auto& port : platform::audioPlatform()->session()->currentOutputs()) {
      std::printf("%s (%s)\n", port.portType.c_str(), port.portName.c_str());
    }
    std::printf("dongle connected: %s\n", dongle->isConnected() ? "yes" : "no");
    return 0;
  }
  if (command == "play") {
    const int64_t kind = args.size() > 1 ? std::atoll(args[1].c_str()) : 0;
    // Text that is not a number gives 0 here, not the default of 38000, which applies only when
    // the argument is absent.
    const int32_t freq = args.size() > 2 ? std::atoi(args[2].c_str()) : 38000;
    const auto blob = ir::timingsToBlob(necFrame());
    if (!blob) return 1;
    dongle->setWexoType(kind);
    // quit() ends only a loop that is already running, so this counts on the completion arriving
    // after exec() below has started.
    const int code = dongle->sendIR(freq, *blob, [](std::shared_ptr<MVIrData>, int result) {
      std::printf("completed with %d\n", result);
      QCoreApplication::quit();
    });
    std::printf("start code %d, signal %lld us\n", code, static_cast<long long>(dongle->currentSendingSignalTime()));
    // After a refused start the loop is not entered, as it would have no completion to end it.
    if (code != MVIrDevice::kOk) return 1;
    return QCoreApplication::exec();
  }
  if (command == "learn") {
    const int32_t seconds = args.size() > 1 ? std::atoi(args[1].c_str()) : 30;
    const int code = dongle->learnIR(seconds, [](std::shared_ptr<MVIrData> data, int result) {
      std::printf("completed with %d\n", result);
      // Either the data or its blob can be null; then only the result code is printed.
      if (data && data->_data) {
        std::printf("quality %d, carrier %d\n", data->_quality, data->_freq);
        printRuns(*data->_data);
      }
      QCoreApplication::quit();
    });
    std::printf("start code %d; fire the remote at the dongle\n", code);
    if (code != MVIrDevice::kOk) return 1;
    return QCoreApplication::exec();
  }
  return usage();
}
