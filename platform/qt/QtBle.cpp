// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtBle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "irengine/CodeCipher.h"
#include "platform/MainQueue.h"

namespace platform {
namespace qtble {

// Runs a Bluetooth LE central on Qt and reports its events to delegates through the main queue;
// without MORVEK_HAVE_QT_BLE just the helper functions and a NoBlePlatform are built. The central
// scans, keeps one peripheral object per device identifier and starts or ends links. A peripheral
// owns the Qt controller of its link, and calls go in the order connect, discoverServices,
// discoverCharacteristics for a service, then reads, writes and notification switching. Qt signals
// fill queues of pending writes and held notifications, which decide when an update is posted. A
// linked flag keeps one lost link from being reported twice.
uint32_t propertyBits(int qtFlags) {
  // Qt uses the attribute protocol's own bit values.
  return static_cast<uint32_t>(qtFlags) & (kBlePropRead | kBlePropWriteWithoutResponse | kBlePropWrite |
                                           kBlePropNotify | kBlePropIndicate);
}

// A missing adapter outranks the host mode, so (false, 1) gives kBleStateUnsupported. With an
// adapter, mode 0 alone counts as off.
int centralStateFor(bool adapterValid, int hostMode) {
  if (!adapterValid) return kBleStateUnsupported;
  return hostMode == 0 ? kBleStatePoweredOff : kBleStatePoweredOn;
}

// Upper-casing before hashing gives the same identifier whatever letter case the address arrives
// in. Changing this step or the hash would give known devices new identifiers.
std::string identifierForAddress(std::string_view address) {
  std::string upper(address);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto u = ir::ir_uuid_v5(upper);
  // Sixteen bytes print as 32 hex digits plus four hyphens, 36 characters; the 37th place holds
  // the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", u[0], u[1],
                u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
  return text;
}

}  // namespace qtble
}  // namespace platform

#ifndef MORVEK_HAVE_QT_BLE

namespace platform {
std::shared_ptr<BlePlatform> makeQtBlePlatform() { return std::make_shared<NoBlePlatform>(); }
}  // namespace platform

#else

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QObject>

#include <deque>
#include <map>
#include <vector>

namespace platform {
namespace {

Bytes toBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }
QByteArray toQt(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())); }
std::string toStd(const QString& s) { return s.toStdString(); }

class QtBleCentral;
class QtBlePeripheral;

// Ties a Qt characteristic handle to the service object that carries out its reads and writes.
class QtBleCharacteristic final : public BleCharacteristic {
 public:
  QtBleCharacteristic(QLowEnergyCharacteristic ch, QLowEnergyService* service) : ch_(std::move(ch)), service_(service) {}
  std::string uuid() const override { return toStd(ch_.uuid().toString(QUuid::WithoutBraces)); }
  uint32_t properties() const override { return qtble::propertyBits(static_cast<int>(ch_.properties().toInt())); }
  std::optional<Bytes> value() const override { return last_; }

  QLowEnergyCharacteristic ch_;
  // Not owned: it points at the object held by the QtBleService that listed this characteristic,
  // and is valid only as long as that object.
  QLowEnergyService* service_;
  // The last value handed to a delegate, set by postUpdate when its queued call runs. A
  // notification still held behind a write does not show here yet.
  std::optional<Bytes> last_;
};

// Starts as a bare UUID from service discovery. The Qt service object and the characteristics are
// filled in by discoverCharacteristics, so characteristics() is empty until details have been
// discovered.
class QtBleService final : public BleService {
 public:
  explicit QtBleService(QBluetoothUuid uuid) : uuid_(std::move(uuid)) {}
  std::string uuid() const override { return toStd(uuid_.toString(QUuid::WithoutBraces)); }
  std::vector<std::shared_ptr<BleCharacteristic>> characteristics() const override {
    return {chars_.begin(), chars_.end()};
  }

