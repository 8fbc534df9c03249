#pragma once

// Qt's own words (the file dialogs, the field's menu) in the user's language.

#include <QLocale>

class QTranslator;

// Loads Qt's translation for Locale from Qt's translations folder, or from
// "translations" beside the program (as the Windows package carries it), and
// installs it in the application, which owns it. Nothing when there is none
// for that language (English needs none).
QTranslator *InstallQtTranslations(const QLocale &Locale = QLocale());
