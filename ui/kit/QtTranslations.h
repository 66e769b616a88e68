// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (the file window's "Look in", "File name", its buttons) in
// the interface language: Qt's translation catalogues of the system
// (Debian's qt6-translations-l10n) are installed in the running
// QApplication for the language of the string table.
#pragma once

#include <string>

class QTranslator;

namespace ui {

// The catalogue suffix of an interface-language code: "zh-Hans" -> "zh_CN",
// "zh-Hant" -> "zh_TW", "pt-BR" -> "pt_BR", "de" -> "de"; "" for English or
// no code (Qt's own texts are English).
std::string qtTranslationLocale(const std::string& languageCode);

// Installs Qt's catalogue ("qtbase_<locale>.qm", from Qt's translations
// folder, or `folder` when given) for `languageCode` in the running
// QApplication, which owns it. Answers the installed translator; nullptr for
// English (which needs none) or without a catalogue.
QTranslator* installQtTranslations(const std::string& languageCode, const std::string& folder = {});

}  // namespace ui