  QBluetoothUuid uuid_;
  QLowEnergyService* service_ = nullptr;  // owned by qtService_
  std::unique_ptr<QLowEnergyService> qtService_;
  std::vector<std::shared_ptr<QtBleCharacteristic>> chars_;
};

// One device, kept by the central across connections, while its controller, services and queues
// last for one connection and go in dropController. It has to be owned by a shared_ptr, because
// post and the signal handlers reach it through weak_from_this.
class QtBlePeripheral final : public BlePeripheral, public std::enable_shared_from_this<QtBlePeripheral> {
 public:
  QtBlePeripheral(std::weak_ptr<QtBleCentral> central, const QBluetoothDeviceInfo& info)
      : central_(std::move(central)), info_(info), identifier_(qtble::identifierForAddress(toStd(info.address().toString()))) {}
  ~QtBlePeripheral() override { dropController(); }

  std::string identifier() const override { return identifier_; }
  std::optional<std::string> name() const override {
    if (info_.name().isEmpty()) return std::nullopt;
    return toStd(info_.name());
  }
  void setDelegate(std::weak_ptr<BlePeripheralDelegate> delegate) override { delegate_ = std::move(delegate); }

  void discoverServices() override {
    if (controller_) controller_->discoverServices();
  }
  std::vector<std::shared_ptr<BleService>> services() const override { return {services_.begin(), services_.end()}; }

  // Creates the Qt service object on the first request and reuses it afterwards. The result comes
  // later through the delegate; without a controller, or when Qt gives no service object, nothing
  // is posted.
  void discoverCharacteristics(const std::shared_ptr<BleService>& service) override {
    auto s = std::dynamic_pointer_cast<QtBleService>(service);
    if (!s || !controller_) return;
    if (!s->qtService_) {
      s->qtService_.reset(controller_->createServiceObject(s->uuid_));
      s->service_ = s->qtService_.get();
      if (!s->service_) return;
      // The signals are connected before discoverDetails, as the stateChanged handler is what
      // reports the characteristics.
      wireService(s);
    }
    // Details already known cause no further state change, so a repeated request has to be
    // answered from here.
    if (s->service_->state() == QLowEnergyService::RemoteServiceDiscovered) {
      reportCharacteristics(s);
    } else {
      s->service_->discoverDetails();
    }
  }

