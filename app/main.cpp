// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <memory>

#include "app/StartWindow.h"
#include "platform/Audio.h"
#include "platform/Ble.h"
#include "platform/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/ProjectConstants.h"
#include "platform/TextToast.h"
#include "platform/UrlOpener.h"
#include "platform/qt/QtAudio.h"
#include "platform/qt/QtBle.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtUrlOpener.h"
#include "ui/kit/ProgressHUD.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Everything timed on the main queue runs on the Qt event loop.
  platform::setMainQueue(std::make_shared<platform::QtMainQueue>());
  platform::setUrlOpener(std::make_shared<platform::QtUrlOpener>());
  platform::setTextToast(std::make_shared<ui::HudTextToast>());
  platform::setDeviceProfile(platform::DeviceProfile::application());
  QApplication::setApplicationName(QString::fromUtf8(project::kApplicationName.data(),
                                                     static_cast<qsizetype>(project::kApplicationName.size())));
  // The audio platform goes in before anything makes the audio dongle; with no
  // usable output the dongle is simply not connected.
  platform::setAudioPlatform(platform::makeQtAudioPlatform());
  // Likewise the Bluetooth LE platform, before anything makes the accessory
  // manager; without an adapter the central reports "unsupported".
  platform::setBlePlatform(platform::makeQtBlePlatform());
  StartWindow window;
  window.show();
  const int code = QApplication::exec();
  platform::setTextToast(nullptr);
  platform::setMainQueue(nullptr);
  return code;
}
