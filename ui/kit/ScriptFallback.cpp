// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ScriptFallback.h"

#include <QPixmap>
#include <QString>
#include <QtGlobal>

namespace ui {

namespace {

// While one view is built, laid out and drawn off screen, a filter swallows one kind of Qt warning
// and hands the rest to the handler before it.
QtMessageHandler gPreviousHandler = nullptr;

void withoutMissingScriptNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QStringLiteral("OpenType support missing for"))) return;
  if (gPreviousHandler) gPreviousHandler(type, context, message);
}

}  // namespace

void showLoadingFallbackFonts(const std::function<std::shared_ptr<View>()>& show) {
  gPreviousHandler = qInstallMessageHandler(withoutMissingScriptNotes);
  if (auto view = show ? show() : nullptr) {
    view->layoutIfNeeded();
    view->grab();
  }
  // Put back before the pointer is cleared, because the filter forwards through that pointer.
  qInstallMessageHandler(gPreviousHandler);
  gPreviousHandler = nullptr;
}

}  // namespace ui