  void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) override {
    auto ch = std::dynamic_pointer_cast<QtBleCharacteristic>(characteristic);
    if (!ch || !ch->service_) return;
    const auto cccd = ch->ch_.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    if (!cccd.isValid()) return;
    // Indications are chosen only when notifications are not offered: properties 0x20 enable
    // indications, while 0x30 (both bits) enables notifications.
    const bool indicate = (ch->properties() & kBlePropIndicate) && !(ch->properties() & kBlePropNotify);
    ch->service_->writeDescriptor(cccd, enabled ? (indicate ? QLowEnergyCharacteristic::CCCDEnableIndication
                                                            : QLowEnergyCharacteristic::CCCDEnableNotification)
                                                : QLowEnergyCharacteristic::CCCDDisable);
  }

  void writeValue(const Bytes& value, const std::shared_ptr<BleCharacteristic>& characteristic) override {
    auto ch = std::dynamic_pointer_cast<QtBleCharacteristic>(characteristic);
    if (!ch || !ch->service_) return;
    // Queued before the write is issued, so a notification that arrives from here on is held until
    // the write is settled.
    pendingWrites_.push_back(ch);
    ch->service_->writeCharacteristic(ch->ch_, toQt(value), QLowEnergyService::WriteWithResponse);
  }

  void readValue(const std::shared_ptr<BleCharacteristic>& characteristic) override {
    auto ch = std::dynamic_pointer_cast<QtBleCharacteristic>(characteristic);
    if (!ch || !ch->service_) return;
    pendingReads_.push_back(ch);
    ch->service_->readCharacteristic(ch->ch_);
  }

  // Called by the central.
  void connectNow();
  void disconnectNow() {
    if (controller_) controller_->disconnectFromDevice();
  }
  void setInfo(const QBluetoothDeviceInfo& info) { info_ = info; }
  // Forgets everything tied to the current connection. Held notifications and pending operations
  // are discarded without events to the delegate.
  void dropController() {
    services_.clear();
    pendingWrites_.clear();
    pendingReads_.clear();
    held_.clear();
    if (controller_) {
      // Signals are cut first so that late ones from the old controller cannot reach this
      // peripheral, for example after a new connection was begun. Deletion is deferred because
      // this can run inside one of the controller's own signals.
      QObject::disconnect(controller_.get(), nullptr, nullptr, nullptr);
      controller_.release()->deleteLater();
    }
  }

 private:
  // Queues a delegate call without keeping the peripheral alive. The delegate is looked up when
  // the call runs, so one set in the meantime receives the event, and the event is dropped if
  // either object is gone.
  template <typename Fn>
  void post(Fn fn) {
    std::weak_ptr<QtBlePeripheral> weak = weak_from_this();
    mainQueue().async([weak, fn = std::move(fn)]() {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate_.lock()) fn(self, *d);
    });
  }

  // Maps Qt's handle back to the object listed in chars_, so events carry the same pointer the
  // delegate got from characteristics(). Gives null when the handle is not listed.
  std::shared_ptr<QtBleCharacteristic> find(const std::shared_ptr<QtBleService>& s, const QLowEnergyCharacteristic& c) {
    for (const auto& ch : s->chars_) {
      if (ch->ch_ == c) return ch;
    }
    return nullptr;
  }

  // Rebuilds the list with new objects on each report. Later notifications and reads are matched
  // against this list, so they carry the new objects and not those from an earlier report.
  void reportCharacteristics(const std::shared_ptr<QtBleService>& s) {
    s->chars_.clear();
    for (const auto& c : s->service_->characteristics()) s->chars_.push_back(std::make_shared<QtBleCharacteristic>(c, s->service_));
    post([s](const std::shared_ptr<QtBlePeripheral>& self, BlePeripheralDelegate& d) {
      d.peripheralDidDiscoverCharacteristics(self, s, std::nullopt);
    });
  }

  // A write confirmed or failed: its event, then the notifications held behind it.
  void writeDone(const std::shared_ptr<QtBleCharacteristic>& ch, std::optional<BleError> error) {
    // Confirmations are taken to arrive in the order of the writes, so the oldest entry is the one
    // settled.
    if (!pendingWrites_.empty()) pendingWrites_.pop_front();
    post([ch, error](const std::shared_ptr<QtBlePeripheral>& self, BlePeripheralDelegate& d) {
      d.peripheralDidWriteValue(self, ch, error);
    });
    // Held notifications wait for the last pending write. With two writes pending and one
    // notification held, the first confirmation posts only its own event; the second posts its
    // event and then the notification.
    if (!pendingWrites_.empty()) return;
    auto held = std::move(held_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // notifications are added.
    held_.clear();
    for (auto& [hch, value] : held) postUpdate(hch, value, std::nullopt);
  }

  // Stores the value inside the queued call, just before the delegate is told, so that value() and
  // the event agree at that moment.
  void postUpdate(const std::shared_ptr<QtBleCharacteristic>& ch, const Bytes& value, std::optional<BleError> error) {
    post([ch, value, error](const std::shared_ptr<QtBlePeripheral>& self, BlePeripheralDelegate& d) {
      ch->last_ = value;
      d.peripheralDidUpdateValue(self, ch, value, error);
    });
  }

  // Handlers hold weak pointers because the service owns the Qt object, and strong ones stored in
  // its connections would form a cycle. With the Qt object as context, the connections end with
  // it.
  void wireService(const std::shared_ptr<QtBleService>& s) {
    std::weak_ptr<QtBlePeripheral> weak = weak_from_this();
    std::weak_ptr<QtBleService> ws = s;
    QLowEnergyService* q = s->service_;
    QObject::connect(q, &QLowEnergyService::stateChanged, q, [weak, ws](QLowEnergyService::ServiceState state) {
      auto self = weak.lock();
      auto s = ws.lock();
      if (self && s && state == QLowEnergyService::RemoteServiceDiscovered) self->reportCharacteristics(s);
    });
    QObject::connect(q, &QLowEnergyService::characteristicChanged, q,
                     [weak, ws](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                       auto self = weak.lock();
                       auto s = ws.lock();
                       if (!self || !s) return;
                       auto ch = self->find(s, c);
                       if (!ch) return;
                       // Posting now would let the delegate see the notification before the
                       // confirmation of the write that may have caused it.
                       if (!self->pendingWrites_.empty()) {
                         self->held_.emplace_back(ch, toBytes(value));
                       } else {
                         self->postUpdate(ch, toBytes(value), std::nullopt);
                       }
                     });
    QObject::connect(q, &QLowEnergyService::characteristicRead, q,
                     [weak, ws](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                       auto self = weak.lock();
                       auto s = ws.lock();
                       if (!self || !s) return;
                       if (!self->pendingReads_.empty()) self->pendingReads_.pop_front();
                       // Read results are posted at once, even while a write is pending; only
                       // notifications are held.
                       if (auto ch = self->find(s, c)) self->postUpdate(ch, toBytes(value), std::nullopt);
                     });
    QObject::connect(q, &QLowEnergyService::characteristicWritten, q,
                     [weak, ws](const QLowEnergyCharacteristic& c, const QByteArray&) {
                       auto self = weak.lock();
                       auto s = ws.lock();
                       if (!self || !s) return;
                       self->writeDone(self->find(s, c), std::nullopt);
                     });
    QObject::connect(q, &QLowEnergyService::errorOccurred, q, [weak](QLowEnergyService::ServiceError error) {
      auto self = weak.lock();
      if (!self) return;
      if (error == QLowEnergyService::CharacteristicWriteError && !self->pendingWrites_.empty()) {
        self->writeDone(self->pendingWrites_.front(), BleError{static_cast<int>(error), "write failed"});
      } else if (error == QLowEnergyService::CharacteristicReadError && !self->pendingReads_.empty()) {
        auto ch = self->pendingReads_.front();
        self->pendingReads_.pop_front();
        self->postUpdate(ch, {}, BleError{static_cast<int>(error), "read failed"});
      }
    });
  }

  std::weak_ptr<QtBleCentral> central_;
  QBluetoothDeviceInfo info_;
  std::string identifier_;
  std::weak_ptr<BlePeripheralDelegate> delegate_;
  std::unique_ptr<QLowEnergyController> controller_;
  // True from the connected signal until the link's end is reported or cancelled. Whoever clears
  // it reports the disconnect, and later signals find it false.
  bool linked_ = false;
  std::vector<std::shared_ptr<QtBleService>> services_;
  // Writes not yet confirmed, oldest first. While this is not empty, notifications go to held_.
  std::deque<std::shared_ptr<QtBleCharacteristic>> pendingWrites_;
  // Reads not yet answered, oldest first. Qt's error signal names no characteristic, so the front
  // entry tells which read failed.
  std::deque<std::shared_ptr<QtBleCharacteristic>> pendingReads_;
  // Notifications with their values, in arrival order, waiting for pendingWrites_ to become empty.
  std::vector<std::pair<std::shared_ptr<QtBleCharacteristic>, Bytes>> held_;

  friend class QtBleCentral;
};

