// Starts a window on the offscreen platform, shows it and quits from the
// event loop; the Windows style plugin must load.
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("\u041f\u0430\u043f\u043a\u0430"));
    label.show();
    bool ran = false;
    QTimer::singleShot(0, &app,
                       [&]
                       {
                           ran = true;
                           app.quit();
                       });
    const int code = app.exec();
    const std::unique_ptr<QStyle> vista(QStyleFactory::create(QStringLiteral("windowsvista")));
    std::printf("Qt %s, platform %s, styles %s, event loop %s\n", qVersion(),
                qPrintable(QGuiApplication::platformName()),
                qPrintable(QStyleFactory::keys().join(QLatin1Char(' '))),
                ran ? "ran" : "did not run");
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    return code == 0 && ran && vista && offscreen ? 0 : 1;
}
