// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

void QtPasteboard::setString(const std::string& text) {
  if (auto* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<std::string> QtPasteboard::string() const {
  auto* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return std::nullopt;
  const QMimeData* data = clipboard->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  // A surrogate half alone comes as the bytes it would take (where Qt's
  // own conversion puts a "?"): whoever reads it can refuse it.
  return pasteboardUtf8(clipboard->text().toStdU16String());
}

}  // namespace platform