class QtBleCentral final : public BleCentral, public std::enable_shared_from_this<QtBleCentral> {
 public:
  QtBleCentral() {
    agent_.setLowEnergyDiscoveryTimeout(0);  // scan until stopped
    QObject::connect(&agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &context_,
                     [this](const QBluetoothDeviceInfo& info) { onDevice(info); });
    QObject::connect(&agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &context_,
                     [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onDevice(info); });
    QObject::connect(&agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &context_,
                     [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                       // Lack of permission is learned only from a failed operation; readState
                       // never yields this state.
                       if (error == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError) setState(kBleStateUnauthorized);
                       if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError) setState(kBleStatePoweredOff);
                     });
    QObject::connect(&local_, &QBluetoothLocalDevice::hostModeStateChanged, &context_,
                     [this](QBluetoothLocalDevice::HostMode) { setState(readState()); });
    // Assigned directly, as weak_from_this is still empty in a constructor and a posted event
    // would reach nobody.
    state_ = readState();
  }
  ~QtBleCentral() override {
    // The handlers capture a raw this, so they are cut off before the members they use are
    // destroyed.
    QObject::disconnect(&agent_, nullptr, &context_, nullptr);
    QObject::disconnect(&local_, nullptr, &context_, nullptr);
  }

  void setDelegate(std::weak_ptr<BleCentralDelegate> delegate) override { delegate_ = std::move(delegate); }
  int state() const override { return state_; }
  // Re-reads the adapter without posting an event. The unauthorized state is kept, since the
  // adapter's host mode would otherwise hide it behind powered on.
  void refreshState() override {
    if (state_ != kBleStateUnauthorized) state_ = readState();
  }
  void scanForPeripherals() override {
    if (agent_.isActive()) return;
    agent_.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
  }
  void stopScan() override {
    if (agent_.isActive()) agent_.stop();
  }
  bool isScanning() const override { return agent_.isActive(); }

  void connect(const std::shared_ptr<BlePeripheral>& peripheral) override {
    auto p = std::dynamic_pointer_cast<QtBlePeripheral>(peripheral);
    if (p) p->connectNow();
  }
  void cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) override {
    auto p = std::dynamic_pointer_cast<QtBlePeripheral>(peripheral);
    if (!p) return;
    const bool wasLinked = p->linked_;
    // Cleared before disconnecting, so that a disconnected signal raised by that call is not also
    // reported as a lost link. The delegate gets one disconnect, without an error, and none if
    // there was no link.
    p->linked_ = false;
    p->disconnectNow();
    p->dropController();
    if (wasLinked) {
      post([p](QtBleCentral& self, BleCentralDelegate& d) { d.centralDidDisconnect(self, p, std::nullopt); });
    }
  }

  // Works like the peripheral's post: the event is dropped if the central or its delegate is gone
  // when the queue gets to it.
  template <typename Fn>
  void post(Fn fn) {
    std::weak_ptr<QtBleCentral> weak = weak_from_this();
    mainQueue().async([weak, fn = std::move(fn)]() {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate_.lock()) fn(*self, *d);
    });
  }

  // Posts an event only for a real change, so repeated host mode or error signals with the same
  // state stay silent.
  void setState(int state) {
    if (state == state_) return;
    state_ = state;
    post([](QtBleCentral& self, BleCentralDelegate& d) { d.centralDidUpdateState(self); });
  }

 private:
  int readState() const {
    return qtble::centralStateFor(local_.isValid(), static_cast<int>(local_.hostMode()));
  }

  void onDevice(const QBluetoothDeviceInfo& info) {
    // Devices that offer only classic Bluetooth are skipped.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
    const std::string id = qtble::identifierForAddress(toStd(info.address().toString()));
    // The same device keeps one peripheral object however often it is seen, with its information
    // refreshed. Each sighting still posts a discovery event.
    auto& p = peripherals_[id];
    if (!p) {
      p = std::make_shared<QtBlePeripheral>(weak_from_this(), info);
    } else {
      p->setInfo(info);
    }
    auto peripheral = p;
    post([peripheral](QtBleCentral& self, BleCentralDelegate& d) {
      d.centralDidDiscover(self, peripheral, peripheral->name(), peripheral->identifier());
    });
  }

  QObject context_;
  QBluetoothDeviceDiscoveryAgent agent_;
  QBluetoothLocalDevice local_;
  std::weak_ptr<BleCentralDelegate> delegate_;
  int state_ = kBleStateUnknown;
  // Keyed by identifier and owning, so a peripheral lives on between scans. Peripherals refer back
  // to the central weakly, which avoids a cycle.
  std::map<std::string, std::shared_ptr<QtBlePeripheral>> peripherals_;
};

