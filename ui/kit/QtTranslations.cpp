// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include "ui/kit/QtBridge.h"

namespace ui {

std::string qtTranslationLocale(const std::string& languageCode) {
  if (languageCode.empty() || languageCode == "en" || languageCode.rfind("en-", 0) == 0) return {};
  if (languageCode.rfind("zh-Hans", 0) == 0) return "zh_CN";
  if (languageCode.rfind("zh-Hant", 0) == 0) return "zh_TW";
  std::string locale = languageCode;
  for (char& c : locale)
    if (c == '-') c = '_';
  return locale;
}

QTranslator* installQtTranslations(const std::string& languageCode, const std::string& folder) {
  auto* app = QCoreApplication::instance();
  const std::string locale = qtTranslationLocale(languageCode);
  if (!app || locale.empty()) return nullptr;
  const QString where = folder.empty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : qt::str(folder);
  // Kept for the application's life: the application holds only a pointer.
  auto* translator = new QTranslator(app);
  // "qtbase_zh_CN", else the language alone ("qtbase_de" for "de_AT"), else
  // the language's usual country, as Qt ships only that one for some
  // ("qtbase_pt_BR" for "pt").
  const std::string language = locale.substr(0, locale.find('_'));
  const std::string usual = QLocale(qt::str(language)).name().toStdString();
  if (!translator->load(qt::str("qtbase_" + locale), where) &&
      !translator->load(qt::str("qtbase_" + language), where) &&
      !(usual != language && translator->load(qt::str("qtbase_" + usual), where))) {
    delete translator;
    return nullptr;
  }
  if (QCoreApplication::installTranslator(translator)) return translator;
  delete translator;
  return nullptr;
}

}  // namespace ui
