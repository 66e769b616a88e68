// SPDX-License-Identifier: GPL-3.0-or-later
// The entry function: the interface language is fixed in the user defaults
// before the user-interface framework starts, the string table follows it,
// then the application runs with AppDelegate as its delegate.
//
// "--measure-launch" is for measuring: the process writes where its launch
// spent the time (one line on standard output) and ends itself once the
// first frame of the launch is drawn.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/AppDelegate.h"
#include "app/StartUp.h"
#include "app/screens/AlreadyRunningNotice.h"
#include "app/screens/ShellScreens.h"
#include "family/EmojiConvertor.h"
#include "family/MVIMDataManager.h"
#include "net/MVWebService.h"
#include "net/MVWebServiceFallbacks.h"
#include "platform/AmrVoice.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Ble.h"
#include "platform/DataFolderDoor.h"
#include "platform/DataFolderLock.h"
#include "platform/DeviceProfile.h"
#include "platform/LaunchTimes.h"
#include "platform/LinuxReachability.h"
#include "platform/LoopbackMessaging.h"
#include "platform/MessagingDevice.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/ProjectConstants.h"
#include "platform/Reachability.h"
#include "platform/SimAudio.h"
#include "platform/Strings.h"
// Qt's "emit" keyword would hide the simulated accessory's member of that name.
#pragma push_macro("emit")
#undef emit
#include "platform/SimBle.h"
#pragma pop_macro("emit")
#include "platform/qt/LinuxWifiInfo.h"
#include "platform/qt/QtAudio.h"
#include "platform/qt/QtBle.h"
#include "platform/qt/QtCamera.h"
#include "platform/qt/QtImageDecoder.h"
#include "platform/qt/QtPasteboard.h"
#include "ui/kit/AssetCatalog.h"
#include "ui/kit/CameraQrReaderView.h"
#include "ui/kit/ComeForward.h"
#include "ui/kit/FirstFrame.h"
#include "ui/kit/LaunchMeasure.h"
#include "ui/kit/Window.h"
#include "ui/widgets/RotationRule.h"

