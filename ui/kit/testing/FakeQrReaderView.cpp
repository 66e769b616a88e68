// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/testing/FakeQrReaderView.h"

namespace ui::test {

namespace {
// Swaps the reader factory for one that makes fakes and notes them in a process-wide list. The
// list holds them weakly, so a test never keeps a reader alive after its owner lets go.
std::vector<std::weak_ptr<FakeQrReaderView>>& readers() {
  static std::vector<std::weak_ptr<FakeQrReaderView>> all;
  return all;
}
}  // namespace

void FakeQrReaderView::install() {
  readers().clear();
  QrReaderView::setFactory([](Rect frame) -> std::shared_ptr<QrReaderView> {
    auto reader = ui::make<FakeQrReaderView>(frame);
    readers().push_back(reader);
    return reader;
  });
}

void FakeQrReaderView::uninstall() {
  QrReaderView::setFactory({});
  readers().clear();
}

const std::vector<std::weak_ptr<FakeQrReaderView>>& FakeQrReaderView::made() { return readers(); }

std::shared_ptr<FakeQrReaderView> FakeQrReaderView::last() {
  // Null also when the newest reader is gone, even if an older one still lives.
  return readers().empty() ? nullptr : readers().back().lock();
}

}  // namespace ui::test
