// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own windows (the file chooser's "Look in", "File name") speak the
// interface language through the system's Qt catalogues.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <string>
#include <vector>

#include "ui/kit/QtTranslations.h"
#include "ui/kit/testing/AppHarness.h"

namespace {

class QtTranslationsTest : public ui::test::AppHarness {};

TEST_F(QtTranslationsTest, TheCatalogueOfTheInterfaceLanguageTranslatesQtsOwnTexts) {
  struct Case {
    const char* code;
    const char* locale;
    bool translated;
  };
  const std::vector<Case> cases = {
      {"en", "", false},          {"en-GB", "", false},       {"zh-Hans", "zh_CN", true},
      {"zh-Hant", "zh_TW", true}, {"de", "de", true},         {"pt-BR", "pt_BR", true},
  };
  const QString lookIn = QStringLiteral("Look in:");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ui::qtTranslationLocale(c.code), c.locale);
    QTranslator* translator = ui::installQtTranslations(c.code);
    EXPECT_EQ(translator != nullptr, c.translated);
    const QString shown = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_EQ(shown != lookIn, c.translated) << shown.toStdString();
    if (translator) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
  }
}

}  // namespace
