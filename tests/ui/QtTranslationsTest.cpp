// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own windows (the file chooser's "Look in", "File name") speak the
// interface language through the system's Qt catalogues.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "ui/kit/FileChooser.h"
#include "ui/kit/QtTranslations.h"
#include "ui/kit/testing/AppHarness.h"
#include "ui/kit/testing/FakeFileChooser.h"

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

// Every language the settings offer: Qt's own texts follow it wherever the
// system has Qt's catalogue of it (Debian ships none for Romanian,
// Indonesian, Hindi, Vietnamese, Thai and Malay: those stay English).
TEST_F(QtTranslationsTest, EveryOfferedLanguageWithACatalogueTranslatesQtsOwnTexts) {
  const std::set<std::string> withoutCatalogue = {"en", "ro", "id", "hi", "vi", "th", "ms"};
  const QString lookIn = QStringLiteral("Look in:");
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    QTranslator* translator = ui::installQtTranslations(code);
    const bool expected = withoutCatalogue.count(code) == 0;
    EXPECT_EQ(translator != nullptr, expected);
    if (!translator) continue;
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

// The file window opens over the application's phone-wide window and fits
// it in every offered language: Qt's longest labels and buttons included.
TEST_F(QtTranslationsTest, TheFileWindowFitsTheApplicationsWindowInEveryLanguage) {
  ui::test::FakeFileChooser::uninstall();
  window().makeKeyAndVisible();
  for (const auto& language : startup::interfaceLanguages()) {
    const std::string code(language.code);
    SCOPED_TRACE(code);
    QTranslator* translator = ui::installQtTranslations(code);
    auto session = ui::FileChooser::chooseFile(ui::FileChooser::pictures("Pick"), [](auto) {});
    ASSERT_TRUE(session);
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->parentWidget(), nullptr) << "opened over the application's window";
    const int room = dialog->parentWidget()->width();
    EXPECT_LE(room, 375);
    EXPECT_LE(dialog->width(), room);
    EXPECT_LE(dialog->minimumSizeHint().width(), room);
    session->close();
    runUntilIdle();
    if (translator) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
}

}  // namespace