namespace {

constexpr const char* kMeasureLaunchSwitch = "--measure-launch";
// How long a second start waits for the running copy to answer.
constexpr int kComeForwardWaitMs = 5000;

bool hasSwitch(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

// This start found another copy running on the data folder: that copy is
// asked to bring its window forward, and this one ends saying so.
int startedTwice(int argc, char** argv) {
  const std::string folder = platform::Paths::documents();
  const std::string name(project::kApplicationName);
  // A window at once, in the user's language, while the running copy is
  // asked (a start from a desktop menu has no standard error to read).
  // Nothing of the data folder is written.
  platform::setDeviceProfile(platform::DeviceProfile::application());
  platform::setLanguage(startup::stringTableLanguage());
  auto notice = std::make_shared<AlreadyRunningNotice>(
      folder, ui::quitApplication, [folder](std::function<void(bool)> answered) {
        platform::askToComeForwardInBackground(folder, kComeForwardWaitMs, std::move(answered));
      });
  ui::Application::run(argc, argv, notice);
  if (notice->answered()) {
    std::cerr << name << " is already running on the data folder " << folder
              << ": its window was brought to the front, and this second start ends.\n";
    return 0;
  }
  std::cerr << name << " is already running on the data folder " << folder
            << " and did not answer. Only one copy can use a data folder at a time: close the other copy (or end it "
               "if it does not respond), or start this one on another data folder (MORVEK_HOME).\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool measuring = hasSwitch(argc, argv, kMeasureLaunchSwitch);
  if (measuring) platform::launch_times::start();
  // The data folder holds the user's token, chats and settings: nothing the
  // application writes there is for other accounts of the machine.
  platform::Paths::keepPrivate();
  // A file of the data folder that the list of kept files misses is still
  // written (and said on standard error): nothing of the user's is lost to
  // a missing row. The test programs refuse it instead.
  platform::setUnlistedWrite(platform::UnlistedWrite::writtenAndSaid);
  // One copy per data folder: a second start brings the running copy's
  // window forward and ends, instead of writing the same files beside it.
  // The lock lives as long as the process.
  static std::unique_ptr<platform::DataFolderLock> folderLock;
  folderLock = std::make_unique<platform::DataFolderLock>(platform::Paths::documents());
  if (folderLock->state() == platform::DataFolderLock::State::taken) return startedTwice(argc, argv);
  if (folderLock->state() == platform::DataFolderLock::State::unlocked)
    std::cerr << "the data folder " << platform::Paths::documents()
              << " cannot be locked (" << folderLock->why() << "): a second copy started on it is not noticed\n";
  // The phone-sized profile with this machine's identifier; its platform
  // level is the system version the language rule compares with.
  platform::setDeviceProfile(platform::DeviceProfile::application());
  startup::fixLanguage(platform::deviceProfile().platformLevel);
  platform::setLanguage(startup::stringTableLanguage());
  // Keys the chosen table lacks show as themselves; they are named once.
  platform::reportMissingTranslations();

  // Tracked actions are kept as JSON lines in the data folder.
  platform::setAnalytics(std::make_shared<platform::RecordingAnalytics>(platform::Paths::documents()));
  // The built-in code database answers what the servers cannot.
  MVWebServiceFallbacks::install(MVWebService::sharedWebService());
  platform::setReachability(std::make_shared<platform::LinuxReachability>());
  platform::setImageDecoder(std::make_shared<platform::QtImageDecoder>());
  // The Wi-Fi name the socket screens compare with.
  platform::setWifiInfo(std::make_shared<platform::LinuxWifiInfo>());
  // Every screen follows the user default "Portrait".
  ui::RotationRule::install();
  registerShellScreens();
  // Codes are read with zbar from the camera or a chosen picture.
  ui::CameraQrReaderView::install();
  // The expression panel shows Unicode emoji.
  app::CommonTools::setEmojiConverter(std::make_shared<EmojiConvertorAdapter>());
  // Messaging runs on an in-process service: one client for this
  // application, installed before launch makes the facade its delegate. The
  // groups the user joined are kept in the data folder.
  auto messaging = platform::LoopbackMessagingService::create(platform::LoopbackMessagingService::Delivery::Worker,
                                                              platform::Paths::caches() + "/loopback-media",
                                                              platform::Paths::documents() + "/messaging-groups.json");
  // Its message ids go past those of the messages kept from earlier runs.
  messaging->setStoredMessageNumber([] { return MVIMDataManager::sharedManager()->largestMessageNumber(); });
  auto client = messaging->makeClient();
  // Voice messages are recorded and played over the audio platform installed
  // below (AMR files); without a sound input a recording fails.
  client->setVoiceRecorder(std::make_shared<platform::AmrVoiceRecorder>());
  client->setVoicePlayer(std::make_shared<platform::AmrVoicePlayer>());
  platform::MessagingDevice::shared().setClient(client);

  return ui::Application::run(argc, argv, std::make_shared<AppDelegate>(), [measuring] {
    // Another start on this data folder asks for the window.
    ui::bringWindowForwardOnRequest(folderLock->requests(), platform::answerComeForward);
    if (measuring) ui::measureLaunch(ui::quitApplication, std::cout);
    // Names of the image manifest that are only drawn as placeholders, told
    // once so that missing art is noticed (after the first frame: telling
    // looks at every name's file).
    ui::afterFirstFrame([] { ui::AssetCatalog::shared().reportMissingArt(); });
    // The audio platform goes in before anything makes the audio dongle; with
    // no usable output the dongle is simply not connected. Likewise the
    // Bluetooth LE platform before anything makes the accessory manager;
    // without an adapter the central reports "unsupported".
    // MORVEK_SIMULATED_DONGLE=1: the simulated audio platform with the
    // dongle plugged in, naming each code it plays on standard error.
    const char* dongle = std::getenv("MORVEK_SIMULATED_DONGLE");
    if (dongle && *dongle) {
      auto audio = std::make_shared<platform::SimAudio>();
      audio->simSession()->setOutputPorts({"Headphones"});
      audio->setSentCodeReport(&std::cerr);
      platform::setAudioPlatform(audio);
    } else {
      platform::setAudioPlatform(platform::makeQtAudioPlatform());
    }
    // The camera the QR reader shows; without one it reads chosen pictures.
    platform::setCameraPlatform(platform::makeQtCameraPlatform());
    // Copying in the chat goes to the system clipboard.
    platform::setGeneralPasteboard(std::make_shared<platform::QtPasteboard>());
    // MORVEK_SIMULATED_PINDLE=<name>: one simulated accessory advertising
    // " <name>" in place of the Bluetooth adapter, for trying the accessory
    // screens without one. It keeps what is downloaded while the program runs
    // and names each code it is asked to send on standard error.
    const char* simulated = std::getenv("MORVEK_SIMULATED_PINDLE");
    if (simulated && *simulated) {
      auto ble = std::make_shared<platform::SimBle>();
      platform::SimPindleOptions options;
      options.name = " " + std::string(simulated);
      options.reportSent = &std::cerr;
      static std::shared_ptr<platform::SimPindle> pindle;
      pindle = platform::SimPindle::create(ble->central(), options);
      platform::setBlePlatform(ble);
    } else {
      platform::setBlePlatform(platform::makeQtBlePlatform());
    }
  });
}