// Starts over with a new controller, dropping the previous one and its services. Handlers are
// connected before connectToDevice so that no early signal is missed.
void QtBlePeripheral::connectNow() {
  dropController();
  controller_.reset(QLowEnergyController::createCentral(info_));
  if (!controller_) return;
  std::weak_ptr<QtBlePeripheral> weak = weak_from_this();
  QLowEnergyController* c = controller_.get();
  QObject::connect(c, &QLowEnergyController::connected, c, [weak]() {
    auto self = weak.lock();
    if (!self) return;
    self->linked_ = true;
    if (auto central = self->central_.lock()) {
      central->post([self](QtBleCentral& cen, BleCentralDelegate& d) { d.centralDidConnect(cen, self); });
    }
  });
  QObject::connect(c, &QLowEnergyController::disconnected, c, [weak]() {
    auto self = weak.lock();
    if (!self || !self->linked_) return;
    self->linked_ = false;
    if (auto central = self->central_.lock()) {
      central->post([self](QtBleCentral& cen, BleCentralDelegate& d) {
        d.centralDidDisconnect(cen, self, BleError{static_cast<int>(QLowEnergyController::RemoteHostClosedError), "link lost"});
      });
    }
  });
  QObject::connect(c, &QLowEnergyController::errorOccurred, c, [weak](QLowEnergyController::Error error) {
    auto self = weak.lock();
    if (!self) return;
    auto central = self->central_.lock();
    if (!central) return;
    if (error == QLowEnergyController::MissingPermissionsError || error == QLowEnergyController::AuthorizationError) {
      central->setState(kBleStateUnauthorized);
    }
    const BleError e{static_cast<int>(error), "controller error"};
    // An error on a live link becomes a disconnect, and clearing the flag silences the
    // disconnected signal that may follow. Without a link it is a failed connection.
    if (self->linked_) {
      self->linked_ = false;
      central->post([self, e](QtBleCentral& cen, BleCentralDelegate& d) { d.centralDidDisconnect(cen, self, e); });
    } else {
      central->post([self, e](QtBleCentral& cen, BleCentralDelegate& d) { d.centralDidFailToConnect(cen, self, e); });
    }
  });
  // Services are collected one by one and reported together once discovery has finished.
  QObject::connect(c, &QLowEnergyController::serviceDiscovered, c, [weak](const QBluetoothUuid& uuid) {
    if (auto self = weak.lock()) self->services_.push_back(std::make_shared<QtBleService>(uuid));
  });
  QObject::connect(c, &QLowEnergyController::discoveryFinished, c, [weak]() {
    if (auto self = weak.lock()) {
      self->post([](const std::shared_ptr<QtBlePeripheral>& p, BlePeripheralDelegate& d) {
        d.peripheralDidDiscoverServices(p, std::nullopt);
      });
    }
  });
  controller_->connectToDevice();
}

class QtBlePlatform final : public BlePlatform {
 public:
  // Creates the central on first use and returns the same one afterwards, so a delegate set by a
  // second caller replaces the first caller's.
  std::shared_ptr<BleCentral> makeCentral() override {
    if (!central_) central_ = std::make_shared<QtBleCentral>();
    return central_;
  }

 private:
  std::shared_ptr<QtBleCentral> central_;
};

}  // namespace

std::shared_ptr<BlePlatform> makeQtBlePlatform() { return std::make_shared<QtBlePlatform>(); }

}  // namespace platform

#endif  // MORVEK_HAVE_QT_BLE
