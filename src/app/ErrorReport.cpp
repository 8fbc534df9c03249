// The standard error report's text and title.

#include "app/ErrorReport.h"

#include <QApplication>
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
