// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ScriptFallback.h"

#include <functional>

#include <QPixmap>
#include <QString>
#include <QtGlobal>

namespace ui {

namespace {

QtMessageHandler gPreviousHandler = nullptr;

void withoutMissingScriptNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QStringLiteral("OpenType support missing for"))) return;
  if (gPreviousHandler) gPreviousHandler(type, context, message);
}

void quietly(const std::function<void()>& work) {
  gPreviousHandler = qInstallMessageHandler(withoutMissingScriptNotes);
  work();
  qInstallMessageHandler(gPreviousHandler);
  gPreviousHandler = nullptr;
}

}  // namespace

void loadFallbackFonts(const std::vector<ShownText>& texts) {
  quietly([&] {
    // At the size asked for and at the sizes a high-density screen draws it.
    for (const ShownText& shown : texts)
      for (double scale : {1.0, 2.0, 3.0}) textWidth(shown.text, shown.font.withSize(shown.font.pointSize * scale));
  });
}

void loadFallbackFonts(View& view) {
  quietly([&] {
    view.layoutIfNeeded();
    view.grab();
  });
}

}  // namespace ui
