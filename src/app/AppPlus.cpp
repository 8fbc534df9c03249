// The window program's application-wide helpers.

#include "app/AppPlus.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

QString ErrorReportText(const QString &Text)
{
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.'))
        return Text + QLatin1Char('.');
    return Text;
}

QString ApplicationTitle()
{
    for (const QWidget *Window : QApplication::topLevelWidgets())
        if (Window->inherits("TMainForm"))
            return Window->windowTitle();
    return QCoreApplication::applicationName();
}

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("PT Sans"), QStringLiteral("DejaVu Sans")});
}
