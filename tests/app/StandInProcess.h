#pragma once

// The stand-in service started for a window test, on a port of its own.

#include <QProcess>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

// Starts the stand-in in StandIn and gives its address in Base once it has
// said it listens. Call under ASSERT_NO_FATAL_FAILURE.
inline void StartStandIn(QProcess &StandIn, QString &Base)
{
    StandIn.setProgram(QStringLiteral(ORVELLA_PYTHON));
    StandIn.setArguments({QStringLiteral(ORVELLA_STANDIN), QStringLiteral("--port"),
                          QStringLiteral("0"), QStringLiteral("--quiet")});
    StandIn.start();
    ASSERT_TRUE(StandIn.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StandIn.canReadLine(); }, 10000));
    const QString Ready = QString::fromUtf8(StandIn.readLine()).trimmed();
    ASSERT_TRUE(Ready.startsWith(QStringLiteral("stand-in service on "))) << Ready.toStdString();
    Base = Ready.section(QLatin1Char(' '), -1);
}
