// Qt's translation, found and installed.

#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <initializer_list>

QTranslator *InstallQtTranslations(const QLocale &Locale)
{
    auto *Translator = new QTranslator(QCoreApplication::instance());
    for (const QString &Folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))})
        if (Translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"), Folder) &&
            QCoreApplication::installTranslator(Translator))
            return Translator;
    delete Translator;
    return nullptr;
}
