// SPDX-License-Identifier: GPL-3.0-or-later
// pindle-probe: tries the Bluetooth infrared accessory by hand over the Qt
// Bluetooth adapter.
//
//   pindle-probe                  scans for 15 s and lists the accessories
//   pindle-probe NAME [--send]    then connects the one named NAME (30 s
//                                 time-out), prints its version and, with
//                                 --send, emits a fixed NEC-like code
//
// The probe runs the main queue on the Qt event loop.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emitters/MorvekBlueStd.h"
#include "irengine/CodeCipher.h"
#include "irengine/IrCodeBlob.h"
#include "platform/MainQueue.h"
#include "platform/qt/QtBle.h"
#include "platform/qt/QtMainQueue.h"

namespace {

// A 38 kHz NEC-like frame as run-length bytes (16-us units, bit 7 for marks).
Bytes fixtureCode() {
  std::vector<int> units = {562, 281};
  const uint32_t bits = 0x00FF30CF;
  for (int i = 0; i < 32; ++i) {
    units.push_back(35);
    units.push_back(((bits >> i) & 1) ? 105 : 35);
  }
  units.push_back(35);
  units.push_back(2500);
  Bytes plain;
  bool mark = true;
  for (int d : units) {
    for (; d > 0; d -= 127) plain.push_back(static_cast<uint8_t>((d > 127 ? 127 : d) | (mark ? 0x80 : 0)));
    mark = !mark;
  }
  return ir::engineCipher().blobEncrypt(plain).value_or(Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  platform::setMainQueue(std::make_shared<platform::QtMainQueue>());
  platform::setBlePlatform(platform::makeQtBlePlatform());
  const std::string wanted = argc > 1 ? argv[1] : "";
  const bool send = argc > 2 && std::strcmp(argv[2], "--send") == 0;

  auto manager = MorvekBlueStd::getDevice();
  std::vector<std::shared_ptr<MVBlueDevice>> found;
  const int code = manager->startScan(15, [&](std::shared_ptr<MVBlueDevice> d) {
    if (d) {
      std::printf("found \"%s\" %s\n", d->name.c_str(), d->identifier.c_str());
      found.push_back(d);
      return;
    }
    std::printf("scan ended, %zu accessories\n", found.size());
    if (wanted.empty()) {
      QCoreApplication::exit(0);
      return;
    }
    std::shared_ptr<MVBlueDevice> target;
    for (const auto& f : found) {
      if (f->name == wanted) target = f;
    }
    if (!target) {
      std::printf("no accessory named \"%s\"\n", wanted.c_str());
      QCoreApplication::exit(1);
      return;
    }
    QTimer::singleShot(0, [manager, target, send]() {
      const int c = manager->connect(target, 30, [manager, send](std::shared_ptr<MVBlueDevice> d, int state) {
        std::printf("connection %d\n", state);
        if (state == 0) {
          QCoreApplication::exit(1);
        } else if (state == 2 && d) {
          std::printf("version %s (%d), devId %s\n", d->version.c_str(), d->versionCode, d->devId.c_str());
          if (!send) {
            manager->close();
            QCoreApplication::exit(0);
            return;
          }
          const int s = manager->sendIR(38000, fixtureCode(), [manager](std::shared_ptr<MVIrData>, int done) {
            std::printf("send completed with %d\n", done);
            manager->close();
            QCoreApplication::exit(done == 0 ? 0 : 1);
          });
          std::printf("send answered %d\n", s);
          if (s != 0) QCoreApplication::exit(1);
        }
      });
      std::printf("connect answered %d\n", c);
      if (c != 0) QCoreApplication::exit(1);
    });
  });
  std::printf("scan answered %d (central state %d)\n", code, manager->bleState());
  if (code != 0) return 1;
  const int rc = QCoreApplication::exec();
  MorvekBlueStd::resetForTesting();
  platform::setMainQueue(nullptr);
  return rc;
}
