// The main of the test programs that open windows: an offscreen QApplication
// that stays up while windows come and go, and libcurl set up once.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "net/NetworkLayer.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir Runtime;
    QFile::setPermissions(Runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", Runtime.path().toLocal8Bit());
    const TNetworkLayer NetworkLayer;
    TApplication Application(argc, argv);
    // Windows open and close many times here; the loop must never end for it.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
